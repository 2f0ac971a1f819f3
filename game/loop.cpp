// The tick, the frame gate and the clock routine of the game; what a frame does in each screen
// state is that state's row in the table of screens (screens/screens.h).
#include <string>

#include "device/Platform.h"
#include "game/MainCanvas.h"
#include "http/Http.h"
#include "screens/screens.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

// How long "no browser" stays on screen, in frames.
constexpr int kBrowserFailFrames = 180;

}  // namespace

// One tick of the 1 ms timer: text entry, boot, repaint service, quit key, and at
// most one frame per 16 ms of real time.
void MainCanvas::wm_timer() {
    if (m_b2IME == 1) {
        // The entry box opens once the select key that asked for it is released.
        m_scanKey();
        if (m_sbaKey[kSelect] <= 0) {
            m_b2IME = 2;
            imeOn(m_sIME, m_iIMEDisplay, m_iIMEInput);
        }
        return;
    }
    if (m_b2IME == 2) return;
    if (m_iState == SCREEN_UNSTARTED) {
        m_iState = SCREEN_BOOTING;
        boot();
        return;
    }
    if (!screenRow(m_iState).shown) return;
    if (m_bRepaint == 1 && m_bPaint == 0) repaint();
    if (m_sbaKey[kQuit] == 1) {
        // An exchange under way ends first, as a failure.
        abandonExchange();
        // A game that cannot be saved is not ended: the player is told, can make room and quit
        // again.
        const bool saved = !screenRow(m_iState).inGame || saveWhilePlaying() != 0;
        if (saved && m_onQuit) m_onQuit();
    }

    uint32_t t = timeGetTime() / 16 * 16;
    int32_t d = static_cast<int32_t>(t - m_dwCount);
    if (d < 16) return;
    m_dwCount = t;
    if (d > 96) d = 96;  // a long stall never makes the game clock jump

    m_scanKey();
    // A click or a turn of the wheel presses the keys it stands for in this frame.
    pointerFrame();
    // The pointer resting on a toolbar button brings up its tooltip after a while, and on a map
    // cell that cell's information.
    if (m_iState == SCREEN_GAME) {
        restOnToolbar();
        restOnMap();
    }
    // Outside the game screen nothing else counts a timed message down.
    if (m_iState != SCREEN_GAME && m_iMsgWait > 0 && --m_iMsgWait == 0) repaint();
    const bool playing = screenRow(m_iState).inGame;
    const bool asking = exchangeBusy();
    if (asking) exchangeFrame();
    // The state's own frame; while the service is asked, its flow's screen stays as it is and
    // only cancel counts.
    if (!asking) screenRow(m_iState).tick(*this, d);
    // A save the writer thread could not write is told where the message window shows: on the
    // map, or on the title when the game was left for it.
    if ((m_iState == SCREEN_TITLE || m_iState == SCREEN_GAME) && takeSaveError())
        putSaveFailMsg(1000);
    // A game that was left for the title is in the save already.
    if (playing && screenRow(m_iState).inGame) keepSaved();
}

// One-time start-up: fonts, keys, windows, the random seed and the saved header.
void MainCanvas::boot() {
    initFont();
    m_iDiaSize = chartUnit();
    initKey();
    setScreen();
    m_world.seedRandom(timeGetTime());
    loadGame(0, 0);
    m_dwCount = timeGetTime();
    m_iState = SCREEN_TITLE;
    m_tuw.startCmd(m_iWndTitleMenu);
    m_bRepaint = 1;
}

// Enters the game from the title: a new world, or the saved one for "continue".
void MainCanvas::startGame(int bNet) {
    m_world.m_sba[SB_RANK_SENT] = 0;
    // Every game starts at the free map cursor with every menu on its first item and an empty
    // money book.
    resetCommands();
    m_world.clearBook();
    m_world.m_iBeforeMonth = 0;
    m_dwSaveTime = timeGetTime();
    m_bSaveDue = 0;
    if (m_tuw.cmdPos(m_iWndTitleMenu) != 0) {
        if (loadGame(1, bNet) == 0) {
            m_world.m_sba[SB_RANK_SENT] = 0;
            m_iState = SCREEN_TITLE;
            m_tuw.startCmd(m_iWndTitleMenu);
            // The file stays as it is; the title says why no game continues.
            putNoGameMsg();
            m_bRepaint = 1;
            return;
        }
        setFund();
        // Continuing left only the header in the save: the first frame writes the game back.
        m_bSaveDue = 1;
    } else {
        m_world.newGame();
        // A player who has not read the first steps sees them over the new map.
        if (guideDue()) openGuide(false);
    }
    renewBlockSize(0);
    putDT();
    m_iState = SCREEN_GAME;
    m_bRepaint = 1;
    if (m_world.m_la[LA_CLOCK] == World::GAME_END && m_world.m_sba[SB_RANK_SENT] == 0) {
        // A finished game whose score was never sent goes straight to the result.
        saveInBackground();
        drawRank();
        m_iState = SCREEN_GAME_OVER;
    }
}

// The clock routine of a frame: a timed message counts down, the world's clock runs on by up
// to ms game milliseconds, and the date and time windows follow it.
void MainCanvas::nextFrame(int ms) {
    const FrameBudget budget{timeGetTime, timeGetTime()};
    if (m_iMsgWait > 0) {
        m_iMsgWait--;
        if (m_iMsgWait == 0) m_bRepaint = 1;
    }
    if (!m_world.runClock(ms, budget)) return;
    putDT();
}

// Shows a text in the message window for t clock-routine calls, or until cleared (-1).
void MainCanvas::putMsg(const J_String& text, int t) {
    m_tuw.setString(m_iWndMsg, 0, text);
    m_iMsgWait = t;
}

