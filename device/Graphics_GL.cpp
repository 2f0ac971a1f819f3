#include "device/Graphics_GL.h"

#include <GL/gl.h>

#include <cstring>

#include "device/DJFont.h"
#include "device/GlyphOutline.h"

namespace {

// The baseline of a line of text lies this far below its top, in ems.
constexpr float kBaseline = 6.0f / 7.0f;

bool isLeadByte(unsigned b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

void Graphics_GL::lock() {
    m_bOverlay = false;
}

void Graphics_GL::unlock(int) {
    glFinish();
    if (m_onSwap) m_onSwap();
    m_iDSCnt = 0;
    m_bOverlay = false;
}

// Switches from the scene to window pixels: (0, 0) the top-left corner, y downward. Depth,
// culling and lighting are off, so each shape and text covers what was drawn before it, as in
// the 2D view.
void Graphics_GL::beginOverlay() {
    if (m_bOverlay) return;
    m_bOverlay = true;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, m_iSizeX, m_iSizeY, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
}

// The current colour: the context keeps it packed with red in the low byte.
static void currentColor(int packed) {
    glColor3ub(static_cast<GLubyte>(packed & 0xFF), static_cast<GLubyte>((packed >> 8) & 0xFF),
               static_cast<GLubyte>((packed >> 16) & 0xFF));
}

// Covers the pixels whose centres lie inside the rectangle, as the 2D context fills them.
void Graphics_GL::fillRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    beginOverlay();
    currentColor(m_iColor);
    glRecti(x, y, x + width, y + height);
}

void Graphics_GL::drawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    beginOverlay();
    currentColor(m_iColor);
    glRecti(x, y, x + width, y + 1);
    glRecti(x, y + height - 1, x + width, y + height);
    glRecti(x, y, x + 1, y + height);
    glRecti(x + width - 1, y, x + width, y + height);
}

// A one-pixel line through the pixel centres, both end points included.
void Graphics_GL::drawLine(int x1, int y1, int x2, int y2) {
    beginOverlay();
    currentColor(m_iColor);
    glBegin(GL_LINES);
    glVertex2f(static_cast<float>(x1) + 0.5f, static_cast<float>(y1) + 0.5f);
    glVertex2f(static_cast<float>(x2) + 0.5f, static_cast<float>(y2) + 0.5f);
    glEnd();
    // A line leaves out its last pixel.
    glBegin(GL_POINTS);
    glVertex2f(static_cast<float>(x2) + 0.5f, static_cast<float>(y2) + 0.5f);
    glEnd();
}

// The game's polygons (the direction arrow, the train bars) are convex, which is what a
// single OpenGL polygon fills correctly.
void Graphics_GL::fillPolygon(const int* xs, const int* ys, int n) {
    if (!xs || !ys || n < 3) return;
    if (n > 16) n = 16;
    beginOverlay();
    currentColor(m_iColor);
    glBegin(GL_POLYGON);
    for (int i = 0; i < n; i++)
        glVertex2i(xs[i], ys[i]);
    glEnd();
}

// The list of a character: its triangles in ems, from the left of its cell. 0 when no list can
// be made; the character then shows nothing but still takes its cell.
unsigned Graphics_GL::glyphList(int code) {
    auto found = m_lists.find(code);
    if (found != m_lists.end()) return found->second;
    const GlyphShape shape = GlyphOutline::shape(code);
    const GLuint list = glGenLists(1);
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    if (!shape.triangles.empty()) {
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i + 1 < shape.triangles.size(); i += 2)
            glVertex2f(shape.triangles[i], shape.triangles[i + 1]);
        glEnd();
    }
    glEndList();
    m_lists.emplace(code, list);
    return list;
}

// Each character is placed at its own cell, half an em per byte as the 2D view lays text out,
// so a character without a list never moves the ones after it.
void Graphics_GL::drawString(const char* text, int x, int y) {
    if (!text || !m_font || m_font->getHeight() <= 0) return;
    beginOverlay();
    const float em = static_cast<float>(m_font->getHeight());
    const float top = static_cast<float>(y) + em * kBaseline;
    currentColor(m_iColor);
    // Characters up to the first NUL; a lead byte and the byte after it make one character.
    const size_t len = std::strlen(text);
    float pen = static_cast<float>(x);
    for (size_t i = 0; i < len;) {
        const unsigned b = static_cast<unsigned char>(text[i]);
        int code = static_cast<int>(b);
        size_t bytes = 1;
        if (isLeadByte(b) && i + 1 < len) {
            code = static_cast<int>(b << 8 | static_cast<unsigned char>(text[i + 1]));
            bytes = 2;
        }
        const GLuint list = glyphList(code);
        if (list != 0) {
            glLoadIdentity();
            glTranslatef(pen, top, 0.0f);
            // Outlines are in ems with y up; window pixels run down.
            glScalef(em, -em, 0.0f);
            glCallList(list);
        }
        pen += em * 0.5f * static_cast<float>(bytes);
        i += bytes;
    }
    glLoadIdentity();
    m_iDSCnt++;
}

void Graphics_GL::releaseLists() {
    for (const auto& entry : m_lists)
        glDeleteLists(entry.second, 1);
    m_lists.clear();
}
