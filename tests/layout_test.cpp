// The fonts and the 36 windows of the game: places, sizes, backgrounds, items,
// colours and first texts at the default size, and what changes with the width; the texts
// the guidance windows are given in play fit them at every size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "text_helpers.h"

namespace {

constexpr int W_ = 0xFFFFFF;   // white
constexpr int B_ = 0;          // black
constexpr int NO = -1;         // no box, or a transparent window
constexpr int SH = 0x1000000;  // black drop shadow
constexpr int DB = 153;        // dark blue

// A game object of the given drawing size with its fonts and windows made.
std::unique_ptr<MainCanvas> laidOut(int height, int width) {
    auto g = std::make_unique<MainCanvas>();
    g->_wm_size(height, width);
    g->m_iDiaSize = width / 60;
    g->initFont();
    g->setScreen();
    return g;
}

using Field = int MainCanvas::*;

struct WindowRow {
    Field field;
    const char* name;
    int y, x, h, w, bg;
};

#define WND(f) &MainCanvas::f, #f

// Every window at 480 x 480, in creation order.
const WindowRow kWindows480[] = {
    {WND(m_iWndTitleBG), 0, 0, 480, 480, 0},
    // The title menus are three items high.
    {WND(m_iWndTitleMenu), 192, 144, 144, 192, 0},
    {WND(m_iWndTitleSonotaA), 144, 120, 192, 240, 0},
    {WND(m_iWndTitleSonotaB), 144, 120, 192, 240, 0},
    {WND(m_iWndTitleLogin), 192, 0, 96, 480, 153},
    {WND(m_iWndCmd), 48, 32, 276, 120, 0},
    {WND(m_iWndCRail), 48, 144, 112, 120, 0},
    {WND(m_iWndCStation), 100, 144, 112, 120, 0},
    // Beside the train list's texts, a quarter font height in from the right edge.
    {WND(m_iWndCTrain), 48, 348, 112, 120, 0},
    {WND(m_iWndCTochi), 204, 144, 112, 120, 0},
    {WND(m_iWndCFunc), 256, 144, 112, 312, 0},
    {WND(m_iWndMsg), 208, 0, 64, 480, 0},
    {WND(m_iWndCoordinate), 360, 264, 64, 180, -1},
    {WND(m_iWndFund), 376, 0, 104, 480, 0},
    {WND(m_iWndTrainList), 48, 96, 304, 264, 0},
    {WND(m_iWndDia), 299, 16, 181, 448, 0},
    {WND(m_iWndDiaTime), 299, 16, 181, 448, -1},
    {WND(m_iWndPointCmd), 80, 30, 120, 168, 0},
    {WND(m_iWndStationCmd), 80, 16, 216, 216, 0},
    {WND(m_iWndStationState), 80, 240, 216, 228, 102},
    {WND(m_iWndTrainCmd), 80, 30, 168, 168, 0},
    {WND(m_iWndTrainState), 274, 320, 108, 144, 0},
    {WND(m_iWndDate), 0, 0, 48, 312, -1},
    {WND(m_iWndTime), 0, 336, 48, 120, -1},
    {WND(m_iWndRank), 72, 36, 312, 408, 153},
    {WND(m_iWndYesNo), 384, 24, 72, 432, 0},
    // From the date bar down, five rows a font height apart; its answers stand right under it.
    {WND(m_iWndBuyTrain), 48, 24, 256, 432, 153},
    {WND(m_iWndEntryMain), 0, 0, 480, 480, 0},
    {WND(m_iWndEntryCmd), 0, 0, 480, 480, -1},
    {WND(m_iWndRankResultMain), 0, 0, 480, 480, 0},
    {WND(m_iWndRankResultCmd), 0, 0, 480, 480, -1},
    // The guidance windows after them, in the small font (32 high at 480): the prompt line
    // under the date bar, the money panel under it, the timetable's key hint above its chart.
    {WND(m_iWndPrompt), 48, 0, 32, 480, -1},
    {WND(m_iWndMoney), 80, 0, 234, 480, 0},
    // The legend under the prompt line at the left, in the tiny font (24 high at 480): its
    // title and eleven rows, a swatch and the longest name wide; its rows are placed when drawn.
    {WND(m_iWndLegend), 80, 0, 296, 224, 0},
    {WND(m_iWndReach), 80, 0, 42, 480, 0},
    // In the tiny font, 24 high: a month and two figures a row, a title row and twelve months.
    {WND(m_iWndMoneyHistory), 80, 96, 324, 384, 0},
    {WND(m_iWndDiaHint), 443, 16, 37, 448, 0},
    // The toolbar and its tooltip in the tiny font (24 high at 480), both placed again where
    // they are drawn.
    {WND(m_iWndToolbar), 452, 0, 28, 480, 0},
    {WND(m_iWndToolTip), 420, 0, 32, 480, 0},
    // The first steps in the middle, in the tiny font: a title and ten lines, as wide as the
    // screen at 480. The map information in the tiny font, placed and sized where it is drawn.
    {WND(m_iWndGuide), 104, 0, 272, 480, 153},
    {WND(m_iWndInfo), 0, 0, 24, 480, 0},
};

struct ItemRow {
    Field field;
    const char* name;
    int item, y, x, fc, bc;
    const char* text;  // UTF-8; nullptr: checked elsewhere
};

// Every item at 480 x 480 (font height 48, chart unit 8).
const ItemRow kItems480[] = {
    {WND(m_iWndTitleBG), 0, 80, 48, 0x00FF00, NO, "Valmore"},
    {WND(m_iWndTitleBG), 1, 400, 24, 0xFFFF00, NO, nullptr},
    {WND(m_iWndTitleMenu), 0, 0, 0, W_, B_, "始めから"},
    {WND(m_iWndTitleMenu), 1, 48, 0, W_, B_, "続きから"},
    {WND(m_iWndTitleMenu), 2, 96, 0, W_, B_, "その他"},
    {WND(m_iWndTitleSonotaA), 0, 0, 0, B_, W_, "ログイン"},
    {WND(m_iWndTitleSonotaA), 1, 48, 0, W_, B_, "ID新規取得"},
    {WND(m_iWndTitleSonotaA), 2, 96, 0, W_, B_, "サイトへ"},
    {WND(m_iWndTitleSonotaA), 3, 144, 0, W_, B_, "言語切替"},
    {WND(m_iWndTitleSonotaB), 0, 0, 0, B_, W_, "データ送信"},
    {WND(m_iWndTitleSonotaB), 1, 48, 0, W_, B_, "データ受信"},
    {WND(m_iWndTitleSonotaB), 2, 96, 0, W_, B_, "サイトへ"},
    {WND(m_iWndTitleSonotaB), 3, 144, 0, W_, B_, "言語切替"},
    {WND(m_iWndTitleLogin), 0, 0, 0, W_, DB, "ID  "},
    {WND(m_iWndTitleLogin), 1, 48, 0, W_, DB, "PASS"},
    {WND(m_iWndTitleLogin), 2, 0, 96, W_, NO, ":"},
    {WND(m_iWndTitleLogin), 3, 48, 96, W_, NO, ":"},
    {WND(m_iWndTitleLogin), 4, 0, 120, W_, NO, " "},
    {WND(m_iWndTitleLogin), 5, 48, 120, W_, NO, " "},
    {WND(m_iWndCmd), 0, 8, 12, B_, W_, "線路"},
    {WND(m_iWndCmd), 1, 60, 12, W_, B_, " 駅 "},
    {WND(m_iWndCmd), 2, 112, 12, W_, B_, "車両"},
    {WND(m_iWndCmd), 3, 164, 12, W_, B_, "土地"},
    {WND(m_iWndCmd), 4, 216, 12, W_, B_, "機能"},
    {WND(m_iWndCRail), 0, 8, 12, W_, B_, "敷設"},
    {WND(m_iWndCRail), 1, 60, 12, W_, B_, "撤去"},
    {WND(m_iWndCStation), 0, 8, 12, W_, B_, "建設"},
    {WND(m_iWndCStation), 1, 60, 12, W_, B_, "撤去"},
    {WND(m_iWndCTrain), 0, 8, 12, W_, B_, "配置"},
    {WND(m_iWndCTrain), 1, 60, 12, W_, B_, "売却"},
    {WND(m_iWndCTochi), 0, 8, 12, W_, B_, "購入"},
    {WND(m_iWndCTochi), 1, 60, 12, W_, B_, "売却"},
    {WND(m_iWndCFunc), 0, 8, 12, W_, B_, "列車番号表示"},
    {WND(m_iWndCFunc), 1, 60, 12, W_, B_, "はじめに"},
    {WND(m_iWndMsg), 0, 8, 8, W_, NO, " "},
    {WND(m_iWndCoordinate), 0, 8, 8, W_, SH, " "},
    // Under the coordinates, what a plan following the cursor would cost.
    {WND(m_iWndCoordinate), 1, 56, 8, W_, SH, ""},
    {WND(m_iWndFund), 0, 8, 8, W_, NO, "資金 "},
    {WND(m_iWndFund), 1, 8, 128, W_, NO, "99,999,999,999"},
    {WND(m_iWndFund), 2, 56, 8, W_, NO, "資産 "},
    {WND(m_iWndFund), 3, 56, 128, W_, NO, "         0"},
    {WND(m_iWndTrainList), 0, 8, 9, W_, B_, "00 (99,99)"},
    {WND(m_iWndTrainList), 1, 56, 9, W_, B_, "00 (99,99)"},
    {WND(m_iWndTrainList), 2, 104, 9, W_, B_, "00 (99,99)"},
    {WND(m_iWndTrainList), 3, 152, 9, W_, B_, "00 (99,99)"},
    {WND(m_iWndTrainList), 4, 200, 9, W_, B_, "00 (99,99)"},
    {WND(m_iWndTrainList), 5, 248, 9, W_, B_, "00 (99,99)"},
    {WND(m_iWndDia), 0, 96, 20, W_, B_, "0"},
    {WND(m_iWndDia), 1, 96, 84, W_, B_, "4"},
    {WND(m_iWndDia), 2, 96, 148, W_, B_, "8"},
    {WND(m_iWndDia), 3, 96, 200, W_, B_, "12"},
    {WND(m_iWndDia), 4, 96, 264, W_, B_, "16"},
    {WND(m_iWndDia), 5, 96, 328, W_, B_, "20"},
    {WND(m_iWndDia), 6, 96, 392, W_, B_, "24"},
    {WND(m_iWndDiaTime), 0, 8, 40, W_, B_, "00:00"},
    {WND(m_iWndDiaTime), 1, 8, 180, W_, B_, "～"},
    {WND(m_iWndDiaTime), 2, 8, 244, W_, B_, "00:00"},
    {WND(m_iWndPointCmd), 0, 8, 9, B_, 0x00FFFF, "直進　"},
    {WND(m_iWndPointCmd), 1, 56, 9, 0xFF00FF, B_, "カーブ"},
    {WND(m_iWndStationCmd), 0, 8, 9, B_, 0x00FFFF, "停車　　"},
    {WND(m_iWndStationCmd), 1, 56, 9, 0xFF00FF, B_, "折り返し"},
    {WND(m_iWndStationCmd), 2, 104, 9, 0xFFFF00, B_, "10分停車"},
    {WND(m_iWndStationCmd), 3, 152, 9, 0x99FF99, B_, "通過　　"},
    {WND(m_iWndStationState), 0, 8, 9, W_, NO, "先月乗降"},
    {WND(m_iWndStationState), 1, 56, 6, W_, NO, "        0"},
    {WND(m_iWndStationState), 2, 104, 9, W_, NO, "今月乗降"},
    {WND(m_iWndStationState), 3, 152, 6, W_, NO, "        0"},
    {WND(m_iWndTrainCmd), 0, 8, 9, B_, W_, "ロック"},
    {WND(m_iWndTrainCmd), 1, 56, 9, W_, B_, "方向"},
    {WND(m_iWndTrainCmd), 2, 104, 9, W_, B_, "撤去"},
    {WND(m_iWndTrainState), 0, 8, 9, W_, NO, "999名"},
    {WND(m_iWndTrainState), 1, 56, 9, W_, NO, "10:10"},
    {WND(m_iWndDate), 0, 0, 0, W_, SH, "01年 4月 1日"},
    {WND(m_iWndTime), 0, 0, 0, W_, SH, "99:99"},
    {WND(m_iWndRank), 0, 8, 9, W_, NO, "  10年間終了！"},
    {WND(m_iWndRank), 1, 56, 9, W_, NO, " HI-SCORE"},
    {WND(m_iWndRank), 2, 104, 9, W_, NO, "0"},
    {WND(m_iWndRank), 3, 152, 9, W_, NO, " 今回のSCORE"},
    {WND(m_iWndRank), 4, 200, 9, W_, NO, "0"},
    {WND(m_iWndRank), 5, 248, 9, W_, NO, "ランキング送信？"},
    {WND(m_iWndYesNo), 0, 8, 57, W_, B_, "はい"},
    {WND(m_iWndYesNo), 1, 8, 201, W_, B_, "いいえ"},
    {WND(m_iWndBuyTrain), 0, 8, 9, W_, DB, "速度"},
    {WND(m_iWndBuyTrain), 1, 56, 9, W_, DB, " 色 "},
    {WND(m_iWndBuyTrain), 2, 104, 9, W_, NO, "費用"},
    {WND(m_iWndBuyTrain), 3, 8, 129, W_, NO, "←"},
    {WND(m_iWndBuyTrain), 4, 8, 177, W_, NO, " 3"},
    {WND(m_iWndBuyTrain), 5, 8, 249, W_, NO, " 4"},
    {WND(m_iWndBuyTrain), 6, 8, 321, W_, NO, " 5"},
    {WND(m_iWndBuyTrain), 7, 8, 369, W_, NO, "→"},
    {WND(m_iWndBuyTrain), 8, 56, 129, W_, B_, "          "},
    {WND(m_iWndBuyTrain), 9, 56, 153, W_, B_, "FF"},
    {WND(m_iWndBuyTrain), 10, 56, 225, W_, B_, "FF"},
    {WND(m_iWndBuyTrain), 11, 56, 297, W_, B_, "FF"},
    // The price, the pace and the running cost line up under the first speed figure.
    {WND(m_iWndBuyTrain), 12, 104, 177, W_, NO, " "},
    {WND(m_iWndBuyTrain), 13, 152, 9, W_, NO, "時速"},
    {WND(m_iWndBuyTrain), 14, 152, 177, W_, NO, " "},
    {WND(m_iWndBuyTrain), 15, 200, 9, W_, NO, "運行費"},
    {WND(m_iWndBuyTrain), 16, 200, 177, W_, NO, " "},
    {WND(m_iWndEntryMain), 0, 56, 48, W_, NO, "NO-NAME"},
    {WND(m_iWndEntryMain), 1, 160, 48, W_, NO, ""},
    {WND(m_iWndEntryMain), 2, 4, 4, W_, NO, "ニックネーム"},
    {WND(m_iWndEntryCmd), 0, 108, 4, W_, 0x666666, "コメント"},
    {WND(m_iWndEntryCmd), 1, 376, 4, W_, 0x666666, "決定"},
    {WND(m_iWndEntryCmd), 2, 428, 4, W_, 0x666666, "ｷｬﾝｾﾙ"},
    {WND(m_iWndRankResultMain), 0, 56, 24, W_, NO, ""},
    {WND(m_iWndRankResultCmd), 0, 324, 4, W_, 0x666666, "ゲームを続ける"},
    {WND(m_iWndRankResultCmd), 1, 376, 4, W_, 0x666666, "ランキング一覧へ"},
    {WND(m_iWndRankResultCmd), 2, 428, 4, W_, 0x666666, "タイトル画面へ"},
    // The guidance windows: small font 32 high, half-width characters 16 wide.
    {WND(m_iWndPrompt), 0, 0, 8, W_, SH, " "},
    {WND(m_iWndMoney), 0, 5, 8, 0xFFFF00, NO, "収支"},
    {WND(m_iWndMoney), 1, 5, 232, W_, NO, "今月"},
    {WND(m_iWndMoney), 2, 5, 408, W_, NO, "先月"},
    {WND(m_iWndMoney), 3, 37, 8, W_, NO, "運賃"},
    {WND(m_iWndMoney), 4, 37, 136, W_, NO, "0"},
    {WND(m_iWndMoney), 5, 37, 312, W_, NO, "0"},
    {WND(m_iWndMoney), 6, 69, 8, W_, NO, "運行費"},
    {WND(m_iWndMoney), 7, 69, 136, W_, NO, "0"},
    {WND(m_iWndMoney), 8, 69, 312, W_, NO, "0"},
    {WND(m_iWndMoney), 9, 101, 8, W_, NO, "建設購入"},
    {WND(m_iWndMoney), 10, 101, 136, W_, NO, "0"},
    {WND(m_iWndMoney), 11, 101, 312, W_, NO, "0"},
    {WND(m_iWndMoney), 12, 133, 8, W_, NO, "売却"},
    {WND(m_iWndMoney), 13, 133, 136, W_, NO, "0"},
    {WND(m_iWndMoney), 14, 133, 312, W_, NO, "0"},
    {WND(m_iWndMoney), 15, 165, 8, W_, NO, "利息"},
    {WND(m_iWndMoney), 16, 165, 136, W_, NO, "0"},
    {WND(m_iWndMoney), 17, 165, 312, W_, NO, "0"},
    {WND(m_iWndMoney), 18, 197, 8, W_, NO, "合計"},
    {WND(m_iWndMoney), 19, 197, 136, W_, NO, "0"},
    {WND(m_iWndMoney), 20, 197, 312, W_, NO, "0"},
    {WND(m_iWndLegend), 0, 4, 12, 0xFFFF00, NO, "地図の凡例"},
    // The rows wait in the corner until the legend is drawn.
    {WND(m_iWndLegend), 1, 0, 0, W_, NO, "住宅地"},
    {WND(m_iWndLegend), 2, 0, 0, W_, NO, "オフィス"},
    {WND(m_iWndLegend), 3, 0, 0, W_, NO, "自社の土地"},
    {WND(m_iWndLegend), 4, 0, 0, W_, NO, "売った空き地"},
    {WND(m_iWndLegend), 5, 0, 0, W_, NO, "野原（購入可）"},
    {WND(m_iWndLegend), 6, 0, 0, W_, NO, "森林（購入可）"},
    {WND(m_iWndLegend), 7, 0, 0, W_, NO, "線路・車止め"},
    {WND(m_iWndLegend), 8, 0, 0, W_, NO, "分岐（進路）"},
    {WND(m_iWndLegend), 9, 0, 0, W_, NO, "駅（乗降場）"},
    {WND(m_iWndLegend), 10, 0, 0, W_, NO, "列車（向き）"},
    {WND(m_iWndLegend), 11, 0, 0, W_, NO, "海・地図の外"},
    {WND(m_iWndReach), 0, 5, 8, W_, NO, " "},
    // The month history's title and figure names, then a month and two figures a row.
    {WND(m_iWndMoneyHistory), 0, 4, 12, 0xFFFF00, NO, " "},
    {WND(m_iWndMoneyHistory), 1, 4, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 2, 4, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 3, 28, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 4, 28, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 5, 28, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 6, 52, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 7, 52, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 8, 52, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 9, 76, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 10, 76, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 11, 76, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 12, 100, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 13, 100, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 14, 100, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 15, 124, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 16, 124, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 17, 124, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 18, 148, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 19, 148, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 20, 148, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 21, 172, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 22, 172, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 23, 172, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 24, 196, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 25, 196, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 26, 196, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 27, 220, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 28, 220, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 29, 220, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 30, 244, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 31, 244, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 32, 244, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 33, 268, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 34, 268, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 35, 268, 252, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 36, 292, 12, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 37, 292, 120, W_, NO, " "},
    {WND(m_iWndMoneyHistory), 38, 292, 252, W_, NO, " "},
    {WND(m_iWndDiaHint), 0, 2, 8, W_, NO, " "},
    {WND(m_iWndToolbar), 0, 0, 0, W_, NO, " "},
    {WND(m_iWndToolTip), 0, 4, 6, W_, NO, " "},
    {WND(m_iWndGuide), 0, 4, 12, 0xFFFF00, NO, "はじめに"},
    {WND(m_iWndGuide), 1, 28, 12, W_, NO, "収入は運賃です。3時～正午は住宅の人が"},
    {WND(m_iWndGuide), 2, 52, 12, W_, NO, "会社の近くの駅へ、正午～3時は会社の"},
    {WND(m_iWndGuide), 3, 76, 12, W_, NO, "人が住宅の近くの駅へ列車で移動します。"},
    {WND(m_iWndGuide), 4, 100, 12, W_, NO, "駅は15マス以内の住宅と会社に届きます。"},
    {WND(m_iWndGuide), 5, 124, 12, W_, NO, "乗った駅から6マス以上離れた駅で"},
    {WND(m_iWndGuide), 6, 148, 12, W_, NO, "降りた人が運賃を払います。"},
    {WND(m_iWndGuide), 7, 172, 12, W_, NO, "列車は走っている間だけ運行費がかかり"},
    {WND(m_iWndGuide), 8, 196, 12, W_, NO, "ます。客の少ない時間は駅で停車させて。"},
    {WND(m_iWndGuide), 9, 220, 12, W_, NO, "F9:凡例 F8:収支 F10:マスの情報"},
    {WND(m_iWndGuide), 10, 244, 12, W_, NO, "決定で閉じる（機能→はじめにで再表示）"},
    {WND(m_iWndInfo), 0, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 1, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 2, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 3, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 4, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 5, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 6, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 7, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 8, 0, 0, W_, NO, " "},
    {WND(m_iWndInfo), 9, 0, 0, W_, NO, " "},
};

TEST(Layout, FontsAreMadeForTheShorterSide) {
    auto g = laidOut(480, 640);
    EXPECT_EQ(DJFont::m_iScr, 480);
    EXPECT_EQ(g->m_fontM->getHeight(), 48);
    EXPECT_EQ(g->m_fontS->getHeight(), 32);
    EXPECT_EQ(g->m_fontT->getHeight(), 24);

    // Still 480 on the shorter side: the same fonts are kept.
    const auto medium = g->m_fontM;
    g->_wm_size(480, 800);
    g->initFont();
    EXPECT_EQ(g->m_fontM, medium);

    g->_wm_size(400, 640);
    g->initFont();
    EXPECT_NE(g->m_fontM, medium);
    EXPECT_EQ(g->m_fontM->getHeight(), 40);
    EXPECT_EQ(g->m_fontS->getHeight(), 26);
    EXPECT_EQ(g->m_fontT->getHeight(), 20);
}

TEST(Layout, ASecondGameObjectGetsFontsOfItsOwn) {
    auto first = laidOut(480, 480);
    auto second = laidOut(480, 480);
    ASSERT_TRUE(second->m_fontM);
    EXPECT_EQ(second->m_fontM->getHeight(), 48);
}

TEST(Layout, WindowsAt480MatchTheirPlacesInCreationOrder) {
    auto g = laidOut(480, 480);
    const UxWnd2& t = g->m_tuw;
    int number = 0;
    for (const WindowRow& r : kWindows480) {
        const int n = (*g).*r.field;
        EXPECT_EQ(n, number++) << r.name;
        EXPECT_EQ(t.m_iaY[n], r.y) << r.name;
        EXPECT_EQ(t.m_iaX[n], r.x) << r.name;
        EXPECT_EQ(t.m_iaW[n], r.h) << r.name;
        EXPECT_EQ(t.m_iaV[n], r.w) << r.name;
        EXPECT_EQ(t.m_iaC[n], r.bg) << r.name;
    }
    EXPECT_EQ(t.m_iaC[41], -2);  // nothing beyond the 41 windows
}

TEST(Layout, ItemsAt480HaveTheirPlacesColoursAndTexts) {
    auto g = laidOut(480, 480);
    const UxWnd2& t = g->m_tuw;
    for (const ItemRow& r : kItems480) {
        const int n = (*g).*r.field;
        const int item = t.getText(n, r.item);
        ASSERT_GE(item, 0) << r.name << " item " << r.item;
        EXPECT_EQ(t.m_t.m_iaY[item], r.y) << r.name << " item " << r.item;
        EXPECT_EQ(t.m_t.m_iaX[item], r.x) << r.name << " item " << r.item;
        EXPECT_EQ(t.m_t.m_iaFC[item], r.fc) << r.name << " item " << r.item;
        EXPECT_EQ(t.m_t.m_iaBC[item], r.bc) << r.name << " item " << r.item;
        // The width left to the window's right edge is where the item's text wraps.
        EXPECT_EQ(t.m_t.m_iaV[item], t.m_iaV[n] - r.x) << r.name << " item " << r.item;
        if (r.text) {
            EXPECT_EQ(bytes(t.m_t.m_sa[item]), sjis(r.text)) << r.name << " " << r.item;
        }
    }
    // Each window holds exactly the items listed.
    for (const WindowRow& w : kWindows480) {
        int count = 0;
        for (const ItemRow& r : kItems480)
            count += r.field == w.field;
        EXPECT_EQ(t.getTextCount((*g).*w.field), count) << w.name;
    }
}

TEST(Layout, TheCreditLineIsEighteenSingleByteCharacters) {
    auto g = laidOut(480, 480);
    const J_String& credit = g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndTitleBG, 1)];
    EXPECT_EQ(credit.byteLength(), 18);
    EXPECT_EQ(credit.length(), 18);
}