void MainCanvas::putMsg(const char* text, int t) {
    putMsg(J_String(text), t);
}

void MainCanvas::putMsg(Text text, int t) {
    putMsg(jtext(text), t);
}

void MainCanvas::askTransfer(int which, Text question) {
    m_iAskTransfer = which;
    putMsg(question, -1);
    openYesNo();
    repaint();
}

// Receives the text typed into the entry box.
void MainCanvas::processIMEEvent(const char* text) {
    m_sIME = J_String(text);
    m_b2IME = 3;
}

// The value the waiting flow put into the entry, handed back when the player abandons it.
std::string MainCanvas::imeValueBefore() const {
    const std::vector<int8_t>& b = m_sIME.getBytes();
    return std::string(b.begin(), b.end());
}

// Opens a page of the online service in the player's browser; when none can be started the
// player is told for a few seconds.
bool MainCanvas::openBrowser(const char* path) {
    std::string url = device::serviceUrl() + path;
    if (m_onBrowse && m_onBrowse(url.c_str())) return true;
    putMsg(Text::MsgPageFailed, kBrowserFailFrames);
    repaint();
    return false;
}

// The score entry screen, the nickname known or not: the comment starts empty.
void MainCanvas::openScoreEntry() {
    m_tuw.setString(m_iWndRank, 5, jtext(Text::RankAskSend));
    m_tuw.startCmd(m_iWndEntryCmd);
    if (m_sNickName) m_tuw.setString(m_iWndEntryMain, 0, *m_sNickName);
    m_iState = SCREEN_SCORE_ENTRY;
    m_sIME = "";
    repaint();
}

// The end of an exchange, handed to the flow that started it; no reply when it was abandoned,
// which counts as a failure.
void MainCanvas::exchangeDone(Exchange kind, const std::vector<int8_t>* reply) {
    switch (kind) {
        case Exchange::Login: {
            // A refusal is the service's word on the ID and password; no answer is not.
            const int answer = reply != nullptr ? authReply(*reply) : ANSWER_NONE;
            if (answer == ANSWER_TAKEN) {
                putMsg(Text::MsgLoggedIn, -1);
            } else if (answer == ANSWER_REFUSED) {
                putMsg(Text::MsgLoginRefused, -1);
            } else {
                putMsg(Text::CommFailed, -1);
            }
            m_iState = SCREEN_LOGIN;
            repaint();
            break;
        }
        case Exchange::Nickname:
            // Without a nickname the entry screen keeps its default name.
            if (reply != nullptr) authReply(*reply);
            openScoreEntry();
            break;
        case Exchange::Score:
            rankDone(reply);
            break;
        case Exchange::Upload:
            uploadDone(reply);
            m_iState = SCREEN_MORE_LOGGED_IN;
            repaint();
            break;
        case Exchange::Download:
            downloadDone(reply);
            m_iState = SCREEN_MORE_LOGGED_IN;
            repaint();
            break;
        case Exchange::None:
            break;
    }
}

// Says why the last load of the local save took no game: none is saved, or it cannot be read.
void MainCanvas::putNoGameMsg() {
    putMsg(m_iLoadFail == 2 ? Text::MsgSaveUnreadable : Text::MsgSaveMissing, -1);
}

// Saves the whole game without disturbing the game that goes on: the save keeps only the
// player's pause in the clock hold, so the holds of open windows are put back afterwards, and
// after a failure the flags say what they said before and the player is told. 1 when the save
// was written.
int MainCanvas::saveWhilePlaying() {
    const std::array<int8_t, 7> before = m_world.m_sba;
    const int ok = saveGame(1, 0);
    m_world.m_sba[SB_HOLD] = before[3];
    if (ok == 0) {
        m_world.m_sba = before;
        putSaveFailMsg(100);
    }
    return ok;
}

// Tells the player a save failed, for t clock-routine calls or until cleared (-1).
void MainCanvas::putSaveFailMsg(int t) {
    putMsg(Text::MsgSaveFailed, t);
    m_bRepaint = 1;
}

// Keeps a game in play on the disk, so that a crash costs at most a minute of it: the first
// frame of a continued game writes it back whole, then a save follows at least once a minute of
// real time, whatever screen or window is open and whether the clock runs or not. The writer
// thread writes them, so the frame never waits for the disk.
void MainCanvas::keepSaved() {
    if (m_bSaveDue == 0 && timeGetTime() - m_dwSaveTime < AUTOSAVE_MS) return;
    saveInBackground();
}

// What the window's caption says: the game's name, and in the game its speed and whether the
// clock is held, which the message on the map shows only for a moment.
J_String MainCanvas::windowTitle() const {
    J_String title("Valmore");
    if (m_iState != SCREEN_GAME) return title;
    J_String speed;
    speed += static_cast<int32_t>(m_world.m_sba[SB_SPEED]);
    title += jformat(Text::CaptionSpeed, {speed, speedText()});
    if (m_world.m_sba[SB_HOLD] > 0) title += jtext(Text::CaptionPaused);
    return title;
}

// How long the program may sleep before the next tick can do anything: until the next frame
// is due, or not at all while something is pending that every tick looks at (the boot, a
// repaint, a text entry waiting for the select key's release). Keys wake the program anyway.
int MainCanvas::idleMillis() const {
    if (m_b2IME == 2) return 16;  // typing: only the keys have anything to do
    if (!screenRow(m_iState).shown || m_b2IME == 1 || m_bRepaint == 1) return 0;
    const int32_t due = static_cast<int32_t>(m_dwCount + 16 - timeGetTime());
    if (due <= 0) return 0;
    return due > 16 ? 16 : due;
}
