#pragma once
// The game object of the screens: the drawing surface that owns the world, runs the tick and the
// screen states, and owns the windows, fonts and 3D models that show the world.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/J_String.h"
#include "device/Canvas.h"
#include "device/DJFont.h"
#include "device/Primitive.h"
#include "http/Http.h"
#include "screens/frame_meter.h"
#include "texts/TextId.h"
#include "toolkit/UxGrph.h"
#include "toolkit/UxWnd.h"
#include "world/World.h"
#include "world/names.h"

namespace device {
class FileWriter;
class TextEntry;
}  // namespace device

// The screen the game object shows, m_iState: what each tick runs and each paint draws.
enum ScreenState : int {
    SCREEN_UNSTARTED = 0,       // nothing yet: the first tick boots
    SCREEN_BOOTING = 1,         // nothing while the windows and fonts are made
    SCREEN_TITLE = 2,           // the title menu: new game, continue, more
    SCREEN_MORE = 3,            // the More menu before logging in
    SCREEN_LOGIN = 4,           // the login form
    SCREEN_LOGGING_IN = 5,      // the login form while the service is asked
    SCREEN_MORE_LOGGED_IN = 6,  // the More menu once logged in: send and receive data
    SCREEN_SENDING_DATA = 7,    // the saved game on its way to the service
    SCREEN_RECEIVING_DATA = 8,  // the saved game on its way from the service
    SCREEN_STARTING = 9,        // a black frame; the next one enters the game
    SCREEN_GAME = 10,           // the map and the in-game windows
    SCREEN_GAME_OVER = 11,      // ten years over: the result and the offer to send the score
    SCREEN_SCORE_ENTRY = 12,    // nickname and comment for the ranking
    SCREEN_SENDING_SCORE = 13,  // the score on its way to the ranking
    SCREEN_RANK_RESULT = 14,    // the place in the ranking and what to do next
};

class MainCanvas : public Canvas, private WorldEvents {
public:
    // The game's state and rules; it tells this object what changed.
    World m_world;

    // ---- Loop and screen states ----
    int m_iState = SCREEN_UNSTARTED;
    uint32_t m_dwCount = 0;
    int m_bRepaint = 0;
    int m_bPaint = 0;
    int m_iMsgWait = 0;
    static int m_b2IME;
    static J_String m_sIME;
    int m_iIMEDisplay = ENTRY_PLAIN;  // how the entry that is asked for shows what is typed
    int m_iIMEInput = 1;              // what it takes: an EntryInput (device/TextEntry.h)
    int m_bLogin = 0;
    // The logged-in menu's question before a transfer moves a game: which transfer it asks
    // about, or none.
    enum AskTransfer { ASK_NONE, ASK_UPLOAD, ASK_DOWNLOAD };
    int m_iAskTransfer = ASK_NONE;
    // Asks whether the transfer may go on, with the yes/no selector on "yes".
    void askTransfer(int which, Text question);
    std::optional<J_String> m_sNickName;
    int m_bYesNo = 0, m_iYesNoPos = 0, m_iYesNoY = 0;

    // ---- In-game command state ----
    int m_iCmdNow = CMD_NONE;
    int m_iCursor = 0;
    int m_bCmd = 0, m_bCRail = 0, m_bCStation = 0, m_bCTochi = 0, m_bCFunc = 0;
    int m_bTrain = 0, m_bCTrain = 0, m_bBuyTrain = 0, m_bTrainCmd = 0, m_bTrainLock = 0;
    int m_bPointDia = 0, m_bPointCmd = 0, m_bStationDia = 0, m_bStationCmd = 0;
    int m_iTrainNo = -1, m_iTrainC = 0, m_iTrainS = 0;
    int m_iArrow = -1;
    int m_iBuyTrain = 0, m_iBuyTrainClr = 0;
    int m_iDiaSize = 0;
    int m_iBlockSize = 0;
    // The command a cost question asks about, carried out when the answer is yes.
    cmd::Command m_askedCommand;
    // The map cell under the 2D screen cursor, where the map commands act and the editors open.
    cmd::Cell viewCell() const;

