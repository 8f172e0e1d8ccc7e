// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gamestate.h"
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

// The game window. Each handler below is one event of the window; the rules
// they apply live in the game and history libraries.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // Message box results, as the rest of the program reads them.
    enum MessageResult { Ok = 1, Yes = 6, No = 7 };
    enum MessageButtons { OkOnly = 0, YesNo = 4 };

    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Load: seeds the deal's generator and fills the history table.
    void Form_Load();
    // Unload: saves the history; the program ends once the window has closed.
    void Form_Unload();
    // A shutdown, logout or interrupt: the window closes as soon as the
    // handler under way (say one waiting in the all-clear box) has finished,
    // and nothing more waits for an answer; problems go to standard error.
    void shutdownRequested();

    void cmd_start_Click();
    void Command1_Click(int index);
    void cmdDel_Click();
    void tmr_Count_Timer();
    void Timer1_Timer();

    void Start_proc();
    void Grid_Open();
    void Grid_Add_Item();
    void OverSave();

    // A modal box with Japanese buttons and no icon; without a title it shows
    // the application's. Returns Ok, Yes or No.
    int messageBox(const QString& text, MessageButtons buttons = OkOnly, const QString& title = {});

    // The controls, under their own names.
    std::array<QPushButton*, kBoardSize> Command1{};
    QLabel* Picture1 = nullptr;
    QLabel* lbl_s = nullptr;
    QLabel* lbl_next = nullptr;
    QLabel* lbl_nextchar = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmd_start = nullptr;
    FlexGrid* mfg_Grid = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chk1_next = nullptr;
    QCheckBox* chk2_sound = nullptr;
    QCheckBox* chk3_delete = nullptr;
    QCheckBox* chk4_Save = nullptr;
    QTimer* tmr_Count = nullptr;
    QTimer* Timer1 = nullptr;

    GameState game;
    HistoryRecord record;
    qint16 rowNumber = 0;
    RandomSource random{0};

    // The file the history lives in, in the current folder.
    static QString historyPath();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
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
    bool m_unsaved = false;           // the table holds a record the file lacks
    QString m_lastReported;
    bool m_framePlaced = false;
};

// A check box's value as the game reads it: 0 unticked, 1 ticked.
int value(const QCheckBox* box);
