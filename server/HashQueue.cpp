#include "server/HashQueue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace server {
namespace {

// How far the hashing threads step back behind the request threads when both want the cores.
constexpr int kHashNiceness = 10;
// How long the checks an address asked for count against it: each counts e^-1 as much after this.
constexpr double kUsageSeconds = 60;
// An address gives way to another only when it asked for at least this many checks more lately,
// so addresses that ask alike do not push each other out.
constexpr double kGiveWayMargin = 1;
// The usage of addresses that no longer ask is looked over after this many checks counted.
constexpr int kSweepEvery = 256;

}  // namespace

struct HashQueue::Entry {
    std::string address;
    std::function<void()> job;
    bool ready = false;    // the job is given and may run
    bool running = false;  // a hashing thread runs it now
    bool done = false;
    bool pushedOut = false;  // its place went to another address
};

HashQueue::Place::Place(Place&& other) noexcept
    : m_queue(other.m_queue), m_entry(std::move(other.m_entry)) {}

HashQueue::Place& HashQueue::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        release();
        m_queue = other.m_queue;
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

HashQueue::Place::~Place() {
    release();
}

void HashQueue::Place::release() {
    if (!m_entry) return;
    std::lock_guard<std::mutex> hold(m_queue->m_lock);
    if (!m_entry->pushedOut) m_queue->leave(m_entry);
    m_entry.reset();
}

HashQueue::HashQueue(int threads, int capacity) : m_capacity(std::max(1, capacity)) {
    for (int i = 0; i < std::max(1, threads); i++)
        m_threads.emplace_back([this] { work(); });
}

HashQueue::~HashQueue() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_ready.notify_all();
    m_done.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    // The request threads still inside run() are told before the queue goes away.
    std::unique_lock<std::mutex> hold(m_lock);
    m_done.notify_all();
    m_done.wait(hold, [this] { return m_callers == 0; });
}

// Counts one more check asked for by the address (under the lock). Addresses that stopped
// asking are forgotten once their checks count for little.
void HashQueue::count(const std::string& address, Clock::time_point now) {
    m_used[address] = Usage{usage(address, now) + 1, now};
    if (++m_counted < kSweepEvery) return;
    m_counted = 0;
    for (auto it = m_used.begin(); it != m_used.end();) {
        if (usage(it->first, now) < 0.05 && m_places.count(it->first) == 0) {
            it = m_used.erase(it);
        } else {
            ++it;
        }
    }
}

double HashQueue::usage(const std::string& address, Clock::time_point now) const {
    auto it = m_used.find(address);
    if (it == m_used.end()) return 0;
    const double age = std::chrono::duration<double>(now - it->second.at).count();
    return it->second.hashes * std::exp(-age / kUsageSeconds);
}

// In a full queue, the newest waiting check of the address with the most places, or with the
// most checks asked for lately among those with as many, gives its place to the address when that
// one would still hold fewer places, or as many after asking for fewer (under the lock).
bool HashQueue::giveWay(const std::string& address, Clock::time_point now) {
    auto mine = m_places.find(address);
    const size_t myCount = mine == m_places.end() ? 0 : mine->second.size();
    const double myUsage = usage(address, now);
    std::map<std::string, std::deque<std::shared_ptr<Entry>>>::iterator victim = m_places.end();
    double victimUsage = 0;
    for (auto it = m_places.begin(); it != m_places.end(); ++it) {
        if (it == mine) continue;
        const double u = usage(it->first, now);
        if (victim == m_places.end() || it->second.size() > victim->second.size() ||
            (it->second.size() == victim->second.size() && u > victimUsage)) {
            victim = it;
            victimUsage = u;
        }
    }
    if (victim == m_places.end()) return false;
    const size_t theirs = victim->second.size();
    if (theirs < myCount + 1 || (theirs == myCount + 1 && victimUsage < myUsage + kGiveWayMargin))
        return false;
    const std::shared_ptr<Entry> out = victim->second.back();
    out->pushedOut = true;
    leave(out);
    m_done.notify_all();
    return true;
}

