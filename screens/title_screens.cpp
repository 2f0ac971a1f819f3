// The title and its menus: new game or continue, the More menus before and after logging in,
// the saved game's transfer to and from the service, and the black frame before a game.
#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "screens/ui.h"

namespace {

// The title menu: a new game or the saved one starts; More opens the menu for the login state.
void tickTitle(MainCanvas& g, int) {
    if (g.m_iMsgWait != 0 && (g.m_sbaKey[kSelect] == 1 || g.m_sbaKey[kCancel] == 1 ||
                              g.m_sbaKey[kUp] == 1 || g.m_sbaKey[kDown] == 1)) {
        g.m_iMsgWait = 0;  // the note about the saved game is read
        g.repaint();
    }
    const int r = g.checkWndKey(g.m_iWndTitleMenu);
    if (r == 1 || r == 2) {
        g.m_iState = SCREEN_STARTING;
        g.m_tuw.endCmd(g.m_iWndTitleMenu);
        g.repaint();
    } else if (r == 3) {
        g.m_iState = g.m_bLogin == 1 ? SCREEN_MORE_LOGGED_IN : SCREEN_MORE;
        g.repaint();
    }
}

void paintTitle(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndTitleBG);
    g.m_tuw.put(g.m_iWndTitleMenu);
    // Why "continue" found no game, right below the menu rather than over it.
    if (g.m_iMsgWait != 0) g.putMsgWindow(g.getHeight() / 2 + g.fontHeight() * 2);
}

PointerTarget pointTitle(const MainCanvas& g) {
    return menuTarget(g.m_iWndTitleMenu);
}

// The More menu before logging in: the login form, the service's pages, the language.
void tickMore(MainCanvas& g, int) {
    const int r = g.checkWndKey(g.m_iWndTitleSonotaA);
    if (r < 0) {
        g.m_iState = SCREEN_TITLE;
        g.repaint();
    } else if (r == 1) {
        g.m_iState = SCREEN_LOGIN;
        g.openYesNo();
        g.repaint();
    } else if (r == 2) {
        g.openBrowser("personal/entry.php");
    } else if (r == 3) {
        g.openBrowser("personal/");
    } else if (r == 4) {
        g.switchLanguage();
    }
}

void paintMore(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndTitleBG);
    g.m_tuw.put(g.m_iWndTitleSonotaA);
    // A page that could not be opened, under the menu.
    if (g.m_iMsgWait != 0) g.putMsgWindow(g.getHeight() / 2 + g.fontHeight() * 2);
}

PointerTarget pointMore(const MainCanvas& g) {
    return menuTarget(g.m_iWndTitleSonotaA);
}

// The More menu once logged in: the saved game to or from the service, after a question when
// the transfer would take a game off this machine or replace the one on it.
void tickMoreLoggedIn(MainCanvas& g, int) {
    if (g.m_iAskTransfer != MainCanvas::ASK_NONE) {
        // Upload takes the game off this machine and download replaces the game on it: either
        // goes on only once the player said yes.
        const int r = g.checkYesNoKey(0, 0);
        if (r == 0) return;
        const int which = g.m_iAskTransfer;
        g.m_iAskTransfer = MainCanvas::ASK_NONE;
        g.m_iMsgWait = 0;
        if (r == 1) {
            const bool up = which == MainCanvas::ASK_UPLOAD;
            g.putMsg(up ? Text::MsgSending : Text::MsgReceiving, -1);
            g.m_iState = up ? SCREEN_SENDING_DATA : SCREEN_RECEIVING_DATA;
        }
        g.repaint();
        return;
    }
    if (g.m_iMsgWait != 0) {
        // How a transfer went is on screen until the player dismisses it.
        if (g.m_sbaKey[kSelect] == 1 || g.m_sbaKey[kCancel] == 1) {
            g.m_iMsgWait = 0;
            g.repaint();
        }
        return;
    }
    const int r = g.checkWndKey(g.m_iWndTitleSonotaB);
    if (r < 0) {
        g.m_iState = SCREEN_TITLE;
        g.repaint();
    } else if (r == 1) {
        g.askTransfer(MainCanvas::ASK_UPLOAD, Text::AskUpload);
    } else if (r == 2 && g.hasLocalGame()) {
        g.askTransfer(MainCanvas::ASK_DOWNLOAD, Text::AskDownload);
    } else if (r == 2) {
        g.putMsg(Text::MsgReceiving, -1);
        g.m_iState = SCREEN_RECEIVING_DATA;
        g.repaint();
    } else if (r == 3) {
        g.openBrowser("personal/");
    } else if (r == 4) {
        g.switchLanguage();
    }
}

