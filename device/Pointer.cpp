#include "device/Pointer.h"

// Moves in a row keep only the last one: the game wants where the pointer is, not its path.
void PointerQueue::move(int x, int y) {
    m_x = x;
    m_y = y;
    if (!m_events.empty() && m_events.back().kind == PointerEvent::Move) {
        m_events.back().x = x;
        m_events.back().y = y;
        return;
    }
    PointerEvent e;
    e.x = x;
    e.y = y;
    push(e);
}

void PointerQueue::button(int button, bool down, int x, int y) {
    if (button != PointerEvent::LEFT && button != PointerEvent::MIDDLE &&
        button != PointerEvent::RIGHT)
        return;
    m_x = x;
    m_y = y;
    PointerEvent e;
    e.kind = down ? PointerEvent::Press : PointerEvent::Release;
    e.x = x;
    e.y = y;
    e.button = button;
    push(e);
}

void PointerQueue::wheel(float dy) {
    if ((dy > 0 && m_fScroll < 0) || (dy < 0 && m_fScroll > 0)) m_fScroll = 0;
    m_fScroll += dy;
    while (m_fScroll >= 1 || m_fScroll <= -1) {
        PointerEvent e;
        e.kind = PointerEvent::Wheel;
        e.x = m_x;
        e.y = m_y;
        e.notches = m_fScroll > 0 ? 1 : -1;
        m_fScroll -= static_cast<float>(e.notches);
        push(e);
    }
}

bool PointerQueue::take(PointerEvent& e) {
    if (m_events.empty()) return false;
    e = m_events.front();
    m_events.pop_front();
    return true;
}

// A full queue first gives up a move, which a later event's position makes up for; only a
// queue of clicks alone loses its oldest click.
void PointerQueue::push(const PointerEvent& e) {
    if (m_events.size() >= LIMIT) {
        bool dropped = false;
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (it->kind == PointerEvent::Move) {
                m_events.erase(it);
                dropped = true;
                break;
            }
        }
        if (!dropped) m_events.pop_front();
    }
    m_events.push_back(e);
}