    // ---- Keys ----
    static constexpr int KEYS = 21;
    static std::array<int, KEYS> m_iaKA;
    static std::array<int8_t, KEYS> m_sbaKey;

    // ---- Windows ----
    UxWnd2 m_tuw;
    UxGrph m_tug;  // draws the windows into the context of the current paint
    std::shared_ptr<DJFont> m_fontM, m_fontS, m_fontT;  // medium, small and tiny
    int m_iWndTitleBG = -1, m_iWndTitleMenu = -1, m_iWndTitleSonotaA = -1, m_iWndTitleSonotaB = -1,
        m_iWndTitleLogin = -1, m_iWndCmd = -1, m_iWndCRail = -1, m_iWndCStation = -1,
        m_iWndCTrain = -1, m_iWndCTochi = -1, m_iWndCFunc = -1, m_iWndMsg = -1,
        m_iWndCoordinate = -1, m_iWndFund = -1, m_iWndTrainList = -1, m_iWndDia = -1,
        m_iWndDiaTime = -1, m_iWndPointCmd = -1, m_iWndStationCmd = -1, m_iWndStationState = -1,
        m_iWndTrainCmd = -1, m_iWndTrainState = -1, m_iWndDate = -1, m_iWndTime = -1,
        m_iWndRank = -1, m_iWndYesNo = -1, m_iWndBuyTrain = -1, m_iWndEntryMain = -1,
        m_iWndEntryCmd = -1, m_iWndRankResultMain = -1, m_iWndRankResultCmd = -1;

    MainCanvas();
    ~MainCanvas() override;

    // The fund window shows the funds and assets as they are.
    void setFund();
    // Buys the model chosen in the purchase window into the selected slot of the train list.
    cmd::Outcome buyTrain();
    // Takes a record into the world; a login made in this run wins over the record's.
    int setSaveRecord(const std::vector<int8_t>& bytes, int all);

    // ---- Loop and screen states (game/loop.cpp) ----
    void wm_timer();
    void boot();
    void startGame(int bNet);
    void nextFrame(int ms);
    void putMsg(const J_String& text, int t);
    void putMsg(const char* text, int t);
    void putMsg(Text text, int t);  // in the player's language
    void processIMEEvent(const char* text) override;
    std::string imeValueBefore() const override;
    // Opens a page of the service in the browser; false, and the player told, when none opens.
    bool openBrowser(const char* path);
    void openScoreEntry();
    // Saving while the game goes on: the quit key, and the saves that keep a game in play on
    // the disk (at the first frame of a continued game, then at least once a minute).
    static constexpr uint32_t AUTOSAVE_MS = 60000;
    uint32_t m_dwSaveTime = 0;  // real time the whole game was last saved, or the game began
    int m_bSaveDue = 0;         // the next frame saves the whole game, whatever the time
    int m_iLoadFail = 0;        // why the last load took no game: 1 no game saved, 2 refused
    int saveWhilePlaying();
    void putNoGameMsg();
    void putSaveFailMsg(int t);
    void keepSaved();
    J_String windowTitle() const;
    int idleMillis() const;

    // Wraps the score entry's comment inside the window above its commands, in the largest font
    // whose lines all fit there.
    void fitEntryComment();

    // ---- Text entry box (screens/entry_box.cpp) ----
    // Draws the open entry box over the top of the last frame and shows it.
    void putEntryBox(const device::TextEntry& entry);
    // The box's height in pixels: a row of typed text and a row about the field.
    int entryBoxHeight() const;

    // ---- Date and time windows (screens/datetime.cpp) ----
    int m_iBeforeHour = 0;
    void putDT();
    J_String getTimeString(int64_t t) const;
    static J_String getTimeString_main(const class Calendar& c);
    static J_String createTimeString(int h, int m);

    // ---- Keys (screens/keys.cpp) ----
    void initKey();
    void m_scanKey();
    int checkWndKey(int window);
    int checkYesNoKey(int window, int bSub);
    // Moves the yes/no selector one row up or down among the rows above the answers of window.
    void moveYesNoRow(int window, bool up);
    // A key pressed this frame, or held long enough to repeat (odd counts above the threshold).
    static bool keyRepeats(int index, int threshold);

