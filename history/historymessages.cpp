// SPDX-License-Identifier: GPL-3.0-or-later
#include "historymessages.h"
#include "systemtext.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace HistoryMessages {

// Made absolute against the current folder, so a relative path still tells the player where the
// file is. Symbolic links are not followed: a linked history appears under the link's own path.
QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString cause(const FileFailure& failure)
{
    switch (failure.problem) {
    case FileProblem::None:
        break;
    case FileProblem::NoPermission:
        return QStringLiteral("アクセスする権限がありません");
    case FileProblem::ReadOnlyFileSystem:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case FileProblem::DiskFull:
        return QStringLiteral("ディスクの空き容量が足りません");
    case FileProblem::TooLarge:
        return QStringLiteral("ファイルが大きすぎます");
    case FileProblem::NotRegular:
        return QStringLiteral("通常のファイルではありません");
    case FileProblem::NoFolder:
        return QStringLiteral("保存先のフォルダーがありません");
    case FileProblem::InUse:
        return QStringLiteral("別の Quimbel が使用中です");
    case FileProblem::ForeignLink:
        return QStringLiteral("ほかのユーザーが作ったシンボリックリンクです");
    case FileProblem::Other:
        break;
    }
    if (const QString said = systemErrorText(failure.code); !said.isEmpty())
        return QStringLiteral("%1（エラー番号 %2）").arg(said).arg(failure.code);
    return QStringLiteral("原因不明のエラーです（エラー番号 %1）").arg(failure.code);
}

namespace {

// What the load left out of the table, and why it may have: a sentence or
// two each, in the order the player needs them.
QStringList leftOut(const HistoryFile::ReadReport& report)
{
    QStringList parts;
    if (report.readsAsUtf8)
        parts << QStringLiteral("履歴ファイルは UTF-8 で保存されているようです。"
                                "履歴ファイルは Shift_JIS（CP932）で読み書きします。");
    // Both counts go into one string, so they share a line of the message, while the UTF-8 hint
    // has its own.
    QString lost;
    if (report.unreadableLines > 0)
        lost += QStringLiteral("読み込めない行が %1 行あり、表に入れませんでした。").arg(report.unreadableLines);
    // A file of exactly kMaxHistoryRecords records fits the table and adds nothing here; one
    // record more brings the sentence.
    if (report.records > kMaxHistoryRecords)
        lost += QStringLiteral("記録が %1 件あり、表に入るのは新しい %2 件だけです。").arg(report.records).arg(kMaxHistoryRecords);
    if (!lost.isEmpty())
        parts << lost;
    return parts;
}

} // namespace

QString cannotLoad(const HistoryFile::ReadReport& report, const QString& path)
{
    const QString where = shownPath(path);
    // Here the records were read but the original bytes could not be kept, so the message first
    // says what was left out. That part is empty when the copy was wanted only because of
    // keepCopyAlways, and the text then begins with the failed copy.
    if (report.copyFailed)
        return (leftOut(report)
                << QStringLiteral("元の内容の控えを残せませんでした（%1）。"
                                  "このファイルは書き換えません。今回の記録は保存されません。")
                       .arg(cause(report.failure))
                << QStringLiteral("履歴ファイル: %1").arg(where))
            .join(u'\n');
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the first text would be taken for a place to fill.
    return QStringLiteral("履歴ファイルを読み込めませんでした（%1）。\n"
                          "このファイルは書き換えません。今回の記録は保存されません。\n履歴ファイル: %2")
        .arg(cause(report.failure), where);
}

QString loadNotice(const HistoryFile::ReadReport& report, const QString& path)
{
    // Empty means there is nothing to tell. A file that must not be replaced belongs to
    // cannotLoad, and a copy made with no line unreadable and no record over the limit cost the
    // table nothing.
    if (report.mustNotReplace() || report.keptCopy.isEmpty()
        || (report.unreadableLines == 0 && report.records <= kMaxHistoryRecords))
        return {};
    QStringList parts = leftOut(report);
    parts << QStringLiteral("元のファイルは控えとして残してあります。次の保存から、履歴ファイルには表の記録だけが書かれます。");
    // Comes after the sentence that mentions the copy, since it tells the player to convert that
    // copy and put it back.
    if (report.readsAsUtf8)
        parts << QStringLiteral("記録を戻すには、控えを Shift_JIS（CP932）で保存し直して履歴ファイルと置き換えてください。");
    parts << QStringLiteral("控え: %1").arg(shownPath(report.keptCopy))
          << QStringLiteral("履歴ファイル: %1").arg(shownPath(path));
    return parts.join(u'\n');
}

QString overflowKept(const QString& overflowPath)
{
    return QStringLiteral("履歴が上限の %1 件に達したため、いちばん古い記録を表から外して、次のファイルの末尾に移しました。"
                          "これからも、表からあふれた記録はこのファイルに加えていきます。\n移した先: %2")
        .arg(kMaxHistoryRecords)
        .arg(shownPath(overflowPath));
}

QString overflowNotKept(const FileFailure& failure, const QString& overflowPath)
{
    // The number is filled in first and the path last: chained arg() calls search the text already
    // filled in, so a path holding something like "%3" must have no call after it.
    return QStringLiteral("履歴が上限の %1 件に達したため、いちばん古い記録を表から外しましたが、"
                          "その記録を移せませんでした（%2）。\n移す先: %3")
        .arg(kMaxHistoryRecords)
        .arg(cause(failure), shownPath(overflowPath));
}

