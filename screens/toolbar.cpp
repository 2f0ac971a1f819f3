// The toolbar at the foot of the map: a strip of buttons that press the keys they stand for,
// through the keys' own path, so a button does exactly what its key does; the game speed as
// game time per real second among them; the tooltip with a button's name and key once the
// pointer rests on it; and the question that comes before quitting.
#include "screens/toolbar.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/MainCanvas.h"
#include "texts/JText.h"

namespace {

constexpr int kTopSpeed = 25;      // the fastest game speed
constexpr int kSavedFrames = 100;  // how long "saved" stays on screen, in clock-routine calls
constexpr int kDarkGrey = 0x333333;

// A piece of an icon on a grid of 12 x 12 units: with two points a rectangle (corner and size),
// with three or four a polygon; a cut is drawn in the strip's own black.
struct Part {
    int points;
    bool cut;
    int v[8];
};

struct Icon {
    const Part* parts;
    int count;
};

constexpr Part kPauseIcon[] = {{2, false, {3, 2, 2, 8}}, {2, false, {7, 2, 2, 8}}};
constexpr Part kResumeIcon[] = {{3, false, {3, 2, 3, 10, 10, 6}}};
constexpr Part kSlowerIcon[] = {{3, false, {6, 2, 6, 10, 1, 6}}, {3, false, {11, 2, 11, 10, 6, 6}}};
constexpr Part kFasterIcon[] = {{3, false, {1, 2, 1, 10, 6, 6}}, {3, false, {6, 2, 6, 10, 11, 6}}};
// The screen with the fund window across its foot, and with the money panel at its top right.
constexpr Part kFundsIcon[] = {{2, false, {1, 1, 10, 1}},
                               {2, false, {1, 1, 1, 10}},
                               {2, false, {10, 1, 1, 10}},
                               {2, false, {1, 7, 10, 4}}};
constexpr Part kMoneyIcon[] = {{2, false, {1, 1, 10, 1}},
                               {2, false, {1, 10, 10, 1}},
                               {2, false, {1, 1, 1, 10}},
                               {2, false, {10, 1, 1, 10}},
                               {2, false, {5, 3, 4, 5}}};
// A list of three swatches, each with its name as a line beside it.
constexpr Part kLegendIcon[] = {{2, false, {1, 1, 3, 2}}, {2, false, {5, 1, 6, 2}},
                                {2, false, {1, 5, 3, 2}}, {2, false, {5, 5, 6, 2}},
                                {2, false, {1, 9, 3, 2}}, {2, false, {5, 9, 6, 2}}};
// A disk: its body, the shutter with its window, and the label.
constexpr Part kSaveIcon[] = {{2, false, {1, 1, 10, 10}},
                              {2, true, {3, 1, 6, 4}},
                              {2, false, {6, 2, 2, 2}},
                              {2, true, {3, 7, 6, 4}}};
constexpr Part kQuitIcon[] = {{4, false, {2, 3, 3, 2, 10, 9, 9, 10}},
                              {4, false, {9, 2, 10, 3, 3, 10, 2, 9}}};

template <int N>
constexpr Icon icon(const Part (&parts)[N]) {
    return {parts, N};
}

// The icon a button shows now; the 3D view's button shows its name instead.
Icon iconOf(const MainCanvas& g, ToolShows shows) {
    switch (shows) {
        case ToolShows::Pause:
            return (g.m_world.m_sba[SB_HOLD] & 1) != 0 ? icon(kResumeIcon) : icon(kPauseIcon);
        case ToolShows::Slower:
            return icon(kSlowerIcon);
        case ToolShows::Faster:
            return icon(kFasterIcon);
        case ToolShows::Funds:
            return icon(kFundsIcon);
        case ToolShows::Money:
            return icon(kMoneyIcon);
        case ToolShows::Legend:
            return icon(kLegendIcon);
        case ToolShows::Save:
            return icon(kSaveIcon);
        case ToolShows::Quit:
            return icon(kQuitIcon);
        case ToolShows::Speed:
        case ToolShows::View:
            break;
    }
    return {nullptr, 0};
}

int tinyHeight(const MainCanvas& g) {
    return g.m_fontT ? g.m_fontT->getHeight() : 0;
}

// The game time one real second runs at a speed, in a language: the clock runs 2^(speed - 1)
// game milliseconds a real one, told in the largest whole unit.
std::string speedBytes(int speed, Language lang) {
    const int64_t perSecond = World::pow_2(speed - 1);  // game seconds a real second
    struct Unit {
        int64_t seconds;
        Text text;
    };
    constexpr Unit kUnits[] = {{86400, Text::SpeedDays},
                               {3600, Text::SpeedHours},
                               {60, Text::SpeedMinutes},
                               {1, Text::SpeedSeconds}};
    for (const Unit& u : kUnits) {
        if (perSecond < u.seconds) continue;
        const std::string amount = std::to_string(perSecond / u.seconds);
        const std::string_view args[] = {amount};
        return texts::format(u.text, lang, args);
    }
    return std::string();
}

// The width of button i's cell: a square, or for the speed room for its longest text in
// either language, so that the strip keeps its place when the language changes.
int cellWidth(const MainCanvas& g, int i) {
    if (kToolbar[i].shows != ToolShows::Speed) return g.toolbarSide();
    const int t = tinyHeight(g);
    int bytes = 0;
    for (const Language lang : {Language::Japanese, Language::English}) {
        for (int s = 1; s <= kTopSpeed; s++)
            bytes = std::max(bytes, static_cast<int>(speedBytes(s, lang).size()));
    }
    return bytes * t / 2 + t / 2;
}

// The strip as the last paint drew it; false when that paint did not draw it.
bool stripBox(const MainCanvas& g, int& x, int& y, int& w, int& h) {
    const UxWnd2& t = g.m_tuw;
    for (int k = 0; k < t.m_iDrawn; k++) {
        const UxWnd::Drawn& d = t.m_aDrawn[k];
        if (d.n != g.m_iWndToolbar) continue;
        x = d.x;
        y = d.y;
        w = d.w;
        h = d.h;
        return true;
    }
    return false;
}

// The windows the strip is laid out around and may lie over: the date bar, the prompt line,
// the panels and the cursor's coordinates. Any other window under it is one the player uses.
bool besideStrip(const MainCanvas& g, int n) {
    return n == g.m_iWndDate || n == g.m_iWndTime || n == g.m_iWndPrompt || n == g.m_iWndFund ||
           n == g.m_iWndMoney || n == g.m_iWndMoneyHistory || n == g.m_iWndCoordinate ||
           n == g.m_iWndToolbar || n == g.m_iWndToolTip;
}

// The name of the key behind index `key`, as the keyboard shows it.
J_String keyName(int key) {
    if (key == kQuit) return J_String("Ctrl+Q");
    // The digit keys 1 to 9 are the function keys F1 to F9.
    J_String name("F");
    name += static_cast<int32_t>(key - kPause + 1);
    return name;
}

// Draws an icon in a cell of the strip, its grid centred in the cell.
void drawIcon(MainCanvas& g, const Icon& ic, int x, int y, int w, int h, int colour) {
    Graphics& gr = *g.m_tug.m_g;
    const int u = std::max(1, g.toolbarSide() / 14);
    const int ox = x + (w - u * 12) / 2, oy = y + (h - u * 12) / 2;
    for (int k = 0; k < ic.count; k++) {
        const Part& p = ic.parts[k];
        g.m_tug.setColor(p.cut ? kBlack : colour);
        if (p.points == 2) {
            gr.fillRect(ox + p.v[0] * u, oy + p.v[1] * u, p.v[2] * u, p.v[3] * u);
            continue;
        }
        int xs[4], ys[4];
        for (int j = 0; j < p.points; j++) {
            xs[j] = ox + p.v[j * 2] * u;
            ys[j] = oy + p.v[j * 2 + 1] * u;
        }
        gr.fillPolygon(xs, ys, p.points);
    }
}

}  // namespace