    // ---- Number and text formatting (screens/format.cpp) ----
    static J_String IntToString(int n, int p, char c);
    static J_String IntToHex(int n, int p, char c);
    static J_String LongToFundString(int64_t n, int p);
    static J_String toAsterString(const int8_t* a, int size);
    static J_String toString(const int8_t* a, int size);
    static int getKeta(int64_t n);
    static int getKetaHex(int64_t n);
    static int m_strlen(const int8_t* a, int size);
    static void setSByteA(int8_t* a, int size, const J_String& s);

    // ---- Fonts, screen layout and screen composition (screens/layout.cpp, screens/paint.cpp) ----
    void initFont();
    void setScreen();
    void resizeScreen();
    // Shows every screen in the other language at once, with the menus as wide as its words
    // need, and keeps the choice beside the save.
    void switchLanguage();
    // Takes every window's and item's place and size from a layout made afresh, keeping the
    // texts, colours, highlights and command cursors the game left.
    void takePlaces(const UxWnd2& fresh);
    // The game clock when the map picture in the back buffer was drawn; -1 when it holds none.
    int64_t m_lPaintedClock = -1;
    // Which of the command menu and the editors were open when that picture was drawn.
    int m_iPaintedMode = 0;
    void buildScreen(UxWnd2& t);
    int chartUnit() const;
    static int chartStripTop(int D, int h);
    static int chartHeight(int D, int h, int s);
    // The height of a line of the windows' text, 0 before the fonts are made.
    int fontHeight() const { return m_fontM ? m_fontM->getHeight() : 0; }
    // Sizes the message window for the text it shows and draws it with its top at row y.
    void putMsgWindow(int y);
    void placeMsgWindow(int y);
    // The message window's row across the middle of the screen.
    int msgRow() const;
    void paint(Graphics& g);
    void paintGame();

    // ---- Saved game (game/save.cpp) ----
    // Writes the local save (bNet = 0), whole (all = 1) or header only: 1 when it was written.
    // With bNet = 1 it starts sending the whole game to the service: 1 when the exchange
    // started, whose end uploadDone takes.
    int saveGame(int all, int bNet);
    // Reads the local save (bNet = 0): 1 when a whole game was taken. With bNet = 1 it starts
    // asking the service for its copy: 1 when the exchange started, whose end downloadDone
    // takes.
    int loadGame(int all, int bNet);
    // Takes the local save without rewriting it; 1 when a whole game was taken.
    int readLocalSave(int all);
    // Whether the local save holds a whole game that would load; the world is not touched.
    bool hasLocalGame();
    // Saves the whole game as saveGame (1, 0) would now, written on the writer thread.
    void saveInBackground();
    // Returns once the writer thread has written or failed every save handed to it.
    void waitForSaves();
    // Whether the last save on the writer thread failed, told once.
    bool takeSaveError();
    // Writes the saves handed over while playing; made with the first of them.
    std::shared_ptr<device::FileWriter> m_pSaveWriter;
    // The money history beside the save, written with every whole local save (on a writer of
    // its own beside the save's) and read when the save is continued.
    static constexpr const char* MONEY_FILE = "money.txt";
    std::shared_ptr<device::FileWriter> m_pHistoryWriter;
    World::HistoryTaken readMoneyHistory();
    // ---- Online service (online/service.cpp, online/rank.cpp, online/transfer.cpp) ----
    int m_bSend = 0;  // 1 while the score is being sent
    // The exchanges with the service, each run on a thread of its own while the frames go on;
    // the flow that started one takes its reply on the game thread.
    enum class Exchange { None, Login, Nickname, Score, Upload, Download };
    Exchange m_exchange = Exchange::None;
    std::unique_ptr<HttpExchange> m_pExchange;
    // "id=…&pass=…&apl=tarvo": the body every exchange but the score starts with.
    J_String getPostHed() const;
    // Posts the body to the path below the service's address; the flow of `kind` takes the reply.
    void startExchange(Exchange kind, const char* path, std::vector<int8_t> body);
    bool exchangeBusy() const { return m_exchange != Exchange::None; }
    // One frame while an exchange is under way: cancel abandons it, a reply goes to its flow.
    void exchangeFrame();
    // Ends an exchange under way as a failure (the window closes, the player quits).
    void abandonExchange();
    // Hands the end of an exchange to its flow; no reply when it was abandoned.
    void exchangeDone(Exchange kind, const std::vector<int8_t>* reply);
    // The part of a reply that is read as text: its first 1,024 bytes.
    static J_String textReply(const std::vector<int8_t>& reply);
    // What a reply of the service says: it took the request, it refused it ("1"), or what came
    // back is no reply of the service (nothing, a time-out, anything else).
    enum Answer { ANSWER_NONE = -1, ANSWER_REFUSED = 0, ANSWER_TAKEN = 1 };
    static int answerOf(const std::vector<int8_t>& reply);
    // Starts the login, which fetches the nickname too.
    void auth();
    // The replies of the exchanges, taken as the exchanges take them, without the network.
    // The login's: an Answer, with the player logged in on ANSWER_TAKEN and nothing changed
    // otherwise.
    int authReply(const std::vector<int8_t>& reply);
    void rankReply(const std::vector<int8_t>& reply, int64_t score);
    int downloadReply(const std::vector<int8_t>& reply);
    // Fills the game-over panel and asks whether to send a new record.
    void drawRank();
    // Opens the yes/no question with "yes" highlighted, whatever was highlighted before.
    void openYesNo();
    // Sends the score and the comment; the ranking result (SCREEN_RANK_RESULT) follows the reply.
    void sendRank();
    // Shows the ranking result of a finished score exchange, or of one abandoned (no reply).
    void rankDone(const std::vector<int8_t>* reply);
    // Sends the whole game to the service; 1 when the exchange started.
    int uploadGame();
    // Fetches the game kept on the service; 1 when the exchange started.
    int downloadGame();
    // The ends of the two transfers, no reply when abandoned: the local save and the message.
    void uploadDone(const std::vector<int8_t>* reply);
    void downloadDone(const std::vector<int8_t>* reply);

