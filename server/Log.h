#pragma once
// The server's log: whole lines, each stamped with the UTC time, written at once to standard
// error or a file, from any thread.

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

class Log {
public:
    // Writes to the stream, which the caller keeps open.
    explicit Log(std::FILE* out) : m_out(out) {}
    void line(const std::string& text);
    // Writes from now on to another stream, a line never split between the two; gives back
    // the one it wrote to, for the caller to close.
    std::FILE* swap(std::FILE* out);

private:
    std::FILE* m_out;
    std::mutex m_lock;
};

}  // namespace server