int MainCanvas::toolbarSide() const {
    const int t = tinyHeight(*this);
    return t + t / 6;
}

int MainCanvas::toolbarTop() const {
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    return (fundShown() ? getHeight() - F * 13 / 6 : getHeight()) - toolbarSide();
}

bool MainCanvas::toolButtonBox(int i, int& x, int& y, int& w, int& h) const {
    int sw = 0;
    if (i < 0 || i >= kToolButtons || !stripBox(*this, x, y, sw, h)) return false;
    for (int k = 0; k < i; k++)
        x += cellWidth(*this, k);
    w = cellWidth(*this, i);
    return true;
}

int MainCanvas::toolButtonAt(int x, int y) const {
    for (int i = 0; i < kToolButtons; i++) {
        int bx = 0, by = 0, bw = 0, bh = 0;
        if (!toolButtonBox(i, bx, by, bw, bh)) return -1;
        if (x >= bx && x < bx + bw && y >= by && y < by + bh) return i;
    }
    return -1;
}

bool MainCanvas::toolButtonLive(int i) const {
    if (i < 0 || i >= kToolButtons) return false;
    const int hold = m_world.m_sba[SB_HOLD];
    const int speed = m_world.m_sba[SB_SPEED];
    // The pause, speed and view keys act where the map cursor or a followed train has the keys.
    const bool mapKeys = m_bQuitAsk == 0 && !isCostQuestion(m_iCmdNow) &&
                         m_iCmdNow != CMD_BUY_TRAIN && m_bCmd == 0 && m_bPointDia == 0 &&
                         m_bStationDia == 0 && m_bTrainCmd == 0 &&
                         (m_bTrainLock == 1 || m_iCursor != 0);
    switch (kToolbar[i].shows) {
        case ToolShows::Pause:
            return mapKeys && (hold == 0 || hold == 1);
        case ToolShows::Slower:
            return mapKeys && speed > 1;
        case ToolShows::Faster:
            return mapKeys && speed < kTopSpeed;
        case ToolShows::View:
            return mapKeys && (m_world.m_sba[SB_3D] != 0 || m_iCmdNow == CMD_NONE);
        case ToolShows::Funds:
        case ToolShows::Money:
        case ToolShows::Legend:
            return true;
        case ToolShows::Save:
        case ToolShows::Quit:
            // A question waiting for its answer keeps the message window.
            return m_bYesNo == 0;
        case ToolShows::Speed:
            break;
    }
    return false;
}

