#pragma once
// The drawing surface the game object lives on: its size, one counter per
// desktop key turned into the phone's keypad bits, repaint requests and the
// one-line text entry box. The shell binds the platform side through hooks;
// headless, tests fill the key counters and read the requests.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/J_String.h"
#include "device/Graphics.h"
#include "device/Graphics_GL.h"
#include "device/Pointer.h"

class Canvas {
public:
    Graphics m_g;      // the 2D context every 2D frame is painted into
    Graphics_GL m_gl;  // the context of the 3D map view's frames
    int m_iSizeY = 0;
    int m_iSizeX = 0;
    // Counter i belongs to the key of scan code i mod 256, extended keys at 256 and up.
    std::array<uint8_t, 512> m_btaKey{};
    // The mouse's and touchpad's events since the game last took them, filled by the shell.
    PointerQueue m_pointer;
    static Canvas* m_this;

    // Platform side, bound by the shell (or a test).
    std::function<void()> m_onRepaint;            // ask for a paint message soon
    std::function<void()> m_onImeOn;              // open the text entry box
    std::function<void()> m_onQuit;               // end the message loop
    std::function<bool(const char*)> m_onBrowse;  // open a URL in the browser; false if none
    // How the entry box shows what is typed: as it is, or one "*" per character (a password).
    static constexpr int ENTRY_PLAIN = 0;
    static constexpr int ENTRY_SECRET = 1;
    int m_iEntryDisplay = ENTRY_PLAIN;  // the display mode of the entry box opened last
    int m_iEntryInput = 1;              // what the entry box opened last takes (device/TextEntry.h)

    Canvas() = default;
    virtual ~Canvas() = default;

    int getWidth() const { return m_iSizeX; }
    int getHeight() const { return m_iSizeY; }
    void repaint();
    int getKeypadState() const;
    // Opens the entry box, empty; displayMode is ENTRY_PLAIN or ENTRY_SECRET, inputMode what
    // the field takes (an EntryInput of device/TextEntry.h).
    void imeOn(const J_String& text, int displayMode, int inputMode);
    virtual void processIMEEvent(const char* text);
    static void callbackIME(const char* text);
    virtual void _wm_size(int y, int x);

    // Counts one key-down message for the counter (auto-repeat included), up to 255.
    void keyDown(int index);
    // Releases the counter; a press no frame has read yet stays down until one has.
    void keyUp(int index);
    // Tells the counters that a frame has read the keypad: releases held back by keyUp happen now.
    void keypadRead();
    // Closes the text entry as abandoned: the value the flow put in before it opened comes back.
    static void cancelIME();

protected:
    // The value the waiting flow put into the entry before it opened; MainCanvas gives it.
    virtual std::string imeValueBefore() const { return std::string(); }

private:
    // Per counter: pressed since the last frame read the keypad, and released meanwhile.
    std::array<uint8_t, 512> m_btaUnseen{};
    std::array<uint8_t, 512> m_btaReleaseLater{};
};
