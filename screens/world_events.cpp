// The screens follow the world: what its rules report is shown here, and the game object that
// shows it is made here.
#include "game/MainCanvas.h"
#include "texts/JText.h"

int MainCanvas::m_b2IME = 0;
J_String MainCanvas::m_sIME;
std::array<int, MainCanvas::KEYS> MainCanvas::m_iaKA{};
std::array<int8_t, MainCanvas::KEYS> MainCanvas::m_sbaKey{};

// Builds the 3D models and listens to the world it owns.
MainCanvas::MainCanvas() {
    m_world.m_pEvents = this;
    initModels3D();
}

// Refreshes the fund window: the funds, red while in debt, and the assets.
void MainCanvas::setFund() {
    m_tuw.setString(m_iWndFund, 1, LongToFundString(m_world.m_la[LA_FUNDS], 14));
    m_tuw.setTextFC(m_iWndFund, 1, m_world.m_la[LA_FUNDS] < 0 ? 0xFF3333 : 0xFFFFFF);
    m_tuw.setString(m_iWndFund, 3, LongToFundString(m_world.m_la[LA_ASSETS], 14));
}

// Buys the model chosen in the purchase window into the selected slot of the train list.
cmd::Outcome MainCanvas::buyTrain() {
    return m_world.apply(cmd::BuyTrain{m_iTrainS + m_iTrainC, m_iBuyTrain});
}

// A cell's 3D model follows its new kind.
void MainCanvas::cellChanged(int y, int x) {
    setMapTyp3D(y, x);
}

void MainCanvas::fundsChanged() {
    setFund();
}

// A text that names a sum shows it with thousands separators.
void MainCanvas::message(Text text, int frames, int64_t amount) {
    putMsg(jformat(text, {LongToFundString(amount, 0)}), frames);
}

// "衝突事故(C,R)": the column and row of the cell the trains met on.
void MainCanvas::collision(int y, int x) {
    J_String col, row;
    col += static_cast<int32_t>(x);
    row += static_cast<int32_t>(y);
    putMsg(jformat(Text::MsgCollision, {col, row}), 1000);
}

void MainCanvas::trainMoved() {
    m_bRepaint = 1;
}
