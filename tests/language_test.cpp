// The game in English: the choice of language from the More menu, kept beside the save for the
// next start, and the screens drawn in English with the Japanese layout.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/DJFont.h"
#include "device/Settings.h"
#include "screen_states.h"
#include "texts/Texts.h"

namespace {

// Gives the program's language back as it was when the test ends.
struct LanguageGuard {
    Language was = texts::language();
    ~LanguageGuard() { texts::setLanguage(was); }
};

class LanguageTest : public GameFixture {
protected:
    LanguageGuard guard;

    std::string item(int window, int i) const {
        return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(window, i)]);
    }
};

TEST_F(LanguageTest, MoreMenuSwitchesAtOnceAndTheNextStartKeepsIt) {
    texts::setLanguage(Language::Japanese);
    ScreenDriver d{*g};
    boot();
    d.tick(24);
    d.otherMenu(false);
    d.down(3);
    d.select();
    EXPECT_EQ(texts::language(), Language::English);
    EXPECT_EQ(item(g->m_iWndTitleMenu, 0), "New Game");
    EXPECT_EQ(item(g->m_iWndTitleSonotaA, 3), "Language");
    // The menu stays open on its item, and nothing else changed.
    EXPECT_EQ(g->m_iState, SCREEN_MORE);
    EXPECT_EQ(device::readSetting(device::SETTINGS_FILE, "lang"), "en");

    // The next start, in a Japanese locale: the saved choice is stronger than the locale.
    texts::setLanguage(Language::Japanese);
    const auto saved = device::readSetting(device::SETTINGS_FILE, "lang");
    texts::LanguageSources from;
    from.saved = saved ? saved->c_str() : nullptr;
    from.lang = "ja_JP.UTF-8";
    texts::setLanguage(texts::chooseLanguage(from));
    g.reset();
    g = std::make_unique<MainCanvas>();
    g->_wm_size(480, 480);
    ScreenDriver again{*g};
    boot();
    again.tick(24);
    EXPECT_EQ(item(g->m_iWndTitleMenu, 0), "New Game");

    // Logged in, the other More menu switches back.
    again.otherMenu(true);
    again.down(3);
    again.select();
    EXPECT_EQ(texts::language(), Language::Japanese);
    EXPECT_EQ(item(g->m_iWndTitleMenu, 0), sjis("始めから"));
    EXPECT_EQ(item(g->m_iWndTitleSonotaB, 3), sjis("言語切替"));
    EXPECT_EQ(device::readSetting(device::SETTINGS_FILE, "lang"), "ja");
}

// The settings file keeps the other lines and one line per setting, and a missing file or line
// is no setting.
TEST_F(LanguageTest, SettingsFileKeepsOneLinePerSetting) {
    EXPECT_EQ(device::readSetting("settings.txt", "lang"), std::nullopt);
    { std::ofstream("settings.txt") << "volume=3\n"; }
    EXPECT_EQ(device::readSetting("settings.txt", "lang"), std::nullopt);
    ASSERT_TRUE(device::writeSetting("settings.txt", "lang", "en"));
    ASSERT_TRUE(device::writeSetting("settings.txt", "lang", "ja"));
    std::ifstream in("settings.txt");
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "volume=3\nlang=ja\n");
    // A folder that is not there cannot hold the file: the write says so.
    EXPECT_FALSE(device::writeSetting("no-such-folder/settings.txt", "lang", "en"));
}

// A 2D context that draws as usual and keeps where each text went.
class TextBoxes : public Graphics {
public:
    struct Box {
        int x, y, w, h;
    };
    std::vector<Box> boxes;
    using Graphics::drawString;
    void drawString(const char* text, int x, int y) override {
        if (m_font) {
            const int len = static_cast<int>(std::strlen(text));
            boxes.push_back({x, y, m_font->stringWidth(text, len), m_font->getHeight()});
        }
        Graphics::drawString(text, x, y);
    }
};

struct Shot {
    std::vector<uint32_t> pixels;
    std::vector<TextBoxes::Box> texts;
    std::vector<UxWnd::Drawn> windows;
};

class LanguageShot : public GameFixture {
protected:
    LanguageGuard guard;

    // The title, or the command menu of a new game, drawn at 480 x 480 in a language.
    Shot draw(Language lang, bool commandMenu) {
        texts::setLanguage(lang);
        g.reset();
        g = std::make_unique<MainCanvas>();
        g->_wm_size(480, 480);
        ScreenDriver d{*g};
        boot();
        d.tick(24);
        if (commandMenu) {
            d.newGame();
            d.commandMenu(0);
        }
        TextBoxes canvas;
        canvas._wm_size(480, 480);
        g->paint(canvas);
        Shot s{canvas.m_hBMP.pixels, canvas.boxes, {}};
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++)
            s.windows.push_back(g->m_tuw.m_aDrawn[k]);
        return s;
    }
};

bool inside(const std::vector<TextBoxes::Box>& boxes, int x, int y) {
    for (const auto& b : boxes) {
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
    }
    return false;
}

// The same windows in the same places; only the pixels of texts differ, and some do. The
// command menu alone grows to the right with its longer English words.
TEST_F(LanguageShot, TitleAndCommandMenuChangeTheirTextsNotTheirLayout) {
    for (const bool commandMenu : {false, true}) {
        const Shot ja = draw(Language::Japanese, commandMenu);
        const Shot en = draw(Language::English, commandMenu);
        const char* where = commandMenu ? "command menu" : "title";
        ASSERT_EQ(ja.pixels.size(), 480u * 480u) << where;
        ASSERT_EQ(en.pixels.size(), ja.pixels.size()) << where;
        ASSERT_EQ(ja.windows.size(), en.windows.size()) << where;
        std::vector<TextBoxes::Box> grown;
        for (size_t k = 0; k < ja.windows.size(); k++) {
            const auto &a = ja.windows[k], &b = en.windows[k];
            const bool menu = a.n == g->m_iWndCmd;
            EXPECT_TRUE(a.n == b.n && a.x == b.x && a.y == b.y && a.h == b.h &&
                        (menu ? b.w > a.w : a.w == b.w))
                << where << ": window " << a.n << " moved";
            if (menu) grown.push_back({b.x, b.y, b.w, b.h});
        }
        int changed = 0, stray = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 480; x++) {
                if (ja.pixels[y * 480 + x] == en.pixels[y * 480 + x]) continue;
                changed++;
                if (!inside(ja.texts, x, y) && !inside(en.texts, x, y) && !inside(grown, x, y))
                    stray++;
            }
        }
        EXPECT_GT(changed, 500) << where << ": the texts did not change";
        EXPECT_EQ(stray, 0) << where << ": pixels outside every text changed";
    }
}

}  // namespace
