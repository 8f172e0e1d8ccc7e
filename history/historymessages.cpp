// SPDX-License-Identifier: GPL-3.0-or-later
#include "historymessages.h"

#include <QDir>
#include <QFileInfo>

namespace HistoryMessages {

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
    return QStringLiteral("原因不明のエラーです（エラー番号 %1）").arg(failure.code);
}

QString cannotLoad(const HistoryFile::ReadReport& report, const QString& path)
{
    const QString where = shownPath(path);
    if (report.copyFailed)
        return QStringLiteral("履歴ファイルに読み込めない行がありましたが、元の内容の控えを残せませんでした（%1）。\n"
                              "このファイルは書き換えません。今回の記録は保存されません。\n履歴ファイル: %2")
            .arg(cause(report.failure), where);
    return QStringLiteral("履歴ファイルを読み込めませんでした（%1）。\n"
                          "このファイルは書き換えません。今回の記録は保存されません。\n履歴ファイル: %2")
        .arg(cause(report.failure), where);
}

QString cannotSave(const FileFailure& failure, const QString& path)
{
    return QStringLiteral("履歴を保存できませんでした（%1）。\n保存先: %2").arg(cause(failure), shownPath(path));
}

QString cannotClear(const FileFailure& failure, const QString& path)
{
    return QStringLiteral("履歴を削除できませんでした（%1）。\n保存先: %2").arg(cause(failure), shownPath(path));
}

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

} // namespace HistoryMessages