    // ---- 2D map view (screens/map2d.cpp) ----
    int8_t m_bPutTNo = 0;  // train numbers are drawn on the map
    void putMap(Graphics& g);
    void putRail(int sr, int sc, int mask, int color);
    void putRail_main(int y, int x, int dy, int dx, int color);
    // Marks the way a junction's switch is set now over its track.
    void putJunctionWay(int sr, int sc, int y, int x, int mask);
    // The direction a train coming along the straight track toward the branch leaves junction
    // cell (y, x) of mask `mask` by now: straight on or into the branch; -1 for a cell that is
    // no junction.
    int junctionWay(int y, int x, int mask) const;
    void putCursor(Graphics& g);
    // What the plan following the cursor would cost, or a sale bring, as the coordinate window
    // shows it under the cursor's cell; empty while no plan follows the cursor.
    J_String planCostText() const;
    // Moves a cost question, whose message starts at row y and answers at yesNoY, off the cells
    // it asks about (the plan, or the cursor's cell): up under the prompt line or down to foot
    // when that covers fewer of them.
    void keepQuestionOffPlan(int& y, int& yesNoY, int foot);
    void putPlan();
    void drawArrow();
    int renewBlockSize(int step);

    // ---- 3D map view (screens/map3d.cpp) ----
    Transform m_trans;  // the camera
    Primitive m_prCursorP, m_prCursorW, m_prSea, m_prPlatform, m_prTrain;
    std::array<Primitive, 64> m_praGround;  // blocks of 8 x 8 cells, rows of blocks from the south
    std::array<Primitive, 14> m_praBuilding;  // residential levels 0..6, then office levels 0..6
    // Builds every model once, the ground black.
    void initModels3D();
    static Primitive createPrimitive(int kind);
    void setMapTyp3D(int y, int x);
    void setPrimitiveTrainClr(int color);
    void set3dCursor();
    // Lays the track of the cells the view sees (sees(row, column)) over the ground.
    void putRails3D(Graphics3D& g3, const std::function<bool(int, int)>& sees);
    void putMap3D(Graphics& g);
    // The view's width and height in world units for a view scale and a window of W x H.
    static void getViewSize3D(int scale, int W, int H, int& width, int& height);
    // The sun at game time `time`; false when it is down.
    static bool getSunLight(int64_t time, Light& light);

