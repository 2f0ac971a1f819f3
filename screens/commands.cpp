// The commands of the game screen: one mode takes the keys each frame (command menu, editors,
// train command window, train following, map cursor, train list, direction choice), every
// cost is confirmed before it is paid, and the windows that stop the clock hold it while open.
#include <utility>
#include <variant>

#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

bool selected() {
    return MainCanvas::m_sbaKey[kSelect] == 1;
}
bool cancelled() {
    return MainCanvas::m_sbaKey[kCancel] == 1;
}

// Puts a cost question until it is answered, with the fund window shown beside it and the
// answers below it, "はい" chosen.
void ask(MainCanvas& g, Text question, int64_t amount) {
    g.putMsg(jformat(question, {MainCanvas::LongToFundString(amount, 0)}), -1);
    g.m_bFundAsked = 1;
    g.m_bYesNo = 1;
    g.m_iYesNoPos = 0;
    g.m_iYesNoY = 0;
    g.m_tuw.swapTextColor(g.m_iWndYesNo, 0);
}

// The question is answered: the fund window goes back to the player's own choice.
void hideFund(MainCanvas& g) {
    g.m_bFundAsked = 0;
}

// Shows why the world refused a command, as long as any message of play.
void showRefusal(MainCanvas& g, const cmd::Outcome& o) {
    if (!o) g.putMsg(*o.refused, 1000);
}

// Asks the world about a command chosen on the map. One it takes puts its cost question, or
// for a sale what it brings, and the command waits at step `asking` for the answer; one it
// refuses says why. Returns whether it asked.
bool askCommand(MainCanvas& g, const cmd::Command& c, int asking) {
    const cmd::Outcome o = g.m_world.check(c);
    showRefusal(g, o);
    if (!o) return false;
    g.m_askedCommand = c;
    g.m_iCmdNow = asking;
    if (std::holds_alternative<cmd::SellLand>(c)) {
        ask(g, Text::AskSale, -o.cost);
    } else {
        ask(g, Text::AskCost, o.cost);
    }
    return true;
}

// Carries out the command the cost question asked about; a refusal says why.
cmd::Outcome carryOut(MainCanvas& g) {
    const cmd::Outcome o = g.m_world.apply(g.m_askedCommand);
    showRefusal(g, o);
    return o;
}

// Tells the player at once when a new station reaches no offices or no homes: the people who
// board there would find nowhere to get off at the other end of their ride.
void warnReach(MainCanvas& g, cmd::Cell c) {
    const World::Reach r = g.m_world.stationReach(c.y, c.x);
    if (r.homes == 0 && r.offices == 0) {
        g.putMsg(Text::MsgReachNothing, 1000);
    } else if (r.offices == 0) {
        g.putMsg(Text::MsgReachNoOffices, 1000);
    } else if (r.homes == 0) {
        g.putMsg(Text::MsgReachNoHomes, 1000);
    }
}

// Answers the cost question of the running command: select on "はい" carries it out; select on
// "いいえ" or cancel goes back to choosing. Either answer hides the question, and the fund
// window unless the player had it on.
void answerCost(MainCanvas& g) {
    const int r = g.checkYesNoKey(0, 0);
    if (r == 0) return;
    const bool yes = r == 1;
    g.m_iMsgWait = 0;
    hideFund(g);
    g.m_iCursor = 1;
    switch (g.m_iCmdNow) {
        case CMD_LAY_TRACK_ASK:
            if (yes) {
                // The plan goes on from the new end of the track.
                const cmd::Outcome o = carryOut(g);
                if (o) {
                    g.m_world.m_iFY = o.end.y;
                    g.m_world.m_iFX = o.end.x;
                }
            }
            g.m_iCmdNow = CMD_LAY_TRACK_END;
            break;
        case CMD_REMOVE_TRACK_ASK:
            if (yes) carryOut(g);
            g.m_iCmdNow = CMD_REMOVE_TRACK;
            break;
        case CMD_BUILD_STATION_ASK:
            g.m_iCmdNow = CMD_BUILD_STATION;
            if (yes) {
                if (carryOut(g)) warnReach(g, std::get<cmd::BuildStation>(g.m_askedCommand).cell);
                g.m_world.m_iFY = -1;
            }
            break;
        case CMD_REMOVE_STATION_ASK:
            if (yes) carryOut(g);
            g.m_iCmdNow = CMD_REMOVE_STATION;
            break;
        case CMD_BUY_LAND_ASK:
            if (yes) {
                carryOut(g);
                g.m_world.m_iFY = -1;
                g.m_iCmdNow = CMD_BUY_LAND;
            } else {
                g.m_iCmdNow = CMD_BUY_LAND_END;
            }
            break;
        case CMD_SELL_LAND_ASK:
            if (yes) {
                carryOut(g);
                g.m_world.m_iFY = -1;
                g.m_iCmdNow = CMD_SELL_LAND;
            } else {
                g.m_iCmdNow = CMD_SELL_LAND_END;
            }
            break;
        default:
            break;
    }
    g.repaint();
}

