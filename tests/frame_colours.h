#pragma once
// Colours as a rendered frame holds them, for tests that read pixels back.

#include <cstdint>

// A 0xRRGGBB colour as the back buffer stores it: red in the low byte, opaque.
inline uint32_t packed(int rgb) {
    return 0xFF000000u |
           static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
