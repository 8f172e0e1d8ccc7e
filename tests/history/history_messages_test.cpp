// SPDX-License-Identifier: GPL-3.0-or-later
// Every message about the history file is Japanese, names its cause and the
// file by its full path, and carries no fragment of English.
#include "historymessages.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {

// Absolute on every platform ("/..." on Linux, "C:/..." on Windows).
const QString kPath = QDir::rootPath() + QStringLiteral("home/player/Sync/date.txt");
// The lock on the history: its folder.
const QString kFolder = QDir::rootPath() + QStringLiteral("home/player/Sync");

const QString kKept = kPath + QStringLiteral(".kept-1");

const FileProblem kProblems[] = {FileProblem::NoPermission, FileProblem::ReadOnlyFileSystem, FileProblem::DiskFull,
                                 FileProblem::TooLarge,     FileProblem::NotRegular,         FileProblem::NoFolder,
                                 FileProblem::InUse,        FileProblem::ForeignLink,        FileProblem::Other};

// What is left once the paths, the program's name and the names of the
// encodings are taken out.
QString withoutNames(QString text)
{
    for (const QString& path : {kKept, kPath + QStringLiteral(".overflow"), kPath, kFolder})
        text.remove(QDir::toNativeSeparators(path));
    for (const char* name : {"Quimbel", "UTF-8", "Shift_JIS", "CP932"})
        text.remove(QLatin1String(name));
    return text;
}

// A load that went well: `unreadable` lines left out of `records` read.
HistoryFile::ReadReport loaded(int records, int unreadable, bool utf8 = false)
{
    HistoryFile::ReadReport report;
    report.records = records;
    report.unreadableLines = unreadable;
    report.readsAsUtf8 = utf8;
    report.keptCopy = kKept;
    return report;
}

} // namespace

Q_DECLARE_METATYPE(HistoryFile::ReadReport)

class HistoryMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cause"); // empty: the message names none

        for (FileProblem problem : kProblems) {
            const FileFailure failure{problem, 5};
            const QString cause = HistoryMessages::cause(failure);
            const QByteArray name = QByteArray::number(int(problem));
            HistoryFile::ReadReport unreadable;
            unreadable.failure = failure;
            HistoryFile::ReadReport notKept = unreadable;
            notKept.copyFailed = true;
            QTest::newRow("save " + name) << HistoryMessages::cannotSave(failure, kPath) << cause;
            QTest::newRow("clear " + name) << HistoryMessages::cannotClear(failure, kPath) << cause;
            QTest::newRow("load " + name) << HistoryMessages::cannotLoad(unreadable, kPath) << cause;
            QTest::newRow("copy " + name) << HistoryMessages::cannotLoad(notKept, kPath) << cause;
            QTest::newRow("lost " + name) << HistoryMessages::notSaved(unreadable, kPath) << cause;
            QTest::newRow("lost, no copy " + name) << HistoryMessages::notSaved(notKept, kPath) << cause;
            QTest::newRow("not locked " + name) << HistoryMessages::notLocked(failure, kPath, kFolder) << cause;
            QTest::newRow("overflow not kept " + name)
                << HistoryMessages::overflowNotKept(failure, kPath + QStringLiteral(".overflow")) << cause;
            // date.presses beside the history: kPath stands for it.
            PressesFile::LoadReport presses;
            presses.file = unreadable;
            QTest::newRow("presses not read " + name) << HistoryMessages::pressesLoadNotice(presses, kPath) << cause;
            presses.file = notKept;
            QTest::newRow("presses not kept " + name) << HistoryMessages::pressesLoadNotice(presses, kPath) << cause;
            QTest::newRow("presses not saved " + name) << HistoryMessages::pressesNotSaved(failure, kPath) << cause;
            QTest::newRow("presses not cleared " + name) << HistoryMessages::pressesNotCleared(failure, kPath) << cause;
        }
        PressesFile::LoadReport damaged;
        damaged.file.keptCopy = kKept;
        damaged.decoded = {3, 2, false};
        QTest::newRow("presses damaged") << HistoryMessages::pressesLoadNotice(damaged, kPath) << QStringLiteral("2 か所");
        damaged.decoded = {0, 0, true};
        QTest::newRow("presses foreign") << HistoryMessages::pressesLoadNotice(damaged, kPath)
                                         << QDir::toNativeSeparators(kKept);
        QTest::newRow("presses moved aside") << HistoryMessages::pressesMovedAside(kKept, kPath)
                                             << QDir::toNativeSeparators(kKept);
        QTest::newRow("presses other kept") << HistoryMessages::pressesOtherKept(kKept, kPath)
                                            << QDir::toNativeSeparators(kKept);
        QTest::newRow("already open") << HistoryMessages::alreadyOpen(kPath, kFolder) << QString();
        QTest::newRow("another file kept")
            << HistoryMessages::otherFileKept(kKept, kPath) << QDir::toNativeSeparators(kKept);
        QTest::newRow("lines set aside") << HistoryMessages::loadNotice(loaded(2, 1), kPath) << QString();
        QTest::newRow("UTF-8") << HistoryMessages::loadNotice(loaded(0, 3, true), kPath) << QString();
        QTest::newRow("too many records")
            << HistoryMessages::loadNotice(loaded(kMaxHistoryRecords + 1, 0), kPath) << QString();
        QTest::newRow("overflow kept") << HistoryMessages::overflowKept(kPath + QStringLiteral(".overflow")) << QString();
        QTest::newRow("moved aside") << HistoryMessages::movedAside(kPath + QStringLiteral(".kept-1"), kPath) << QString();
        HistoryFile::ReadReport utf8NotKept = loaded(0, 3, true);
        utf8NotKept.keptCopy.clear();
        utf8NotKept.failure = {FileProblem::DiskFull, 0};
        utf8NotKept.copyFailed = true;
        QTest::newRow("UTF-8, no copy") << HistoryMessages::cannotLoad(utf8NotKept, kPath)
                                        << HistoryMessages::cause(utf8NotKept.failure);
    }

    void everyMessage()
    {
        QFETCH(QString, text);
        QFETCH(QString, cause);
        QVERIFY2(text.contains(QDir::toNativeSeparators(kPath)), qPrintable(text));
        QVERIFY2(!text.startsWith(u'\n') && !text.contains(QStringLiteral("\n\n")), qPrintable(text));
        if (!cause.isEmpty())
            QVERIFY2(text.contains(cause), qPrintable(text));
        const QString rest = withoutNames(text);
        QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(rest));
        QVERIFY(rest.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))));
    }

    // Each kind of problem has words of its own; only an unknown one falls
    // back to the system's number.
    void causesDiffer()
    {
        QSet<QString> seen;
        for (FileProblem p : kProblems)
            seen.insert(HistoryMessages::cause({p, 28}));
        QCOMPARE(seen.size(), qsizetype(std::size(kProblems)));
        QVERIFY(HistoryMessages::cause({FileProblem::Other, 28}).contains(QStringLiteral("28")));
    }

    // What the load left out is told with its count, where the copy is, and
    // for a file that reads as UTF-8 what the history's encoding is.
    void loadNotice_data()
    {
        QTest::addColumn<HistoryFile::ReadReport>("report");
        QTest::addColumn<QStringList>("says");

        const QString copy = QDir::toNativeSeparators(kPath + QStringLiteral(".kept-1"));
        QTest::newRow("one line") << loaded(2, 1) << QStringList{QStringLiteral("読み込めない行が 1 行"), copy};
        QTest::newRow("UTF-8") << loaded(0, 40, true)
                               << QStringList{QStringLiteral("UTF-8"), QStringLiteral("Shift_JIS（CP932）"),
                                              QStringLiteral("40 行"), copy};
        QTest::newRow("too many records")
            << loaded(kMaxHistoryRecords + 5, 0) << QStringList{QString::number(kMaxHistoryRecords + 5), copy};
        QTest::newRow("both") << loaded(kMaxHistoryRecords + 5, 2)
                              << QStringList{QStringLiteral("2 行"), QString::number(kMaxHistoryRecords + 5), copy};
    }

    void loadNotice()
    {
        QFETCH(HistoryFile::ReadReport, report);
        QFETCH(QStringList, says);
        const QString text = HistoryMessages::loadNotice(report, kPath);
        for (const QString& part : says)
            QVERIFY2(text.contains(part), qPrintable(text + u'\n' + part));
        QCOMPARE(text.contains(QStringLiteral("UTF-8")), report.readsAsUtf8);
    }

    // Nothing left out, or nothing that could be kept (another message says
    // that): no notice.
    void noLoadNotice()
    {
        QVERIFY(HistoryMessages::loadNotice(loaded(kMaxHistoryRecords, 0), kPath).isEmpty());
        HistoryFile::ReadReport notKept = loaded(3, 1);
        notKept.keptCopy.clear();
        notKept.failure = {FileProblem::DiskFull, 0};
        notKept.copyFailed = true;
        QVERIFY(HistoryMessages::loadNotice(notKept, kPath).isEmpty());
        QVERIFY(HistoryMessages::loadNotice(HistoryFile::ReadReport(), kPath).isEmpty());
    }

    // Where the lock is, so that the player can find what holds it.
    void lockMessagesSayWhereTheLockIs()
    {
        const QString where = QStringLiteral("ロックの場所: ") + QDir::toNativeSeparators(kFolder);
        QVERIFY(HistoryMessages::alreadyOpen(kPath, kFolder).endsWith(where));
        QVERIFY(HistoryMessages::notLocked({FileProblem::NoPermission, 13}, kPath, kFolder).endsWith(where));
    }

    void pathIsAbsolute()
    {
        QCOMPARE(HistoryMessages::shownPath(QStringLiteral("date.txt")),
                 QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("date.txt"))));
    }
};

QTEST_GUILESS_MAIN(HistoryMessagesTest)
#include "history_messages_test.moc"
