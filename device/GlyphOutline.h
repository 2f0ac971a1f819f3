#pragma once
// The game font's glyphs as filled polygons, for text drawn over the 3D scene: each glyph's
// outline is read from the same font file the 2D view draws with, its curves flattened and the
// result cut into triangles. No drawing context is needed.

#include <vector>

struct GlyphShape {
    // Triangles as x, y pairs, three points each, in ems: x from the left of the character's
    // cell, y up from the baseline. Empty for a character without an outline (a space, or one
    // the font lacks).
    std::vector<float> triangles;
    // The width of the character's cell in ems: 0.5 for a one-byte character, 1 for two bytes.
    float advance = 0;
};

class GlyphOutline {
public:
    // The shape of a Shift_JIS character code (one byte below 256, else lead * 256 + trail),
    // centred in its cell as the 2D view centres it.
    static GlyphShape shape(int code);
};