    // ---- Map cursor, direction and function keys (screens/cursor.cpp) ----
    // Each returns 1 for select, -1 for cancel, 0 otherwise.
    int checkCursorKey();
    int checkArrowKey();
    void checkFunctionKey();
    void to2D();
    void keep3dCursorCell();
    // Moves the 2D cursor one cell as arrow key `key` (kUp..kRight) does, scrolling at the edges.
    void stepCursor2D(int key);
    // One step of the zoom keys, in or out.
    void zoomStep(bool in);
    // Scrolls the 2D view to bottom row `bottom` and left column `left` as far as the arrow
    // keys could, the cursor kept on its cell where the keys could keep it there.
    void scrollView2D(int bottom, int left);
    // Puts the 3D view's fine cursor, which the view is centred on, on point (fy, fx) in
    // sixteenths of a cell, kept on the map.
    void moveCursor3D(int fy, int fx);

    // ---- Mouse and touchpad (screens/mouse.cpp) ----
    // Turns the pointer's waiting events into what the keys do on the current screen: run once
    // per frame after the key scan. A click stands for a key press, so the rest wait a frame.
    void pointerFrame();
    // The map cell (row, col) drawn under pixel (x, y) of the 2D view; false when none is.
    bool cellUnder(int x, int y, int& row, int& col) const;
    // The item of window n drawn under pixel (x, y), -1 when none; with wholeRow a point
    // anywhere across the window on an item's line counts (menus).
    int itemAt(int n, int x, int y, bool wholeRow) const;
    // Whether pixel (x, y) lies on window n as it was last drawn.
    bool onWindow(int n, int x, int y) const;
    // The map cell (row, col) on whose ground pixel (x, y) of the 3D view falls, and the point
    // in sixteenths of a cell (fy, fx); false off the map.
    bool groundUnder(int x, int y, int& row, int& col, int& fy, int& fx) const;
    // The timetable's half-hour slot drawn under pixel (x, y), -1 when none is.
    int slotAt(int x, int y) const;
    // A button held on the map or a timetable: a click until it moves, then a drag.
    PointerHold m_hold;
    // The map cell under the resting pointer gets a light outline until a key is used.
    int m_bHover = 0;
    int m_iHoverCell = -1;  // row * 64 + column outlined by the last paint's pointer, or -1
    void putHover(Graphics& g);
    // The open timetable's command under the resting pointer, lit until a key is used; -1 for
    // none. Lighting it chooses nothing.
    int m_iHoverCmd = -1;
    void putLitCommand(int window);

