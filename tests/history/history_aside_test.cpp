// SPDX-License-Identifier: GPL-3.0-or-later
// What leaves the history goes aside, never away: the records that fall off
// a full history grow one overflow file.
#include "historyaside.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

HistoryRecord record(int n)
{
    return {QStringLiteral("2026/1/%1").arg(n), QStringLiteral("1:00:00"), qint16(n), QStringLiteral("0:10:00"),
            QStringLiteral("0.21秒"), QStringLiteral("○"), QString()};
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class HistoryAsideTest : public QObject
{
    Q_OBJECT

private slots:
    // One file that grows, in the history's own format.
    void overflowGrows_data()
    {
        QTest::addColumn<QByteArray>("before"); // the overflow file's bytes; "-" for none
        QTest::addColumn<QByteArray>("after");
        const QByteArray one = HistoryFile::encodeLine(record(1));
        const QByteArray two = HistoryFile::encodeLine(record(2));
        QTest::newRow("first record") << QByteArray("-") << one;
        QTest::newRow("after earlier ones") << one << one + two;
        QTest::newRow("after a line cut short") << one.chopped(2) << one.chopped(2) + "\r\n" + two;
        QTest::newRow("after an LF line end") << one.chopped(2) + "\n" << one.chopped(2) + "\n" + two;
        QTest::newRow("empty file") << QByteArray() << two;
    }

    void overflowGrows()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        if (before != "-")
            put(HistoryFile::overflowPath(path), before);
        const HistoryRecord added = before == "-" ? record(1) : record(2);
        FileFailure failure;
        QVERIFY(HistoryFile::appendOverflow(path, {added}, &failure));
        QVERIFY(!failure);
        QCOMPARE(bytesOf(HistoryFile::overflowPath(path)), after);
        QCOMPARE(HistoryFile::overflowPath(path), path + QStringLiteral(".overflow"));
        QVERIFY(!QFile::exists(path)); // the history itself is not touched
    }

    // Nothing is written through a name that is not a plain file of ours.
    void overflowRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to nothing") << "dangling";
    }

    void overflowRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        const QString overflow = HistoryFile::overflowPath(path);
        const QString other = dir.filePath(QStringLiteral("secret.txt"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(overflow));
        else if (!QFile::link(other, overflow) || !QFileInfo(overflow).isSymLink())
            QSKIP("no symbolic links here");
        if (kind == QLatin1String("link"))
            put(other, "secret");
        FileFailure failure;
        QVERIFY(!HistoryFile::appendOverflow(path, {record(1)}, &failure));
        QCOMPARE(failure.problem, FileProblem::NotRegular);
        if (kind == QLatin1String("link"))
            QCOMPARE(bytesOf(other), QByteArray("secret"));
        else
            QVERIFY(!QFile::exists(other));
    }

    // Told once per run where the records went; a failure each time.
    void overflowIsToldOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        HistoryFile::Overflow overflow;
        const QString first = overflow.keepRows(path, 2, [](int row, int c) {
            return HistoryColumns::cellText(c, row, record(row));
        });
        QVERIFY2(first.contains(QDir::toNativeSeparators(HistoryFile::overflowPath(path))), qPrintable(first));
        QCOMPARE(overflow.keep(path, {record(3)}), QString());
        QCOMPARE(bytesOf(HistoryFile::overflowPath(path)), HistoryFile::encode({record(1), record(2), record(3)}));

        QFile::remove(HistoryFile::overflowPath(path));
        QVERIFY(QDir().mkdir(HistoryFile::overflowPath(path)));
        const QString failed = overflow.keep(path, {record(4)});
        QVERIFY(!failed.isEmpty());
        QCOMPARE(overflow.keep(path, {record(5)}), failed);

        HistoryFile::Overflow nextRun;
        QDir().rmdir(HistoryFile::overflowPath(path));
        QCOMPARE(nextRun.keep(path, {record(6)}), first);
    }
};

QTEST_GUILESS_MAIN(HistoryAsideTest)
#include "history_aside_test.moc"
