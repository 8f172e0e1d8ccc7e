// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"

#include <array>

class FlexGrid;
class HistoryTable;
class StatisticsLauncher;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

// Reaches into a window for tests and benchmarks: its controls, named as in
// the window's design, its handlers and its game. The window's friend; the
// program itself never uses it.
class WindowDriver {
public:
    explicit WindowDriver(Form1& window)
        : m_w(&window)
    {
    }

    Form1& window() const { return *m_w; }

    // The controls.
    const std::array<QPushButton*, kBoardSize>& Command1() const { return m_w->Command1; }
    QPushButton* Command1(int index) const { return m_w->Command1[static_cast<size_t>(index)]; }
    QLabel* Picture1() const { return m_w->Picture1; }
    QLabel* lbl_s() const { return m_w->lbl_s; }
    QLabel* lbl_next() const { return m_w->lbl_next; }
    QLabel* lbl_nextchar() const { return m_w->lbl_nextchar; }
    QPushButton* cmdDel() const { return m_w->cmdDel; }
    QPushButton* cmd_start() const { return m_w->cmd_start; }
    FlexGrid* mfg_Grid() const { return m_w->mfg_Grid; }
    QGroupBox* Frame1() const { return m_w->Frame1; }
    QCheckBox* chk1_next() const { return m_w->chk1_next; }
    QCheckBox* chk2_sound() const { return m_w->chk2_sound; }
    QCheckBox* chk3_delete() const { return m_w->chk3_delete; }
    QCheckBox* chk4_Save() const { return m_w->chk4_Save; }
    QTimer* tmr_Count() const { return m_w->tmr_Count; }
    QTimer* Timer1() const { return m_w->Timer1; }

    // The window's events.
    void cmd_start_Click() const { m_w->cmd_start_Click(); }
    void Command1_Click(int index) const { m_w->Command1_Click(index); }
    void cmdDel_Click() const { m_w->cmdDel_Click(); }
    void tmr_Count_Timer() const { m_w->tmr_Count_Timer(); }
    void Timer1_Timer() const { m_w->Timer1_Timer(); }
    void Grid_Open() const { m_w->Grid_Open(); }
    void Grid_Add_Item() const { m_w->Grid_Add_Item(); }
    void OverSave() const { m_w->OverSave(); }
    int messageBox(const QString& text, ModalBox::Buttons buttons = ModalBox::OkOnly, const QString& title = {}) const
    {
        return m_w->messageBox(text, buttons, title);
    }

    // The game's data.
    GameState& game() const { return m_w->game; }
    HistoryTable& history() const { return *m_w->m_history; }
    StatisticsLauncher& statistics() const { return *m_w->m_statistics; }
    int rowNumber() const;

private:
    Form1* m_w;
};

inline WindowDriver drive(Form1& window)
{
    return WindowDriver(window);
}

// Reading a window that a test holds as const.
inline WindowDriver drive(const Form1& window)
{
    return WindowDriver(const_cast<Form1&>(window));
}
