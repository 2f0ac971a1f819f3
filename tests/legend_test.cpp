// The map's legend: a row naming each thing the map shows beside a swatch in the colour the map
// draws it with, toggled by its key while the clock runs on.
#include "screens/legend.h"

#include <gtest/gtest.h>

#include "tests/frame_colours.h"
#include "tests/in_game.h"
#include "texts/JText.h"

namespace {

class Legend : public InGame {
protected:
    // The legend row whose name is `name`: its swatch's box on the screen, as the last paint
    // placed it. False when no row has that name.
    bool swatchOf(Text name, int& x, int& y, int& w, int& h) const {
        const int n = g->m_iWndLegend;
        const int t = g->m_fontT->getHeight();
        for (int k = 1; k < g->m_tuw.getTextCount(n); k++) {
            const int item = g->m_tuw.getText(n, k);
            if (bytes(g->m_tuw.m_t.m_sa[item]) != bytes(jtext(name))) continue;
            x = g->m_tuw.m_iaX[n] + g->m_tuw.m_t.m_iaX[item] - t - t / 3;
            y = g->m_tuw.m_iaY[n] + g->m_tuw.m_t.m_iaY[item] + t / 8;
            w = t;
            h = t - t / 4;
            return true;
        }
        return false;
    }

    bool swatchHolds(Text name, uint32_t pixel) const {
        int x = 0, y = 0, w = 0, h = 0;
        if (!swatchOf(name, x, y, w, h)) return false;
        for (int j = y; j < y + h; j++) {
            for (int i = x; i < x + w; i++)
                if (g->m_g.getPixel(i, j) == pixel) return true;
        }
        return false;
    }

    // The centre pixel of map cell (y, x) as the last paint drew it.
    uint32_t cellPixel(int y, int x) const {
        const int B = g->m_iBlockSize;
        const int sx = (x - g->m_world.m_swa[SW_SCROLL_X]) * B + B / 2;
        const int sy = g->getHeight() - (y - g->m_world.m_swa[SW_SCROLL_Y] + 1) * B + B / 2;
        return g->m_g.getPixel(sx, sy);
    }
};

TEST_F(Legend, EveryCellKindIsNamedBesideTheColourTheMapDrawsIt) {
    struct Case {
        int kind;
        Text name;
    };
    const Case cases[] = {
        {CELL_OWN, Text::LegendOwnLand},        {CELL_VACANT, Text::LegendSoldLot},
        {CELL_FIELD, Text::LegendField},        {CELL_FOREST, Text::LegendForest},
        {CELL_TRACK, Text::LegendTrack},        {CELL_STATION, Text::LegendStation},
        {CELL_HOME, Text::LegendHomes},         {CELL_HOME + 3, Text::LegendHomes},
        {CELL_HOME_TOP, Text::LegendHomes},     {CELL_OFFICE, Text::LegendOffices},
        {CELL_OFFICE + 3, Text::LegendOffices}, {CELL_OFFICE_TOP, Text::LegendOffices},
    };
    press(keycode::kLegend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A track cell with no bits shows its fill alone; a station's slot is its parameter.
        g->m_world.setMapTyp(15, 25, c.kind, 0);
        paint();
        EXPECT_TRUE(swatchHolds(c.name, cellPixel(15, 25)));
    }
    // Every kind the map can hold has its row, and the rows cover nothing twice.
    for (int kind = CELL_OWN; kind <= CELL_OFFICE_TOP; kind++) {
        int rows = 0;
        for (const LegendRow& row : kLegend)
            rows += row.firstKind <= kind && kind <= row.lastKind ? 1 : 0;
        EXPECT_EQ(rows, 1) << "kind " << kind;
    }
    // The water beyond the map's edge: the screen's right columns past map column 63.
    cursorAt(20, 58);
    paint();
    EXPECT_TRUE(swatchHolds(Text::LegendWater, cellPixel(15, 64)));
}

TEST_F(Legend, ItsKeyShowsItWhileTheClockRunsAndMenusTakeItsPlace) {
    paint();
    EXPECT_FALSE(g->legendShown());
    const int64_t clock = g->m_world.m_la[LA_CLOCK];
    press(keycode::kLegend);
    paint();
    EXPECT_TRUE(g->legendShown());
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(swatchOf(Text::LegendJunction, x, y, w, h));
    tick(1000);
    EXPECT_GT(g->m_world.m_la[LA_CLOCK], clock);
    // The command menu opens over the map: the legend steps aside, then comes back.
    cancel();
    EXPECT_FALSE(g->legendShown());
    cancel();
    EXPECT_TRUE(g->legendShown());
    press(keycode::kLegend);
    EXPECT_FALSE(g->legendShown());
}

}  // namespace