QString movedAside(const QString& keptPath, const QString& path)
{
    return QStringLiteral("履歴を削除しました。読み込めなかった元の履歴ファイルは、消さずに次の名前で残してあります。\n"
                          "控え: %1\n履歴ファイル: %2")
        .arg(shownPath(keptPath), shownPath(path));
}

QString cannotSave(const FileFailure& failure, const QString& path)
{
    return QStringLiteral("履歴を保存できませんでした（%1）。\n保存先: %2").arg(cause(failure), shownPath(path));
}

QString cannotClear(const FileFailure& failure, const QString& path)
{
    return QStringLiteral("履歴を削除できませんでした（%1）。\n保存先: %2").arg(cause(failure), shownPath(path));
}

// The cause is the one from the load, not from a save, so the report should be one whose
// mustNotReplace() is true; with no problem set, cause() would fall back to its unknown error
// line.
QString notSaved(const HistoryFile::ReadReport& report, const QString& path)
{
    if (report.copyFailed)
        return QStringLiteral("履歴ファイルの元の内容の控えを残せなかったため（%1）、履歴を保存できませんでした。\n"
                              "今回の記録は保存されていません。\n履歴ファイル: %2")
            .arg(cause(report.failure), shownPath(path));
    return QStringLiteral("履歴ファイルを読み込めなかったため（%1）、履歴を保存できませんでした。\n"
                          "今回の記録は保存されていません。\n履歴ファイル: %2")
        .arg(cause(report.failure), shownPath(path));
}

QString otherFileKept(const QString& keptPath, const QString& path)
{
    return QStringLiteral("履歴ファイルが、このプログラムの外で置き換えられたか書き換えられていました。\n"
                          "そのファイルは別の名前で残し、今回の履歴を保存しました。\n残したファイル: %1\n履歴ファイル: %2")
        .arg(shownPath(keptPath), shownPath(path));
}

QString alreadyOpen(const QString& path, const QString& lockPath)
{
    // The lock's place has its own line because it can differ from the history: it may be the
    // folder, a lock file beside the history or the history itself, as HistoryLock::lockedPath()
    // gives it.
    return QStringLiteral("Quimbel はこの履歴ですでに起動しています。\n"
                          "先に起動した Quimbel を閉じてから、もう一度起動してください。\n"
                          "履歴ファイル: %1\nロックの場所: %2")
        .arg(shownPath(path), shownPath(lockPath));
}

QString notLocked(const FileFailure& failure, const QString& path, const QString& lockPath)
{
    return QStringLiteral("この履歴をロックできませんでした（%1）。\n"
                          "このまま遊べますが、同じ履歴で Quimbel をもう一つ起動しても気づくことができません。"
                          "その場合、後から閉じた方が、もう一方の記録を上書きします。\n"
                          "履歴ファイル: %2\nロックの場所: %3")
        .arg(cause(failure), shownPath(path), shownPath(lockPath));
}

QString pressesLoadNotice(const PressesFile::LoadReport& report, const QString& path)
{
    const QString where = shownPath(path);
    if (report.file.copyFailed)
        return QStringLiteral("打鍵の記録に読み込めない部分がありましたが、元の内容の控えを残せませんでした（%1）。\n"
                              "このファイルは置き換えず、今回の打鍵は記録しません。履歴はこれまでどおり保存します。\n"
                              "打鍵の記録: %2")
            .arg(cause(report.file.failure), where);
    if (report.file.failure)
        return QStringLiteral("打鍵の記録を読み込めませんでした（%1）。\n"
                              "このファイルは置き換えず、今回の打鍵は記録しません。履歴はこれまでどおり保存します。\n"
                              "打鍵の記録: %2")
            .arg(cause(report.file.failure), where);
    if (report.file.keptCopy.isEmpty())
        return {};
    const QString what = report.decoded.foreign
        ? QStringLiteral("打鍵の記録が、この版の Quimbel の形式ではありませんでした。")
        : QStringLiteral("打鍵の記録に、壊れていて読み込めない部分が %1 か所ありました。読み込めた分は使います。")
              .arg(report.decoded.damaged);
    return QStringLiteral("%1\n元のファイルは控えとして残してあります。次の保存から、打鍵の記録には表の記録の分だけが書かれます。\n"
                          "控え: %2\n打鍵の記録: %3")
        .arg(what, shownPath(report.file.keptCopy), where);
}

QString pressesNotSaved(const FileFailure& failure, const QString& path)
{
    return QStringLiteral("打鍵の記録を保存できませんでした（%1）。履歴は保存してあります。\n保存先: %2")
        .arg(cause(failure), shownPath(path));
}

QString pressesNotCleared(const FileFailure& failure, const QString& path)
{
    return QStringLiteral("打鍵の記録を削除できませんでした（%1）。履歴は削除してあります。\n保存先: %2")
        .arg(cause(failure), shownPath(path));
}

QString pressesMovedAside(const QString& keptPath, const QString& path)
{
    return QStringLiteral("読み込めなかった打鍵の記録は、消さずに次の名前で残してあります。\n控え: %1\n打鍵の記録: %2")
        .arg(shownPath(keptPath), shownPath(path));
}

QString pressesOtherKept(const QString& keptPath, const QString& path)
{
    return QStringLiteral("打鍵の記録が、このプログラムの外で置き換えられたか書き換えられていました。\n"
                          "そのファイルは別の名前で残し、今回の打鍵の記録を保存しました。\n残したファイル: %1\n打鍵の記録: %2")
        .arg(shownPath(keptPath), shownPath(path));
}

} // namespace HistoryMessages
