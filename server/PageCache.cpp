#include "server/PageCache.h"

#include <iterator>

namespace server {

std::shared_ptr<const std::string> PageCache::find(uint64_t key, uint64_t changes,
                                                   Clock::time_point now) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto at = m_pages.find(key);
    if (at == m_pages.end() || !fresh(at->second, changes, now)) return nullptr;
    return at->second.html;
}

void PageCache::keep(uint64_t key, uint64_t changes, Clock::time_point now,
                     std::shared_ptr<const std::string> html) {
    std::lock_guard<std::mutex> hold(m_lock);
    // A full cache first lets go of the pages out of date; if every page is still fresh, of
    // all of them, so a crawl over many pages costs a bounded amount of memory.
    if (m_pages.size() >= m_capacity && m_pages.find(key) == m_pages.end()) {
        for (auto it = m_pages.begin(); it != m_pages.end();)
            it = fresh(it->second, changes, now) ? std::next(it) : m_pages.erase(it);
        if (m_pages.size() >= m_capacity) m_pages.clear();
    }
    m_pages[key] = Entry{std::move(html), changes, now};
}

}  // namespace server
