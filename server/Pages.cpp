/*
 * Builds each page as one string of UTF-8 HTML. A page function puts together a body in the chosen
 * language and passes it to layout, with a title and the page's own address; layout adds the head,
 * the style and the link to the other language. say picks between the two texts of every phrase,
 * and grouped, dateOf and pageLink format the ranking's numbers, dates and page links. Text a
 * player supplied goes through escapeHtml before it joins a body, because layout inserts title and
 * body as they are. pageLanguage picks the language from the query, then the cookie, then
 * Accept-Language.
 */
#include "server/Pages.h"

#include <strings.h>

#include <cstdlib>
#include <ctime>

#include "server/Text.h"

namespace server {
namespace {

// The words of a page in its language.
const char* say(PageLang lang, const char* ja, const char* en) {
    // Only English gets the English text; every other value gets the Japanese.
    return lang == PageLang::English ? en : ja;
}

// A page with a link at its top to the same page in the other language: other is the page's
// address, its query's last parameter left for the language.
std::string layout(PageLang lang, std::string_view other, std::string_view title,
                   std::string_view body) {
    // Title and body are inserted unescaped, so callers escape any player text first.
    std::string html = "<!DOCTYPE html>\n<html lang=\"";
    html += langName(lang);
    html +=
        "\">\n<head>\n<meta charset=\"UTF-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    html += title;
    html +=
        "</title>\n<style>\n"
        "body{font-family:sans-serif;max-width:60em;margin:1em auto;padding:0 1em;color:#222}\n"
        "table{border-collapse:collapse;width:100%}\n"
        "th,td{border-bottom:1px solid #ccc;padding:.3em .5em;text-align:left;vertical-align:top}\n"
        "td.num{text-align:right;white-space:nowrap}\n"
        "td.comment{word-break:break-all}\n"
        ".refusal{color:#a00;font-weight:bold}\n"
        "label{display:block;margin:.6em 0 .2em}\n"
        ".lang{text-align:right;margin:0}\n"
        "</style>\n</head>\n<body>\n<p class=\"lang\"><a href=\"";
    // other must end in "?" or "&amp;" for the parameter to join it. For example, "./?" on a
    // Japanese page gives "./?lang=en".
    html += other;
    html += lang == PageLang::English ? "lang=ja\" hreflang=\"ja\">日本語</a>"
                                      : "lang=en\" hreflang=\"en\">English</a>";
    html += "</p>\n";
    html += body;
    html += "\n</body>\n</html>\n";
    return html;
}

// 1234567 as "1,234,567", the sign kept.
std::string grouped(int64_t n) {
    const bool negative = n < 0;
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits = std::to_string(u);
    std::string out;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three.
        // For "1234567" (size 7), i=1 leaves 6 and i=4 leaves 3, which gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// Seconds since the epoch as a UTC "YYYY-MM-DD HH:MM" text.
std::string dateOf(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// The label goes in as it is; callers pass only fixed texts.
std::string pageLink(int64_t page, std::string_view label) {
    return "<a href=\"putrank.php?ap=tarvo&amp;page=" + std::to_string(page) + "\">" +
           std::string(label) + "</a>";
}

// How much a browser wants a language ("ja", "en") by its Accept-Language: the weight of the
// first range naming it or a dialect of it, else that of "*", else 0.
double weightOf(std::string_view accept, std::string_view lang) {
    double wildcard = 0;
    size_t pos = 0;
    // The test is <= so that a trailing item, even an empty one, is still looked at; pos passes
    // the size only after the last item. An empty header gives one empty item, which names
    // nothing, so the result is 0.
    while (pos <= accept.size()) {
        size_t end = accept.find(',', pos);
        if (end == std::string_view::npos) end = accept.size();
        std::string_view item = accept.substr(pos, end - pos);
        // pos steps past the comma, so the next item starts right after it.
        pos = end + 1;
        const size_t semi = item.find(';');
        std::string_view range = item.substr(0, semi);
        while (!range.empty() && range.front() == ' ')
            range.remove_prefix(1);
        while (!range.empty() && range.back() == ' ')
            range.remove_suffix(1);
        double q = 1;
        if (semi != std::string_view::npos) {
            // q is read only after the semicolon, and atof stops at the first character that is
            // not part of a number. For example, ";q=0.8" gives 0.8, and a malformed value gives
            // 0.
            const size_t at = item.find("q=", semi);
            if (at != std::string_view::npos)
                q = std::atof(std::string(item.substr(at + 2)).c_str());
        }
        // The match ignores case and needs the range to end or go on with '-'. So "EN-us" names
        // "en", but "eng" does not.
        const bool named = range.size() >= lang.size() &&
                           strncasecmp(range.data(), lang.data(), lang.size()) == 0 &&
                           (range.size() == lang.size() || range[lang.size()] == '-');
        // The first range that names the language decides, even if a later one gives a higher
        // weight.
        if (named) return q;
        // When "*" comes more than once, the last one's weight is kept.
        if (range == "*") wildcard = q;
    }
    return wildcard;
}

}  // namespace

// A query value other than exactly "ja" or "en" is ignored, and the cookie is tried next.
PageLang pageLanguage(std::string_view asked, std::string_view cookies,
                      std::string_view acceptLanguage) {
    if (asked == "ja") return PageLang::Japanese;
    if (asked == "en") return PageLang::English;
    for (size_t at = cookies.find("lang="); at != std::string_view::npos;
         at = cookies.find("lang=", at + 1)) {
        // "lang=" counts only at the start of the cookies or after a space or ';', so a cookie
        // whose name merely ends in "lang" is skipped.
        if (at > 0 && cookies[at - 1] != ' ' && cookies[at - 1] != ';') continue;
        // Only the first two characters of the value are compared; a shorter value gives a shorter
        // view, which matches neither language.
        const std::string_view v = cookies.substr(at + 5, 2);
        if (v == "ja") return PageLang::Japanese;
        if (v == "en") return PageLang::English;
    }
    const double ja = weightOf(acceptLanguage, "ja");
    const double en = weightOf(acceptLanguage, "en");
    // A browser that names no language gets the service's own; one that wants neither of the
    // two reads English more likely than Japanese.
    if (ja == 0 && en == 0) {
        // A header that is empty or holds only blanks and tabs names no language. A header such as
        // "fr" names one, so it gets English.
        const bool none = acceptLanguage.find_first_not_of(" \t") == std::string_view::npos;
        return none ? PageLang::Japanese : PageLang::English;
    }
    if (ja != en) return ja > en ? PageLang::Japanese : PageLang::English;
    // Equal weights: the one the browser names first.
    const size_t jaAt = acceptLanguage.find("ja"), enAt = acceptLanguage.find("en");
    // Here both weights are equal and non-zero. This can happen with "*" alone: both weights are
    // 1, neither "ja" nor "en" is found, both positions are npos, and English is chosen.
    return jaAt < enAt ? PageLang::Japanese : PageLang::English;
}

const char* langName(PageLang lang) {
    return lang == PageLang::English ? "en" : "ja";
}

// TryLater, and any value the switch does not return for, gets the general message after it.
std::string refusalText(Refusal why, PageLang lang) {
    switch (why) {
        case Refusal::BadId:
            return say(lang, "ID は半角英数字と _ - . で 1〜15 文字にしてください。",
                       "An ID is 1 to 15 letters, digits, _, - or . characters.");
        case Refusal::BadPassword:
            return say(
                lang,
                "パスワードは空白、& と = を除く半角英数字・記号で 4〜15 文字にしてください。",
                "A password is 4 to 15 letters, digits or symbols, without blanks, & or =.");
        case Refusal::BadNickname:
            return say(lang, "ニックネームは 1〜20 文字で、ゲームで表示できる文字にしてください。",
                       "A nickname is 1 to 20 characters that the game can show.");
        case Refusal::Taken:
            return say(lang, "その ID はすでに使われています。", "That ID is already taken.");
        case Refusal::TryLater:
            break;
    }
    return say(lang, "登録できませんでした。しばらくしてからもう一度お試しください。",
               "The ID could not be registered. Please try again in a while.");
}

std::string frontPage(PageLang lang) {
    return layout(
        lang, "./?", "Valmore",
        say(lang,
            "<h1>Valmore</h1>\n"
            "<p>Valmore は、64 × 64 マスの土地に線路を敷き、駅を建て、列車の時刻表を組んで"
            "街を育てる鉄道経営ゲームです。10 年間の経営を終えたら、スコアをこのサイトの"
            "ランキングに送れます。ID を取ると、ゲームのデータをこのサイトに預けて別の"
            "パソコンで続きを遊ぶこともできます。</p>\n"
            "<ul>\n<li><a href=\"entry.php\">ID新規取得</a></li>\n"
            "<li><a href=\"putrank.php?ap=tarvo\">ランキング一覧</a></li>\n</ul>",
            "<h1>Valmore</h1>\n"
            "<p>Valmore is a railway game: on a map of 64 × 64 cells you lay track, build "
            "stations and set the trains' timetables, and the city grows around them. "
            "After ten years of play you can send your score to this site's ranking. "
            "With an ID you can also keep your game here and play on from another "
            "computer.</p>\n"
            "<ul>\n<li><a href=\"entry.php\">Get a new ID</a></li>\n"
            "<li><a href=\"putrank.php?ap=tarvo\">Ranking</a></li>\n</ul>"));
}

// The refusal, ID and nickname are escaped. The password field never gets a value, so a refused
// form never sends back the password that was typed.
std::string entryPage(std::string_view refusal, std::string_view id, std::string_view nickname,
                      PageLang lang) {
    std::string body = say(lang, "<h1>ID新規取得</h1>\n", "<h1>Get a new ID</h1>\n");
    if (!refusal.empty()) body += "<p class=\"refusal\">" + escapeHtml(refusal) + "</p>\n";
    body += "<form method=\"post\" action=\"entry.php\" accept-charset=\"UTF-8\">\n";
    body += say(lang, "<label for=\"id\">ID（半角英数字と _ - . で 1〜15 文字）</label>\n",
                "<label for=\"id\">ID (1 to 15 letters, digits, _ - .)</label>\n");
    // maxlength limits only what the browser lets be typed.
    body += "<input id=\"id\" name=\"id\" maxlength=\"15\" required value=\"" + escapeHtml(id) +
            "\">\n";
    body += say(lang,
                "<label for=\"pass\">パスワード（半角 4〜15 文字。空白、&amp; と = は使えません）"
                "</label>\n",
                "<label for=\"pass\">Password (4 to 15 characters; no blanks, &amp; or =)"
                "</label>\n");
    body += "<input id=\"pass\" name=\"pass\" type=\"password\" maxlength=\"15\" required>\n";
    body += say(lang, "<label for=\"nick\">ニックネーム（1〜20 文字）</label>\n",
                "<label for=\"nick\">Nickname (1 to 20 characters)</label>\n");
    body += "<input id=\"nick\" name=\"nick\" maxlength=\"20\" required value=\"" +
            escapeHtml(nickname) + "\">\n";
    body += say(lang,
                "<p><button type=\"submit\">登録する</button></p>\n</form>\n"
                "<p><a href=\"./\">トップへ</a></p>",
                "<p><button type=\"submit\">Register</button></p>\n</form>\n"
                "<p><a href=\"./\">Home</a></p>");
    // Both language links of the form lead to the empty form.
    return layout(lang, "entry.php?", say(lang, "ID新規取得 - Valmore", "New ID - Valmore"), body);
}

// The ID and nickname are escaped before they join the page.
std::string entryDonePage(std::string_view id, std::string_view nickname, PageLang lang) {
    const std::string body =
        lang == PageLang::English
            ? "<h1>Registered</h1>\n<p>The ID \"" + escapeHtml(id) + "\" (nickname \"" +
                  escapeHtml(nickname) +
                  "\") is registered. On the game's title screen choose More, then Log in, "
                  "and type this ID and the password.</p>\n"
                  "<p><a href=\"./\">Home</a> / <a href=\"putrank.php?ap=tarvo\">"
                  "Ranking</a></p>"
            : "<h1>登録しました</h1>\n<p>ID「" + escapeHtml(id) + "」（ニックネーム「" +
                  escapeHtml(nickname) +
                  "」）を登録しました。ゲームのタイトル画面で「その他」→「ログイン」を選び、"
                  "この ID とパスワードを入力してください。</p>\n"
                  "<p><a href=\"./\">トップへ</a> / <a href=\"putrank.php?ap=tarvo\">"
                  "ランキング一覧</a></p>";
    return layout(lang, "./?", say(lang, "登録しました - Valmore", "Registered - Valmore"), body);
}

std::string rankingPage(const std::vector<RankRow>& rows, int64_t page, int64_t players,
                        PageLang lang) {
    // The player count is shown grouped, as in "1,234 players".
    std::string body =
        lang == PageLang::English
            ? "<h1>Ranking</h1>\n<p>" + grouped(players) + " players take part.</p>\n"
            : "<h1>ランキング</h1>\n<p>" + grouped(players) + " 人が参加しています。</p>\n";
    if (rows.empty()) {
        body += say(lang, "<p>このページにはまだ記録がありません。</p>\n",
                    "<p>No scores on this page yet.</p>\n");
    } else {
        body += say(lang,
                    "<table>\n<thead><tr><th>順位</th><th>ニックネーム</th><th>スコア</th>"
                    "<th>コメント</th><th>日付 (UTC)</th></tr></thead>\n<tbody>\n",
                    "<table>\n<thead><tr><th>Rank</th><th>Nickname</th><th>Score</th>"
                    "<th>Comment</th><th>Date (UTC)</th></tr></thead>\n<tbody>\n");
        for (const RankRow& r : rows) {
            // The nickname is escaped as it is. The comment is converted from Shift JIS to UTF-8
            // first and then escaped.
            body += "<tr><td class=\"num\">" + std::to_string(r.rank) + "</td><td>" +
                    escapeHtml(r.nickname) + "</td><td class=\"num\">" + grouped(r.score) +
                    "</td><td class=\"comment\">" + escapeHtml(fromShiftJis(r.comment)) +
                    "</td><td>" + dateOf(r.sentAt) + "</td></tr>\n";
        }
        body += "</tbody>\n</table>\n";
    }
    body += "<p class=\"pages\">";
    // A link back appears only after the first page.
    if (page > 1) body += pageLink(page - 1, say(lang, "← 前の 100 位", "← previous 100")) + " ";
    // A link forward appears while ranks lie beyond this page. For example, with 250 players, page
    // 2 ends at rank 200 < 250 and gets a link, while page 3 ends at 300 and gets none.
    if (page * kRanksPerPage < players)
        body += pageLink(page + 1, say(lang, "次の 100 位 →", "next 100 →"));
    body += say(lang, "</p>\n<p><a href=\"./\">トップへ</a></p>",
                "</p>\n<p><a href=\"./\">Home</a></p>");
    // The other-language link keeps the page number, and "&amp;" is used because the address sits
    // inside an HTML attribute.
    return layout(lang, "putrank.php?ap=tarvo&amp;page=" + std::to_string(page) + "&amp;",
                  say(lang, "ランキング - Valmore", "Ranking - Valmore"), body);
}

std::string errorPage(int status, PageLang lang) {
    // Only 404, 413 and 503 get their own text; any other status gets the general one.
    std::string text =
        status == 404 ? say(lang, "ページが見つかりません。", "No such page.")
        : status == 413 ? say(lang, "送られたデータが大きすぎます。", "What was sent is too large.")
        : status == 503
            ? say(lang, "ランキングを表示できません。しばらくしてからもう一度お試しください。",
                  "The ranking is unavailable just now. Please try again shortly.")
            : say(lang, "リクエストを処理できませんでした。", "The request could not be handled.");
    // These links use the absolute path, unlike the other pages' "./", so they lead to the same
    // place whatever address the error answered.
    return layout(lang, "/personal/?", "Valmore",
                  "<h1>" + std::to_string(status) + "</h1>\n<p>" + text +
                      "</p>\n<p><a href=\"/personal/\">" + say(lang, "トップへ", "Home") +
                      "</a></p>");
}

}  // namespace server