    // ---- In-game commands (screens/commands.cpp) ----
    // One frame of the game screen's commands; true when the clock routine follows.
    bool gameFrame();
    // Closes every window of the game screen and puts every menu on its first item, so that a
    // new or continued game never starts on a choice left over from the last one.
    void resetCommands();
    // A cost question or the purchase window shows the fund window while it waits, whatever
    // the player chose with the fund window key (bit 0 of m_sba[SB_FUND]), which stays as it was.
    int m_bFundAsked = 0;
    // The money history takes the foot of the screen, where the fund window would be.
    bool fundShown() const {
        return ((m_world.m_sba[SB_FUND] & 1) != 0 || m_bFundAsked != 0) &&
               !(moneyAsked() && m_bMoney >= MONEY_HISTORY);
    }
    // Which money panel is shown (its key steps through them; not saved): none, this and last
    // month, the three pages of the month history's table and its chart, then the trains'
    // fares less running cost this month and last, twelve trains a page.
    enum { MONEY_OFF, MONEY_MONTHS, MONEY_HISTORY, MONEY_CHART = MONEY_HISTORY + 3, MONEY_TRAINS };
    // The trains' pages: one for every twelve trains the player owns, and one when none.
    int trainPages() const;
    // The panel the money key shows after the one shown now.
    int nextMoneyPanel() const;
    int m_bMoney = MONEY_OFF;
    // Whether no window the player uses is open (a menu, a train's window, a timetable, the
    // purchase, a question, a message, the first steps): the panels over the map show only then.
    bool panelsHaveRoom() const;
    // Whether a money panel is asked for: its key has one on and nothing else is open.
    bool moneyAsked() const;
    // Whether this frame draws it: asked for, and not crowded out by the legend.
    bool moneyShown() const;
    // The money panel this frame draws, when it draws one.
    int moneyWindow() const { return m_bMoney >= MONEY_HISTORY ? m_iWndMoneyHistory : m_iWndMoney; }
    // The prompt line: the running command and what select does next; empty when there is
    // nothing to say.
    J_String commandPrompt() const;
    // Windows of the game screen's guidance, in the small font: the prompt line under the
    // date bar, the money panel, and the timetable editor's key hint above its chart.
    int m_iWndPrompt = -1, m_iWndMoney = -1, m_iWndDiaHint = -1;
    // A station's reach: the cell of the station being placed, or of the station under the
    // pointer, whose reached cells are shaded and whose homes and offices are counted in their
    // window under the prompt line; false while none shows.
    bool reachShown(int& y, int& x) const;
    void putReachCells(Graphics& g);
    void putReachCounts();
    int m_iWndReach = -1;

    // ---- Legend (screens/legend.cpp) ----
    // The map's legend is shown (its key toggles it; not saved). Like the money panel it keeps
    // the clock running and makes way for every other window.
    int m_bLegend = 0;
    int m_iWndLegend = -1;
    // Whether this frame draws the legend: its key is on and nothing else is open.
    bool legendShown() const;
    // Places the legend's rows in as many columns as the height above the toolbar needs, and
    // draws each row's swatch in the colours of the view that is on.
    void putLegend(Graphics& g);
    // The width of a legend column: a swatch and the longest name in either language.
    int legendColumnWidth() const;
    // How many columns the legend's rows take above the toolbar, and the legend's width then.
    int legendColumns() const;
    int legendWidth() const;
    // The month history, in the tiny font.
    int m_iWndMoneyHistory = -1;

    // ---- What the game costs the machine (screens/frame_cost.cpp) ----
    // The program measures each pass of its loop; F12 shows the figures of the last second at
    // the top right of the game screen (not saved).
    int m_bFrameCost = 0;
    FrameMeter m_frameMeter;
    // One pass of the program's loop as it measured it, in microseconds: the tick's work and
    // the paint (0 when it painted nothing).
    void frameMeasured(int64_t tickUs, int64_t paintUs);
    void putFrameCost();

    // ---- Map information (screens/info_window.cpp) ----
    // What a cell holds and what happens there: for the cursor's cell while the information
    // key has it on (not saved), and for the cell of the 2D map the pointer has rested on for
    // half a second, beside the pointer, until it moves or a key is used.
    int m_bInfo = 0;
    int m_iInfoRest = 0;  // frames the pointer has rested on the outlined cell
    int m_iWndInfo = -1;
    // Whether the information may show: nothing else the player uses is open.
    bool infoRoom() const;
    // The cell whose information this frame shows, and the screen point it stands beside;
    // false when none shows.
    bool infoCell(int& y, int& x, int& px, int& py) const;
    bool infoShown() const {
        int y = 0, x = 0, px = 0, py = 0;
        return infoCell(y, x, px, py);
    }
    // Counts the frames the pointer rests on a map cell: the information shows after a while.
    void restOnMap();
    // Draws the information window in the tiny font beside its point, kept on the screen and
    // off the toolbar.
    void putInfo();

    // ---- First steps (screens/guide.cpp) ----
    // How the game makes money, in a window over a new game that holds the clock until select,
    // cancel or a click closes it; settings.txt remembers it was read, and the functions menu
    // opens it again.
    int m_bGuide = 0;
    int m_iWndGuide = -1;
    // Whether a new game shows the guide: the player has not closed it yet.
    static bool guideDue();
    // Opens the guide; from the menu it takes over the menu's hold on the clock.
    void openGuide(bool fromMenu);
    // The guide's frame while it is open: select or cancel closes it.
    void guideFrame();
    // The guide's widest line in the language on screen, in half-width cells.
    static int guideCells();

