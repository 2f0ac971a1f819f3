// The 3D map view: the scene's models built once and recoloured as the map changes, the
// per-frame scene (sea, ground, buildings, platforms, trains, cursor) under a sun that follows
// the time of day, and the way back to the 2D view.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "device/Graphics3D.h"
#include "game/MainCanvas.h"
#include "screens/palette.h"
#include "screens/ui.h"

namespace {

constexpr int kCursorPin = 0xFF0000;
constexpr int64_t kDayMs = 86400000;

// The normals of a box's faces, in order: bottom, north, west, south, east, top.
constexpr int kBoxNormal[6][3] = {{0, 0, -4096}, {0, 4096, 0}, {-4096, 0, 0},
                                  {0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}};

// A box model's six faces around its origin: x from -x to x, y from -y to y (the bottom from
// -yb to yb) and z from z0 to z1, each face counter-clockwise seen from outside. The bottom
// lies in the ground, so seen from above it must be turned away and dropped, or its black
// would show through the ground where the two meet.
Primitive makeBox(int x, int yb, int y, int z0, int z1) {
    Primitive p(Primitive::PRIMITIVE_QUADS, Primitive::COLOR_PER_FACE | Primitive::NORMAL_PER_FACE,
                6);
    const int v[6][12] = {
        {-x, yb, z0, x, yb, z0, x, -yb, z0, -x, -yb, z0},
        {x, y, z0, -x, y, z0, -x, y, z1, x, y, z1},
        {-x, y, z0, -x, -y, z0, -x, -y, z1, -x, y, z1},
        {-x, -y, z0, x, -y, z0, x, -y, z1, -x, -y, z1},
        {x, -y, z0, x, y, z0, x, y, z1, x, -y, z1},
        {x, y, z1, -x, y, z1, -x, -y, z1, x, -y, z1},
    };
    for (int f = 0; f < 6; f++) {
        for (int k = 0; k < 12; k++)
            p.m_vertex[f * 12 + k] = v[f][k];
        for (int k = 0; k < 3; k++)
            p.m_normal[f * 3 + k] = kBoxNormal[f][k];
    }
    return p;
}

// Sets the four corners of quad q in a vertex array.
void setQuad(std::vector<int32_t>& v, int q, int x0, int y0, int x1, int y1, int z) {
    const int c[12] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
    for (int k = 0; k < 12; k++)
        v[static_cast<size_t>(q) * 12 + k] = c[k];
}

// Sets line l of a vertex array from (x0, y0) to (x1, y1) at height z.
void setLine(std::vector<int32_t>& v, int l, int x0, int y0, int x1, int y1, int z) {
    const int c[6] = {x0, y0, z, x1, y1, z};
    for (int k = 0; k < 6; k++)
        v[static_cast<size_t>(l) * 6 + k] = c[k];
}

// The camera of the 3D view: to the south-west of the cursor point (X, Y) and above it, looking
// down at it, with a parallel view of width x height world units. The view draws through it and
// the mouse picks the ground through it, so a click finds what the frame shows under it.
struct Camera {
    double eye[3];
    double f[3], s[3], u[3];  // along the view, across it (screen right), and screen up
    double halfW, halfH;      // the view's half sizes, as the projection takes them

    Camera(double X, double Y, int width, int height) {
        eye[0] = X - 1000.0;
        eye[1] = Y - 1000.0;
        eye[2] = 900.0;
        const double f0[3] = {X - eye[0], Y - eye[1], -eye[2]};
        const double fl = std::sqrt(f0[0] * f0[0] + f0[1] * f0[1] + f0[2] * f0[2]);
        for (int k = 0; k < 3; k++)
            f[k] = f0[k] / fl;
        // Across: the view direction times up (0, 0, 1); up on the screen: across times view.
        const double sl = std::sqrt(f[1] * f[1] + f[0] * f[0]);
        s[0] = f[1] / sl;
        s[1] = -f[0] / sl;
        s[2] = 0;
        u[0] = s[1] * f[2] - s[2] * f[1];
        u[1] = s[2] * f[0] - s[0] * f[2];
        u[2] = s[0] * f[1] - s[1] * f[0];
        halfW = width / 2;
        halfH = height / 2;
    }

