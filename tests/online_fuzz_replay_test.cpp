// The online fuzzers' corpora replayed through the same inputs the fuzzers run: every reply
// the game may get from the service, and every run of requests the server may get, including
// those that once went wrong.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/ReplyInput.h"
#include "fuzz/RequestInput.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::pair<fs::path, std::string>> corpus(const char* name) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(VALMORE_SOURCE_DIR) / "tests" / name)) {
        std::ifstream f(entry.path(), std::ios::binary);
        files.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(f), {}));
    }
    return files;
}

const uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The game boots in a directory of its own, as in the fuzzer.
TEST(OnlineFuzzCorpus, EveryReplyIsTakenAsItsFormatSays) {
    const fs::path home = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "valmore-replies-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::current_path(dir);
    {
        ReplyInput input;
        const auto files = corpus("reply-corpus");
        EXPECT_GE(files.size(), 9u);
        for (const auto& [path, bytes] : files)
            EXPECT_EQ(input.run(bytesOf(bytes), bytes.size()), "") << path;
    }
    fs::current_path(home);
    fs::remove_all(dir);
}

TEST(OnlineFuzzCorpus, EveryRunOfRequestsIsAnsweredSoundly) {
    const auto files = corpus("request-corpus");
    EXPECT_GE(files.size(), 8u);
    for (const auto& [path, bytes] : files)
        EXPECT_EQ(RequestInput().run(bytesOf(bytes), bytes.size()), "") << path;
}

}  // namespace
