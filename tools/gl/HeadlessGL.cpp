/*
 * Opens an off-screen OpenGL target through EGL so the renderer can draw without a window, then
 * reads the pixels back. open creates the display, a pixel-buffer surface and a context, in that
 * order. It stores each handle in a member as soon as it exists, so close can release whatever a
 * later failed step left behind. The context is made current last, so GL calls need a successful
 * open on the same thread. read returns the whole frame top row first; rgbAt samples one pixel as
 * 0xRRGGBB. Each failure leaves a message in m_error.
 */
#include "tools/gl/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

bool HeadlessGL::open(int width, int height) {
    // Opening again first releases the previous surface and context.
    close();
    if (width < 1 || height < 1) {
        m_error = "empty frame";
        return false;
    }
    // The surfaceless platform needs no window system; a plain default display is the fallback
    // where the extension is missing.
    EGLDisplay display = EGL_NO_DISPLAY;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        m_error = "no EGL display (install libegl-mesa0 and libgl1-mesa-dri)";
        return false;
    }
    m_display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        m_error = "EGL offers no desktop OpenGL";
        close();
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only the first matching config is taken; a count of 0 means none matched.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        m_error = "no RGB pixel format with a depth buffer";
        close();
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // The pixel buffer is exactly the requested frame size, which read and rgbAt rely on.
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        m_error = "no off-screen surface";
        close();
        return false;
    }
    m_surface = surface;
    // A compatibility context: the renderer uses the fixed-function pipeline.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        // The new context is not yet in m_context, so close would miss it; it is destroyed here
        // instead.
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        m_error = "no OpenGL context";
        close();
        return false;
    }
    m_context = context;
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
    return true;
}

void HeadlessGL::close() {
    if (m_display) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context) eglDestroyContext(m_display, m_context);
        if (m_surface) eglDestroySurface(m_display, m_surface);
        // The display stays initialised for the rest of the process: terminating it unloads
        // the driver, and the next context would load it again.
    }
    m_display = m_surface = m_context = nullptr;
    m_width = m_height = 0;
}

std::vector<uint32_t> HeadlessGL::read() const {
    std::vector<uint32_t> pixels;
    if (!m_surface) return pixels;
    // The size is computed in size_t so a large frame's product does not overflow int.
    pixels.resize(static_cast<size_t>(m_width) * m_height);
    // Waits for all pending drawing to finish before the pixels are read.
    glFinish();
    // RGBA rows are 4 * width bytes, so an alignment of 4 never adds padding between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Each pixel's four bytes land in memory in the order red, green, blue, alpha.
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads rows from the bottom; the frame runs from the top. Alpha is made opaque.
    for (int y = 0; y < m_height / 2; y++) {
        // Swaps row y with its mirror row. With height 3, rows 0 and 2 trade places and row 1
        // stays.
        std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(y) * m_width,
                         pixels.begin() + static_cast<ptrdiff_t>(y + 1) * m_width,
                         pixels.begin() + static_cast<ptrdiff_t>(m_height - 1 - y) * m_width);
    }
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

int HeadlessGL::rgbAt(int x, int y) const {
    // Returns -1 when closed or outside the frame; no 0xRRGGBB colour is negative.
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
    uint8_t p[4] = {0, 0, 0, 0};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so y = 0 reads row height - 1.
    glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Packs red, green and blue into 0xRRGGBB; alpha is dropped.
    return p[0] << 16 | p[1] << 8 | p[2];
}
