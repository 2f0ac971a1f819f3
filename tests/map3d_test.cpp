// The 3D map view: the scene's models and their arrays, the view size, the cursor, the sun, the
// ground colours, the glyph outlines, and frames rendered on a context without a display and
// read back pixel by pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "device/GlyphOutline.h"
#include "device/Graphics3D.h"
#include "in_game.h"
#include "tools/gl/HeadlessGL.h"

namespace {

TEST(Primitive3D, ArraysFollowTypeOptionsAndCount) {
    struct Case {
        const char* name;
        int type, options, n;
        size_t colors, vertices, normals;
    };
    constexpr int kFace = Primitive::COLOR_PER_FACE;
    constexpr int kNormals = Primitive::NORMAL_PER_FACE;
    const Case cases[] = {
        {"box with normals", Primitive::PRIMITIVE_QUADS, kFace | kNormals, 6, 6, 72, 18},
        {"box without normals", Primitive::PRIMITIVE_QUADS, kFace, 6, 6, 72, 0},
        {"lines", Primitive::PRIMITIVE_LINES, kFace, 8, 8, 48, 0},
        {"lines never have normals", Primitive::PRIMITIVE_LINES, kFace | kNormals, 8, 8, 48, 0},
        {"triangle", Primitive::PRIMITIVE_TRIANGLES, Primitive::COLOR_PER_PRIMITIVE, 1, 1, 9, 0},
        {"unknown type", 5, kFace | kNormals, 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Primitive p(c.type, c.options, c.n);
        EXPECT_EQ(p.getColorArray().size(), c.colors) << c.name;
        EXPECT_EQ(p.getVertexArray().size(), c.vertices) << c.name;
        EXPECT_EQ(p.getNormalArray().size(), c.normals) << c.name;
    }
}

TEST(View3D, ShorterSideSpansTheScaleTimes32Units) {
    struct Case {
        int scale, W, H, width, height;
    };
    const Case cases[] = {
        {7, 480, 480, 224, 224},
        {7, 640, 480, 298, 224},
        {7, 480, 640, 224, 298},
        {3, 1920, 1080, 170, 96},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        MainCanvas::getViewSize3D(c.scale, c.W, c.H, w, h);
        EXPECT_EQ(w, c.width) << c.W << "x" << c.H;
        EXPECT_EQ(h, c.height) << c.W << "x" << c.H;
    }
}

TEST(Sun3D, FollowsTheTimeOfDay) {
    constexpr int64_t kDay = 86400000, kHour = 3600000;
    struct Case {
        int64_t time;
        bool up;
        float intensity, x;
    };
    const Case cases[] = {
        {World::GAME_START + 12 * kHour, true, 0.729f, 0},
        {World::GAME_START + 6 * kHour, true, 0.55f, -6},
        {World::GAME_START + 18 * kHour, true, 0.55f, 6},
        {5 * kDay + 3 * kHour, false, 0, 0},
        {5 * kDay + 4 * kHour, false, 0, 0},
        {5 * kDay + 20 * kHour, false, 0, 0},
        {5 * kDay, false, 0, 0},
    };
    for (const Case& c : cases) {
        Light sun;
        ASSERT_EQ(MainCanvas::getSunLight(c.time, sun), c.up) << c.time % kDay / kHour;
        if (!c.up) continue;
        EXPECT_EQ(sun.m_iMode, Light::DIRECTIONAL);
        EXPECT_NEAR(sun.m_fIntensity, c.intensity, 0.005) << c.time % kDay / kHour;
        EXPECT_EQ(sun.m_v.m_x, c.x);
        EXPECT_EQ(sun.m_v.m_y, 2);
        EXPECT_EQ(sun.m_v.m_z, -3);
    }
}

// The highest vertex of a model.
int topOf(const Primitive& p) {
    int top = 0;
    for (size_t i = 2; i < p.m_vertex.size(); i += 3)
        top = std::max(top, p.m_vertex[i]);
    return top;
}

TEST(Models3D, BuildingsGrowWithTheirLevelAndDarken) {
    struct Case {
        int kind, height, side, roof;
    };
    const Case cases[] = {
        {6, 8, 0xCCCCFF, 0xCCCCEE},
        {12, 56, 0x0000FF, 0x0000EE},
        {13, 8, 0xFFCCCC, 0xEECCCC},
        {19, 56, 0xFF0000, 0xEE0000},
    };
    for (const Case& c : cases) {
        const Primitive p = MainCanvas::createPrimitive(c.kind);
        EXPECT_EQ(topOf(p), c.height) << c.kind;
        EXPECT_EQ(p.m_color, (std::vector<int32_t>{0, c.side, c.side, c.side, c.side, c.roof}))
            << c.kind;
        // The roof faces up, the bottom down.
        EXPECT_EQ(p.m_normal[17], 4096);
        EXPECT_EQ(p.m_normal[2], -4096);
    }
    const Primitive none = MainCanvas::createPrimitive(5);
    EXPECT_TRUE(
        std::all_of(none.m_vertex.begin(), none.m_vertex.end(), [](int32_t v) { return v == 0; }));
}

// Every face of a box is wound counter-clockwise seen from the side its normal points to, so
// the renderer drops the faces that turn away from the camera; a bottom wound the other way
// would be drawn on the ground it lies in.
TEST(Models3D, EveryBoxFaceIsWoundTowardItsNormal) {
    MainCanvas g;
    g.initModels3D();
    std::vector<const Primitive*> boxes = {&g.m_prPlatform, &g.m_prTrain};
    for (const Primitive& b : g.m_praBuilding)
        boxes.push_back(&b);
    for (size_t k = 0; k < boxes.size(); k++) {
        const Primitive& p = *boxes[k];
        ASSERT_EQ(p.m_vertex.size(), 72u) << k;
        for (int f = 0; f < 6; f++) {
            const int32_t* v = &p.m_vertex[f * 12];
            const int64_t a[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
            const int64_t c[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
            const int64_t n[3] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2],
                                  a[0] * c[1] - a[1] * c[0]};
            const int32_t* normal = &p.m_normal[f * 3];
            EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0)
                << "box " << k << " face " << f;
        }
    }
}

TEST(Models3D, CursorFrameAndPinMarkTheCursor) {
    MainCanvas g;
    g.m_world.m_swa[SW_CURSOR_Y] = g.m_world.m_swa[SW_CURSOR_X] = 8;
    g.m_world.m_swa[SW_FINE_Y] = g.m_world.m_swa[SW_FINE_X] = 136;
    g.set3dCursor();
    EXPECT_EQ(g.m_prCursorP.m_vertex,
              (std::vector<int32_t>{136, 136, 0, 141, 131, 30, 131, 141, 30}));
    const std::vector<int32_t> expected = {
        129, 129, 1, 143, 129, 1, 143, 129, 1, 143, 143, 1,  // white square
        143, 143, 1, 129, 143, 1, 129, 143, 1, 129, 129, 1,  //
        130, 130, 1, 142, 130, 1, 142, 130, 1, 142, 142, 1,  // black square inside it
        142, 142, 1, 130, 142, 1, 130, 142, 1, 130, 130, 1,
    };
    EXPECT_EQ(g.m_prCursorW.m_vertex, expected);
    EXPECT_EQ(g.m_prCursorW.m_color,
              (std::vector<int32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0}));
}

