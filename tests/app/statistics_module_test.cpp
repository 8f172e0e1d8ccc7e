// SPDX-License-Identifier: GPL-3.0-or-later
// A statistics module the game cannot use (cut short by an interrupted
// upgrade, no library at all, another version, an entry that makes no
// window): Ctrl+T says in Japanese what is wrong, with the module's path,
// and the game in progress goes on.
#include "fixture.h"
#include "statisticslauncher.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString module = QStringLiteral(QUIMBEL_STATISTICS_MODULE_NAME);

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class StatisticsModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void unusableModuleIsSaid_data();
    void unusableModuleIsSaid();
    void librariesComeFromTheProgramsFolderOnly();

private:
    // The module where the game looks first: beside the program (here, the test).
    QString besideTheProgram() const { return StatisticsLauncher::moduleCandidates().constFirst(); }
    void triedDuringAGame(const QString& expected);
    std::unique_ptr<WindowFolder> m_folder;
};

void StatisticsModuleTest::initTestCase()
{
    for (const QString& other : StatisticsLauncher::moduleCandidates().mid(1)) {
        if (QFile::exists(other))
            QSKIP("the installed game's module would be found");
    }
    QCOMPARE(QFileInfo(besideTheProgram()).fileName(), module);
}

void StatisticsModuleTest::cleanup()
{
    m_folder.reset();
    QFile::remove(besideTheProgram());
}

void StatisticsModuleTest::unusableModuleIsSaid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QByteArray real = fileBytes(QStringLiteral(QUIMBEL_REAL_MODULE));
    QVERIFY(real.size() > 16 * 1024);
    QTest::newRow("cut short by an upgrade")
        << real.left(4096) << QStringLiteral(" は途中で切れています（少なくとも ");
    QTest::newRow("cut short near its end") << real.chopped(1) << QStringLiteral(" は途中で切れています");
    QTest::newRow("no library") << QByteArray(8192, 'x') << QStringLiteral(" は成績の画面のモジュールではありません。");
    QTest::newRow("empty") << QByteArray() << QStringLiteral(" は成績の画面のモジュールではありません。");
    QTest::newRow("entry makes no window") << fileBytes(QStringLiteral(QUIMBEL_NULL_ENTRY_MODULE))
                                           << QStringLiteral(" が成績の画面を作れませんでした。");
    QTest::newRow("another version")
        << fileBytes(QStringLiteral(QUIMBEL_OTHER_VERSION_MODULE))
        << QStringLiteral(" は別の版のゲームのものです（版 %1、このゲームには版 %2 が要ります）。")
               .arg(kStatisticsModuleInterface + 1)
               .arg(kStatisticsModuleInterface);
    QTest::newRow("older than the version entry") << fileBytes(QStringLiteral(QUIMBEL_NO_VERSION_MODULE))
                                                  << QStringLiteral(" は別の版のゲームのものです（版の印がありません）。");
}

void StatisticsModuleTest::unusableModuleIsSaid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QVERIFY(writeFile(besideTheProgram(), bytes));
    m_folder = std::make_unique<WindowFolder>();
    triedDuringAGame(QDir::toNativeSeparators(besideTheProgram()) + expected);
}

// Ctrl+T in a game under way, in the window's folder: one box with the
// text, and the game goes on.
void StatisticsModuleTest::triedDuringAGame(const QString& expected)
{
    Form1 w;
    w.show();
    w.activateWindow();
    QVERIFY(WindowWait::active(&w));
    startPlay(w);
    QVERIFY(pressNumber(w, 1));

    SeenBox seen;
    answerNextBox(&seen);
    QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
    QVERIFY2(seen.text.startsWith(QStringLiteral("成績の画面を開けません。\n")), qPrintable(seen.text));
    QVERIFY2(seen.text.contains(expected), qPrintable(seen.text));
    if (expected.contains(QStringLiteral("途中で切れています"))) {
        QVERIFY2(seen.text.contains(QStringLiteral("バイトのはずが %1 バイトしかありません）。").arg(QFileInfo(besideTheProgram()).size())),
                 qPrintable(seen.text));
    }
    QVERIFY(!seen.text.contains(QStringLiteral("error"), Qt::CaseInsensitive));
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!drive(w).statistics().window());
    QVERIFY(pressNumber(w, 2));
    QVERIFY(pressNumber(w, 3));

    // Asked again, it says so again.
    SeenBox again;
    answerNextBox(&again);
    drive(w).statistics().open();
    QCOMPARE(again.text, seen.text);
}

// On Windows a library the module needs is taken from the program's folder
// or the system's, never from the current folder or PATH: here neither
// QCustomPlot nor Qt PrintSupport is beside the test, so the module does not
// load even with both in the current folder. Elsewhere the module loads
// with its libraries where the system keeps them.
void StatisticsModuleTest::librariesComeFromTheProgramsFolderOnly()
{
#ifndef QUIMBEL_MODULE_LIBRARIES
    QSKIP("Windows only");
#else
    const QStringList libraries = QStringLiteral(QUIMBEL_MODULE_LIBRARIES).split(u'|');
    QVERIFY(QFile::copy(QStringLiteral(QUIMBEL_REAL_MODULE), besideTheProgram()));
    m_folder = std::make_unique<WindowFolder>();
    for (const QString& library : libraries) {
        QVERIFY2(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(library).fileName())),
                 qPrintable(library));
        QVERIFY(QFile::copy(library, m_folder->path(QFileInfo(library).fileName())));
    }
    // The window's folder is the current folder.
    triedDuringAGame(QDir::toNativeSeparators(besideTheProgram())
                     + QStringLiteral(" を読み込めません（足りないライブラリがあるか、壊れています）。"));
#endif
}

QTEST_MAIN(StatisticsModuleTest)
#include "statistics_module_test.moc"
