#pragma once
// One input of the service-reply fuzzer: a byte that picks the exchange (login, score or
// download) and the reply the service gave, taken by a booted game as the exchange takes it and
// then drawn where the player would see it. The fuzzer and the test that replays its corpus
// both run inputs through here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MainCanvas;

class ReplyInput {
public:
    // Which exchange an input's first byte picks (modulo the count).
    enum Exchange : uint8_t { Login = 0, Score = 1, Download = 2, EXCHANGES = 3 };

    // Boots a game, then starts and saves a new one in the working directory; the game is
    // reused for every input and put back as it was after each.
    ReplyInput();
    ~ReplyInput();

    // Takes one input; what went wrong, or nothing when the game did what it must.
    std::string run(const uint8_t* data, size_t size);

private:
    std::string login(const std::vector<int8_t>& reply);
    std::string score(const std::vector<int8_t>& reply);
    std::string download(const std::vector<int8_t>& reply);
    // Draws the screen of the state into the game's 2D context.
    void paintState(int state);

    std::unique_ptr<MainCanvas> m_game;
    std::vector<int8_t> m_record;  // the game every input starts from
};
