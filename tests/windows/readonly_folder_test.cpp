// SPDX-License-Identifier: GPL-3.0-or-later
// A folder the history may not be written in (tests/windows/readonly-folder-test
// hands one over, read-only): the player is told what the system said,
// not that the folder is missing; an error with no words of the game's own
// is told in the system's words.
#include "fixture.h"
#include "historymessages.h"
#include "regularfile.h"
#include "systemtext.h"

#include <QDir>
#include <QTest>

#include <windows.h>

class ReadOnlyFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Wine hands on the Linux path; the drive Z: is the Linux root.
        m_folder = QStringLiteral("Z:") + qEnvironmentVariable("QUIMBEL_READONLY_FOLDER");
        QVERIFY2(QFileInfo(m_folder).isDir(), "run by readonly-folder-test with a read-only folder");
    }

    void saveSaysNoPermission_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a new history") << QStringLiteral("none.txt");
        QTest::newRow("the history there") << QStringLiteral("date.txt");
    }

    void saveSaysNoPermission()
    {
        QFETCH(QString, name);
        const QString path = QDir(m_folder).filePath(name);
        const RegularFile::Written written = RegularFile::replace(RegularFile::probe(path), "1\r\n");
        QCOMPARE(written.failure.problem, FileProblem::NoPermission);
        QCOMPARE(written.failure.code, int(ERROR_ACCESS_DENIED));
        QCOMPARE(HistoryMessages::cannotSave(written.failure, path),
                 QStringLiteral("履歴を保存できませんでした（アクセスする権限がありません）。\n保存先: %1")
                     .arg(QDir::toNativeSeparators(path)));
    }

    // The all clear of a game in that folder (its record, then its save)
    // says so in its box.
    void allClearSaysNoPermission()
    {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_folder));
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        BoxWatch boxes;
        Form1 w;
        w.show();
        QVERIFY(WindowWait::exposed(&w));
        drive(w).lbl_s()->setText(QStringLiteral("0:10:00"));
        drive(w).Grid_Add_Item();
        drive(w).OverSave();
        const QString said = QStringLiteral("履歴を保存できませんでした（アクセスする権限がありません）。");
        QTRY_VERIFY2(boxes.texts().join(u'\n').contains(said), qPrintable(boxes.texts().join(u'\n')));
        QVERIFY(!boxes.texts().join(u'\n').contains(QStringLiteral("フォルダーがありません")));
        w.close();
    }

    // ERROR_CANNOT_MAKE has no words of the game's: the system's are told.
    void otherErrorInTheSystemsWords()
    {
        const QString said = systemErrorText(ERROR_CANNOT_MAKE);
        QVERIFY(!said.isEmpty());
        QCOMPARE(HistoryMessages::cause({FileProblem::Other, ERROR_CANNOT_MAKE}),
                 QStringLiteral("%1（エラー番号 %2）").arg(said).arg(ERROR_CANNOT_MAKE));
        QCOMPARE(HistoryMessages::cause({FileProblem::Other, 0}), QStringLiteral("原因不明のエラーです（エラー番号 0）"));
    }

private:
    QString m_folder;
};

QTEST_MAIN(ReadOnlyFolderTest)
#include "readonly_folder_test.moc"