TEST(Layout, AWiderAreaMovesOnlyTheWidthBasedPlaces) {
    auto g = laidOut(480, 640);
    const UxWnd2& t = g->m_tuw;
    EXPECT_EQ(g->m_iDiaSize, 10);
    EXPECT_EQ(t.m_iaX[g->m_iWndTitleMenu], 224);
    EXPECT_EQ(t.m_iaY[g->m_iWndTitleMenu], 192);
    EXPECT_EQ(t.m_iaV[g->m_iWndDate], 416);
    EXPECT_EQ(t.m_iaX[g->m_iWndTime], 448);
    EXPECT_EQ(t.m_iaV[g->m_iWndDia], 560);
    EXPECT_EQ(t.m_iaX[g->m_iWndDia], 20);
    EXPECT_EQ(t.m_iaX[g->m_iWndRank], 116);
    EXPECT_EQ(t.m_iaV[g->m_iWndTitleBG], 640);
    // Places from the font height alone stay where they were.
    EXPECT_EQ(t.m_iaX[g->m_iWndCmd], 32);
    EXPECT_EQ(t.m_iaV[g->m_iWndFund], 480);
    // "12" centred under its tick at D * 28.
    EXPECT_EQ(t.m_t.m_iaX[t.getText(g->m_iWndDia, 3)], 256);
}

