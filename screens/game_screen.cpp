// The game screen: the map and the in-game windows. Its keys and its pointer go to the one
// window or mode on top, in the order gameLayer gives.
#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "screens/ui.h"

GameLayer gameLayer(const MainCanvas& g) {
    if (g.m_bQuitAsk == 1) return GameLayer::QuitQuestion;
    if (g.m_bGuide == 1) return GameLayer::Guide;
    if (isCostQuestion(g.m_iCmdNow)) return GameLayer::CostQuestion;
    if (g.m_iCmdNow == CMD_BUY_TRAIN) return GameLayer::Purchase;
    if (g.m_bCmd == 1) return GameLayer::CommandMenu;
    if (g.m_bPointDia == 1) return GameLayer::JunctionTimetable;
    if (g.m_bStationDia == 1) return GameLayer::StationTimetable;
    if (g.m_bTrainCmd == 1) return GameLayer::TrainCommands;
    if (g.m_bTrainLock == 1) return GameLayer::TrainFollow;
    if (g.m_iCursor != 0) return GameLayer::MapCursor;
    if (g.m_bTrain == 1) return GameLayer::TrainList;
    if (g.m_iArrow != -1) return GameLayer::DirectionChoice;
    return GameLayer::Map;
}

namespace {

// The commands take the keys first; the clock moves only on the paths that let it, and the end
// of the game is found after it moved.
void tickGame(MainCanvas& g, int elapsedMs) {
    if (!g.gameFrame()) return;
    g.nextFrame(elapsedMs * World::pow_2(g.m_world.m_sba[SB_SPEED] - 1));
    if (g.m_world.m_la[LA_CLOCK] == World::GAME_END) {
        g.saveInBackground();
        g.drawRank();
        g.m_iState = SCREEN_GAME_OVER;
        g.repaint();
    }
}

void paintGameScreen(MainCanvas& g, Graphics&) {
    g.paintGame();
}

PointerTarget pointGame(const MainCanvas& g) {
    switch (gameLayer(g)) {
        case GameLayer::QuitQuestion:
            // "Save and quit?" takes its answers as a cost question does.
            return {PointerTarget::Cost, g.m_iWndMsg, 0};
        case GameLayer::Guide:
            // A click anywhere closes the guide, as select does.
            return {PointerTarget::Dismiss, -1, 0};
        case GameLayer::CostQuestion:
            return {PointerTarget::Cost, g.m_iWndMsg, 0};
        case GameLayer::Purchase:
            if (g.m_iMsgWait != 0) return {PointerTarget::Dismiss, -1, 0};
            return {PointerTarget::YesNo, g.m_iWndBuyTrain, 1};
        case GameLayer::CommandMenu:
            if (g.m_bCRail == 1) return menuTarget(g.m_iWndCRail);
            if (g.m_bCStation == 1) return menuTarget(g.m_iWndCStation);
            if (g.m_bCTochi == 1) return menuTarget(g.m_iWndCTochi);
            if (g.m_bCFunc == 1) return menuTarget(g.m_iWndCFunc);
            return menuTarget(g.m_iWndCmd);
        case GameLayer::JunctionTimetable:
            return {PointerTarget::Timetable, g.m_iWndPointCmd, 0};
        case GameLayer::StationTimetable:
            return {PointerTarget::Timetable, g.m_iWndStationCmd, 0};
        case GameLayer::TrainCommands:
            return menuTarget(g.m_iWndTrainCmd);
        case GameLayer::TrainFollow:
            return {PointerTarget::Follow, -1, 0};
        case GameLayer::MapCursor:
            return {PointerTarget::Map, -1, 0};
        case GameLayer::TrainList:
            if (g.m_bCTrain == 1) return menuTarget(g.m_iWndCTrain);
            return {PointerTarget::TrainList, g.m_iWndTrainList, 0};
        case GameLayer::DirectionChoice:
            return {PointerTarget::Arrow, -1, 0};
        case GameLayer::Map:
            break;
    }
    return {};
}

}  // namespace

extern const ScreenRow kGameScreen;
const ScreenRow kGameScreen = {.state = SCREEN_GAME,
                               .shown = true,
                               .inGame = true,
                               .showsMap = true,
                               .tick = tickGame,
                               .paint = paintGameScreen,
                               .pointer = pointGame};
