// The table of screens, one row for each state, each row defined in the file of its screen.
#include "screens/screens.h"

#include <array>

extern const ScreenRow kUnstartedScreen, kBootingScreen;
extern const ScreenRow kTitleScreen, kMoreScreen, kMoreLoggedInScreen, kSendingDataScreen,
    kReceivingDataScreen, kStartingScreen;
extern const ScreenRow kLoginScreen, kLoggingInScreen;
extern const ScreenRow kGameScreen;
extern const ScreenRow kGameOverScreen, kScoreEntryScreen, kSendingScoreScreen, kRankResultScreen;

namespace {

// Not yet shown: the first tick boots, and until the windows exist nothing is drawn or ticked.
void noTick(MainCanvas&, int) {}
void noPaint(MainCanvas&, Graphics&) {}

const std::array<const ScreenRow*, 15> kTable = {
    &kUnstartedScreen,     &kBootingScreen,      &kTitleScreen,        &kMoreScreen,
    &kLoginScreen,         &kLoggingInScreen,    &kMoreLoggedInScreen, &kSendingDataScreen,
    &kReceivingDataScreen, &kStartingScreen,     &kGameScreen,         &kGameOverScreen,
    &kScoreEntryScreen,    &kSendingScoreScreen, &kRankResultScreen,
};

}  // namespace

const ScreenRow kUnstartedScreen = {.state = SCREEN_UNSTARTED,
                                    .shown = false,
                                    .inGame = false,
                                    .showsMap = false,
                                    .tick = noTick,
                                    .paint = noPaint,
                                    .pointer = noTarget};
const ScreenRow kBootingScreen = {.state = SCREEN_BOOTING,
                                  .shown = false,
                                  .inGame = false,
                                  .showsMap = false,
                                  .tick = noTick,
                                  .paint = noPaint,
                                  .pointer = noTarget};

const ScreenRow& screenRow(int s) {
    for (const ScreenRow* row : kTable) {
        if (row->state == s) return *row;
    }
    return kUnstartedScreen;
}