// The colour of a cell's ground tile.
int groundColor(const MainCanvas& g, int y, int x) {
    return g.m_praGround[y / 8 * 8 + x / 8].m_color[y % 8 * 8 + x % 8];
}

TEST(Models3D, GroundFollowsEveryChangeOfKindAndAWholeLoad) {
    MainCanvas g;
    // The ground starts black until the cells are set.
    EXPECT_EQ(groundColor(g, 10, 20), 0);
    const int colors[] = {0xDDCC66, 0xAA9933, 0x66EE33, 0x449955, 0xAA9988, 0xDDDDDD};
    for (int t = 0; t < 6; t++) {
        g.m_world.setMapTyp(10, 20, t);
        EXPECT_EQ(groundColor(g, 10, 20), colors[t]) << t;
    }
    g.m_world.setMapTyp(10, 20, CELL_OFFICE + 4, 3);
    EXPECT_EQ(groundColor(g, 10, 20), 0xAA9933);
    EXPECT_EQ(groundColor(g, 10, 21), 0);

    // A whole record taken into another game object recolours all of its ground.
    g.m_world.newGame();
    g.m_world.m_sba[SB_SAVED] = 1;
    g.m_world.m_sba[SB_WHOLE] = 1;
    makePlainMap(g.m_world);
    g.m_world.setMapTyp(63, 63, CELL_FOREST);
    MainCanvas other;
    const std::vector<int8_t> record = g.m_world.getSaveRecord(1);
    ASSERT_EQ(other.setSaveRecord(record, 1), 1);
    EXPECT_EQ(groundColor(other, 0, 0), 0x66EE33);
    EXPECT_EQ(groundColor(other, 63, 63), 0x449955);
}