void paintMoreLoggedIn(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndTitleBG);
    // How a transfer went, or a page that could not be opened, waits for a key in the place of
    // the menu; so does the question before a transfer, with its answers.
    if (g.m_iAskTransfer != MainCanvas::ASK_NONE) {
        // Between the title's name and its foot.
        const int h = g.fontHeight();
        const int top = g.getHeight() / 4 + h / 4;
        g.putMsgWindow(top);
        g.m_tuw.setY(g.m_iWndYesNo, top + g.m_tuw.m_iaW[g.m_iWndMsg] + h / 2);
        g.m_tuw.put(g.m_iWndYesNo);
    } else if (g.m_iMsgWait != 0) {
        g.putMsgWindow(g.msgRow());
    } else {
        g.m_tuw.put(g.m_iWndTitleSonotaB);
    }
}

PointerTarget pointMoreLoggedIn(const MainCanvas& g) {
    if (g.m_iAskTransfer != MainCanvas::ASK_NONE) return {PointerTarget::YesNo, 0, 0};
    if (g.m_iMsgWait != 0) return {PointerTarget::Dismiss, -1, 0};
    return menuTarget(g.m_iWndTitleSonotaB);
}

// Upload moves the saved game to the service (uploadDone takes the reply). Without a whole
// local save nothing is sent, so the copy on the service is never replaced by whatever happens
// to be in memory.
void tickSendingData(MainCanvas& g, int) {
    if (g.readLocalSave(1)) {
        g.saveGame(1, 1);
    } else {
        // Nothing is sent; the menu says why.
        g.putNoGameMsg();
        g.m_iState = SCREEN_MORE_LOGGED_IN;
        g.repaint();
    }
}

// Download replaces the local save only with a game that really arrived (downloadDone takes
// the reply).
void tickReceivingData(MainCanvas& g, int) {
    g.loadGame(1, 1);
}

// The menu with the progress message under it: the window may be repainted while the service
// is asked.
void paintTransfer(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndTitleBG);
    g.m_tuw.put(g.m_iWndTitleSonotaB);
    g.putMsgWindow(g.getHeight() / 2 + g.fontHeight() * 2);
}

void tickStarting(MainCanvas& g, int) {
    g.startGame(0);
}

void paintStarting(MainCanvas& g, Graphics& out) {
    g.m_tug.setColor(0);
    out.fillRect(0, 0, g.getWidth(), g.getHeight());
}

}  // namespace

extern const ScreenRow kTitleScreen, kMoreScreen, kMoreLoggedInScreen, kSendingDataScreen,
    kReceivingDataScreen, kStartingScreen;
const ScreenRow kTitleScreen = {.state = SCREEN_TITLE,
                                .shown = true,
                                .inGame = false,
                                .showsMap = false,
                                .tick = tickTitle,
                                .paint = paintTitle,
                                .pointer = pointTitle};
const ScreenRow kMoreScreen = {.state = SCREEN_MORE,
                               .shown = true,
                               .inGame = false,
                               .showsMap = false,
                               .tick = tickMore,
                               .paint = paintMore,
                               .pointer = pointMore};
const ScreenRow kMoreLoggedInScreen = {.state = SCREEN_MORE_LOGGED_IN,
                                       .shown = true,
                                       .inGame = false,
                                       .showsMap = false,
                                       .tick = tickMoreLoggedIn,
                                       .paint = paintMoreLoggedIn,
                                       .pointer = pointMoreLoggedIn};
const ScreenRow kSendingDataScreen = {.state = SCREEN_SENDING_DATA,
                                      .shown = true,
                                      .inGame = false,
                                      .showsMap = false,
                                      .tick = tickSendingData,
                                      .paint = paintTransfer,
                                      .pointer = noTarget};
const ScreenRow kReceivingDataScreen = {.state = SCREEN_RECEIVING_DATA,
                                        .shown = true,
                                        .inGame = false,
                                        .showsMap = false,
                                        .tick = tickReceivingData,
                                        .paint = paintTransfer,
                                        .pointer = noTarget};
const ScreenRow kStartingScreen = {.state = SCREEN_STARTING,
                                   .shown = true,
                                   .inGame = false,
                                   .showsMap = false,
                                   .tick = tickStarting,
                                   .paint = paintStarting,
                                   .pointer = noTarget};
