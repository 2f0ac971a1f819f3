#pragma once
// An OpenGL context without a display, for the tools, tests and benchmarks that render the 3D
// map view: Mesa's EGL on its surfaceless platform with an off-screen pbuffer of a fixed size
// (RGBA, 24-bit colour, 16-bit depth at least), drawn by the software renderer when there is
// no GPU.

#include <cstdint>
#include <string>
#include <vector>

class HeadlessGL {
public:
    HeadlessGL() = default;
    ~HeadlessGL() { close(); }
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Makes a width x height context current on this thread, with its viewport covering all
    // of it. False (with the reason in error()) when EGL or the renderer is missing.
    bool open(int width, int height);
    void close();
    bool isOpen() const { return m_surface != nullptr; }
    const std::string& error() const { return m_error; }

    // The frame drawn so far: rows from the top, each pixel red in its low byte, then green,
    // blue and an opaque alpha byte, as the 2D context stores its pixels.
    std::vector<uint32_t> read() const;
    // One pixel of the frame, (0, 0) the top-left corner, as 0xRRGGBB.
    int rgbAt(int x, int y) const;

private:
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::string m_error;
};