    // The point of the ground (height 0) seen at the centre of pixel (x, y) of a W x H window.
    void ground(int x, int y, int W, int H, double& gx, double& gy) const {
        const double vx = ((x + 0.5) * 2 / W - 1) * halfW;
        const double vy = (1 - (y + 0.5) * 2 / H) * halfH;
        double p[3];
        for (int k = 0; k < 3; k++)
            p[k] = eye[k] + s[k] * vx + u[k] * vy;
        const double t = -p[2] / f[2];
        gx = p[0] + f[0] * t;
        gy = p[1] + f[1] * t;
    }
};

// What the camera sees: the view rectangle around the cursor point, across the view direction.
// Only what may fall inside it is sent to the renderer; what is left out could not have shown.
class ViewBox {
public:
    ViewBox(double X, double Y, const Camera& c, int width, int height) {
        for (int k = 0; k < 3; k++) {
            m_f[k] = c.f[k];
            m_s[k] = c.s[k];
            m_u[k] = c.u[k];
        }
        m_x = X;
        m_y = Y;
        // A few units to spare for the lines and the rounding of the rasteriser.
        m_w = width / 2 + 4;
        m_h = height / 2 + 4;
    }

    // Whether any part of the box from (x0, y0, z0) to (x1, y1, z1) may show.
    bool sees(double x0, double y0, double z0, double x1, double y1, double z1) const {
        double loS = 1e30, hiS = -1e30, loU = 1e30, hiU = -1e30;
        for (int k = 0; k < 8; k++) {
            const double p[3] = {(k & 1 ? x1 : x0) - m_x, (k & 2 ? y1 : y0) - m_y, k & 4 ? z1 : z0};
            const double s = m_s[0] * p[0] + m_s[1] * p[1] + m_s[2] * p[2];
            const double u = m_u[0] * p[0] + m_u[1] * p[1] + m_u[2] * p[2];
            loS = std::min(loS, s);
            hiS = std::max(hiS, s);
            loU = std::min(loU, u);
            hiU = std::max(hiU, u);
        }
        return hiS >= -m_w && loS <= m_w && hiU >= -m_h && loU <= m_h;
    }

    // Whether the whole view, looked along down to the plane at height z, falls within the
    // square from (lo, lo) to (hi, hi) of that plane.
    bool within(double lo, double hi, double z) const {
        for (int k = 0; k < 4; k++) {
            const double a = k & 1 ? m_w : -m_w;
            const double b = k & 2 ? m_h : -m_h;
            const double p[3] = {m_x + m_s[0] * a + m_u[0] * b, m_y + m_s[1] * a + m_u[1] * b,
                                 m_s[2] * a + m_u[2] * b};
            const double t = (z - p[2]) / m_f[2];
            const double x = p[0] + m_f[0] * t, y = p[1] + m_f[1] * t;
            if (x < lo || x > hi || y < lo || y > hi) return false;
        }
        return true;
    }

private:
    double m_s[3], m_u[3], m_f[3];
    double m_x = 0, m_y = 0, m_w = 0, m_h = 0;
};

}  // namespace

// Builds every model of the scene; the ground starts black until the cells are set.
void MainCanvas::initModels3D() {
    m_trans = Transform();
    m_prCursorP = Primitive(Primitive::PRIMITIVE_TRIANGLES, Primitive::COLOR_PER_PRIMITIVE, 1);
    m_prCursorP.m_color[0] = kCursorPin;
    m_prCursorW = Primitive(Primitive::PRIMITIVE_LINES, Primitive::COLOR_PER_FACE, 8);
    for (int l = 0; l < 8; l++)
        m_prCursorW.m_color[l] = l < 4 ? kWhite : kBlack;
    m_prSea = Primitive(Primitive::PRIMITIVE_QUADS, Primitive::COLOR_PER_FACE, 1);
    setQuad(m_prSea.m_vertex, 0, -1024, -1024, 2048, 2048, -1);
    m_prSea.m_color[0] = kSea3D;
    for (int b = 0; b < 64; b++) {
        Primitive& block = m_praGround[b];
        block = Primitive(Primitive::PRIMITIVE_QUADS, Primitive::COLOR_PER_FACE, 64);
        for (int q = 0; q < 64; q++) {
            const int r = b / 8 * 8 + q / 8;
            const int c = b % 8 * 8 + q % 8;
            setQuad(block.m_vertex, q, c * 16, r * 16, c * 16 + 16, r * 16 + 16, 0);
        }
    }
    m_prPlatform = makeBox(9, 9, 9, 0, 3);
    m_prPlatform.m_color = {kBlack,        kPlatformSide, kPlatformSide,
                            kPlatformSide, kPlatformSide, kPlatformTop};
    m_prTrain = makeBox(3, 9, 9, 1, 7);
    m_prTrain.m_color[5] = kTrainRoof;
    for (int k = 0; k < 14; k++)
        m_praBuilding[k] = createPrimitive(CELL_HOME + k);
}

