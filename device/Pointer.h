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

// A button held down where a press may turn into a drag: where it went down, whether it has
// moved far enough to be a drag rather than a click, and what the game took hold of there.
struct PointerHold {
    // How far the pointer moves before a held button drags instead of clicking.
    static constexpr int DRAG_PIXELS = 6;
    int button = 0;  // the button held; 0 when none is
    int target = 0;  // what the game had under the pointer when it went down
    int x = 0, y = 0;
    bool dragging = false;
    int a = 0, b = 0;  // what was taken hold of (a view's place, a cursor, a slot)

    // Notes a move to (mx, my): true once the pointer has gone far enough to drag.
    bool moved(int mx, int my) {
        if (!dragging && (mx - x > DRAG_PIXELS || x - mx > DRAG_PIXELS || my - y > DRAG_PIXELS ||
                          y - my > DRAG_PIXELS)) {
            dragging = true;
        }
        return dragging;
    }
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