TEST(Glyphs3D, OutlinesFillTheirCellAndBlanksAreSkipped) {
    const GlyphShape a = GlyphOutline::shape('A');
    ASSERT_FALSE(a.triangles.empty());
    EXPECT_EQ(a.triangles.size() % 6, 0u);
    EXPECT_EQ(a.advance, 0.5f);
    for (size_t i = 0; i < a.triangles.size(); i += 2) {
        EXPECT_GE(a.triangles[i], 0.0f);
        EXPECT_LE(a.triangles[i], 0.5f);
        EXPECT_GE(a.triangles[i + 1], -0.01f);  // 'A' stands on the baseline
        EXPECT_LE(a.triangles[i + 1], 1.0f);
    }
    const GlyphShape space = GlyphOutline::shape(' ');
    EXPECT_TRUE(space.triangles.empty());
    EXPECT_EQ(space.advance, 0.5f);
    // A two-byte character (the kanji of "year") takes a whole cell.
    const GlyphShape year = GlyphOutline::shape(0x944E);
    EXPECT_FALSE(year.triangles.empty());
    EXPECT_EQ(year.advance, 1.0f);
    // A code that is no character at all draws nothing.
    EXPECT_TRUE(GlyphOutline::shape(0x8100 | 0x7F).triangles.empty());
}

// The game screen in the 3D view, rendered on a 480 x 480 context without a display. At view
// scale 7 the cursor point is the centre of the frame and a world unit is 480 / 224 pixels.
class Frame3D : public InGame {
protected:
    HeadlessGL gl;

    void SetUp() override {
        InGame::SetUp();
        if (HasFatalFailure()) return;
        if (!gl.open(width, height)) GTEST_SKIP() << "no headless OpenGL: " << gl.error();
        g->m_gl.m_bContext = true;
        press(keycode::kView);
        ASSERT_EQ(g->m_world.m_sba[SB_3D], 1);
        noon();
    }
    void TearDown() override {
        if (gl.isOpen()) g->m_gl.releaseLists();
        gl.close();
        InGame::TearDown();
    }

    void at(int64_t hour) {
        g->m_world.m_la[LA_CLOCK] = World::GAME_START + 10 * 86400000LL + hour * 3600000LL;
    }
    void noon() { at(12); }
    void midnight() { at(0); }
    // A whole frame as the window shows it.
    void frame() {
        g->m_iMsgWait = 0;
        g->paint(g->m_gl);
    }
    int rgb(int x, int y) const { return gl.rgbAt(x, y); }
    static int red(int c) { return c >> 16 & 255; }
    static int green(int c) { return c >> 8 & 255; }
    static int blue(int c) { return c & 255; }
};