// The purchase window: the model, its colour and the answer. A shortage message stays until
// select or cancel dismisses it, and the window stays open.
void purchase(MainCanvas& g) {
    if (g.m_iMsgWait != 0) {
        if (selected() || cancelled()) {
            g.m_iMsgWait = 0;
            g.repaint();
        }
        return;
    }
    const int r = g.checkYesNoKey(g.m_iWndBuyTrain, 1);
    if (r == 0) return;
    const cmd::Outcome bought = r == 1 ? g.buyTrain() : cmd::Outcome{};
    if (!bought) {
        g.m_bYesNo = 1;
        g.m_tuw.swapTextColor(g.m_iWndYesNo, 0);
        g.putMsg(*bought.refused, -1);
    } else {
        if (r == 1) g.putTrainList();
        g.m_bBuyTrain = 0;
        g.m_iCmdNow = CMD_NONE;
        g.m_iMsgWait = 0;
        hideFund(g);
    }
    g.repaint();
}

// Opens a sub-menu of the command menu with its command highlighted.
void openSub(MainCanvas& g, int window, int& flag) {
    g.m_tuw.startCmd(window);
    flag = 1;
}

// Starts a command that chooses on the map, leaving the command menu.
void startCommand(MainCanvas& g, int code) {
    g.m_iCmdNow = code;
    g.m_iCursor = 1;
    g.m_bCmd = 0;
}

// The command menu and its sub-menus. Returns false when the frame ends here.
bool commandMenu(MainCanvas& g) {
    if (g.m_iMsgWait != 0) {
        g.m_iMsgWait = 0;
        g.repaint();
    }
    struct Sub {
        int window;
        int* flag;
    };
    const Sub subs[] = {{g.m_iWndCRail, &g.m_bCRail},
                        {g.m_iWndCStation, &g.m_bCStation},
                        {g.m_iWndCTochi, &g.m_bCTochi},
                        {g.m_iWndCFunc, &g.m_bCFunc}};
    for (const Sub& sub : subs) {
        if (*sub.flag != 1) continue;
        const int r = g.checkWndKey(sub.window);
        if (r == 0) return false;
        if (sub.flag == &g.m_bCRail && r > 0)
            startCommand(g, r == 1 ? CMD_LAY_TRACK : CMD_REMOVE_TRACK);
        if (sub.flag == &g.m_bCStation && r > 0)
            startCommand(g, r == 1 ? CMD_BUILD_STATION : CMD_REMOVE_STATION);
        if (sub.flag == &g.m_bCTochi && r > 0)
            startCommand(g, r == 1 ? CMD_BUY_LAND : CMD_SELL_LAND);
        if (sub.flag == &g.m_bCFunc && r == 1) g.m_bPutTNo = static_cast<int8_t>(!g.m_bPutTNo);
        g.m_tuw.endCmd(sub.window);
        *sub.flag = 0;
        if (sub.flag == &g.m_bCFunc && r == 2) {
            // The guide takes the menu's place, and its hold on the clock.
            g.m_bCmd = 0;
            g.m_iCursor = 1;
            g.openGuide(true);
            return false;
        }
        g.repaint();
        return false;
    }
    const int r = g.checkWndKey(g.m_iWndCmd);
    if (r == 0) return true;
    switch (r) {
        case 1:
            openSub(g, g.m_iWndCRail, g.m_bCRail);
            break;
        case 2:
            openSub(g, g.m_iWndCStation, g.m_bCStation);
            break;
        case 3:
            // The train list takes over; the menu keeps its highlight for the way back.
            g.m_bTrain = 1;
            g.putTrainList();
            g.m_tuw.swapTextColor(g.m_iWndTrainList, g.m_iTrainC);
            g.m_bCmd = 0;
            break;
        case 4:
            openSub(g, g.m_iWndCTochi, g.m_bCTochi);
            break;
        case 5:
            openSub(g, g.m_iWndCFunc, g.m_bCFunc);
            break;
        default:
            if (r < 0) {
                // Back to the free map cursor, which lets the clock run again.
                g.m_bCmd = 0;
                g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] - kHold);
                g.m_iCursor = 1;
            }
            break;
    }
    g.repaint();
    return true;
}