// The message box as a paint puts it: centred across, at least its laid-out width, widened to
// the text (margins shrinking before the text wraps), and grown a line for a text wider than
// the screen.
TEST(Layout, TheMessageBoxFitsItsTextCentredAcross) {
    struct Case {
        int width, height;
        const char* text;
        int x, w, h, textX, lines;
    };
    const Case cases[] = {
        {480, 480, "停止", 0, 480, 64, 8, 1},
        {640, 480, "停止", 80, 480, 64, 8, 1},
        {1000, 700, "停止", 150, 700, 92, 11, 1},
        // 20 bytes of 24 pixels fill the width: the margins go, the line stays whole.
        {480, 480, "ID又はPASSが違います", 0, 480, 64, 0, 1},
        {640, 480, "ID又はPASSが違います", 72, 496, 64, 8, 1},
        {480, 480, "データ送信に失敗しました", 0, 480, 112, 8, 2},
        {1024, 768, "データ受信に失敗しました", 44, 936, 100, 12, 1},
        {240, 240, "費用:99,999,999,999  決定？", 0, 240, 56, 4, 2},
    };
    for (const Case& c : cases) {
        auto g = laidOut(c.height, c.width);
        g->putMsg(sjis(c.text).c_str(), -1);
        g->putMsgWindow(100);
        const UxWnd2& t = g->m_tuw;
        const int n = g->m_iWndMsg;
        const int item = t.getText(n, 0);
        const std::string where = std::string(c.text) + " at " + std::to_string(c.width);
        EXPECT_EQ(t.m_iaY[n], 100) << where;
        EXPECT_EQ(t.m_iaX[n], c.x) << where;
        EXPECT_EQ(t.m_iaV[n], c.w) << where;
        EXPECT_EQ(t.m_iaW[n], c.h) << where;
        EXPECT_EQ(t.m_t.m_iaX[item], c.textX) << where;
        EXPECT_EQ(UxGrph::countLines(t.m_t.m_sa[item], t.m_t.m_iaV[item], g->m_fontM->getHeight()),
                  c.lines)
            << where;
    }
}

