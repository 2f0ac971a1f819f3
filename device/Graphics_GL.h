#pragma once
// The drawing context of 3D frames: the map scene is rendered first (Graphics3D), then the
// windows are drawn over it in window pixels and in paint order, their shapes as flat
// polygons and their texts as the game font's glyph outlines. A frame ends with a buffer swap.
// Every call needs the OpenGL context the platform made current; without one (m_bContext
// false) the game never paints with this context.

#include <functional>
#include <unordered_map>

#include "device/Graphics.h"

class Graphics_GL : public Graphics {
public:
    int m_iDSCnt = 0;  // texts drawn so far in the current frame
    // Set by the platform side while an OpenGL context for this canvas exists and is current.
    bool m_bContext = false;
    // The platform's side of unlock: shows the finished frame (a buffer swap). Unbound, the
    // frame stays in the back buffer, where a headless caller reads it.
    std::function<void()> m_onSwap;

    Graphics_GL() = default;
    ~Graphics_GL() override = default;

    bool is3D() const override { return m_bContext; }
    // Nothing to prepare: the scene has already cleared the frame.
    void lock() override;
    // Waits for OpenGL to finish, shows the frame and starts counting texts anew.
    void unlock(int flag) override;

    void fillRect(int x, int y, int width, int height) override;
    void drawRect(int x, int y, int width, int height) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void fillPolygon(const int* xs, const int* ys, int n) override;
    // Draws Shift_JIS text with the top-left corner of its first cell at (x, y), one em as high
    // as the current font, in the current colour, over everything drawn before.
    using Graphics::drawString;
    void drawString(const char* text, int x, int y) override;

    // Forgets the glyph lists kept for the context; call before that context goes away. A new
    // context builds them again as texts need them.
    void releaseLists();

private:
    // Each character's display list, built the first time it is drawn and kept.
    std::unordered_map<int, unsigned> m_lists;
    bool m_bOverlay = false;  // the window-pixel projection is set for the rest of the frame
    void beginOverlay();
    unsigned glyphList(int code);
};
