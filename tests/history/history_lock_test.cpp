// SPDX-License-Identifier: GPL-3.0-or-later
// The lock on a history, taken twice in one process: the system keeps two
// opens of the same history apart as it keeps two processes apart.
#include "files.h"
#include "historylock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class HistoryLockTest : public QObject {
    Q_OBJECT
private slots:
    void oneHolderPerHistory_data();
    void oneHolderPerHistory();
    void historiesApart();
};

void HistoryLockTest::oneHolderPerHistory_data()
{
    QTest::addColumn<QString>("second"); // how the second reaches the history
    QTest::addColumn<bool>("withFile");  // a date.txt is there

    QTest::newRow("the same path") << "same" << true;
    QTest::newRow("no history yet") << "same" << false;
    QTest::newRow("another spelling of the path") << "dotted" << true;
    QTest::newRow("a lock file left with garbage") << "garbage" << true;
    QTest::newRow("a read-only lock file left behind") << "read-only" << true;
    // Where the file system ignores letter case (Windows).
    QTest::newRow("another letter case") << "case" << true;
}

// Held, then in use for every other way to the same history, then held again
// once the first is gone; nothing is left beside the history.
void HistoryLockTest::oneHolderPerHistory()
{
    QFETCH(QString, second);
    QFETCH(bool, withFile);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Game"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/date.txt");
    if (withFile)
        QVERIFY(put(path, "\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\r\n"));
    if (second == QLatin1String("garbage") || second == QLatin1String("read-only"))
        QVERIFY(put(path + QStringLiteral(".lock"), QByteArray("\0\xff garbage", 10)));
    if (second == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(path + QStringLiteral(".lock"), QFile::ReadOwner | QFile::ReadGroup));
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList before = QDir(folder).entryList(all);
    QString other = path;
    if (second == QLatin1String("dotted"))
        other = dir.path() + QStringLiteral("/./Game/../Game/date.txt");
    if (second == QLatin1String("case")) {
        other = dir.path() + QStringLiteral("/GAME/DATE.TXT");
        if (!QFileInfo::exists(other))
            QSKIP("letter case counts on this file system");
    }

    auto first = std::make_unique<HistoryLock>(path);
    QCOMPARE(first->state(), HistoryLock::State::Held);
    QVERIFY(!first->lockedPath().isEmpty());
    if (withFile)
        QVERIFY(put(path, "x")); // the history stays free to read and write
    {
        const HistoryLock again(other);
        QCOMPARE(again.state(), HistoryLock::State::InUse);
        QCOMPARE(again.lockedPath().toLower(), first->lockedPath().toLower());
    }
    first.reset();
    {
        const HistoryLock next(other);
        QCOMPARE(next.state(), HistoryLock::State::Held);
    }
    // Nothing new beside the history.
    for (const QString& name : QDir(folder).entryList(all))
        QVERIFY2(before.contains(name), qPrintable(name));
}

// Histories in two folders are two locks.
void HistoryLockTest::historiesApart()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("a"))));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("b"))));
    const HistoryLock a(dir.filePath(QStringLiteral("a/date.txt")));
    const HistoryLock b(dir.filePath(QStringLiteral("b/date.txt")));
    QCOMPARE(a.state(), HistoryLock::State::Held);
    QCOMPARE(b.state(), HistoryLock::State::Held);
}

QTEST_GUILESS_MAIN(HistoryLockTest)
#include "history_lock_test.moc"
