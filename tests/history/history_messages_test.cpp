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

// What is left once the paths and the program's name are taken out.
QString withoutNames(QString text)
{
    return text.remove(QDir::toNativeSeparators(kKept))
        .remove(QDir::toNativeSeparators(kPath))
        .remove(QDir::toNativeSeparators(kFolder))
        .remove(QStringLiteral("Quimbel"));
}

} // namespace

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
        }
        QTest::newRow("already open") << HistoryMessages::alreadyOpen(kPath, kFolder) << QString();
        QTest::newRow("another file kept")
            << HistoryMessages::otherFileKept(kKept, kPath) << QDir::toNativeSeparators(kKept);
    }

    void everyMessage()
    {
        QFETCH(QString, text);
        QFETCH(QString, cause);
        QVERIFY2(text.contains(QDir::toNativeSeparators(kPath)), qPrintable(text));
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