// Select on the free map cursor: a train on the cell opens its command window, a junction or
// a station its timetable editor.
void chooseOnMap(MainCanvas& g) {
    const int y = g.m_world.m_swa[SW_CURSOR_Y];
    const int x = g.m_world.m_swa[SW_CURSOR_X];
    const int typ = g.m_world.getMapTyp(y, x);
    const int n = g.m_world.getMapTrain(y, x);
    if (n != -1) {
        g.m_iTrainNo = n;
        g.m_bTrainCmd = 1;
        g.m_iCursor = 0;
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] + kHold);
        g.m_bRepaint = 1;
    } else if (typ == CELL_TRACK && World::countBitByte(g.m_world.getMapPrm(y, x)) == 3) {
        g.m_bPointDia = 1;
        g.m_bPointCmd = 1;
        g.m_iDiaPF = -1;
        g.m_iDiaPS = 1;
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] + kHold);
        g.m_bRepaint = 1;
    }
    if (typ == CELL_STATION) {
        g.m_bStationDia = 1;
        g.m_bStationCmd = 1;
        g.m_iDiaPF = -1;
        g.m_iDiaPS = 1;
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] + kHold);
        g.m_bRepaint = 1;
    }
}

// Cancel at a command's first step: back to the command menu.
void backToMenu(MainCanvas& g) {
    g.m_iCmdNow = CMD_NONE;
    g.m_iCursor = 0;
    g.m_bCmd = 1;
}

// Sets the plan's anchor on the cursor cell.
void setAnchor(MainCanvas& g, int kind) {
    const cmd::Cell c = g.viewCell();
    g.m_world.m_iFY = c.y;
    g.m_world.m_iFX = c.x;
    g.m_world.m_iFT = kind;
}

// Cancel while choosing a land region's second corner: the view and the cursor go back to
// where the first corner was chosen.
void dropRegion(MainCanvas& g, int code) {
    World& w = g.m_world;
    g.m_iCmdNow = code;
    w.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(w.m_iPYB);
    w.m_swa[SW_SCROLL_X] = static_cast<int16_t>(w.m_iPXB);
    w.m_swa[SW_SCREEN_Y] = static_cast<int8_t>(w.m_iFY - w.m_swa[SW_SCROLL_Y]);
    w.m_swa[SW_SCREEN_X] = static_cast<int8_t>(w.m_iFX - w.m_swa[SW_SCROLL_X]);
    w.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(w.m_swa[SW_SCREEN_Y] + w.m_swa[SW_SCROLL_Y]);
    w.m_swa[SW_CURSOR_X] = static_cast<int16_t>(w.m_swa[SW_SCREEN_X] + w.m_swa[SW_SCROLL_X]);
    w.m_iFY = -1;
}

