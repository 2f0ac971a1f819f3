// Moving the saved game between this machine and the service: the upload sends the whole
// record after the login fields, the download takes one back.
#include "game/MainCanvas.h"

// Sends the whole record to the service after the login fields; uploadDone takes the reply.
int MainCanvas::uploadGame() {
    if (exchangeBusy()) return 0;
    J_String body = getPostHed();
    body += "&data=";
    std::vector<int8_t> bytes = body.getBytes();
    const std::vector<int8_t> record = m_world.getSaveRecord(1);
    bytes.insert(bytes.end(), record.begin(), record.end());
    startExchange(Exchange::Upload, "personal/pd_send.php", std::move(bytes));
    return 1;
}

// Asks the service for the game it keeps; downloadDone takes the reply.
int MainCanvas::downloadGame() {
    if (exchangeBusy()) return 0;
    startExchange(Exchange::Download, "personal/pd_receive.php", getPostHed().getBytes());
    return 1;
}

// The end of an upload. The local save keeps the game until the service has stored it, so no
// failure or abandoned exchange loses it; then it holds the header alone. The player learns how
// it went, and of a save that failed.
void MainCanvas::uploadDone(const std::vector<int8_t>* reply) {
    if (reply == nullptr || answerOf(*reply) != ANSWER_TAKEN) {
        putMsg(Text::MsgSendFailed, -1);
    } else if (saveGame(0, 0) == 0) {
        putSaveFailMsg(-1);
    } else {
        putMsg(Text::MsgSent, -1);
    }
}

// The end of a download: a whole game that arrived becomes the local save. When it cannot be
// written the player is told, as the game then lives in memory only.
void MainCanvas::downloadDone(const std::vector<int8_t>* reply) {
    if (reply == nullptr || downloadReply(*reply) != 1) {
        putMsg(Text::MsgReceiveFailed, -1);
    } else if (saveGame(1, 0) == 0) {
        putSaveFailMsg(-1);
    } else {
        putMsg(Text::MsgReceived, -1);
    }
}

// Takes the game out of a download reply: its first two bytes are the status line, "0\n" when
// the service sends a game, and the record after them is taken only when it is whole and the
// loader accepts it.
int MainCanvas::downloadReply(const std::vector<int8_t>& reply) {
    if (reply.size() < static_cast<size_t>(2 + World::SAVE_RECORD_BYTES)) return 0;
    if (reply[0] != '0' || reply[1] != '\n') return 0;
    const std::vector<int8_t> record(reply.begin() + 2,
                                     reply.begin() + 2 + World::SAVE_RECORD_BYTES);
    if (World::checkSaveRecord(record) != 1) return 0;
    const auto id = m_world.LoginID;
    const auto pass = m_world.LoginPass;
    if (setSaveRecord(record, 1) != 1) return 0;
    m_world.LoginID = id;
    m_world.LoginPass = pass;
    return 1;
}
