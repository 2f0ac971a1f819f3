// The queue of password hashes: addresses take turns, so one address with many checks waiting
// cannot keep the others waiting behind it, no address takes more than its share of the places,
// and a full queue refuses at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/HashQueue.h"

namespace {

using namespace std::chrono_literals;

// Waits until the condition holds, for a generous while; false when it never did.
template <class F>
bool eventually(F&& holds) {
    for (int i = 0; i < 2000 && !holds(); i++)
        std::this_thread::sleep_for(5ms);
    return holds();
}

// The order in which the queue's one hashing thread runs the jobs of addresses that took their
// places in the order given, while an earlier job holds the thread.
std::string servedOrder(const std::string& arrivals) {
    server::HashQueue queue(1, 64);
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> holding{false};
    server::HashQueue::Place first = queue.enter("busy");
    std::thread holder([&] {
        queue.run(first, [&] {
            holding = true;
            std::unique_lock<std::mutex> hold(lock);
            opened.wait(hold, [&] { return open; });
        });
    });
    EXPECT_TRUE(eventually([&] { return holding.load(); }));
    std::vector<server::HashQueue::Place> places;
    for (char address : arrivals) {
        places.push_back(queue.enter(std::string(1, address)));
        EXPECT_TRUE(places.back()) << address;
    }
    std::string order;
    std::vector<std::thread> callers;
    for (size_t i = 0; i < places.size(); i++) {
        callers.emplace_back([&, i] {
            queue.run(places[i], [&, i] {
                std::lock_guard<std::mutex> hold(lock);
                order += arrivals[i];
            });
        });
    }
    // Every job is given before the thread is free, so only the turns decide the order.
    EXPECT_TRUE(eventually([&] { return queue.ready() == static_cast<int>(arrivals.size()); }));
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
    }
    opened.notify_all();
    holder.join();
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(queue.held(), 0);
    return order;
}

TEST(HashQueue, AddressesTakeTurns) {
    struct Case {
        const char* arrivals;  // one letter an address, in the order the places were taken
        const char* served;
    };
    const Case cases[] = {
        // The greedy address's second check waits for everyone else's first.
        {"GGGGABC", "GABCGGG"},
        {"AGGGB", "AGBGG"},
        {"GAGBGC", "GABCGG"},
        // Two greedy addresses alternate, each in the order its checks came.
        {"GGHHA", "GHAGH"},
        {"A", "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(servedOrder(c.arrivals), c.served) << c.arrivals;
}

TEST(HashQueue, NoAddressTakesMoreThanItsShare) {
    struct Case {
        int capacity;
        const char* tries;     // one letter an address, each taking a place and keeping it
        const char* admitted;  // '+' for a place given, '-' for a refusal
    };
    const Case cases[] = {
        // Alone, an address may fill the queue; a full queue refuses anyone at once.
        {4, "GGGGGA", "++++--"},
        // With another address holding places, one takes at most half of them.
        {4, "AGGG", "+++-"},
        // The share falls as more addresses come: with three, a third; a newcomer still finds
        // the room the greedy one was refused.
        {6, "ABGGGC", "++++-+"},
        {6, "ABCAAA", "++++--"},
        {1, "AB", "+-"},
    };
    for (const Case& c : cases) {
        server::HashQueue queue(1, c.capacity);
        std::vector<server::HashQueue::Place> held;
        std::string admitted;
        for (const char* t = c.tries; *t != '\0'; t++) {
            server::HashQueue::Place p = queue.enter(std::string(1, *t));
            admitted += p ? '+' : '-';
            if (p) held.push_back(std::move(p));
        }
        EXPECT_EQ(admitted, c.admitted) << c.tries;
        EXPECT_EQ(queue.held(), static_cast<int>(held.size())) << c.tries;
        // A place given back makes room again.
        held.clear();
        EXPECT_EQ(queue.held(), 0) << c.tries;
        EXPECT_TRUE(queue.enter("Z")) << c.tries;
    }
}

// A queue that goes away with checks still waiting lets their callers go without running them,
// and a running check ends first.
TEST(HashQueue, StoppingLetsWaitingCallersGo) {
    auto queue = std::make_unique<server::HashQueue>(1, 4);
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> ran{0};
    server::HashQueue::Place a = queue->enter("A"), b = queue->enter("B");
    bool aRan = false, bRan = true;
    std::thread first([&] {
        aRan = queue->run(a, [&] {
            started = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            ran++;
        });
    });
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    std::thread second([&] { bRan = queue->run(b, [&] { ran++; }); });
    ASSERT_TRUE(eventually([&] { return queue->ready() == 1; }));
    std::thread stopper([&] { queue.reset(); });
    std::this_thread::sleep_for(20ms);
    release = true;
    stopper.join();
    first.join();
    second.join();
    EXPECT_TRUE(aRan);
    EXPECT_FALSE(bRan);
    EXPECT_EQ(ran, 1);
}

}  // namespace