// A building's box: eight units taller for every level, lighter sides than roof, residential
// buildings bluish and offices reddish, darker as they grow.
Primitive MainCanvas::createPrimitive(int kind) {
    if (!isBuilding(kind)) return makeBox(0, 0, 0, 0, 0);
    const bool office = kind >= CELL_OFFICE;
    const int level = kind - (office ? CELL_OFFICE : CELL_HOME);
    Primitive p = makeBox(6, 7, 6, 0, 8 * (level + 1));
    const int side = buildingSide(office, level);
    const int roof = buildingRoof(office, level);
    p.m_color = {kBlack, side, side, side, side, roof};
    return p;
}

// Recolours the cell's ground tile after its kind changed.
void MainCanvas::setMapTyp3D(int y, int x) {
    if (y < 0 || y >= World::MAP || x < 0 || x >= World::MAP) return;
    const int t = m_world.m_sbaMapTyp[y * World::MAP + x];
    Primitive& block = m_praGround[y / 8 * 8 + x / 8];
    if (block.m_color.size() < 64) return;
    block.m_color[y % 8 * 8 + x % 8] =
        t >= CELL_OWN && t <= CELL_STATION ? kGroundColor[t] : kBuildingGround;
}

// Lays the track over the ground of every track cell the view sees: a strip four units wide
// from the cell's centre to each side or corner its track leaves by, so that cells joined along
// a diagonal meet at their shared corner, and a square on the centre where the strips turn. A
// junction's strip of the way it is set now takes the junction's colour.
void MainCanvas::putRails3D(Graphics3D& g3, const std::function<bool(int, int)>& sees) {
    const World& w = m_world;
    constexpr int kHalf = 2;  // half the strip's width
    constexpr int kLift = 1;  // how far the strips lie above the ground
    std::vector<int32_t> vertex;
    std::vector<int32_t> colour;
    auto quad = [&](const int(&c)[8], int rgb) {
        for (int k = 0; k < 4; k++) {
            vertex.push_back(c[k * 2]);
            vertex.push_back(c[k * 2 + 1]);
            vertex.push_back(kLift);
        }
        colour.push_back(rgb);
    };
    for (int y = 0; y < World::MAP; y++) {
        for (int x = 0; x < World::MAP; x++) {
            if (w.m_sbaMapTyp[y * World::MAP + x] != CELL_TRACK || !sees(y, x)) continue;
            const int mask = w.m_sbaMapPrm[y * World::MAP + x] & 0xFF;
            const int way = junctionWay(y, x, mask);
            const int cx = x * 16 + 8, cy = y * 16 + 8;
            const int centre[8] = {cx - kHalf, cy - kHalf, cx + kHalf, cy - kHalf,
                                   cx + kHalf, cy + kHalf, cx - kHalf, cy + kHalf};
            quad(centre, kTrack);
            for (int d = 0; d < 8; d++) {
                if ((mask & (1 << d)) == 0) continue;
                const int dx = World::getVX(d), dy = World::getVY(d);
                // Across the strip: to its left, seen along it from above.
                const int ax = -dy * kHalf, ay = dx * kHalf;
                const int ex = cx + dx * 8, ey = cy + dy * 8;
                const int strip[8] = {cx + ax, cy + ay, cx - ax, cy - ay,
                                      ex - ax, ey - ay, ex + ax, ey + ay};
                quad(strip, d == way ? kJunctionWay : kTrack);
            }
        }
    }
    if (colour.empty()) return;
    Primitive rails(Primitive::PRIMITIVE_QUADS, Primitive::COLOR_PER_FACE,
                    static_cast<int>(colour.size()));
    rails.m_vertex = vertex;
    rails.m_color = colour;
    g3.renderObject3D(rails, nullptr);
}

