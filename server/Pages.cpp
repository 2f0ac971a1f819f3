#include "server/Pages.h"

#include <ctime>

#include "server/Text.h"

namespace server {
namespace {

std::string layout(std::string_view title, std::string_view body) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n"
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
        "</style>\n</head>\n<body>\n";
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
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string dateOf(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

std::string pageLink(int64_t page, std::string_view label) {
    return "<a href=\"putrank.php?ap=tarvo&amp;page=" + std::to_string(page) + "\">" +
           std::string(label) + "</a>";
}

}  // namespace

std::string frontPage() {
    return layout("Valmore",
                  "<h1>Valmore</h1>\n"
                  "<p>Valmore は、64 × 64 マスの土地に線路を敷き、駅を建て、列車の時刻表を組んで"
                  "街を育てる鉄道経営ゲームです。10 年間の経営を終えたら、スコアをこのサイトの"
                  "ランキングに送れます。ID を取ると、ゲームのデータをこのサイトに預けて別の"
                  "パソコンで続きを遊ぶこともできます。</p>\n"
                  "<ul>\n<li><a href=\"entry.php\">ID新規取得</a></li>\n"
                  "<li><a href=\"putrank.php?ap=tarvo\">ランキング一覧</a></li>\n</ul>");
}

std::string entryPage(std::string_view refusal, std::string_view id, std::string_view nickname) {
    std::string body = "<h1>ID新規取得</h1>\n";
    if (!refusal.empty()) body += "<p class=\"refusal\">" + escapeHtml(refusal) + "</p>\n";
    body +=
        "<form method=\"post\" action=\"entry.php\" accept-charset=\"UTF-8\">\n"
        "<label for=\"id\">ID（半角英数字と _ - . で 1〜15 文字）</label>\n"
        "<input id=\"id\" name=\"id\" maxlength=\"15\" required value=\"" +
        escapeHtml(id) +
        "\">\n"
        "<label for=\"pass\">パスワード（半角 4〜15 文字。空白、&amp; と = は使えません）</label>\n"
        "<input id=\"pass\" name=\"pass\" type=\"password\" maxlength=\"15\" required>\n"
        "<label for=\"nick\">ニックネーム（1〜20 文字）</label>\n"
        "<input id=\"nick\" name=\"nick\" maxlength=\"20\" required value=\"" +
        escapeHtml(nickname) +
        "\">\n"
        "<p><button type=\"submit\">登録する</button></p>\n</form>\n"
        "<p><a href=\"./\">トップへ</a></p>";
    return layout("ID新規取得 - Valmore", body);
}

std::string entryDonePage(std::string_view id, std::string_view nickname) {
    return layout("登録しました - Valmore",
                  "<h1>登録しました</h1>\n<p>ID「" + escapeHtml(id) + "」（ニックネーム「" +
                      escapeHtml(nickname) +
                      "」）を登録しました。ゲームのタイトル画面で「その他」→「ログイン」を選び、"
                      "この ID とパスワードを入力してください。</p>\n"
                      "<p><a href=\"./\">トップへ</a> / <a href=\"putrank.php?ap=tarvo\">"
                      "ランキング一覧</a></p>");
}

std::string rankingPage(const std::vector<RankRow>& rows, int64_t page, int64_t players) {
    std::string body =
        "<h1>ランキング</h1>\n<p>" + grouped(players) + " 人が参加しています。</p>\n";
    if (rows.empty()) {
        body += "<p>このページにはまだ記録がありません。</p>\n";
    } else {
        body +=
            "<table>\n<thead><tr><th>順位</th><th>ニックネーム</th><th>スコア</th>"
            "<th>コメント</th><th>日付 (UTC)</th></tr></thead>\n<tbody>\n";
        for (const RankRow& r : rows) {
            body += "<tr><td class=\"num\">" + std::to_string(r.rank) + "</td><td>" +
                    escapeHtml(r.nickname) + "</td><td class=\"num\">" + grouped(r.score) +
                    "</td><td class=\"comment\">" + escapeHtml(fromShiftJis(r.comment)) +
                    "</td><td>" + dateOf(r.sentAt) + "</td></tr>\n";
        }
        body += "</tbody>\n</table>\n";
    }
    body += "<p class=\"pages\">";
    if (page > 1) body += pageLink(page - 1, "← 前の 100 位") + " ";
    if (page * kRanksPerPage < players) body += pageLink(page + 1, "次の 100 位 →");
    body += "</p>\n<p><a href=\"./\">トップへ</a></p>";
    return layout("ランキング - Valmore", body);
}

std::string errorPage(int status) {
    std::string text = status == 404   ? "ページが見つかりません。"
                       : status == 413 ? "送られたデータが大きすぎます。"
                                       : "リクエストを処理できませんでした。";
    return layout("Valmore", "<h1>" + std::to_string(status) + "</h1>\n<p>" + text +
                                 "</p>\n<p><a href=\"/personal/\">トップへ</a></p>");
}

}  // namespace server
