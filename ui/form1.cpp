// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "appinfo.h"

#include "flexgrid.h"
#include "fonts.h"
#include "helpwindow.h"
#include "historytable.h"
#include "layout.h"
#include "messagebox.h"
#include "misssound.h"
#include "placement.h"
#include "shutdownsignals.h"
#include "statisticslauncher.h"
#include "twips.h"

#include "historyfile.h"
#include "historyrecord.h"
#include "recordtext.h"
#include "runtimetext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

const QString kSoundName = QStringLiteral(QUIMBEL_SOUND_FILE);
const QString kAllClearMessage = QStringLiteral("全てクリアしました｡");
const QString kAllClearLabel = QStringLiteral("ALL CLEAR");
const QString kApplicationTitle = QStringLiteral(QUIMBEL_NAME);

// Places a control from the layout table and gives it its font and text.
template <typename W>
W* place(W* widget, const char* name)
{
    const Layout::Control& c = Layout::controlNamed(name);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(Twips::toPixels(c.left, c.top, c.width, c.height));
    if (c.pointSize > 0)
        widget->setFont(Fonts::font(c.pointSize, c.bold));
    if constexpr (requires { widget->setText(QString()); })
        widget->setText(QString::fromUtf8(c.text));
    return widget;
}

// The same images as the program's icon, one file per size.
QIcon windowIconImages()
{
    QIcon icon;
    for (const char* size : {"16", "32", "48"})
        icon.addFile(QStringLiteral(":/icon-%1.png").arg(QLatin1String(size)));
    return icon;
}

// A check box's value as the game reads it: 0 unticked, 1 ticked.
int value(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

Form1::Form1(MissSoundPlayer& missSound)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_missSound(missSound)
{
    Fonts::installSubstitutions();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kApplicationTitle);
    setWindowIcon(windowIconImages());
    setFixedSize(Twips::toPixels(Layout::kClientWidth), Twips::toPixels(Layout::kClientHeight));
    createControls();
    m_statistics = new StatisticsLauncher(this, mfg_Grid, m_history);
    connect(m_history, &HistoryTable::changed, m_statistics, &StatisticsLauncher::historyChanged);
    // F1, a key the window has no use for, opens the help.
    HelpWindow::addOpener(this);
    Form_Load();
    placeOnScreen();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    createBoard();
    createLabels();
    createButtonsAndTable();
    createOptions();
    createTimers();
    chainFocus();
}

void Form1::createBoard()
{
    for (int i = 0; i < kBoardSize; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setGeometry(Twips::toPixels(Layout::kBoardLeft[static_cast<size_t>(i % Layout::kBoardColumns)],
                                            Layout::kBoardTop[static_cast<size_t>(i / Layout::kBoardColumns)],
                                            Layout::kBoardButtonWidth, Layout::kBoardButtonHeight));
        button->setFont(Fonts::font(Layout::kBoardPointSize, false));
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = button;
    }
}

// The title picture, the clock and the next-number hint.
void Form1::createLabels()
{
    Picture1 = place(new QLabel(this), "Picture1");
    Picture1->setPixmap(QPixmap(QStringLiteral(":/title.gif")));
    Picture1->setFocusPolicy(Qt::NoFocus);

    lbl_s = place(new QLabel(this), "lbl_s");
    lbl_s->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbl_s->setLineWidth(1);
    lbl_next = place(new QLabel(this), "lbl_next");
    lbl_next->hide();
    lbl_nextchar = place(new QLabel(this), "lbl_nextchar");
    for (QLabel* label : {lbl_s, lbl_next, lbl_nextchar})
        label->setAlignment(Qt::AlignCenter);
}

void Form1::createButtonsAndTable()
{
    cmdDel = place(new QPushButton(this), "cmdDel");
    cmd_start = place(new QPushButton(this), "cmd_start");
    connect(cmdDel, &QPushButton::clicked, this, &Form1::cmdDel_Click);
    connect(cmd_start, &QPushButton::clicked, this, &Form1::cmd_start_Click);

    mfg_Grid = place(new FlexGrid(this), "mfg_Grid");
    mfg_Grid->horizontalHeader()->setFont(mfg_Grid->font());
    m_history = new HistoryTable(mfg_Grid, historyPath(), this);
    connect(m_history, &HistoryTable::notice, this, &Form1::reportProblem);
}

void Form1::createOptions()
{
    // The frame is only drawn behind the options, which belong to the window.
    Frame1 = place(new QGroupBox(this), "Frame1");
    Frame1->setTitle(QString::fromUtf8(Layout::controlNamed("Frame1").text));
    Frame1->setFocusPolicy(Qt::NoFocus);
    // The caption sits on the border line, as a captioned frame's does.
    Frame1->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; padding: 0 2px; }"));
    chk1_next = place(new QCheckBox(this), "chk1_next");
    chk2_sound = place(new QCheckBox(this), "chk2_sound");
    chk3_delete = place(new QCheckBox(this), "chk3_delete");
    chk4_Save = place(new QCheckBox(this), "chk4_Save");
}

