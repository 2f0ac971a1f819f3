#include "device/GlyphOutline.h"

#include <GL/glu.h>
#include <ft2build.h>

#include <array>
#include <deque>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "device/DJFont.h"

namespace {

// Straight pieces a curve of the outline is cut into: enough for a smooth curve at the largest
// text size the game uses.
constexpr int kConicSteps = 6;
constexpr int kCubicSteps = 8;

using Point = std::array<double, 3>;

// The face read in font units, opened once and kept until the program ends.
struct OutlineFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    OutlineFace() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        const std::string path = DJFont::getFontFile();
        if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
    }
    ~OutlineFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

OutlineFace& outlineFace() {
    static OutlineFace f;
    return f;
}

// The outline's contours as closed point lists in ems.
struct Contours {
    std::vector<std::vector<Point>> list;
    double scale = 1;
    Point last{};
    Point at(const FT_Vector* v) const {
        return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale, 0.0};
    }
};

int moveTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    c->last = c->at(to);
    c->list.push_back({c->last});
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    c->last = c->at(to);
    if (!c->list.empty()) c->list.back().push_back(c->last);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    if (c->list.empty()) return 0;
    const Point p0 = c->last, p1 = c->at(control), p2 = c->at(to);
    for (int i = 1; i <= kConicSteps; i++) {
        const double t = static_cast<double>(i) / kConicSteps, u = 1 - t;
        c->list.back().push_back({u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                                  u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1], 0.0});
    }
    c->last = p2;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    if (c->list.empty()) return 0;
    const Point p0 = c->last, p1 = c->at(c1), p2 = c->at(c2), p3 = c->at(to);
    for (int i = 1; i <= kCubicSteps; i++) {
        const double t = static_cast<double>(i) / kCubicSteps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        c->list.back().push_back({a * p0[0] + b * p1[0] + d * p2[0] + e * p3[0],
                                  a * p0[1] + b * p1[1] + d * p2[1] + e * p3[1], 0.0});
    }
    c->last = p3;
    return 0;
}

// What the tessellator hands back: the triangles, and the points it made where edges cross
// (kept in a deque so that their addresses stay valid).
struct Tess {
    std::vector<float>* out = nullptr;
    std::deque<Point> made;
    bool failed = false;
};

void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEnd(void*) {}
// Asking for edge flags makes the tessellator hand out independent triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY onVertex(void* vertex, void* data) {
    const auto* p = static_cast<const Point*>(vertex);
    auto* t = static_cast<Tess*>(data);
    t->out->push_back(static_cast<float>((*p)[0]));
    t->out->push_back(static_cast<float>((*p)[1]));
}
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** result, void* data) {
    auto* t = static_cast<Tess*>(data);
    t->made.push_back({coords[0], coords[1], coords[2]});
    *result = &t->made.back();
}
void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<Tess*>(data)->failed = true;
}

// Cuts the filled area of the contours (non-zero winding, as TrueType fills) into triangles.
void tessellate(std::vector<std::vector<Point>>& contours, std::vector<float>& out) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return;
    Tess data;
    data.out = &out;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(onBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(onEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(onError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &data);
    for (std::vector<Point>& contour : contours) {
        // The outline repeats a contour's first point at its end; the tessellator closes it.
        if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess);
        for (Point& p : contour)
            gluTessVertex(tess, p.data(), &p);
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // A broken outline draws nothing rather than part of a glyph.
    if (data.failed || out.size() % 6 != 0) out.clear();
}

}  // namespace

GlyphShape GlyphOutline::shape(int code) {
    GlyphShape shape;
    shape.advance = code < 256 ? 0.5f : 1.0f;
    const int32_t unicode = code < 0x20 ? -1 : DJFont::toUnicode(code);
    FT_Face face = outlineFace().face;
    if (unicode < 0 || !face || face->units_per_EM == 0) return shape;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(unicode));
    if (index == 0) return shape;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return shape;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return shape;
    Contours contours;
    contours.scale = 1.0 / face->units_per_EM;
    // A glyph narrower or wider than its cell is centred in it, as the 2D view draws it.
    const double advance = static_cast<double>(slot->advance.x) * contours.scale;
    const double pen = (shape.advance - advance) / 2;
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &contours) != 0) return shape;
    for (auto& contour : contours.list) {
        for (Point& p : contour)
            p[0] += pen;
    }
    tessellate(contours.list, shape.triangles);
    return shape;
}
