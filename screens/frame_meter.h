#pragma once
// What the game costs the machine, for a player to see and report: the program measures each
// pass of its loop (the tick's work and the paint, in microseconds) and hands it over; once a
// second of real time the meter turns the sums into the figures shown under F12.

#include <cstdint>

class FrameMeter {
public:
    struct Figures {
        bool ready = false;              // a whole second has been measured
        int64_t paintUs = 0;             // a frame's paint, on average
        int64_t worstPaintUs = 0;        // the slowest paint of the second
        int64_t workUs = 0;              // the ticks' work (keys, commands, the clock) per frame
        int64_t gameCentihoursPerS = 0;  // hundredths of the game hours the clock ran a second
    };

    // One pass of the program's loop, at real time nowMs with the game clock at clockMs: its
    // tick's work and its paint (0 when it painted nothing). True when it closed a second, whose
    // figures are then new.
    bool add(int64_t tickUs, int64_t paintUs, uint32_t nowMs, int64_t clockMs);
    const Figures& figures() const { return m_shown; }

private:
    Figures m_shown;
    bool m_started = false;
    uint32_t m_fromMs = 0;
    int64_t m_fromClock = 0;
    int64_t m_tickUs = 0, m_paintUs = 0, m_worstUs = 0;
    int m_paints = 0;
};
