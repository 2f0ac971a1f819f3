// The text entry box across the top of the drawing area: what has been typed, with a caret
// after it, and under it the field's name, its length against its limit and how many typed
// characters it left out.
#include "device/TextEntry.h"
#include "game/MainCanvas.h"
#include "texts/JText.h"

namespace {

int rgb(int c) {
    return Graphics::getColorOfRGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

constexpr int kBoxColor = 0xFFFFFF;
constexpr int kTextColor = 0x000000;
constexpr int kNoteColor = 0x555555;
constexpr int kWarnColor = 0xCC0000;

// Where a text of Shift_JIS bytes may start so that its end still fits in `room` pixels: the
// first character boundary from which the rest is narrow enough. The typed text scrolls so
// that its end and the caret stay in the box.
size_t visibleFrom(const DJFont& font, const std::string& sjis, int room) {
    size_t from = 0;
    while (from < sjis.size() &&
           font.stringWidth(sjis.data() + from, static_cast<int>(sjis.size() - from)) > room) {
        const unsigned char b = static_cast<unsigned char>(sjis[from]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        from += lead && from + 1 < sjis.size() ? 2 : 1;
    }
    return from;
}

Text fieldName(int input) {
    switch (input) {
        case device::ENTRY_LOGIN_ID:
            return Text::EntryFieldId;
        case device::ENTRY_PASSWORD:
            return Text::EntryFieldPassword;
        default:
            return Text::EntryComment;
    }
}

}  // namespace

int MainCanvas::entryBoxHeight() const {
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    const int S = m_fontS ? m_fontS->getHeight() : 0;
    return F + S + (F / 4) * 3 + 2;
}

void MainCanvas::putEntryBox(const device::TextEntry& entry) {
    Graphics& g = m_g;
    if (!m_fontM || !m_fontS) return;
    const int W = getWidth();
    const int F = m_fontM->getHeight();
    const int pad = F / 4;
    const int h = entryBoxHeight();
    g.lock();
    g.setColor(rgb(kBoxColor));
    g.fillRect(0, 0, W, h);
    g.setColor(rgb(kTextColor));
    g.drawRect(0, 0, W - 1, h - 1);

    // The typed text, its end always in sight, and the caret as a bar after it: an underscore
    // typed is then never taken for the caret.
    const std::string shown = entry.shown();
    const int caretW = F / 12 + 1;
    const int room = W - 2 * pad - caretW - 1;
    const std::string tail = shown.substr(visibleFrom(*m_fontM, shown, room));
    g.setFont(m_fontM);
    g.drawString(tail.c_str(), pad, pad);
    const int caretX = pad + m_fontM->stringWidth(tail.data(), static_cast<int>(tail.size())) + 1;
    g.fillRect(caretX, pad, caretW, F);

    // Under it, in the small font: the field, "7/15", and what was left out.
    const int y = pad * 2 + F;
    std::string line = texts::get(fieldName(entry.input()));
    line += "  ";
    line += std::to_string(entry.bytes()) + "/" + std::to_string(entry.limit());
    g.setFont(m_fontS);
    g.setColor(rgb(entry.bytes() >= entry.limit() ? kWarnColor : kNoteColor));
    g.drawString(line.c_str(), pad, y);
    if (entry.leftOut() > 0) {
        const std::string note =
            texts::format(Text::EntryLeftOut, {std::to_string(entry.leftOut())});
        const int x = pad + m_fontS->stringWidth(line.data(), static_cast<int>(line.size())) +
                      m_fontS->getHeight();
        g.setColor(rgb(kWarnColor));
        g.drawString(note.c_str(), x, y);
    }
    g.unlock(1);
}