void Form1::createTimers()
{
    tmr_Count = new QTimer(this);
    tmr_Count->setObjectName(QStringLiteral("tmr_Count"));
    tmr_Count->setInterval(1000);
    tmr_Count->setTimerType(Qt::PreciseTimer);
    connect(tmr_Count, &QTimer::timeout, this, &Form1::tmr_Count_Timer);

    // A precise timer: a coarse one may fire up to 5% late and the clock counts ticks.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

// Keyboard focus: START, the board from 1 to 47 then 0, the table, CLEAR, the options.
void Form1::chainFocus()
{
    QWidget* previous = cmd_start;
    auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int i = 1; i < kBoardSize; ++i)
        chain(Command1[static_cast<size_t>(i)]);
    chain(Command1[0]);
    chain(mfg_Grid);
    chain(cmdDel);
    chain(chk4_Save);
    chain(chk3_delete);
    chain(chk1_next);
    chain(chk2_sound);
    cmd_start->setFocus();
}

void Form1::placeOnScreen()
{
    // Wayland compositors place windows themselves.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    // A top-level's move() places its frame. Until the window manager has
    // framed the window the frame is the client area alone.
    move(centredFrameOrigin(where->availableGeometry(), frameGeometry().size()));
}

void Form1::centreFrameOnce()
{
    if (m_framePlaced || !isVisible() || frameGeometry().size() == size())
        return;
    m_framePlaced = true;
    placeOnScreen();
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    centreFrameOnce();
}

// The frame's size is known only once the window manager has framed the
// window, which under X arrives as a move: centre once more then, and never
// again, so that a window the player moved stays where it was put.
void Form1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    centreFrameOnce();
}

QString Form1::historyPath()
{
    return QString::fromLatin1(HistoryFile::kFileName);
}

