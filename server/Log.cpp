/*
 * Writes each log line as one burst under a lock: a UTC stamp to the millisecond, the text and a
 * newline, flushed at once. swap changes the stream under the same lock.
 */
#include "server/Log.h"

#include <sys/time.h>

#include <ctime>

namespace server {

void Log::line(const std::string& text) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    gmtime_r(&tv.tv_sec, &tm);
    char stamp[40];
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ ", static_cast<int>(tv.tv_usec / 1000));
    // The stamp is built before locking, so threads wait only while lines are written.
    std::lock_guard<std::mutex> hold(m_lock);
    std::fputs(stamp, m_out);
    std::fputs(text.c_str(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

std::FILE* Log::swap(std::FILE* out) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::FILE* old = m_out;
    m_out = out;
    return old;
}

}  // namespace server
