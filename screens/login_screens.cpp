// The login form: the ID and the password typed into the entry box, then the service asked.
#include "device/TextEntry.h"
#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "screens/ui.h"

namespace {

// The form: ID and password rows open the entry box, "yes" logs in, "no" goes back to More.
void tickLogin(MainCanvas& g, int) {
    if (MainCanvas::m_b2IME == 3) {
        const J_String s = MainCanvas::m_sIME.trim();
        if (g.m_iYesNoY == -1) {
            g.setSByteA(g.m_world.LoginPass.data(), static_cast<int>(g.m_world.LoginPass.size()),
                        s);
        } else {
            g.setSByteA(g.m_world.LoginID.data(), static_cast<int>(g.m_world.LoginID.size()), s);
        }
        MainCanvas::m_b2IME = 0;
        g.repaint();
        return;
    }
    if (g.m_iMsgWait != 0) {
        // A login result is on screen until the player dismisses it.
        if (g.m_sbaKey[kSelect] == 1) {
            g.m_iMsgWait = 0;
            // Logged in, the menu follows; otherwise the form asks again.
            if (g.m_bLogin == 1) {
                g.m_iState = SCREEN_MORE_LOGGED_IN;
            } else {
                g.openYesNo();
            }
            g.repaint();
        }
        return;
    }
    const int r = g.checkYesNoKey(g.m_iWndTitleLogin, 0);
    if (r < 0 || r == 2) {
        g.m_iState = SCREEN_MORE;
        g.m_bYesNo = 0;
        g.repaint();
    } else if (r == 1 && g.m_iYesNoY == -2) {
        MainCanvas::m_b2IME = 1;
        g.m_iIMEDisplay = MainCanvas::ENTRY_PLAIN;
        g.m_iIMEInput = device::ENTRY_LOGIN_ID;
        MainCanvas::m_sIME =
            J_String(g.m_world.LoginID.data(), static_cast<int>(g.m_world.LoginID.size()));
    } else if (r == 1 && g.m_iYesNoY == -1) {
        // The password is not shown while it is typed either.
        MainCanvas::m_b2IME = 1;
        g.m_iIMEDisplay = MainCanvas::ENTRY_SECRET;
        g.m_iIMEInput = device::ENTRY_PASSWORD;
        MainCanvas::m_sIME =
            J_String(g.m_world.LoginPass.data(), static_cast<int>(g.m_world.LoginPass.size()));
    } else if (r == 1) {
        g.putMsg(Text::MsgLoggingIn, -1);
        g.m_iState = SCREEN_LOGGING_IN;
        g.repaint();
    }
}

void paintLogin(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndTitleBG);
    g.m_tuw.setString(
        g.m_iWndTitleLogin, 4,
        MainCanvas::toString(g.m_world.LoginID.data(), static_cast<int>(g.m_world.LoginID.size())));
    g.m_tuw.setString(g.m_iWndTitleLogin, 5,
                      MainCanvas::toAsterString(g.m_world.LoginPass.data(),
                                                static_cast<int>(g.m_world.LoginPass.size())));
    g.m_tuw.put(g.m_iWndTitleLogin);
    // The login result waits for the select key in the place of the yes/no question.
    if (g.m_iMsgWait != 0) {
        g.putMsgWindow(g.getHeight() * 3 / 5);
    } else {
        g.m_tuw.setY(g.m_iWndYesNo, g.getHeight() * 3 / 5);
        g.m_tuw.put(g.m_iWndYesNo);
    }
}

PointerTarget pointLogin(const MainCanvas& g) {
    if (g.m_iMsgWait != 0) return {PointerTarget::Dismiss, -1, 0};
    return {PointerTarget::YesNo, g.m_iWndTitleLogin, 0};
}

// The form and "logging in" stay up until the reply (exchangeDone).
void tickLoggingIn(MainCanvas& g, int) {
    g.auth();
}

void paintLoggingIn(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndTitleBG);
    g.m_tuw.put(g.m_iWndTitleLogin);
    g.putMsgWindow(g.getHeight() * 3 / 5);
}

}  // namespace

extern const ScreenRow kLoginScreen, kLoggingInScreen;
const ScreenRow kLoginScreen = {.state = SCREEN_LOGIN,
                                .shown = true,
                                .inGame = false,
                                .showsMap = false,
                                .tick = tickLogin,
                                .paint = paintLogin,
                                .pointer = pointLogin};
const ScreenRow kLoggingInScreen = {.state = SCREEN_LOGGING_IN,
                                    .shown = true,
                                    .inGame = false,
                                    .showsMap = false,
                                    .tick = tickLoggingIn,
                                    .paint = paintLoggingIn,
                                    .pointer = noTarget};
