#pragma once
// One input of the server's request fuzzer: a run of requests to a new server, each the game's
// exchange (login, score, upload, download) or the registration form with its body, answered by
// the service's own handlers over an in-memory database. One account, "player-1" with the
// password "pa55word", is there from the start. The fuzzer and the test that replays its corpus
// both run inputs through here.

#include <cstddef>
#include <cstdint>
#include <string>

class RequestInput {
public:
    // What a request is, from its first byte (modulo the count).
    enum Kind : uint8_t { Auth = 0, Rank = 1, Send = 2, Receive = 3, Entry = 4, KINDS = 5 };

    static constexpr const char* ID = "player-1";
    static constexpr const char* PASSWORD = "pa55word";

    // Takes one input: requests one after another, each its kind, its body's length in two
    // bytes (most significant first), then the body; the last body may end early. What went
    // wrong, or nothing when every reply was one the service may give.
    std::string run(const uint8_t* data, size_t size);
};