    // ---- Toolbar (screens/toolbar.cpp) ----
    // The strip of buttons at the foot of the map, each pressing a key; the tooltip over the
    // button the pointer rests on; the question before quitting.
    int m_iWndToolbar = -1, m_iWndToolTip = -1;
    int m_iToolHover = -1;  // the button under the pointer, -1 when none is
    int m_iToolRest = 0;    // frames the pointer has rested on that button
    int m_bQuitAsk = 0;     // "save and quit?" waits for its answer
    // The side of a button, and the top of the strip: above the fund window while it shows.
    int toolbarSide() const;
    int toolbarTop() const;
    int toolbarWidth() const;
    // Button i's box on screen where the last paint drew the strip; false when it was not drawn.
    bool toolButtonBox(int i, int& x, int& y, int& w, int& h) const;
    // The button under pixel (x, y) of the strip as last drawn, -1 when none is.
    int toolButtonAt(int x, int y) const;
    // Whether button i does anything now: its key acts in the mode that has the keys.
    bool toolButtonLive(int i) const;
    // What the button under the pointer says when the pointer rests on it: its name and key.
    J_String toolTipText(int i) const;
    // The game time one real second runs at the current speed, "34 min/s".
    J_String speedText() const;
    // Draws the strip at the end of the game screen's paint, unless it would cover a window.
    void putToolbar();
    // One pointer event on the strip; false when the event is not the strip's. `pressed` says
    // whether it pressed a key.
    bool toolbarPointer(const PointerEvent& e, bool& pressed);
    // Counts the frames the pointer rests on a button: the tooltip shows after half a second.
    void restOnToolbar();
    bool toolTipDue() const;
    // Opens the quit question; its frame while it waits answers it with the yes/no keys.
    void askQuit();
    void quitQuestionFrame();

    // ---- Information panels (screens/panels.cpp) ----
    void putTrainList();
    int checkTrainListKey();
    void putTrainState();
    void putStationState();
    void putBuyTrain();
    void putBuySwatch(Graphics& g);
    int offeredModel() const;
    int buyChosenFigure() const;
    void putMoney();
    void putMoneyHistory();
    void putTrainMoney();
    // The month history's chart over its window as last put (screens/money_chart.cpp): a row
    // a month, what moved the funds stacked by kind either side of zero, and the funds at the
    // month's end.
    void putMoneyChart(Graphics& g);

    // ---- Timetable editors (screens/timetable.cpp) ----
    int m_iDiaPos = 0;  // cursor half-hour; up to 48 past the anchor while one is set
    int m_iDiaPF = -1;  // range anchor, -1 for none
    int m_iDiaPS = 1;   // step width: a block length once a station range was applied
    int checkDiaKey(int iWnd);
    // Moves the slot cursor one step left (-1) or right (+1) as the arrow keys do.
    void stepDia(int dir);
    // Where the strip of half-hours starts on screen: its top-left pixel.
    void diaStripOrigin(int& x0, int& y0) const;
    void pointDiaFrame();
    void stationDiaFrame();
    // Select in the open editor with command r (1 the first): sets the anchor, or writes r over
    // the range (a station then selects the next block of the same length).
    void selectDia(int r);
    // One step back as a station's cancel takes it: from the blocks to a single range, then
    // dropping the range. False when no range is left to drop.
    bool stepBackDia();
    void putDiaMain();
    void putDiaGraduation();
    void putDiaData(const int8_t* asb, int idx);
    void putPointDia();
    void putStationDia();
    // What the open editor edits, "駅(12, 5)の時刻表", and what its keys do next.
    J_String diaTitle() const;
    J_String diaHint() const;
    void putDiaHint();

private:
    // What the world tells the screens (screens/world_events.cpp).
    void cellChanged(int y, int x) override;
    void fundsChanged() override;
    void message(Text text, int frames, int64_t amount) override;
    void collision(int y, int x) override;
    void trainMoved() override;
};