// Gives the train model the colour of the train about to be drawn (all faces but its roof).
void MainCanvas::setPrimitiveTrainClr(int color) {
    for (int f = 0; f < 5 && f < static_cast<int>(m_prTrain.m_color.size()); f++)
        m_prTrain.m_color[f] = color;
}

// Places the cursor pin on the fine cursor and the cursor frame around the cursor cell.
void MainCanvas::set3dCursor() {
    const int X = m_world.m_swa[SW_FINE_X];
    const int Y = m_world.m_swa[SW_FINE_Y];
    const int pin[9] = {X, Y, 0, X + 5, Y - 5, 30, X - 5, Y + 5, 30};
    for (int k = 0; k < 9; k++)
        m_prCursorP.m_vertex[k] = pin[k];
    const int x0 = m_world.m_swa[SW_CURSOR_X] * 16;
    const int y0 = m_world.m_swa[SW_CURSOR_Y] * 16;
    // A white square with a black one just inside it.
    for (int s = 0; s < 2; s++) {
        const int a = 1 + s;
        const int b = 15 - s;
        setLine(m_prCursorW.m_vertex, s * 4, x0 + a, y0 + a, x0 + b, y0 + a, 1);
        setLine(m_prCursorW.m_vertex, s * 4 + 1, x0 + b, y0 + a, x0 + b, y0 + b, 1);
        setLine(m_prCursorW.m_vertex, s * 4 + 2, x0 + b, y0 + b, x0 + a, y0 + b, 1);
        setLine(m_prCursorW.m_vertex, s * 4 + 3, x0 + a, y0 + b, x0 + a, y0 + a, 1);
    }
}

// The shorter side of the window spans scale x 32 units; the longer one as much more as the
// window is longer.
void MainCanvas::getViewSize3D(int scale, int W, int H, int& width, int& height) {
    width = height = scale * 32;
    if (W <= 0 || H <= 0) return;
    if (W < H) {
        height = scale * 32 * H / W;
    } else {
        width = scale * 32 * W / H;
    }
}

// The sun between 04:00 and 20:00: from the east in the morning, the south at noon and the
// west in the evening, brightest at noon. False at night, when only the ambient light shines.
bool MainCanvas::getSunLight(int64_t time, Light& light) {
    const int64_t t = (time % kDayMs + kDayMs) % kDayMs;
    const int64_t d = 43200000 - t;
    const int64_t e = 32400000 - (d < 0 ? -d : d);
    if (e <= 3600000) return false;
    light.setMode(Light::DIRECTIONAL);
    light.setIntensity(0.82f - 32400000.0f / static_cast<float>(e) / 11.0f);
    light.setVector(Vector3D(static_cast<float>(-d / 3600000), 2.0f, -3.0f));
    return true;
}