J_String MainCanvas::toolTipText(int i) const {
    if (i < 0 || i >= kToolButtons) return J_String("");
    const ToolButton& b = kToolbar[i];
    const bool resume = b.shows == ToolShows::Pause && (m_world.m_sba[SB_HOLD] & 1) != 0;
    const J_String name = jtext(resume ? Text::ToolResume : b.name);
    if (b.key == kNoKey) return name;
    return jformat(Text::ToolNameKey, {name, keyName(b.key)});
}

J_String MainCanvas::speedText() const {
    const std::string s = speedBytes(m_world.m_sba[SB_SPEED], texts::language());
    return J_String(reinterpret_cast<const int8_t*>(s.data()), static_cast<int>(s.size()));
}

int MainCanvas::toolbarWidth() const {
    int width = 0;
    for (int i = 0; i < kToolButtons; i++)
        width += cellWidth(*this, i);
    return width;
}

// The strip across the foot of the map, above the fund window while that shows, as wide as its
// buttons: drawn last, and only where it covers no window the player is using (a menu, an
// editor, a list, a question, a message); hidden, it takes no clicks either.
void MainCanvas::putToolbar() {
    const int n = m_iWndToolbar;
    const int t = tinyHeight(*this);
    if (n < 0 || t <= 0) return;
    const int side = toolbarSide();
    const int width = toolbarWidth();
    const int top = toolbarTop();
    for (int k = 0; k < m_tuw.m_iDrawn; k++) {
        const UxWnd::Drawn& d = m_tuw.m_aDrawn[k];
        if (besideStrip(*this, d.n)) continue;
        if (d.x < width && 0 < d.x + d.w && d.y < top + side && top < d.y + d.h) {
            if (m_iToolHover >= 0) m_lPaintedClock = -1;  // a tooltip may be in the picture
            m_iToolHover = -1;
            m_iToolRest = 0;
            return;
        }
    }
    m_tuw.m_iaY[n] = top;
    m_tuw.m_iaX[n] = 0;
    m_tuw.m_iaW[n] = side;
    m_tuw.m_iaV[n] = width;
    // The speed in the middle of its cell.
    const J_String speed = speedText();
    int left = 0, room = 0;
    for (int i = 0; i < kToolButtons; i++) {
        if (kToolbar[i].shows == ToolShows::Speed) {
            room = cellWidth(*this, i);
            break;
        }
        left += cellWidth(*this, i);
    }
    const int item = m_tuw.getText(n, 0);
    m_tuw.setString(n, 0, speed);
    if (item >= 0) {
        m_tuw.m_t.m_iaX[item] = left + (room - speed.byteLength() * t / 2) / 2;
        m_tuw.m_t.m_iaY[item] = (side - t) / 2;
        m_tuw.m_t.m_iaV[item] = room;
    }
    m_tug.setFont(m_fontT);
    m_tuw.put(n);
    Graphics& g = *m_tug.m_g;
    for (int i = 0; i < kToolButtons; i++) {
        int x = 0, y = 0, w = 0, h = 0;
        if (!toolButtonBox(i, x, y, w, h) || kToolbar[i].shows == ToolShows::Speed) continue;
        const bool live = toolButtonLive(i);
        const int colour = live ? kWhite : kGrey;
        // The button under the pointer stands out from the strip.
        if (i == m_iToolHover && live) {
            m_tug.setColor(kDarkGrey);
            g.fillRect(x + 1, y + 1, w - 2, h - 2);
        }
        if (kToolbar[i].shows == ToolShows::View) {
            m_tug.setColor(colour);
            g.drawString(J_String("3D"), x + (w - t) / 2, y + (h - t) / 2);
            continue;
        }
        drawIcon(*this, iconOf(*this, kToolbar[i].shows), x, y, w, h, colour);
    }
    // The tooltip over the button the pointer rests on, kept on the screen.
    int x = 0, y = 0, w = 0, h = 0;
    const int tip = m_iWndToolTip;
    if (toolTipDue() && tip >= 0 && toolButtonBox(m_iToolHover, x, y, w, h)) {
        const J_String text = toolTipText(m_iToolHover);
        const int tw = text.byteLength() * t / 2 + t / 2;
        const int th = t + t / 3;
        m_tuw.m_iaX[tip] = std::max(0, std::min(x, getWidth() - tw));
        m_tuw.m_iaY[tip] = top - th;
        m_tuw.m_iaW[tip] = th;
        m_tuw.m_iaV[tip] = tw;
        const int tipItem = m_tuw.getText(tip, 0);
        m_tuw.setString(tip, 0, text);
        if (tipItem >= 0) m_tuw.m_t.m_iaV[tipItem] = tw - t / 2;
        m_tuw.put(tip);
    }
    m_tug.setFont(m_fontM);
}