// Counts a handler that may open a box; the last one out makes a close that
// came meanwhile happen, once the handler has returned to the event loop.
class Form1::Busy {
public:
    explicit Busy(Form1* w)
        : m_w(w)
    {
        ++m_w->m_busy;
    }
    ~Busy()
    {
        if (--m_w->m_busy == 0 && m_w->m_closeWhenDone) {
            m_w->m_closeWhenDone = false;
            QTimer::singleShot(0, m_w, &QWidget::close);
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Form1* m_w;
};

bool Form1::shuttingDown() const
{
    return m_shutdownRequested || ShutdownSignals::received();
}

int Form1::messageBox(const QString& text, ModalBox::Buttons buttons, const QString& title)
{
    // Nobody may be left to answer: the box's default, without waiting,
    // except that a question is answered No.
    if (shuttingDown())
        return buttons == ModalBox::YesNo ? ModalBox::No : ModalBox::Ok;
    ModalBox box(text, buttons, title.isEmpty() ? kApplicationTitle : title, this);
    m_openBox = &box;
    const int answer = box.ask();
    m_openBox = nullptr;
    return answer;
}

void Form1::reportProblem(const QString& text)
{
    if (text == m_lastReported && !m_unloaded)
        return;
    m_lastReported = text;
    if (shuttingDown()) {
        std::fprintf(stderr, "quimbel: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    messageBox(text);
}

// ---- Start-up and shutdown

void Form1::Form_Load()
{
    random.seedFromClock();
    Grid_Open();
}

void Form1::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    tmr_Count->stop();
    Timer1->stop();
    m_presses.abandon();
    OverSave();
}

void Form1::shutdownRequested()
{
    m_shutdownRequested = true;
    // Also the box of a close under way, which a second close never reaches.
    if (m_openBox)
        m_openBox->done(QDialog::Rejected);
    close();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // A box is open: it goes first. A handler that waited in it finishes (the
    // all clear's record is added and saved), then the window closes.
    if (m_openBox)
        m_openBox->done(QDialog::Rejected);
    if (m_busy > 0) {
        event->ignore();
        m_closeWhenDone = true;
        return;
    }
    Form_Unload();
    event->accept();
}

// ---- START, the countdown and the start of play

void Form1::cmd_start_Click()
{
    m_presses.abandon(); // a game under way is dropped, its presses with it
    tmr_Count->start();
    Timer1->stop();
    lbl_s->setText(QString());
    game.countdown = kCountdownStart;
    lbl_nextchar->setText(QString());
    tmr_Count_Timer();
}

void Form1::showOnBoard(const QString& caption)
{
    for (QPushButton* button : Command1) {
        button->setEnabled(true);
        button->setText(caption);
    }
}

void Form1::tmr_Count_Timer()
{
    if (countdownStep(game) == 0) {
        tmr_Count->stop();
        showOnBoard(QString());
        Start_proc();
    } else {
        showOnBoard(RuntimeText::fromNumber(game.countdown));
    }
}

void Form1::Start_proc()
{
    const bool hintShown = value(chk1_next) != 1;
    lbl_next->setVisible(hintShown);
    lbl_nextchar->setVisible(hintShown);
    resetForPlay(game);
    Timer1->start();
    for (QPushButton* button : Command1)
        button->setEnabled(true);
    deal(
        game, [this] { return random.next(); },
        [this](int button, int number) {
        Command1[static_cast<size_t>(button)]->setText(RuntimeText::fromNumber(number));
    });
    m_presses.start(game); // its clock runs from here, beside Timer1's
    lbl_nextchar->setText(QStringLiteral("1"));
}

void Form1::Timer1_Timer()
{
    clockTick(game);
    lbl_s->setText(clockText(game));
}

// ---- A press on the board

void Form1::eraseButton(int index)
{
    QPushButton* button = Command1[static_cast<size_t>(index)];
    button->setText(QString());
    button->setEnabled(false);
}

void Form1::Command1_Click(int index)
{
    if (index < 0 || index >= kBoardSize)
        return;
    const Busy busy(this);
    const auto number = RuntimeText::toNumber(Command1[static_cast<size_t>(index)]->text());
    const PressResult result = judgePress(game, index, number);
    m_presses.press(index, result != PressResult::Miss);
    switch (result) {
    case PressResult::Miss:
        if (value(chk2_sound) == 1)
            m_missSound.play(kSoundName);
        break;
    case PressResult::Correct:
        if (value(chk3_delete) == 1)
            eraseButton(game.pressedIndex);
        lbl_nextchar->setText(RuntimeText::fromNumber(game.nextNumber));
        break;
    case PressResult::AllClear:
        if (value(chk3_delete) == 1)
            eraseButton(game.pressedIndex);
        Timer1->stop();
        allClear();
        break;
    }
}

// The record of a cleared game is made once its box has been dismissed. It
// is on the disk before the box opens too, so that a crash or a lost display
// while the box waits cannot take the game; the save after the box replaces it.
void Form1::allClear()
{
    // Nothing when no game was in play: a cleared board's 48 pressed again.
    const std::optional<Play> play = m_presses.finish();
    const Play* const kept = play ? &*play : nullptr;
    if (value(chk4_Save) == 0)
        m_history->saveWith(newRecord(), kept); // a failure is told by the save after the box
    messageBox(kAllClearMessage);
    lbl_nextchar->setText(kAllClearLabel);
    if (value(chk4_Save) == 0) {
        Grid_Add_Item(kept);
        // At once, not only at the close: a crash or a power cut must not
        // take the game with it.
        OverSave();
    }
}

// ---- The history table

void Form1::Grid_Open()
{
    m_lastReported.clear();
    const QString problem = m_history->open();
    // Said once the window is up.
    if (!problem.isEmpty()) {
        QTimer::singleShot(0, this, [this, problem] {
            if (!m_unloaded) // else the close says what was lost
                reportProblem(problem);
        });
    }
}

// The record of the game just cleared, as the window shows it now.
HistoryRecord Form1::newRecord() const
{
    const QDateTime now = QDateTime::currentDateTime();
    HistoryRecord record;
    record.dateText = RuntimeText::dateText(now.date());
    record.timeText = RuntimeText::timeText(now.time());
    record.playTime = lbl_s->text();
    record.perCorrect = perCorrectText(game.clockMinutes, game.clockSeconds);
    record.misses = game.missCount;
    record.hintMark = hintMark(value(chk1_next));
    record.eraseMark = eraseMark(value(chk3_delete));
    return record;
}

void Form1::Grid_Add_Item(const Play* play)
{
    m_history->append(newRecord(), play);
}

void Form1::OverSave()
{
    const auto result = m_history->save(m_unloaded ? HistoryFile::Moment::AtClose : HistoryFile::Moment::AfterGame);
    if (result.saved)
        m_lastReported.clear();
    else if (!result.problem.isEmpty())
        reportProblem(result.problem);
}

void Form1::cmdDel_Click()
{
    const Busy busy(this);
    if (messageBox(QStringLiteral("履歴を削除してもいいですか？"), ModalBox::YesNo, QStringLiteral("履歴削除")) != ModalBox::Yes)
        return;
    if (const QString problem = m_history->emptyFile(); !problem.isEmpty()) {
        reportProblem(problem);
        return;
    }
    Grid_Open();
}
