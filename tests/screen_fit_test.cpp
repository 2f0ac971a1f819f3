// Every screen at every window size: each window on the drawing area, each text of a window
// inside its window's box, and nothing drawn later over a text drawn before it. The texts are
// measured with the font the frame is drawn with; the screens are those of screen_states.h.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "device/DJFont.h"
#include "screen_states.h"
#include "texts/Charset.h"
#include "texts/Texts.h"

namespace {

struct Rect {
    int x, y, w, h;
    bool overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool inside(const Rect& o) const {
        return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h;
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
}

// A 2D context that keeps what a frame draws instead of pixels: every shape as the rectangle
// it covers and every text as the cells the font lays it out in, each with the number of
// windows drawn when it was made.
class RecordingGraphics : public Graphics {
public:
    struct Op {
        Rect r;
        std::string text;  // empty for a shape
        int windows;       // windows drawn so far; the text of the last one is being drawn
    };
    std::vector<Op> ops;
    const UxWnd* table = nullptr;

    void lock() override { ops.clear(); }
    void unlock(int) override {}
    void fillRect(int x, int y, int w, int h) override { shape({x, y, w, h}); }
    void drawRect(int x, int y, int w, int h) override {
        shape({x, y, w, 1});
        shape({x, y + h - 1, w, 1});
        shape({x, y, 1, h});
        shape({x + w - 1, y, 1, h});
    }
    void drawLine(int x1, int y1, int x2, int y2) override {
        shape({std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1});
    }
    void fillPolygon(const int* xs, const int* ys, int n) override {
        if (n < 1) return;
        int x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
        for (int i = 1; i < n; i++) {
            x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
            y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
        }
        shape({x0, y0, x1 - x0, y1 - y0});
    }
    using Graphics::drawString;
    void drawString(const char* text, int x, int y) override {
        const int len = static_cast<int>(std::strlen(text));
        // Blanks show nothing, so nothing can hide them.
        bool blank = true;
        for (int i = 0; i < len; i++) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            const bool wide = b == 0x81 && i + 1 < len && text[i + 1] == 0x40;
            if (wide) i++;
            blank = blank && (b == ' ' || wide);
        }
        if (blank || !m_font) return;
        ops.push_back({{x, y, m_font->stringWidth(text, len), m_font->getHeight()}, text, drawn()});
    }

private:
    int drawn() const { return table ? table->m_iDrawn : 0; }
    void shape(const Rect& r) {
        if (r.w > 0 && r.h > 0) ops.push_back({r, std::string(), drawn()});
    }
};

// The drawing sizes every screen is laid out at: the smallest and the largest, the common
// desktop sizes, and odd ones whose font and chart unit round differently.
const int kSizes[][2] = {{240, 240},  {480, 480},  {640, 480},   {800, 600},
                         {1000, 700}, {1024, 768}, {1920, 1080}, {500, 500},
                         {1920, 240}, {240, 1080}, {1366, 768},  {700, 1000}};

class ScreenFit : public GameFixture, public ::testing::WithParamInterface<ScreenRow> {
protected:
    RecordingGraphics rec;

    // Lays the screen out again at width x height and draws one frame of it.
    void drawAt(int width, int height) {
        g->_wm_size(height, width);
        g->resizeScreen();
        rec.table = &g->m_tuw;
        g->paint(rec);
    }

    // Whether op i is the drop shadow of the text drawn right after it.
    bool isShadow(size_t i) const {
        const auto& ops = rec.ops;
        return i + 1 < ops.size() && !ops[i].text.empty() && ops[i + 1].text == ops[i].text &&
               ops[i].r.x == ops[i + 1].r.x + 1 && ops[i].r.y == ops[i + 1].r.y + 1;
    }

    std::string windowName(int n) const {
        std::ostringstream s;
        s << "window " << n;
        return s.str();
    }

    void expectFits(const std::string& where) {
        const int W = g->getWidth(), H = g->getHeight();
        const Rect screen{0, 0, W, H};
        const UxWnd2& t = g->m_tuw;
        for (int k = 0; k < t.m_iDrawn; k++) {
            const UxWnd::Drawn& d = t.m_aDrawn[k];
            EXPECT_TRUE((Rect{d.x, d.y, d.w, d.h}.inside(screen)))
                << where << ": " << windowName(d.n) << " " << Rect{d.x, d.y, d.w, d.h}
                << " leaves the screen";
        }
        const auto& ops = rec.ops;
        for (size_t i = 0; i < ops.size(); i++) {
            const auto& a = ops[i];
            if (a.text.empty() || a.windows == 0 || isShadow(i)) continue;
            const UxWnd::Drawn& d = t.m_aDrawn[a.windows - 1];
            const Rect box{d.x, d.y, d.w, d.h};
            EXPECT_TRUE(a.r.inside(box))
                << where << ": text \"" << texts::shiftJisToUtf8(a.text) << "\" " << a.r
                << " outside its " << windowName(d.n) << " " << box;
            for (size_t j = i + 1; j < ops.size(); j++) {
                const auto& b = ops[j];
                if (!b.r.overlaps(a.r) || (j == i + 1 && isShadow(i))) continue;
                ADD_FAILURE() << where << ": "
                              << (b.text.empty() ? "a shape"
                                                 : "text \"" + texts::shiftJisToUtf8(b.text) + "\"")
                              << " " << b.r << " drawn over text \""
                              << texts::shiftJisToUtf8(a.text) << "\" " << a.r << " of "
                              << windowName(d.n);
                break;
            }
        }
    }
};

TEST_P(ScreenFit, EveryTextStaysInItsWindowAndUncoveredAtEverySize) {
    ScreenDriver d{*g};
    g->wm_timer();  // boots to the title
    d.tick(24);
    GetParam().open(d);
    for (const auto& s : kSizes) {
        drawAt(s[0], s[1]);
        expectFits(std::string(GetParam().name) + " at " + std::to_string(s[0]) + "x" +
                   std::to_string(s[1]));
    }
}

// In English, where the menus grow with the longer words and the rest keeps the Japanese
// layout, every text stays in its window too, at every size.
TEST_P(ScreenFit, EnglishTextsStayInTheirWindows) {
    const Language was = texts::language();
    texts::setLanguage(Language::English);
    ScreenDriver d{*g};
    g->wm_timer();
    d.tick(24);
    GetParam().open(d);
    for (const auto& s : kSizes) {
        drawAt(s[0], s[1]);
        expectFits(std::string(GetParam().name) + " in English at " + std::to_string(s[0]) + "x" +
                   std::to_string(s[1]));
    }
    texts::setLanguage(was);
}

std::string rowName(const ::testing::TestParamInfo<ScreenRow>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; c++)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFit, ::testing::ValuesIn(kScreens), rowName);

}  // namespace