// The map cursor and the command running on it. Returns false when the frame ends here.
bool mapCursor(MainCanvas& g) {
    World& w = g.m_world;
    const int r = g.checkCursorKey();
    if (r == 0) return true;
    const int y = w.m_swa[SW_CURSOR_Y];
    const int x = w.m_swa[SW_CURSOR_X];
    const int typ = w.getMapTyp(y, x);
    bool acted = true;
    if (r < 0) {
        switch (g.m_iCmdNow) {
            case CMD_LAY_TRACK:
                backToMenu(g);
                g.to2D();
                break;
            case CMD_LAY_TRACK_END:
                g.m_iCmdNow = CMD_LAY_TRACK;
                w.m_iFY = -1;
                break;
            case CMD_BUY_LAND_END:
                dropRegion(g, CMD_BUY_LAND);
                break;
            case CMD_SELL_LAND_END:
                dropRegion(g, CMD_SELL_LAND);
                break;
            case CMD_PLACE_TRAIN:
                g.m_iCmdNow = CMD_NONE;
                g.m_bTrain = 1;
                g.m_iCursor = 0;
                break;
            case CMD_NONE:
                // The command menu holds the clock for everything started from it.
                g.m_iCursor = 0;
                g.m_bCmd = 1;
                g.to2D();
                w.m_sba[SB_HOLD] = static_cast<int8_t>(w.m_sba[SB_HOLD] + kHold);
                break;
            default:
                backToMenu(g);
                break;
        }
        g.repaint();
        return true;
    }
    // The map commands act on the cursor's cell; a plan runs from its anchor to the cell under
    // the screen cursor, as the map view shows it.
    const cmd::Cell at{y, x};
    const cmd::Cell anchor{w.m_iFY, w.m_iFX};
    switch (g.m_iCmdNow) {
        case CMD_LAY_TRACK:
            g.m_iCmdNow = CMD_LAY_TRACK_END;
            setAnchor(g, 0);
            break;
        case CMD_LAY_TRACK_END:
            if (askCommand(g, cmd::LayTrack{anchor, g.viewCell()}, CMD_LAY_TRACK_ASK))
                g.m_iCursor = 0;
            break;
        case CMD_REMOVE_TRACK:
            if (askCommand(g, cmd::RemoveTrack{at}, CMD_REMOVE_TRACK_ASK)) g.m_iCursor = 0;
            break;
        case CMD_BUILD_STATION:
            if (askCommand(g, cmd::BuildStation{at}, CMD_BUILD_STATION_ASK)) g.m_iCursor = 0;
            break;
        case CMD_REMOVE_STATION:
            if (askCommand(g, cmd::RemoveStation{at}, CMD_REMOVE_STATION_ASK)) g.m_iCursor = 0;
            break;
        case CMD_BUY_LAND:
        case CMD_SELL_LAND:
            g.m_iCmdNow = g.m_iCmdNow + 1;
            setAnchor(g, g.m_iCmdNow == CMD_BUY_LAND_END ? 1 : 2);
            w.m_iPYB = w.m_swa[SW_SCROLL_Y];
            w.m_iPXB = w.m_swa[SW_SCROLL_X];
            break;
        case CMD_BUY_LAND_END:
            askCommand(g, cmd::BuyLand{anchor, g.viewCell()}, CMD_BUY_LAND_ASK);
            break;
        case CMD_SELL_LAND_END:
            askCommand(g, cmd::SellLand{anchor, g.viewCell()}, CMD_SELL_LAND_ASK);
            break;
        case CMD_PLACE_TRAIN: {
            // The train first faces the cell's first track direction, clockwise from up.
            const int dir = World::nextVector(typ == CELL_TRACK ? w.getMapPrm(y, x) & 0xFF : 0, 0);
            const cmd::Outcome o = w.check(cmd::PlaceTrain{g.m_iTrainC + g.m_iTrainS, at, dir});
            showRefusal(g, o);
            if (o) {
                g.m_iCmdNow = CMD_TURN_TRAIN;
                g.m_iArrow = dir;
                g.m_iCursor = 0;
            }
            break;
        }
        case CMD_NONE:
            g.to2D();
            chooseOnMap(g);
            acted = false;  // it asks for its own repaint
            break;
        default:
            acted = false;
            break;
    }
    if (acted) g.repaint();
    return true;
}

// The train command window of the train chosen on the map: follow it, turn it, or take it off
// the map.
void trainCommand(MainCanvas& g) {
    const int r = g.m_iWndTrainCmd >= 0 ? g.checkWndKey(g.m_iWndTrainCmd) : 0;
    if (r == 0) return;
    if (r < 0) {
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] - kHold);
        g.m_iCursor = 1;
        g.m_iTrainNo = -1;
    } else if (r == 1) {
        // Following a train lets the clock run.
        g.m_bTrainLock = 1;
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] - kHold);
    } else if (r == 2 && g.m_iTrainNo >= 0 && g.m_iTrainNo < World::TRAINS) {
        g.m_iArrow = g.m_world.TrainV[g.m_iTrainNo];
    } else if (r == 3) {
        // The train leaves the map and stays owned; the move costs 500.
        showRefusal(g, g.m_world.apply(cmd::RemoveTrain{g.m_iTrainNo}));
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] - kHold);
        g.m_iCursor = 1;
        g.m_iTrainNo = -1;
    }
    g.m_bTrainCmd = 0;
    g.repaint();
}

