// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gamestate.h"
#include "historyaside.h"
#include "historyfile.h"
#include "historyrecord.h"
#include "randomsource.h"

#include <QWidget>

#include <array>

class FlexGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;

// The game window, Form1 of the window's design: it owns every control and
// the game's data for the program's life. Each handler is one event of the
// window; the rules they apply live in the game and history libraries.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // A shutdown, logout or interrupt: the window closes as soon as the
    // handler under way (say one waiting in the all-clear box) has finished,
    // and nothing more waits for an answer; problems go to standard error.
    void shutdownRequested();

    // The file the history lives in, in the current folder.
    static QString historyPath();

    // ---- Public only for the tests and benchmarks, which drive the window
    // through its own handlers and read its controls and data. The program
    // itself reaches none of this from outside the window.

    // The window's events, named as in its design.
    void cmd_start_Click();         // START: the countdown from 3, in any state
    void Command1_Click(int index); // a press on board button `index`: the judgement
    void cmdDel_Click();            // CLEAR: asks, then empties the history file and table
    void tmr_Count_Timer();         // one countdown step, each tick of tmr_Count; the last begins play
    void Timer1_Timer();            // one hundredth more on the play clock, each tick of Timer1

    // History table operations.
    void Grid_Open();     // lays out the table's header and loads date.txt into it
    void Grid_Add_Item(); // appends the record of the game just cleared, to the table only
    void OverSave();      // writes every record row of the table to date.txt

    // Message box results and button sets, as the rest of the program reads them.
    enum MessageResult { Ok = 1, Yes = 6, No = 7 };
    enum MessageButtons { OkOnly = 0, YesNo = 4 };
    // A modal box with Japanese buttons and no icon, wide enough for its
    // title; without a title it shows the application's. Returns Ok, Yes or No.
    int messageBox(const QString& text, MessageButtons buttons = OkOnly, const QString& title = {});

    // The controls, named as in the window's design.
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
    GameState game;       // the one game state, for the program's life
    qint16 rowNumber = 0; // number of the history record being loaded or appended

    // ---- End of what is public for the tests.

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Load: seeds the deal's generator and fills the history table.
    void Form_Load();
    // Unload: saves the history; the program ends once the window has closed.
    void Form_Unload();
    // Begins play: the hint's visibility, fresh game fields, the clock on, the deal.
    void Start_proc();

    void createControls();
    void placeOnScreen();
    void centreFrameOnce();
    void eraseButton(int index);
    void showOnBoard(const QString& caption);
    void loadHistoryRecord(const HistoryRecord& loaded);
    // Tells the player of a problem with the history: a box, or standard
    // error once a shutdown has begun. A problem already told since the last
    // good save is not told again, except at the close.
    void reportProblem(const QString& text);
    bool shuttingDown() const;

    HistoryRecord record;   // working storage of the history operations, one record at a time
    RandomSource random{0}; // the deal's generator, seeded from the clock at Load

    // Handlers that may wait in a box count themselves here, so that a close
    // that comes meanwhile waits for them.
    class Busy;
    int m_busy = 0;
    bool m_closeWhenDone = false;
    QMessageBox* m_openBox = nullptr;
    bool m_shutdownRequested = false;

    bool m_unloaded = false;
    bool m_historyUnreadable = false; // never replace the file: it could not be read or kept
    HistoryFile::ReadReport m_loadReport;
    HistoryFile::Overflow m_overflow; // where a full history's oldest records go
    bool m_unsaved = false;           // the table holds a record the file lacks
    QString m_lastReported;
    bool m_framePlaced = false;       // centred once the window manager's frame was known
};

// A check box's value as the game reads it: 0 unticked, 1 ticked.
int value(const QCheckBox* box);
