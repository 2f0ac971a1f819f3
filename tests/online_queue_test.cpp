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
        const char* kept;      // the places each address holds at the end
    };
    const Case cases[] = {
        // Alone, an address may fill the queue; once full, a newcomer takes the place of its
        // newest check.
        {4, "GGGGGA", "++++-+", "A1G3"},
        // With another address holding places, one takes at most half of them.
        {4, "AGGG", "+++-", "A1G2"},
        // The share falls as more addresses come: with three, a third; a newcomer still finds
        // the room the greedy one was refused.
        {6, "ABGGGC", "++++-+", "A1B1C1G2"},
        {6, "ABCAAA", "++++--", "A2B1C1"},
        // Addresses that hold as many places and asked as little do not push each other out,
        // but one that keeps asking at a full queue gives way to a newcomer.
        {3, "ABCD", "+++-", "A1B1C1"},
        {2, "ABAAAN", "++---+", "B1N1"},
        {1, "AB", "+-", "A1"},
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
        std::string kept;
        for (char address = 'A'; address <= 'Z'; address++) {
            const int n = queue.waiting(std::string(1, address));
            if (n > 0) kept += address + std::to_string(n);
        }
        EXPECT_EQ(kept, c.kept) << c.tries;
        // Places given back make room again.
        held.clear();
        EXPECT_EQ(queue.held(), 0) << c.tries;
        EXPECT_TRUE(queue.enter("Z")) << c.tries;
    }
}

// An address that had hashes lately comes after one that had none, and in a full queue its
// waiting check gives its place to a newcomer, which is refused as busy without running.
TEST(HashQueue, AddressesThatHashedLatelyComeLastAndGiveWay) {
    server::HashQueue queue(1, 3);
    for (int i = 0; i < 2; i++) {
        server::HashQueue::Place g = queue.enter("G");
        ASSERT_TRUE(queue.run(g, [] {}));
    }
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> holding{false};
    std::string order;
    const auto record = [&](char who) {
        return [&, who] {
            std::lock_guard<std::mutex> hold(lock);
            order += who;
        };
    };
    // Holds the queue's one thread until opened.
    const auto holdThread = [&] {
        holding = false;
        open = false;
        return std::thread([&, p = std::make_shared<server::HashQueue::Place>(queue.enter("x"))] {
            queue.run(*p, [&] {
                holding = true;
                std::unique_lock<std::mutex> hold(lock);
                opened.wait(hold, [&] { return open; });
            });
        });
    };
    const auto openThread = [&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            open = true;
        }
        opened.notify_all();
    };

    std::thread holder = holdThread();
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    server::HashQueue::Place g = queue.enter("G"), a = queue.enter("A");
    ASSERT_TRUE(g && a);
    std::thread first([&] { queue.run(g, record('G')); });
    std::thread second([&] { queue.run(a, record('A')); });
    ASSERT_TRUE(eventually([&] { return queue.ready() == 2; }));
    openThread();
    holder.join();
    first.join();
    second.join();
    EXPECT_EQ(order, "AG");

    holder = holdThread();
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    g = queue.enter("G");
    server::HashQueue::Place b = queue.enter("B");
    ASSERT_TRUE(g && b);
    EXPECT_EQ(queue.held(), 3);
    // Full: C, with no hashes lately, takes the place of G's check.
    server::HashQueue::Place c = queue.enter("C");
    EXPECT_TRUE(c);
    EXPECT_EQ(queue.waiting("G"), 0);
    order.clear();
    EXPECT_FALSE(queue.run(g, record('G')));
    openThread();
    holder.join();
    EXPECT_TRUE(queue.run(b, record('B')));
    EXPECT_TRUE(queue.run(c, record('C')));
    EXPECT_EQ(order, "BC");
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