// Renders the scene of one frame: camera to the south-west of the cursor looking down at it,
// then the sea, the ground, buildings, platforms, trains and the cursor.
void MainCanvas::putMap3D(Graphics& g) {
    const World& w = m_world;
    if (!g.is3D()) {
        // No renderer behind the context: the map area shows plain sea.
        m_tug.setColor(kSea3D);
        g.fillRect(0, 0, getWidth(), getHeight());
        return;
    }
    Graphics3D& g3 = m_tug.m_g3;
    int width = 0, height = 0;
    getViewSize3D(w.m_swa[SW_SCALE], getWidth(), getHeight(), width, height);
    const float X = w.m_swa[SW_FINE_X];
    const float Y = w.m_swa[SW_FINE_Y];
    const Camera camera(X, Y, width, height);
    const ViewBox view(X, Y, camera, width, height);
    // Where the sea fills the whole view behind the map, the frame is cleared to the sea's
    // colour instead of drawing it: the same picture for a fraction of the work.
    const bool seaEverywhere = view.within(-1024, 2048, -1);
    g3.clearFrame(seaEverywhere ? kSea3D : 0);
    g3.setParallelView(width, height);
    m_trans.lookAt(Vector3D(static_cast<float>(camera.eye[0]), static_cast<float>(camera.eye[1]),
                            static_cast<float>(camera.eye[2])),
                   Vector3D(X, Y, 0), Vector3D(0, 0, 1));
    g3.setTransform(m_trans);

    Light ambient;
    ambient.setMode(Light::AMBIENT);
    ambient.setIntensity(4.0f);
    g3.addLight(ambient, &m_trans);
    Light sun;
    if (getSunLight(w.m_la[LA_CLOCK], sun)) g3.addLight(sun, &m_trans);

    // The sea lies under the ground, so drawing it after the ground gives the same picture
    // while the renderer skips the pixels the ground already covers.
    for (int b = 0; b < 64; b++) {
        const double x0 = b % 8 * 128, y0 = b / 8 * 128;
        if (view.sees(x0, y0, 0, x0 + 128, y0 + 128, 0)) g3.renderObject3D(m_praGround[b], nullptr);
    }
    if (!seaEverywhere) g3.renderObject3D(m_prSea, nullptr);
    putRails3D(g3, [&view](int y, int x) {
        return view.sees(x * 16, y * 16, 0, x * 16 + 16, y * 16 + 16, 1);
    });

    // A cell's models stay within a unit or two of it, the tallest building 56 units high.
    auto near = [&view](int y, int x, int top) {
        return view.sees(x * 16 - 2, y * 16 - 2, 0, x * 16 + 18, y * 16 + 18, top);
    };
    Transform at;
    for (int y = 0; y < World::MAP; y++) {
        for (int x = 0; x < World::MAP; x++) {
            const int t = w.m_sbaMapTyp[y * World::MAP + x];
            if (!isBuilding(t) || !near(y, x, 56)) continue;
            at.translate(static_cast<float>(x * 16 + 8), static_cast<float>(y * 16 + 8), 0);
            g3.renderObject3D(m_praBuilding[t - CELL_HOME], &at);
        }
    }
    for (int s = 0; s < World::STATIONS; s++) {
        if (w.StationY[s] < 0 || !near(w.StationY[s], w.StationX[s], 3)) continue;
        at.translate(static_cast<float>(w.StationX[s] * 16 + 8),
                     static_cast<float>(w.StationY[s] * 16 + 8), 0);
        g3.renderObject3D(m_prPlatform, &at);
    }
    // Trains stand at their cell's centre, turned to their heading (clockwise seen from above).
    for (int n = 0; n < World::TRAINS; n++) {
        if (w.TrainY[n] < 0 || !near(w.TrainY[n], w.TrainX[n], 7)) continue;
        setPrimitiveTrainClr(w.TrainClr[n]);
        Transform train;
        train.translate(static_cast<float>(w.TrainX[n] * 16 + 8),
                        static_cast<float>(w.TrainY[n] * 16 + 8), 0);
        train.rotate(0, 0, 1, static_cast<float>(-45 * w.TrainV[n]));
        g3.renderObject3D(m_prTrain, &train);
    }
    if (m_bTrainLock == 0) {
        set3dCursor();
        g3.renderObject3D(m_prCursorP, nullptr);
        g3.renderObject3D(m_prCursorW, nullptr);
    }
    g3.flushBuffer();
}

bool MainCanvas::groundUnder(int x, int y, int& row, int& col, int& fy, int& fx) const {
    const int W = getWidth();
    const int H = getHeight();
    if (W < 1 || H < 1 || x < 0 || x >= W || y < 0 || y >= H) return false;
    int width = 0, height = 0;
    getViewSize3D(m_world.m_swa[SW_SCALE], W, H, width, height);
    const Camera camera(m_world.m_swa[SW_FINE_X], m_world.m_swa[SW_FINE_Y], width, height);
    double gx = 0, gy = 0;
    camera.ground(x, y, W, H, gx, gy);
    fx = static_cast<int>(std::floor(gx));
    fy = static_cast<int>(std::floor(gy));
    col = static_cast<int>(std::floor(gx / 16));
    row = static_cast<int>(std::floor(gy / 16));
    return row >= 0 && row < World::MAP && col >= 0 && col < World::MAP;
}