TEST_F(Frame3D, SeaLiesBeyondTheGroundAndTheCursorCellShowsItsKind) {
    // With the cursor on the map's south-west corner, the view's lower part lies off the map.
    g->m_world.m_swa[SW_FINE_Y] = g->m_world.m_swa[SW_FINE_X] = 8;
    g->m_world.m_swa[SW_CURSOR_Y] = g->m_world.m_swa[SW_CURSOR_X] = 0;
    g->m_world.setMapTyp(0, 0, CELL_OWN);
    frame();
    // Above the toolbar, which stands over the scene at the foot of the window.
    EXPECT_EQ(rgb(20, 440), 0x000066);
    // Just below the pin's foot, inside the cursor frame: the own land of the cell.
    EXPECT_EQ(rgb(240, 246), 0xDDCC66);
    // The pin stands on the cursor point.
    EXPECT_EQ(rgb(240, 220), 0xFF0000);
    // Following a train hides the cursor.
    g->m_bTrainLock = 1;
    frame();
    EXPECT_EQ(rgb(240, 220), 0x66EE33);
}

TEST_F(Frame3D, BuildingsAreLitByTheSunAndTheAmbientLight) {
    // A residential building of level 3 (sides 0x6666FF) on the cursor cell, the cursor itself
    // hidden. Its south side lies right of the frame's centre line, its west side left of it.
    g->m_world.setMapTyp(20, 20, CELL_HOME + 3);
    g->m_bTrainLock = 1;
    const int south = 0, west = 1;
    int noonSide[2], nightSide[2];
    noon();
    frame();
    noonSide[south] = rgb(246, 225);
    noonSide[west] = rgb(234, 225);
    midnight();
    frame();
    nightSide[south] = rgb(246, 225);
    nightSide[west] = rgb(234, 225);
    // At night the ambient light alone gives 0.5 + 0.2 of the side colour.
    EXPECT_NEAR(red(nightSide[south]), 71, 2);
    EXPECT_NEAR(blue(nightSide[south]), 178, 2);
    EXPECT_EQ(nightSide[west], nightSide[south]);
    // The noon sun stands in the south: the south side brightens, the west side does not.
    EXPECT_GT(red(noonSide[south]), red(nightSide[south]) + 40);
    EXPECT_EQ(noonSide[west], nightSide[west]);
}

TEST_F(Frame3D, AnObjectLitByNothingShowsAFifthOfItsColour) {
    Graphics3D g3;
    g3.clearFrame();
    g3.setParallelView(224, 224);
    Primitive quad(Primitive::PRIMITIVE_QUADS,
                   Primitive::COLOR_PER_FACE | Primitive::NORMAL_PER_FACE, 1);
    quad.m_vertex = {-50, -50, -10, 50, -50, -10, 50, 50, -10, -50, 50, -10};
    quad.m_normal = {0, 0, 4096};
    quad.m_color = {0xFFFFFF};
    g3.renderObject3D(quad, nullptr);
    g3.flushBuffer();
    const int c = rgb(240, 240);
    EXPECT_NEAR(red(c), 51, 1);
    EXPECT_NEAR(green(c), 51, 1);
    EXPECT_NEAR(blue(c), 51, 1);
}

TEST_F(Frame3D, TrainsShowTheirColourTurnedToTheirHeading) {
    // A train heading east on the cursor cell, the view following it.
    g->m_world.TrainY[0] = 20;
    g->m_world.TrainX[0] = 20;
    g->m_world.TrainV[0] = 2;
    g->m_world.TrainClr[0] = 0xFF0000;
    g->m_world.TrainTyp[0] = 0;
    g->m_iTrainNo = 0;
    g->m_bTrainLock = 1;
    frame();
    // Its south side faces the camera, right of the centre line: lit red, no other colour.
    const int side = rgb(248, 236);
    EXPECT_GT(red(side), 150);
    EXPECT_EQ(green(side), 0);
    EXPECT_EQ(blue(side), 0);
    // Its east end reaches up to the right; turned north the train lies along the other
    // diagonal and the same spot shows the field.
    EXPECT_EQ(green(rgb(253, 229)), 0);
    g->m_world.TrainV[0] = 0;
    frame();
    EXPECT_EQ(rgb(253, 229), 0x66EE33);
}

