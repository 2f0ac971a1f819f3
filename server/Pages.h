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

std::string frontPage();
// The form, with a refusal above it when there is one, and the ID and nickname typed so far.
std::string entryPage(std::string_view refusal, std::string_view id, std::string_view nickname);
std::string entryDonePage(std::string_view id, std::string_view nickname);
// One page (from 1) of the ranking list with links to the neighbouring pages.
std::string rankingPage(const std::vector<RankRow>& rows, int64_t page, int64_t players);
std::string errorPage(int status);

}  // namespace server
