#pragma once
// The service's web pages, in UTF-8 HTML: the front page, the registration form and its
// result, and the ranking list. Every text that a player supplied is escaped here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/Store.h"

namespace server {

// Ranking lines on one page of the list.
constexpr int64_t kRanksPerPage = 100;

// The pages are Japanese or English; each links to itself in the other language.
enum class PageLang { Japanese, English };

// The language of a page: the one the address asks for (?lang=ja or en), else the one the
// player chose before (the "lang" cookie), else the browser's Accept-Language: Japanese when
// it prefers Japanese to English or names no language at all, English otherwise.
PageLang pageLanguage(std::string_view asked, std::string_view cookies,
                      std::string_view acceptLanguage);
const char* langName(PageLang lang);

// Why a registration was refused.
enum class Refusal { BadId, BadPassword, BadNickname, Taken, TryLater };
std::string refusalText(Refusal why, PageLang lang);

std::string frontPage(PageLang lang = PageLang::Japanese);
// The form, with a refusal above it when there is one, and the ID and nickname typed so far.
std::string entryPage(std::string_view refusal, std::string_view id, std::string_view nickname,
                      PageLang lang = PageLang::Japanese);
std::string entryDonePage(std::string_view id, std::string_view nickname,
                          PageLang lang = PageLang::Japanese);
// One page (from 1) of the ranking list with links to the neighbouring pages.
std::string rankingPage(const std::vector<RankRow>& rows, int64_t page, int64_t players,
                        PageLang lang = PageLang::Japanese);
std::string errorPage(int status, PageLang lang = PageLang::Japanese);

}  // namespace server
