// The first steps: how the game makes money, in a few lines over a new game, until the player
// has read them once.
#include <algorithm>
#include <cstring>

#include "device/Settings.h"
#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

// The setting that remembers the guide was read.
constexpr const char* kGuideSetting = "guide";
constexpr const char* kGuideRead = "read";

}  // namespace

bool MainCanvas::guideDue() {
    return device::readSetting(device::SETTINGS_FILE, kGuideSetting) != kGuideRead;
}

void MainCanvas::openGuide(bool fromMenu) {
    m_bGuide = 1;
    // From the menu the guide takes over the menu's hold on the clock.
    if (!fromMenu) m_world.m_sba[SB_HOLD] = static_cast<int8_t>(m_world.m_sba[SB_HOLD] + kHold);
    m_lPaintedClock = -1;
    repaint();
}

void MainCanvas::guideFrame() {
    if (m_sbaKey[kSelect] != 1 && m_sbaKey[kCancel] != 1) return;
    m_bGuide = 0;
    m_world.m_sba[SB_HOLD] = static_cast<int8_t>(m_world.m_sba[SB_HOLD] - kHold);
    // Should the file not be written, the guide shows again at the next new game.
    device::writeSetting(device::SETTINGS_FILE, kGuideSetting, kGuideRead);
    m_lPaintedClock = -1;
    repaint();
}

int MainCanvas::guideCells() {
    int cells = 0;
    for (int i = static_cast<int>(Text::GuideTitle); i <= static_cast<int>(Text::GuideLine10); i++)
        cells = std::max(cells, static_cast<int>(std::strlen(texts::get(static_cast<Text>(i)))));
    return cells;
}