HashQueue::Place HashQueue::enter(const std::string& address) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stop) return {};
    const Clock::time_point now = Clock::now();
    auto mine = m_places.find(address);
    const int holders = static_cast<int>(m_places.size()) + (mine == m_places.end() ? 1 : 0);
    const int share = std::max(1, m_capacity / holders);
    // A refused check counts against its address like one hashed: an address that asks again
    // and again at a full queue soon gives way to one that asks for the first time.
    if ((mine != m_places.end() && static_cast<int>(mine->second.size()) >= share) ||
        (m_held >= m_capacity && !giveWay(address, now))) {
        count(address, now);
        return {};
    }
    mine = m_places.find(address);
    auto entry = std::make_shared<Entry>();
    entry->address = address;
    if (mine == m_places.end()) {
        m_places[address].push_back(entry);
        m_turns.push_back(address);
    } else {
        mine->second.push_back(entry);
    }
    m_held++;
    return Place(this, std::move(entry));
}

bool HashQueue::run(Place& place, std::function<void()> job) {
    if (!place) return false;
    const std::shared_ptr<Entry> entry = place.m_entry;
    std::unique_lock<std::mutex> hold(m_lock);
    m_callers++;
    entry->job = std::move(job);
    entry->ready = true;
    m_ready.notify_all();
    // A job already running is waited for even when the queue stops.
    m_done.wait(hold,
                [&] { return entry->done || entry->pushedOut || (m_stop && !entry->running); });
    const bool ran = entry->done;
    if (!entry->pushedOut) leave(entry);
    place.m_entry.reset();
    m_callers--;
    m_done.notify_all();
    return ran;
}

int HashQueue::held() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_held;
}

int HashQueue::waiting(const std::string& address) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_places.find(address);
    return it == m_places.end() ? 0 : static_cast<int>(it->second.size());
}

int HashQueue::ready() {
    std::lock_guard<std::mutex> hold(m_lock);
    int n = 0;
    for (const auto& [address, line] : m_places)
        n += static_cast<int>(
            std::count_if(line.begin(), line.end(), [](const auto& e) { return e->ready; }));
    return n;
}

// Gives the place back (under the lock): out of its address's line when it never ran.
void HashQueue::leave(const std::shared_ptr<Entry>& entry) {
    auto it = m_places.find(entry->address);
    if (it != m_places.end()) {
        auto& line = it->second;
        line.erase(std::remove(line.begin(), line.end(), entry), line.end());
        if (line.empty()) {
            m_places.erase(it);
            m_turns.erase(std::remove(m_turns.begin(), m_turns.end(), entry->address),
                          m_turns.end());
        }
    }
    m_held--;
}

void HashQueue::work() {
    // Hashes give way to the request threads when both want the cores, so pages and scores
    // are answered at once however many passwords wait.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kHashNiceness);
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        std::shared_ptr<Entry> next;
        // Of the addresses whose oldest job is ready, the one with the fewest checks asked for
        // lately, the first in turn among equals; it then goes to the back.
        const auto pick = [&] {
            const Clock::time_point now = Clock::now();
            auto chosen = m_turns.end();
            double least = 0;
            for (auto turn = m_turns.begin(); turn != m_turns.end(); ++turn) {
                if (!m_places[*turn].front()->ready) continue;
                const double u = usage(*turn, now);
                if (chosen == m_turns.end() || u < least) {
                    chosen = turn;
                    least = u;
                }
            }
            if (chosen == m_turns.end()) return false;
            auto& line = m_places[*chosen];
            next = line.front();
            line.pop_front();
            std::string address = *chosen;
            m_turns.erase(chosen);
            if (line.empty()) {
                m_places.erase(address);
            } else {
                m_turns.push_back(address);
            }
            count(address, now);
            return true;
        };
        m_ready.wait(hold, [&] { return m_stop || pick(); });
        if (m_stop && !next) return;
        next->running = true;
        std::function<void()> job = std::move(next->job);
        hold.unlock();
        job();
        hold.lock();
        next->running = false;
        next->done = true;
        m_done.notify_all();
        if (m_stop) return;
    }
}

}  // namespace server
