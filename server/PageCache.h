#pragma once
// Ranking pages as they were last rendered, so a crowd reading the ranking costs the database
// one read a page until a score changes it. A page is kept while the store reports no change
// made by this process and for a short while at most, which bounds how long a change made by
// another process sharing the database goes unseen.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class PageCache {
public:
    using Clock = std::chrono::steady_clock;

    PageCache(Clock::duration lasts, size_t capacity) : m_lasts(lasts), m_capacity(capacity) {}

    // The page kept under the key, when it was rendered at this count of the store's changes
    // and not too long ago; null otherwise.
    std::shared_ptr<const std::string> find(uint64_t key, uint64_t changes, Clock::time_point now);
    // Keeps a page rendered from what the store held at this count of its changes (read before
    // the page was), so a change made meanwhile leaves it out of date at once.
    void keep(uint64_t key, uint64_t changes, Clock::time_point now,
              std::shared_ptr<const std::string> html);

private:
    struct Entry {
        std::shared_ptr<const std::string> html;
        uint64_t changes = 0;
        Clock::time_point at;
    };
    bool fresh(const Entry& e, uint64_t changes, Clock::time_point now) const {
        return e.changes == changes && now - e.at < m_lasts;
    }

    Clock::duration m_lasts;
    size_t m_capacity;
    std::mutex m_lock;
    std::unordered_map<uint64_t, Entry> m_pages;
};

}  // namespace server
