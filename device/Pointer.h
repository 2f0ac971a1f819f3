#pragma once
// The mouse or touchpad as the game reads it: events in drawing-area pixels, queued by the
// platform side and taken by the game one frame at a time. Scrolling arrives in fractions of
// a notch from touchpads and adds up to whole notches here.

#include <cstddef>
#include <cstdint>
#include <deque>

struct PointerEvent {
    enum Kind : uint8_t { Move, Press, Release, Wheel };
    static constexpr int LEFT = 1, MIDDLE = 2, RIGHT = 3;
    Kind kind = Move;
    int x = 0, y = 0;  // where the pointer is, from the drawing area's top-left corner
    int button = 0;    // Press and Release: LEFT, MIDDLE or RIGHT
    int notches = 0;   // Wheel: +1 away from the player (zoom in), -1 toward
};

class PointerQueue {
public:
    // Events beyond this wait nowhere: a stalled game drops the oldest moves first.
    static constexpr std::size_t LIMIT = 64;

    void move(int x, int y);
    void button(int button, bool down, int x, int y);
    // Adds a scroll of dy notches (positive away from the player); each whole notch becomes
    // one wheel event, and a turn the other way drops what was left of the old direction.
    void wheel(float dy);
    // Takes the oldest event; false when none waits.
    bool take(PointerEvent& e);
    bool empty() const { return m_events.empty(); }
    // Where the pointer was last seen; -1 before it ever entered the drawing area.
    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    void push(const PointerEvent& e);
    std::deque<PointerEvent> m_events;
    float m_fScroll = 0;
    int m_x = -1, m_y = -1;
};
