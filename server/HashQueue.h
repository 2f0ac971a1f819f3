#pragma once
// The password hashing of the service: a bounded queue of its own, served by a few threads of
// low priority, in turn by client address. A request that needs a hash takes a place first and
// is refused at once when there is none, so a flood of password checks never holds the request
// threads that serve pages, scores and games, and one address cannot take the turns of others.
// Addresses that asked for fewer checks lately (hashed or refused) come first: their turn comes
// before that of addresses that keep the queue busy, and in a full queue they take the place of
// such an address's newest check, which is refused as busy.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

class HashQueue {
    struct Entry;

public:
    // A place held in the queue for one hash of an address; given back when it goes.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        ~Place();
        explicit operator bool() const { return m_entry != nullptr; }

    private:
        friend class HashQueue;
        Place(HashQueue* queue, std::shared_ptr<Entry> entry)
            : m_queue(queue), m_entry(std::move(entry)) {}
        void release();
        HashQueue* m_queue = nullptr;
        std::shared_ptr<Entry> m_entry;
    };

    // `threads` hashes run at once; `capacity` places are held at most, running or waiting.
    HashQueue(int threads, int capacity);
    // Ends the threads once their hashes are done; a place still waiting is never run.
    ~HashQueue();
    HashQueue(const HashQueue&) = delete;
    HashQueue& operator=(const HashQueue&) = delete;

    // A place for one hash of the address; empty when the address already holds its share of
    // the places (divided among the addresses holding any), or when every place is held and
    // none is held by an address that has more of them, or asked for more checks lately.
    Place enter(const std::string& address);
    // Runs the job on a hashing thread once the place's turn comes and waits for it to end:
    // addresses take turns, those that asked for fewer checks lately first, and each address's jobs
    // run in the order they came. False when the place went to another address or the queue stopped
    // first. The place is given back either way.
    bool run(Place& place, std::function<void()> job);

    // Places held now; those of one address that wait for their turn; jobs given and waiting
    // for a hashing thread.
    int held();
    int waiting(const std::string& address);
    int ready();

private:
    using Clock = std::chrono::steady_clock;
    // Checks an address had hashed or refused lately, each counting less as it ages.
    struct Usage {
        double hashes = 0;
        Clock::time_point at;
    };
    void work();
    void leave(const std::shared_ptr<Entry>& entry);
    void count(const std::string& address, Clock::time_point now);
    double usage(const std::string& address, Clock::time_point now) const;
    bool giveWay(const std::string& address, Clock::time_point now);

    const int m_capacity;
    std::mutex m_lock;
    std::condition_variable m_ready;  // a job is ready, or the queue stops
    std::condition_variable m_done;   // a job ended, or the queue stops
    // Each address's places in the order they were taken, and the addresses in the order of
    // their next turn.
    std::map<std::string, std::deque<std::shared_ptr<Entry>>> m_places;
    std::deque<std::string> m_turns;
    std::map<std::string, Usage> m_used;
    int m_counted = 0;  // checks counted since the usage was last looked over
    int m_held = 0;
    int m_callers = 0;  // request threads inside run()
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace server