bool MainCanvas::toolbarPointer(const PointerEvent& e, bool& pressed) {
    pressed = false;
    if (m_iState != SCREEN_GAME) return false;
    // A button held on the map keeps its drag wherever the pointer goes.
    if (m_hold.button != 0 && e.kind == PointerEvent::Move) return false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    const bool on =
        stripBox(*this, sx, sy, sw, sh) && e.x >= sx && e.x < sx + sw && e.y >= sy && e.y < sy + sh;
    if (e.kind == PointerEvent::Move) {
        const int hover = on ? toolButtonAt(e.x, e.y) : -1;
        if (hover != m_iToolHover) {
            // A tooltip that goes leaves nothing of it in the kept map picture.
            if (toolTipDue()) m_lPaintedClock = -1;
            m_iToolHover = hover;
            m_iToolRest = 0;
            m_bRepaint = 1;
        }
        // The map under the strip gets no outline.
        if (on && m_bHover != 0) {
            m_bHover = 0;
            m_iHoverCell = -1;
            m_iInfoRest = 0;
            m_bRepaint = 1;
        }
        return on;
    }
    // Letting a button go ends whatever it held, as anywhere else.
    if (!on || e.kind == PointerEvent::Release) return false;
    if (e.kind != PointerEvent::Press || e.button != PointerEvent::LEFT) return true;
    m_hold = PointerHold();
    const int i = toolButtonAt(e.x, e.y);
    if (!toolButtonLive(i)) return true;
    switch (kToolbar[i].shows) {
        case ToolShows::Save:
            saveInBackground();
            putMsg(Text::MsgSaved, kSavedFrames);
            m_bRepaint = 1;
            break;
        case ToolShows::Quit:
            askQuit();
            pressed = true;
            break;
        default:
            // The key goes down for this frame alone, as a tap shorter than a frame reads.
            m_sbaKey[kToolbar[i].key] = 1;
            pressed = true;
            break;
    }
    return true;
}

void MainCanvas::restOnToolbar() {
    if (m_iToolHover < 0 || m_iToolRest >= kRestFrames) return;
    if (++m_iToolRest == kRestFrames) m_bRepaint = 1;
}

bool MainCanvas::toolTipDue() const {
    return m_iToolHover >= 0 && m_iToolRest >= kRestFrames;
}

// "Save and quit?" with "yes" chosen; the clock is held while it waits.
void MainCanvas::askQuit() {
    putMsg(Text::AskQuit, -1);
    openYesNo();
    m_bQuitAsk = 1;
    m_world.m_sba[SB_HOLD] = static_cast<int8_t>(m_world.m_sba[SB_HOLD] + kHold);
    m_bRepaint = 1;
}

// The answer to "save and quit?": "yes" presses the quit key, whose own path saves the game
// and ends the program at the next tick; "no" or cancel goes back to the game.
void MainCanvas::quitQuestionFrame() {
    const int r = checkYesNoKey(0, 0);
    if (r == 0) return;
    m_bQuitAsk = 0;
    m_iMsgWait = 0;
    m_world.m_sba[SB_HOLD] = static_cast<int8_t>(m_world.m_sba[SB_HOLD] - kHold);
    if (r == 1) m_sbaKey[kQuit] = 1;
    repaint();
}
