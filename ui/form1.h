// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gamestate.h"
#include "historyrecord.h"
#include "messagebox.h"
#include "misssound.h"
#include "presses.h"
#include "presslog.h"
#include "randomsource.h"

#include <QWidget>

#include <array>

class FlexGrid;
class HistoryTable;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class StatisticsLauncher;

// The game window, Form1: it owns every control and
// the game's data for the program's life. Each handler is one event of the
// window; the rules they apply live in the game and history libraries.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // The window plays the sound of a wrong press through `missSound`.
    explicit Form1(MissSoundPlayer& missSound = MissSoundPlayer::system());
    ~Form1() override;

    // A shutdown, logout or interrupt: the window closes as soon as the
    // handler under way (say one waiting in the all-clear box) has finished,
    // and nothing more waits for an answer; problems go to standard error.
    void shutdownRequested();

    // The file the history lives in, in the current folder.
    static QString historyPath();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Tests and benchmarks drive the window through its own handlers.
    friend class WindowDriver;

    // The window's events, named for the control and the event.
    void cmd_start_Click();         // START: the countdown from 3, in any state
    void Command1_Click(int index); // a press on board button `index`: the judgement
    void cmdDel_Click();            // CLEAR: asks, then empties the history file and table
    void tmr_Count_Timer();         // one countdown step, each tick of tmr_Count; the last begins play
    void Timer1_Timer();            // one hundredth more on the play clock, each tick of Timer1

    // History table operations.
    void Grid_Open();     // lays out the table's header and loads date.txt into it
    // Appends the record of the game just cleared, with its presses when
    // they were kept, to the table only.
    void Grid_Add_Item(const Play* play = nullptr);
    void OverSave();      // writes every record row of the table to date.txt

    // The window's modal box (ModalBox); without a title it shows the
    // application's. Returns Ok, Yes or No.
    int messageBox(const QString& text, ModalBox::Buttons buttons = ModalBox::OkOnly, const QString& title = {});

    // The controls, by the names the window gives them.
    std::array<QPushButton*, kBoardSize> Command1{}; // the board, row by row from the top left
    QLabel* Picture1 = nullptr;       // the title picture
    QLabel* lbl_s = nullptr;          // the play clock
    QLabel* lbl_next = nullptr;       // "NEXT", above the hint
    QLabel* lbl_nextchar = nullptr;   // the hint: the number to press next, then "ALL CLEAR"
    QPushButton* cmdDel = nullptr;    // CLEAR: empties the history
    QPushButton* cmd_start = nullptr; // START
    FlexGrid* mfg_Grid = nullptr;     // the history table
    QGroupBox* Frame1 = nullptr;      // the settings frame, drawn behind the four options
    QCheckBox* chk1_next = nullptr;   // option: don't show the hint
    QCheckBox* chk2_sound = nullptr;  // option: a sound on a wrong press
    QCheckBox* chk3_delete = nullptr; // option: erase correctly pressed numbers
    QCheckBox* chk4_Save = nullptr;   // option: don't save records
    QTimer* tmr_Count = nullptr;      // the countdown's timer, 1000 ms
    QTimer* Timer1 = nullptr;         // the play clock's timer, 10 ms

    // The game's data.
    GameState game; // the one game state, for the program's life
    PressLog m_presses{kMaxPressesPerEntry}; // the game in play: its deal and every press after it

    // Load: seeds the deal's generator and fills the history table.
    void Form_Load();
    // Unload: saves the history; the program ends once the window has closed.
    void Form_Unload();
    // Begins play: the hint's visibility, fresh game fields, the clock on, the deal.
    void Start_proc();

    // The controls, group by group, as the layout table places them.
    void createControls();
    void createBoard();
    void createLabels();
    void createButtonsAndTable();
    void createOptions();
    void createTimers();
    void chainFocus();
    void placeOnScreen();
    void centreFrameOnce();
    void eraseButton(int index);
    void allClear();
    HistoryRecord newRecord() const;
    void showOnBoard(const QString& caption);
    // Tells the player of a problem with the history: a box, or standard
    // error once a shutdown has begun. A problem already told since the last
    // good save is not told again, except at the close.
    void reportProblem(const QString& text);
    bool shuttingDown() const;

    HistoryTable* m_history = nullptr; // the operations of mfg_Grid and date.txt
    StatisticsLauncher* m_statistics = nullptr; // "成績を見る..." on the table, and its shortcut
    RandomSource random{0}; // the deal's generator, seeded from the clock at Load
    MissSoundPlayer& m_missSound;

    // Handlers that may wait in a box count themselves here, so that a close
    // that comes meanwhile waits for them.
    class Busy;
    int m_busy = 0;
    bool m_closeWhenDone = false;
    ModalBox* m_openBox = nullptr;
    bool m_shutdownRequested = false;

    bool m_unloaded = false;
    QString m_lastReported;
    bool m_framePlaced = false;       // centred once the window manager's frame was known
};

