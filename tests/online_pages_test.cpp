// The service's pages as a player's browser shows them: Chromium, run headless, loads them from
// the real server and hands back the document it built.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "service_fixture.h"
#include "text_helpers.h"

namespace {

// A fixed install path; the test below skips when nothing is there.
const char* const kChromium = "/usr/bin/chromium";

// The document Chromium built from the page, as its serializer writes it.
std::string renderedPage(const std::string& url) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a mutable string; a
    // fresh profile per call keeps one page load from seeing another's cookies or cache.
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "valmore-chromium-XXXXXX").string();
    const std::filesystem::path profile = mkdtemp(tmpl.data());
    // timeout bounds a browser that never exits; stderr is discarded so the pipe carries only the
    // dumped document.
    const std::string cmd =
        std::string("timeout 120 ") + kChromium +
        " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
        " --disable-background-networking --disable-component-update --disable-sync"
        " --user-data-dir=" +
        profile.string() + " --dump-dom '" + url + "' 2>/dev/null";
    std::string dom;
    // If popen fails, dom stays empty, so the callers' find checks fail instead of crashing.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        // Reads in 4 KiB pieces until Chromium closes its output.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            dom.append(buf, n);
        pclose(p);
    }
    // The profile is removed whether or not Chromium ran.
    std::filesystem::remove_all(profile);
    return dom;
}

// The search restarts one byte past each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        n++;
    return n;
}

TEST(Pages, ChromiumShowsTheRankingAndTheFormWithEveryTextEscaped) {
    if (!std::filesystem::exists(kChromium)) {
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps installs it); the pages "
                        "are not checked in a browser";
    }
    TestService srv;
    // The nickname carries markup so the ranking can show whether it is escaped.
    ASSERT_EQ(srv.registerAccount("taro", "secret", "<b>太郎</b>"), 200);
    ASSERT_EQ(srv.registerAccount("hana", "secret", "花子"), 200);
    // The comment is Shift_JIS text with script markup and a trailing lone 0x82, a lead byte with
    // no trail byte; the reply "0\n1\t1" places taro first of one player.
    EXPECT_EQ(srv.post("/personal/rank.php?", "ap=tarvo&re=0&sc=1234567&id=taro&pa=secret&v0=" +
                                                  sjis("<img src=x onerror=alert(1)>こんにちは") +
                                                  "\x82"),
              "0\n1\t1");
    // A negative score still ranks; hana is second of two.
    EXPECT_EQ(srv.post("/personal/rank.php?",
                       "ap=tarvo&re=0&sc=-5&id=hana&pa=secret&v0=" + sjis("よろしく")),
              "0\n2\t2");

    const std::string ranking = renderedPage(srv.url() + "personal/putrank.php?ap=tarvo");
    ASSERT_NE(ranking.find("<table>"), std::string::npos) << ranking;
    // Exactly two ranking rows, one per registered player.
    EXPECT_EQ(count(ranking, "<tr><td class=\"num\">"), 2u);
    EXPECT_NE(ranking.find("<td class=\"num\">1</td><td>&lt;b&gt;太郎&lt;/b&gt;</td><td "
                           "class=\"num\">1,234,567</td>"),
              std::string::npos);
    // The unfinished 0x82 reaches the browser as U+FFFD, whose UTF-8 bytes are EF BF BD, after the
    // escaped markup.
    EXPECT_NE(ranking.find("&lt;img src=x onerror=alert(1)&gt;こんにちは\xEF\xBF\xBD</td>"),
              std::string::npos);
    EXPECT_NE(ranking.find("<td class=\"num\">2</td><td>花子</td><td class=\"num\">-5</td><td "
                           "class=\"comment\">よろしく</td>"),
              std::string::npos);
    // The markup players typed made no elements.
    EXPECT_EQ(ranking.find("<img"), std::string::npos);
    // The nickname's bold tag stayed text too.
    EXPECT_EQ(ranking.find("<b>"), std::string::npos);

    const std::string entry = renderedPage(srv.url() + "personal/entry.php");
    // The registration form posts to entry.php with the id, pass and nick fields the service
    // reads.
    EXPECT_NE(entry.find("<form method=\"post\" action=\"entry.php\""), std::string::npos) << entry;
    for (const char* field : {"name=\"id\"", "name=\"pass\"", "name=\"nick\""}) {
        EXPECT_NE(entry.find(field), std::string::npos) << field;
    }
}

}  // namespace

