// Moving the saved game between this machine and the service: the upload sends the whole
// record after the login fields, the download takes one back.
#include "game/MainCanvas.h"

// Sends the whole record to the service; 1 only when the service answered that it stored it.
int MainCanvas::uploadGame() {
    J_String body = getPostHed();
    body += "&data=";
    std::vector<int8_t> bytes = body.getBytes();
    const std::vector<int8_t> record = getSaveRecord(1);
    bytes.insert(bytes.end(), record.begin(), record.end());
    J_String reply = textReply(postToService("personal/pd_send.php", bytes));
    return reply.charAt(0) == '0' ? 1 : 0;
}

// Fetches the game kept on the service and marks the local save as holding none; nothing
// changes when the reply holds no game. The player keeps the login fields typed on this
// machine: the service keeps no password in its copy.
int MainCanvas::downloadGame() {
    if (downloadReply(postToService("personal/pd_receive.php", getPostHed().getBytes())) != 1)
        return 0;
    saveGame(0, 0);
    return 1;
}

// Takes the game out of a download reply: its first two bytes are the status line, and the
// record after them is taken only when it is whole and the loader accepts it.
int MainCanvas::downloadReply(const std::vector<int8_t>& reply) {
    if (reply.size() < static_cast<size_t>(2 + SAVE_RECORD_BYTES)) return 0;
    const std::vector<int8_t> record(reply.begin() + 2, reply.begin() + 2 + SAVE_RECORD_BYTES);
    if (checkSaveRecord(record) != 1) return 0;
    const auto id = LoginID;
    const auto pass = LoginPass;
    if (setSaveRecord(record, 1) != 1) return 0;
    LoginID = id;
    LoginPass = pass;
    return 1;
}
