#include "device/Canvas.h"

Canvas* Canvas::m_this = nullptr;

namespace {

// Keypad bit and the key counters (scan codes, extended keys + 256) that set it. The phone's
// keys come first; after them the desktop aliases for keyboards without a numeric pad: the
// main-row digits (scan codes 2..11) for the digit keys, Escape (1) and BackSpace (14) for
// soft key 1 (cancel). Ctrl+Q reaches soft key 2 through the keypad-minus counter (the shell).
// F10 (scan code 68) and F12 (88) set bits the phone's keys leave free: the map information and
// what the game costs the machine.
struct KeypadRow {
    int bit;
    int counters[4];
};

constexpr KeypadRow kKeypad[] = {
    {0, {82, 11, -1, -1}},   {1, {79, 59, 2, -1}},    {2, {80, 60, 3, -1}},
    {3, {81, 61, 4, -1}},    {4, {75, 62, 5, -1}},    {5, {76, 63, 6, -1}},
    {6, {77, 64, 7, -1}},    {7, {71, 65, 8, -1}},    {8, {72, 66, 9, -1}},
    {9, {73, 67, 10, -1}},   {10, {55, 40, -1, -1}},  {16, {331, -1, -1, -1}},
    {17, {328, -1, -1, -1}}, {18, {333, -1, -1, -1}}, {19, {336, -1, -1, -1}},
    {20, {28, 284, -1, -1}}, {21, {309, 1, 14, -1}},  {22, {74, -1, -1, -1}},
    {11, {68, -1, -1, -1}},  {12, {88, -1, -1, -1}},
};

}  // namespace

void Canvas::repaint() {
    if (m_onRepaint) m_onRepaint();
}

int Canvas::getKeypadState() const {
    int state = 0;
    for (const KeypadRow& row : kKeypad) {
        for (int c : row.counters) {
            if (c >= 0 && m_btaKey[c] > 0) {
                state |= 1 << row.bit;
                break;
            }
        }
    }
    return state;
}

void Canvas::imeOn(const J_String&, int displayMode, int inputMode) {
    // The box always opens empty; the text is part of the platform's call.
    m_iEntryDisplay = displayMode;
    m_iEntryInput = inputMode;
    m_this = this;
    if (m_onImeOn) m_onImeOn();
}

void Canvas::processIMEEvent(const char*) {}

void Canvas::callbackIME(const char* text) {
    if (m_this) m_this->processIMEEvent(text);
}

void Canvas::_wm_size(int y, int x) {
    m_iSizeY = y;
    m_iSizeX = x;
    m_g._wm_size(y, x);
    m_gl._wm_size(y, x);
}

void Canvas::keyDown(int index) {
    if (index < 0 || index >= 512) return;
    if (m_btaKey[index] == 0) m_btaUnseen[index] = 1;
    m_btaReleaseLater[index] = 0;
    if (m_btaKey[index] < 255) m_btaKey[index]++;
}

// A tap shorter than a frame would otherwise fall between two keypad reads and be lost.
void Canvas::keyUp(int index) {
    if (index < 0 || index >= 512) return;
    if (m_btaUnseen[index] != 0 && m_btaKey[index] > 0) {
        m_btaReleaseLater[index] = 1;
        return;
    }
    m_btaKey[index] = 0;
}

void Canvas::keypadRead() {
    for (int i = 0; i < 512; i++) {
        m_btaUnseen[i] = 0;
        if (m_btaReleaseLater[i] != 0) {
            m_btaReleaseLater[i] = 0;
            m_btaKey[i] = 0;
        }
    }
}

void Canvas::cancelIME() {
    if (!m_this) return;
    // The flow's value is copied first: handing it back overwrites where it lives.
    std::string before = m_this->imeValueBefore();
    m_this->processIMEEvent(before.c_str());
}