// Centres the view and the cursor on the chosen train, as the view does while following it.
void centreOnTrain(MainCanvas& g) {
    World& w = g.m_world;
    const int n = g.m_iTrainNo;
    const int B = g.m_iBlockSize;
    if (n < 0 || n >= World::TRAINS || w.TrainY[n] < 0 || B < 1) return;
    w.m_swa[SW_CURSOR_Y] = w.TrainY[n];
    w.m_swa[SW_CURSOR_X] = w.TrainX[n];
    w.m_swa[SW_SCREEN_Y] = static_cast<int16_t>(g.getHeight() / B / 2);
    w.m_swa[SW_SCREEN_X] = static_cast<int16_t>(g.getWidth() / B / 2);
    w.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(w.m_swa[SW_CURSOR_Y] - w.m_swa[SW_SCREEN_Y]);
    w.m_swa[SW_SCROLL_X] = static_cast<int16_t>(w.m_swa[SW_CURSOR_X] - w.m_swa[SW_SCREEN_X]);
    w.m_swa[SW_FINE_Y] = static_cast<int16_t>(w.m_swa[SW_CURSOR_Y] * 16 + 8);
    w.m_swa[SW_FINE_X] = static_cast<int16_t>(w.m_swa[SW_CURSOR_X] * 16 + 8);
}

// Following a train: the function keys work, and select or cancel brings the train command
// window back. The train may have run on since the view last followed it, so the cursor is
// put on its cell again: turning it offers the directions of the cell it stands on.
void trainFollow(MainCanvas& g) {
    g.checkFunctionKey();
    if (selected() || cancelled()) {
        // A message about the run ends with it, as a key on the map ends one.
        g.m_iMsgWait = 0;
        g.m_bTrainLock = 0;
        g.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_world.m_sba[SB_HOLD] + kHold);
        g.m_bTrainCmd = 1;
        centreOnTrain(g);
        g.repaint();
    }
}

// The train list and its sub-menu: buy into an empty slot, place or sell a train that is off
// the map. Returns false when the frame ends here.
bool trainList(MainCanvas& g) {
    const int slot = g.m_iTrainC + g.m_iTrainS;
    if (g.m_bCTrain == 1) {
        const int r = g.checkWndKey(g.m_iWndCTrain);
        if (r == 0) return false;
        if (r == 1) {
            g.m_bTrain = 0;
            g.m_iCmdNow = CMD_PLACE_TRAIN;
            g.m_iCursor = 1;
        } else if (r == 2) {
            showRefusal(g, g.m_world.apply(cmd::SellTrain{slot}));
            g.putTrainList();
        }
        g.m_tuw.endCmd(g.m_iWndCTrain);
        g.m_bCTrain = 0;
        g.repaint();
        return false;
    }
    const int r = g.checkTrainListKey();
    if (r < 0) {
        g.m_iCmdNow = CMD_NONE;
        g.m_tuw.swapTextColor(g.m_iWndTrainList, g.m_iTrainC);
        g.m_bTrain = 0;
        g.m_bCmd = 1;
        g.repaint();
    } else if (r == 1 && slot >= 0 && slot < World::TRAINS) {
        if (g.m_world.TrainY[slot] == -2) {
            g.m_iCmdNow = CMD_BUY_TRAIN;
            g.m_bBuyTrain = 1;
            g.m_bYesNo = 1;
            g.m_iYesNoPos = 0;
            g.m_iYesNoY = 0;
            g.m_tuw.swapTextColor(g.m_iWndYesNo, 0);
            g.m_bFundAsked = 1;
            g.repaint();
        } else if (g.m_world.TrainY[slot] == -1) {
            openSub(g, g.m_iWndCTrain, g.m_bCTrain);
            g.repaint();
        }
    }
    return true;
}

