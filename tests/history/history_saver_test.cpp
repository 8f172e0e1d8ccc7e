// SPDX-License-Identifier: GPL-3.0-or-later
// The window's saves of one history, on every platform: games added one after
// another are the history's own; a file put in its place meanwhile is kept.
#include "historyfile.h"
#include "savefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The table as the window holds it, saved as the window saves it.
class Table {
public:
    explicit Table(const QString& path)
        : m_saver(path)
    {
        m_saver.read([this](const HistoryRecord& r) { m_records.append(r); });
    }
    HistoryFile::SaveReport add(const HistoryRecord& r, HistoryFile::Moment moment)
    {
        m_records.append(r);
        return save(moment);
    }
    // The last record made again a second later, as the window does once
    // its all-clear box is closed.
    HistoryFile::SaveReport madeAgain()
    {
        m_records.last().timeText = QStringLiteral("15:41:25");
        return save(HistoryFile::Moment::AfterGame);
    }
    HistoryFile::SaveReport dropOldest()
    {
        m_records.removeFirst();
        return save(HistoryFile::Moment::AfterGame);
    }
    HistoryFile::SaveReport save(HistoryFile::Moment moment)
    {
        qsizetype i = 0;
        return m_saver.write(
            [&](HistoryRecord& r) {
                if (i == m_records.size())
                    return false;
                r = m_records[i++];
                return true;
            },
            moment);
    }
    const QList<HistoryRecord>& records() const { return m_records; }
    HistoryFile::Saver& saver() { return m_saver; }

private:
    HistoryFile::Saver m_saver;
    QList<HistoryRecord> m_records;
};

} // namespace

class HistorySaverTest : public QObject
{
    Q_OBJECT

private slots:
    // Every save of the run, of every kind, finds the file it left.
    void ownSavesAreNeverTakenForAnotherFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::write(path, records(100)).saved());
        Table table(path);
        for (int game = 0; game < 6; ++game) {
            const auto report = game % 3 == 2 ? table.dropOldest()
                : game % 3 == 1                ? table.madeAgain()
                                               : table.add(record(100 + game), HistoryFile::Moment::AfterGame);
            QVERIFY(report.saved());
            QVERIFY2(report.otherKept.isEmpty(), qPrintable(report.otherKept));
        }
        QVERIFY(table.save(HistoryFile::Moment::AtClose).saved());
        QCOMPARE(bytesOf(path), HistoryFile::encode(table.records()));
        const auto emptied = table.saver().empty();
        QVERIFY(emptied.saved());
        QVERIFY(emptied.otherKept.isEmpty());
        QCOMPARE(entries(dir.path()), QStringList{"date.txt"});
    }

    void replacedFileIsKept_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another file copied in") << "renamed over";
        QTest::newRow("the file rewritten by another program") << "in place";
        QTest::newRow("a file made where there was none") << "created";
    }

    void replacedFileIsKept()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        if (how != "created")
            QVERIFY(HistoryFile::write(path, records(100)).saved());
        Table table(path);

        const QByteArray other = HistoryFile::encode(records(300, 1000));
        if (how == "renamed over") {
            QVERIFY(put(dir.filePath("copy.txt"), other));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(dir.filePath("copy.txt"), path));
        } else {
            QVERIFY(put(path, other));
        }

        const auto report = table.add(record(100), HistoryFile::Moment::AfterGame);
        QVERIFY(report.saved());
        QCOMPARE(report.otherKept, path + ".kept-1");
        QCOMPARE(bytesOf(path + ".kept-1"), other);
        QCOMPARE(bytesOf(path), HistoryFile::encode(table.records()));

        // Ours from now on: the next saves keep nothing more.
        QVERIFY(table.add(record(101), HistoryFile::Moment::AfterGame).otherKept.isEmpty());
        QVERIFY(table.saver().empty().otherKept.isEmpty());
        QCOMPARE(bytesOf(path), QByteArray());
        QCOMPARE(entries(dir.path()), QStringList({"date.txt", "date.txt.kept-1"}));
    }
};

QTEST_GUILESS_MAIN(HistorySaverTest)
#include "history_saver_test.moc"