// Every text the prompt line, the timetable's title and hint and the money panel are given in
// play stays on one line inside its window and the screen, in the small font, at every size
// the window can take; amounts up to ten characters ("-9,999,999") keep a blank before them.
TEST(Layout, GuidanceTextsFitTheirWindowsAtEverySize) {
    struct Mode {
        int cmd, cursor, arrow, cmdMenu, trainLock, pointDia, stationDia, diaPF, diaPS;
    };
    const Mode modes[] = {
        {100, 1, -1, 0, 0, 0, 0, -1, 1}, {101, 1, -1, 0, 0, 0, 0, -1, 1},
        {102, 0, -1, 0, 0, 0, 0, -1, 1}, {110, 1, -1, 0, 0, 0, 0, -1, 1},
        {111, 0, -1, 0, 0, 0, 0, -1, 1}, {200, 1, -1, 0, 0, 0, 0, -1, 1},
        {201, 0, -1, 0, 0, 0, 0, -1, 1}, {210, 1, -1, 0, 0, 0, 0, -1, 1},
        {211, 0, -1, 0, 0, 0, 0, -1, 1}, {50, 1, -1, 0, 0, 0, 0, -1, 1},
        {51, 1, -1, 0, 0, 0, 0, -1, 1},  {52, 1, -1, 0, 0, 0, 0, -1, 1},
        {60, 1, -1, 0, 0, 0, 0, -1, 1},  {61, 1, -1, 0, 0, 0, 0, -1, 1},
        {62, 1, -1, 0, 0, 0, 0, -1, 1},  {310, 1, -1, 0, 0, 0, 0, -1, 1},
        {311, 0, 2, 0, 0, 0, 0, -1, 1},  {0, 0, 2, 0, 0, 0, 0, -1, 1},
        {0, 0, -1, 0, 1, 0, 0, -1, 1},   {0, 1, -1, 0, 0, 1, 0, -1, 1},
        {0, 1, -1, 0, 0, 0, 1, -1, 1},   {0, 1, -1, 0, 0, 0, 1, 5, 1},
        {0, 1, -1, 0, 0, 0, 1, 5, 4},
    };
    const int sizes[][2] = {{240, 240},   {240, 320},  {320, 240},  {480, 480},
                            {480, 640},   {600, 800},  {768, 1024}, {1000, 480},
                            {1080, 1920}, {240, 1920}, {1080, 240}, {768, 1366}};
    for (const auto& size : sizes) {
        auto g = laidOut(size[0], size[1]);
        const std::string name = std::to_string(size[1]) + "x" + std::to_string(size[0]);
        const UxWnd2& t = g->m_tuw;
        const int cell = g->m_fontS->getHeight() / 2;
        // Whether a text of n half-width characters at item i of window w fits it and the screen.
        auto fits = [&](int w, int i, int n) {
            const int item = t.getText(w, i);
            const int right = t.m_iaX[w] + t.m_t.m_iaX[item] + n * cell;
            return right <= t.m_iaX[w] + t.m_iaV[w] && right <= g->getWidth() &&
                   t.m_iaY[w] + t.m_t.m_iaY[item] + cell * 2 <= g->getHeight();
        };
        int shown = 0;
        for (const Mode& m : modes) {
            g->m_iCmdNow = m.cmd;
            g->m_iCursor = m.cursor;
            g->m_iArrow = m.arrow;
            g->m_bCmd = m.cmdMenu;
            g->m_bTrainLock = m.trainLock;
            g->m_bPointDia = m.pointDia;
            g->m_bStationDia = m.stationDia;
            g->m_iDiaPF = m.diaPF;
            g->m_iDiaPS = m.diaPS;
            g->m_world.m_swa[SW_CURSOR_Y] = 63;
            g->m_world.m_swa[SW_CURSOR_X] = 63;
            const bool editor = m.pointDia == 1 || m.stationDia == 1;
            const J_String line = editor ? g->diaTitle() : g->commandPrompt();
            EXPECT_GT(line.byteLength(), 0) << name << " " << m.cmd;
            EXPECT_TRUE(fits(g->m_iWndPrompt, 0, line.byteLength())) << name << " " << bytes(line);
            shown += line.byteLength() > 0;
            if (editor) {
                const J_String hint = g->diaHint();
                EXPECT_TRUE(fits(g->m_iWndDiaHint, 0, hint.byteLength()))
                    << name << " " << bytes(hint);
                // The hint is the chart's last line.
                EXPECT_EQ(t.m_iaY[g->m_iWndDiaHint] + t.m_iaW[g->m_iWndDiaHint],
                          t.m_iaY[g->m_iWndDia] + t.m_iaW[g->m_iWndDia])
                    << name;
            }
        }
        EXPECT_EQ(shown, static_cast<int>(std::size(modes))) << name;

        // The money panel: names before their amounts, amounts of up to ten characters apart.
        const int w = g->m_iWndMoney;
        for (int k = 0; k < 6; k++) {
            const int label = 3 + k * 3;
            const int now = t.getText(w, label + 1), last = t.getText(w, label + 2);
            const J_String name6 = t.m_t.m_sa[t.getText(w, label)];
            EXPECT_LE(t.m_t.m_iaX[t.getText(w, label)] + name6.byteLength() * cell,
                      t.m_t.m_iaX[now])
                << name << " row " << k;
            EXPECT_LT(t.m_t.m_iaX[now] + 10 * cell, t.m_t.m_iaX[last]) << name << " row " << k;
            EXPECT_TRUE(fits(w, label + 2, 10)) << name << " row " << k;
        }
        EXPECT_LE(t.m_iaY[w] + t.m_iaW[w], g->getHeight()) << name;
        EXPECT_GE(t.m_iaX[w], 0) << name;
    }
}

}  // namespace