// Choosing a direction: for a new train being placed, or for the train chosen on the map.
void directionChoice(MainCanvas& g) {
    const int r = g.checkArrowKey();
    if (r == 0) return;
    if (g.m_iCmdNow == CMD_TURN_TRAIN) {
        const int n = g.m_iTrainC + g.m_iTrainS;
        const cmd::Cell at{g.m_world.m_swa[SW_CURSOR_Y], g.m_world.m_swa[SW_CURSOR_X]};
        bool placed = false;
        if (r > 0) {
            const cmd::Outcome o = g.m_world.apply(cmd::PlaceTrain{n, at, g.m_iArrow});
            showRefusal(g, o);
            placed = static_cast<bool>(o);
        }
        if (placed) {
            // Placing costs 500, with no test of the funds.
            g.m_iArrow = -1;
            g.m_iCmdNow = CMD_NONE;
            g.m_bTrain = 1;
            g.putTrainList();
        } else {
            g.m_iCmdNow = CMD_PLACE_TRAIN;
            g.m_iCursor = 1;
            g.m_iArrow = -1;
        }
    } else {
        if (r > 0) showRefusal(g, g.m_world.apply(cmd::TurnTrain{g.m_iTrainNo, g.m_iArrow}));
        g.m_iArrow = -1;
        g.m_bTrainCmd = 1;
    }
    g.repaint();
}

}  // namespace

// One frame of the game screen's commands. Returns whether the clock routine follows.
bool MainCanvas::gameFrame() {
    // The fund window, the money panel, the legend, the map information and the frame's cost are
    // switched in every mode; the map is drawn anew, as a window switched off leaves nothing to
    // keep.
    bool switched = false;
    if (m_sbaKey[kFundKey] == 1) {
        m_world.m_sba[SB_FUND] = static_cast<int8_t>(m_world.m_sba[SB_FUND] ^ 1);
        switched = true;
    }
    if (m_sbaKey[kMoneyKey] == 1) {
        m_bMoney = nextMoneyPanel();
        switched = true;
    }
    const std::pair<int, int*> onOff[] = {
        {kLegendKey, &m_bLegend}, {kInfoKey, &m_bInfo}, {kFrameKey, &m_bFrameCost}};
    for (const auto& [key, shown] : onOff) {
        if (m_sbaKey[key] != 1) continue;
        *shown = *shown == 0 ? 1 : 0;
        switched = true;
    }
    if (switched) {
        m_lPaintedClock = -1;
        repaint();
    }
    // The window or mode on top has the keys; the questions and the guide hold the clock.
    switch (gameLayer(*this)) {
        case GameLayer::QuitQuestion:
            quitQuestionFrame();
            return false;
        case GameLayer::Guide:
            guideFrame();
            return false;
        case GameLayer::CostQuestion:
            answerCost(*this);
            return false;
        case GameLayer::Purchase:
            purchase(*this);
            return false;
        case GameLayer::CommandMenu:
            return commandMenu(*this);
        case GameLayer::JunctionTimetable:
            pointDiaFrame();
            return true;
        case GameLayer::StationTimetable:
            stationDiaFrame();
            return true;
        case GameLayer::TrainCommands:
            trainCommand(*this);
            return true;
        case GameLayer::TrainFollow:
            trainFollow(*this);
            return true;
        case GameLayer::MapCursor:
            return mapCursor(*this);
        case GameLayer::TrainList:
            return trainList(*this);
        case GameLayer::DirectionChoice:
            directionChoice(*this);
            return true;
        case GameLayer::Map:
            break;
    }
    return true;
}