TEST_F(Frame3D, DiagonalTrackRunsUnbrokenThroughTheCornersItsCellsShare) {
    // Track from south-west to north-east through the cursor cell, which the camera looks along:
    // on the screen it runs up the frame's centre line, 26 pixels a cell.
    for (int k = 19; k <= 23; k++)
        g->m_world.setMapTyp(k, k, CELL_TRACK, 0x22);
    g->m_world.m_swa[SW_FINE_Y] = g->m_world.m_swa[SW_FINE_X] = 21 * 16 + 8;
    g->m_bTrainLock = 1;
    frame();
    for (int y = 240 - 52; y <= 240 + 52; y++)
        EXPECT_EQ(rgb(240, y), 0xFFFFFF) << y;
    // Beside it the field, not the track's ground alone.
    EXPECT_EQ(rgb(240 + 40, 240), 0x66EE33);

    // A junction shows the way it is set in cyan: straight on to the north-east.
    g->m_world.setMapTyp(21, 21, CELL_TRACK, 0x26);
    g->m_world.PointY[0] = 21;
    g->m_world.PointX[0] = 21;
    frame();
    EXPECT_EQ(rgb(240, 240 - 8), 0x00FFFF);
}

TEST_F(Frame3D, WindowsAndTextsAreDrawnOverTheScene) {
    // The message window: its black box over the scene, its text white in the box.
    g->putMsg("x", 500);
    g->paint(g->m_gl);
    const int msgY = g->m_tuw.m_iaY[g->m_iWndMsg];
    EXPECT_EQ(rgb(2, msgY + 2), 0x000000);

    // A text in yellow stays yellow: the full-width square fills the middle of its cell.
    frame();
    const int F = g->m_fontM->getHeight();
    g->m_tug.m_g = &g->m_gl;
    g->m_tug.setColor(0xFFFF00);
    g->m_gl.drawString(sjis("\xE2\x96\xA0").c_str(), 100, 100);
    EXPECT_EQ(rgb(100 + F / 2, 100 + F / 2), 0xFFFF00);
    // A later shape covers an earlier text; a rectangle fills exactly its pixels.
    g->m_tug.setColor(0x123456);
    g->m_gl.fillRect(100, 100, F, F / 2);
    EXPECT_EQ(rgb(100 + F / 2, 100 + F / 2), 0xFFFF00);
    EXPECT_EQ(rgb(100, 100), 0x123456);
    EXPECT_EQ(rgb(100 + F - 1, 100 + F / 2 - 1), 0x123456);
    EXPECT_NE(rgb(100 + F, 100), 0x123456);
    EXPECT_NE(rgb(100, 100 + F / 2), 0x123456);
    // Every character takes its cell, half an em per byte, whether it shows ink or not: the
    // square after a blank and a one-byte letter starts one em in.
    g->m_tug.setColor(0xFFFF00);
    g->m_gl.drawString(sjis(" .\xE2\x96\xA0").c_str(), 200, 200);
    EXPECT_EQ(rgb(200 + F + F / 2, 200 + F / 2), 0xFFFF00);
    EXPECT_NE(rgb(200 + F / 4, 200 + F / 2), 0xFFFF00);
    g->m_gl.unlock(1);
    EXPECT_EQ(g->m_gl.m_iDSCnt, 0);
}

TEST_F(Frame3D, PaintsThatKeepTheMapAndTheEndScreensRenderTheSceneAgain) {
    // The buffer left by the last frame is gone; a repaint with the command window open still
    // shows the scene under the windows.
    g->m_world.m_swa[SW_FINE_Y] = g->m_world.m_swa[SW_FINE_X] = 8;
    g->m_world.m_swa[SW_CURSOR_Y] = g->m_world.m_swa[SW_CURSOR_X] = 0;
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->m_bCmd = 1;
    g->m_bRepaint = 1;
    g->paint(g->m_gl);
    EXPECT_EQ(rgb(20, 440), 0x000066);
    g->m_bCmd = 0;

    // The ranking screens that follow the game's end show the scene under their windows.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->m_iState = SCREEN_SENDING_SCORE;
    g->paint(g->m_gl);
    EXPECT_EQ(rgb(20, 470), 0x000066);
    g->m_iState = SCREEN_GAME;
}

}  // namespace
