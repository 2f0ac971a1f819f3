#include "screens/frame_meter.h"

#include <algorithm>

namespace {

constexpr uint32_t kSecondMs = 1000;
constexpr int64_t kHourMs = 3600000;

}  // namespace

bool FrameMeter::add(int64_t tickUs, int64_t paintUs, uint32_t nowMs, int64_t clockMs) {
    if (!m_started) {
        m_started = true;
        m_fromMs = nowMs;
        m_fromClock = clockMs;
    }
    m_tickUs += std::max<int64_t>(tickUs, 0);
    if (paintUs > 0) {
        m_paintUs += paintUs;
        m_worstUs = std::max(m_worstUs, paintUs);
        m_paints++;
    }
    // Measured modulo 2^32 like the platform clock, so its wrap-around ends a second as usual.
    const uint32_t elapsed = nowMs - m_fromMs;
    if (elapsed < kSecondMs) return false;
    const int frames = std::max(m_paints, 1);
    m_shown.ready = true;
    m_shown.paintUs = m_paintUs / frames;
    m_shown.worstPaintUs = m_worstUs;
    m_shown.workUs = m_tickUs / frames;
    // A game taken from a save or begun anew moves the clock anywhere: no pace is read then.
    const int64_t ran = clockMs - m_fromClock;
    m_shown.gameCentihoursPerS = ran > 0 ? ran * 100 * kSecondMs / elapsed / kHourMs : 0;
    m_fromMs = nowMs;
    m_fromClock = clockMs;
    m_tickUs = m_paintUs = m_worstUs = 0;
    m_paints = 0;
    return true;
}