// Closes every window of the game screen, drops any plan, question or choice, and puts the
// cursor of every menu on its first item, moving the highlight of the menus that show it.
void MainCanvas::resetCommands() {
    int* const subs[] = {&m_bCRail, &m_bCStation, &m_bCTochi, &m_bCFunc, &m_bCTrain};
    const int subWindows[] = {m_iWndCRail, m_iWndCStation, m_iWndCTochi, m_iWndCFunc, m_iWndCTrain};
    for (int k = 0; k < 5; k++) {
        // A sub-menu shows its highlight only while open.
        if (*subs[k] == 1) m_tuw.endCmd(subWindows[k]);
        *subs[k] = 0;
        if (subWindows[k] >= 0) m_tuw.m_ia2Pos[subWindows[k]] = 0;
    }
    for (int w : {m_iWndCmd, m_iWndTrainCmd, m_iWndPointCmd, m_iWndStationCmd}) {
        if (w < 0 || m_tuw.cmdPos(w) == 0) continue;
        m_tuw.endCmd(w);
        m_tuw.m_ia2Pos[w] = 0;
        m_tuw.startCmd(w);
    }
    if (m_bTrain == 1) m_tuw.swapTextColor(m_iWndTrainList, m_iTrainC);
    if (m_bYesNo == 1 && m_iYesNoY == 0) m_tuw.swapTextColor(m_iWndYesNo, m_iYesNoPos);
    m_bCmd = m_bTrain = m_bBuyTrain = m_bTrainCmd = m_bTrainLock = m_bGuide = 0;
    m_bPointDia = m_bPointCmd = m_bStationDia = m_bStationCmd = 0;
    m_bYesNo = m_iYesNoPos = m_iYesNoY = 0;
    m_bFundAsked = 0;
    m_iCmdNow = CMD_NONE;
    m_iTrainC = m_iTrainS = 0;
    m_iBuyTrain = m_iBuyTrainClr = 0;
    m_iDiaPos = 0;
    m_iDiaPF = -1;
    m_iDiaPS = 1;
    m_world.m_iFY = -1;
    m_iArrow = -1;
    m_iCursor = 1;
    m_iTrainNo = -1;
}

// The prompt line for the mode that has the keys: the running command's name and what select
// does at its step, in the order the frame serves the modes.
J_String MainCanvas::commandPrompt() const {
    struct Step {
        int code;
        Text text;
    };
    static const Step kSteps[] = {
        {CMD_LAY_TRACK, Text::PromptTrackStart},
        {CMD_LAY_TRACK_END, Text::PromptTrackEnd},
        {CMD_LAY_TRACK_ASK, Text::PromptTrackChoose},
        {CMD_REMOVE_TRACK, Text::PromptTrackRemove},
        {CMD_REMOVE_TRACK_ASK, Text::PromptTrackRemoveChoose},
        {CMD_BUILD_STATION, Text::PromptStationBuild},
        {CMD_BUILD_STATION_ASK, Text::PromptStationBuildChoose},
        {CMD_REMOVE_STATION, Text::PromptStationRemove},
        {CMD_REMOVE_STATION_ASK, Text::PromptStationRemoveChoose},
        {CMD_BUY_LAND, Text::PromptLandBuyCorner},
        {CMD_BUY_LAND_END, Text::PromptLandBuyOpposite},
        {CMD_BUY_LAND_ASK, Text::PromptLandBuyChoose},
        {CMD_SELL_LAND, Text::PromptLandSellCorner},
        {CMD_SELL_LAND_END, Text::PromptLandSellOpposite},
        {CMD_SELL_LAND_ASK, Text::PromptLandSellChoose},
        {CMD_PLACE_TRAIN, Text::PromptTrainPlace},
        {CMD_TURN_TRAIN, Text::PromptTrainPlaceDirection},
    };
    const bool question = m_iCmdNow == CMD_LAY_TRACK_ASK || m_iCmdNow == CMD_REMOVE_TRACK_ASK ||
                          m_iCmdNow == CMD_BUILD_STATION_ASK ||
                          m_iCmdNow == CMD_REMOVE_STATION_ASK || m_iCmdNow == CMD_BUY_LAND_ASK ||
                          m_iCmdNow == CMD_SELL_LAND_ASK;
    // The menus, the editors and the windows of a train say what they do themselves.
    if (!question && (m_bCmd == 1 || m_bPointDia == 1 || m_bStationDia == 1 || m_bTrainCmd == 1))
        return J_String("");
    if (!question && m_bTrainLock == 1) return jtext(Text::PromptTrainLock);
    if (!question && m_iCursor == 0 && m_bTrain == 1) return J_String("");
    if (!question && m_iCursor == 0 && m_iArrow != -1 && m_iCmdNow != CMD_TURN_TRAIN)
        return jtext(Text::PromptTrainDirection);
    for (const Step& step : kSteps) {
        if (step.code == m_iCmdNow) return jtext(step.text);
    }
    return J_String("");
}