namespace {

// The pages' language: the address's choice, then the cookie it left, then the browser's
// preference between Japanese and English; Japanese when the browser names neither.
TEST(PageLanguage, FollowsTheAddressTheCookieAndAcceptLanguage) {
    using server::PageLang;
    // Each case gives the address's lang value, the Cookie header and Accept-Language, with the
    // language expected.
    const struct {
        const char *asked, *cookies, *accept;
        PageLang want;
    } cases[] = {
        {"", "", "", PageLang::Japanese},
        {"", "", "en-US,en;q=0.9", PageLang::English},
        {"", "", "ja,en-US;q=0.7,en;q=0.3", PageLang::Japanese},
        {"", "", "fr-FR, ja;q=0.8, en;q=0.5", PageLang::Japanese},
        {"", "", "fr-FR", PageLang::English},
        {"", "", "en, ja", PageLang::English},
        {"", "", "JA-jp", PageLang::Japanese},
        {"", "", "ja;q=0, *;q=0.5", PageLang::English},
        {"", "", "jam", PageLang::English},  // another language, not a dialect of Japanese
        {"", "theme=dark; lang=en", "ja", PageLang::English},
        {"", "xlang=en", "ja", PageLang::Japanese},
        {"ja", "lang=en", "en", PageLang::Japanese},
        {"en", "", "ja", PageLang::English},
        {"de", "", "ja", PageLang::Japanese},
    };
    // The failure message shows all three inputs, so a wrong case can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(server::pageLanguage(c.asked, c.cookies, c.accept), c.want)
            << "asked " << c.asked << ", cookies " << c.cookies << ", accept " << c.accept;
}

// A page served in English links to itself in Japanese, and the choice made by that link
// stays with the browser.
TEST(PageLanguage, ServedPagesSwitchAndRememberTheChoice) {
    TestService srv;
    httplib::Client c("127.0.0.1", srv.port);
    // Only Accept-Language asks for English here, with no cookie and no lang in the address.
    auto en = c.Get("/personal/putrank.php?ap=tarvo", {{"Accept-Language", "en-US,en;q=0.9"}});
    ASSERT_TRUE(en);
    EXPECT_NE(en->body.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(en->body.find("<h1>Ranking</h1>"), std::string::npos);
    EXPECT_NE(en->body.find("href=\"putrank.php?ap=tarvo&amp;page=1&amp;lang=ja\""),
              std::string::npos)
        << en->body;
    // The address's lang=ja wins over the same English Accept-Language, and the reply sets the
    // cookie.
    auto ja = c.Get("/personal/putrank.php?ap=tarvo&page=1&lang=ja",
                    {{"Accept-Language", "en-US,en;q=0.9"}});
    ASSERT_TRUE(ja);
    EXPECT_NE(ja->body.find("<h1>ランキング</h1>"), std::string::npos);
    const std::string cookie = ja->get_header_value("Set-Cookie");
    // rfind from position 0 tests that the header starts with "lang=ja;".
    EXPECT_EQ(cookie.rfind("lang=ja;", 0), 0u) << cookie;
    // The cookie alone now outweighs an English Accept-Language.
    auto entry =
        c.Get("/personal/entry.php", {{"Accept-Language", "en-US"}, {"Cookie", "lang=ja"}});
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->body.find("<h1>ID新規取得</h1>"), std::string::npos);
    // A refused registration says why in the page's language.
    auto refused = c.Post("/personal/entry.php", {{"Accept-Language", "en"}},
                          httplib::Params{{"id", "a b"}, {"pass", "secret"}, {"nick", "x"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("An ID is 1 to 15"), std::string::npos) << refused->body;
}

}  // namespace
