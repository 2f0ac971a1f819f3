// The saved game kept in the save file of the working directory, written beside the game on a
// writer thread while it plays; the record itself is the world's.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Stream.h"
#include "device/Platform.h"
#include "device/SaveFile.h"
#include "game/MainCanvas.h"

namespace {

// The name the game passes for its one save file.
const char* const kScratchpad = "scratchpad:///0";

// Reads the save file whole, up to one record; false when there is no file to read.
bool readSaveFile(std::vector<int8_t>& bytes) {
    DataInputStream dis = Connector::openDataInputStream(J_String(kScratchpad));
    if (dis.m_h == nullptr) return false;
    bytes.assign(World::SAVE_RECORD_BYTES, 0);
    int n = 0;
    while (n < World::SAVE_RECORD_BYTES) {
        int got = dis._read(bytes.data() + n, World::SAVE_RECORD_BYTES - n);
        if (got <= 0) break;
        n += got;
    }
    bytes.resize(static_cast<size_t>(n));
    dis.close();
    return true;
}

// The money history as the bytes of its file.
std::vector<int8_t> historyBytes(const World& world) {
    const std::string text = world.getMoneyHistory();
    return std::vector<int8_t>(text.begin(), text.end());
}

constexpr size_t kMostHistoryBytes = 1 << 20;

}  // namespace

// Saves the game: the flags first (only the player's pause survives; the record says whether
// it is whole), then the record, locally as the save file or to the online service.
int MainCanvas::saveGame(int all, int bNet) {
    m_world.markSaved(all);
    // The service keeps whole games only.
    if (bNet != 0) return all != 0 ? uploadGame() : 0;
    // A record still on its way to the disk lands first, so that it never overwrites this one.
    waitForSaves();
    if (device::replaceFile(Connector::SCRATCHPAD_FILE, m_world.getSaveRecord(all)) != 0) return 0;
    if (all != 0) {
        // The money history follows the whole save. Should it fail, the file left belongs to
        // another moment and a continued game shows its history from then on only.
        device::replaceFile(MONEY_FILE, historyBytes(m_world));
        m_dwSaveTime = timeGetTime();
        m_bSaveDue = 0;
    }
    return 1;
}

// Saves the whole game as the quit key would at this moment, but leaves the writing to the
// writer thread, so that no frame waits for the disk: the record is made here, all of it from
// one moment of the game. A failure is told on a later frame (takeSaveError).
void MainCanvas::saveInBackground() {
    const int8_t hold = m_world.m_sba[SB_HOLD];
    m_world.m_sba[SB_HOLD] = static_cast<int8_t>(hold & 1);
    m_world.m_sba[SB_SAVED] = 1;
    m_world.m_sba[SB_WHOLE] = 1;
    std::vector<int8_t> record = m_world.getSaveRecord(1);
    m_world.m_sba[SB_HOLD] = hold;  // the windows that hold the clock are still open
    // The writer does not follow the working folder, which may change before it writes.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(Connector::SCRATCHPAD_FILE, ec);
    if (!m_pSaveWriter) m_pSaveWriter = std::make_shared<device::FileWriter>();
    m_pSaveWriter->post(ec ? std::string(Connector::SCRATCHPAD_FILE) : path.string(),
                        std::move(record));
    // The money history of the same moment beside it, on a writer of its own so that neither
    // file takes the other's turn.
    const std::filesystem::path history = std::filesystem::absolute(MONEY_FILE, ec);
    if (!m_pHistoryWriter) m_pHistoryWriter = std::make_shared<device::FileWriter>();
    m_pHistoryWriter->post(ec ? std::string(MONEY_FILE) : history.string(), historyBytes(m_world));
    m_dwSaveTime = timeGetTime();
    m_bSaveDue = 0;
}

// Returns once every save handed to the writer thread is on the disk or has failed.
void MainCanvas::waitForSaves() {
    if (m_pSaveWriter) m_pSaveWriter->wait();
    if (m_pHistoryWriter) m_pHistoryWriter->wait();
}

// Whether the last save on the writer thread failed; each failure is told once.
bool MainCanvas::takeSaveError() {
    return m_pSaveWriter && m_pSaveWriter->takeError() != 0;
}

// Loads the local save or the service's copy. A whole game taken now lives in memory only: the
// save is rewritten as the header alone until the game is saved again.
int MainCanvas::loadGame(int all, int bNet) {
    // The service hands back whole games only.
    if (bNet != 0) return all != 0 ? downloadGame() : 0;
    const int r = readLocalSave(all);
    if (r == 1) saveGame(0, 0);
    return r;
}

bool MainCanvas::hasLocalGame() {
    waitForSaves();
    std::vector<int8_t> bytes;
    return readSaveFile(bytes) && World::checkSaveRecord(bytes) == 1;
}

// Takes the local save into the world and leaves the file as it is: 1 a whole game was taken,
// 0 none (m_iLoadFail says why).
int MainCanvas::readLocalSave(int all) {
    // A save still on its way to the disk is the one to read.
    waitForSaves();
    std::vector<int8_t> bytes;
    if (!readSaveFile(bytes)) {
        // No save yet: nothing to continue and no score sent.
        m_world.m_la[LA_SENT] = 0;
        m_iLoadFail = 1;
        return 0;
    }
    int r = setSaveRecord(bytes, all);
    if (r < 0) {
        m_iLoadFail = 2;
        return 0;
    }
    m_iLoadFail = r == 1 ? 0 : 1;  // a header alone holds no game
    if (r == 1) readMoneyHistory();
    return r;
}

// Takes the money history beside the save into the continued game, when it is the history of
// this game saved at this moment; any other file is left alone and the game's history starts
// afresh.
World::HistoryTaken MainCanvas::readMoneyHistory() {
    std::ifstream in(MONEY_FILE, std::ios::binary);
    if (!in) return World::HistoryTaken::Unreadable;
    // A history is a few lines a month; anything far longer is not one.
    std::string text(kMostHistoryBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMostHistoryBytes) return World::HistoryTaken::Unreadable;
    return m_world.setMoneyHistory(text);
}

// Takes a record into the world; a login made in this run wins over the record's.
int MainCanvas::setSaveRecord(const std::vector<int8_t>& bytes, int all) {
    return m_world.setSaveRecord(bytes, all, m_bLogin == 1);
}
