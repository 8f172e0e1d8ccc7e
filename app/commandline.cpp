// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "appinfo.h"
#include "helpwindow.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

// What QGuiApplication and QApplication take themselves: known here only so
// that they are not refused, and never shown in the help.
constexpr const char* kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
    "qwindowgeometry", "geometry", "qwindowicon", "qwindowtitle", "session",
    "display", "style", "stylesheet", "title", "icon", "name",
};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount"};

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Where the player's help is, in Japanese and in English, as the game
// window's F1 finds it.
QString helpFilesText()
{
    return QStringLiteral("ヘルプ（ゲームのウィンドウで F1）: %1\n"
                          "英語の説明 (English help): %2\n")
        .arg(HelpWindow::told(QString::fromLatin1(HelpWindow::kJapanese)),
             HelpWindow::told(QString::fromLatin1(HelpWindow::kEnglish)));
}

// The help in the program's language: Qt's own headings are English.
QString helpText(const QList<QCommandLineOption>& options)
{
    QString text = QStringLiteral(
        "使い方: quimbel [オプション]\n"
        "\n"
        "1 から 48 までの数字を、順番に、できるだけ速く押すゲームです。\n"
        "\n"
        "履歴は、ゲームを起動したフォルダーの date.txt です（メニューから起動した\n"
        "ときは、ドキュメントフォルダーの中の「Quimbel」フォルダー）。ウィンドウが\n"
        "開くときに読み込み、クリアするたびに保存します。起動中は履歴に\n"
        "ロックをかけます。同じ履歴で二つ目を起動すると、\n"
        "「Quimbel はこの履歴ですでに起動しています。」と表示して、何も書き込まずに\n"
        "終了します。\n"
        "下のオプションのほかの引数は使いません。\n"
        "\n");
    text += helpFilesText();
    text += QStringLiteral("\nオプション:\n");
    QStringList names;
    qsizetype width = 0;
    for (const QCommandLineOption& option : options) {
        QStringList spelled;
        for (const QString& name : option.names())
            spelled << (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
        names << spelled.join(QStringLiteral(", "));
        width = std::max(width, names.constLast().size());
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QStringList lines = options[i].description().split(u'\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            const QString head = line == 0 ? names[i] : QString();
            text += QStringLiteral("  %1  %2\n").arg(head, -int(width)).arg(lines[line]);
        }
    }
    return text;
}

} // namespace

CommandLine::Answer CommandLine::answer(int& argc, char** argv)
{
    if (argc <= 1)
        return {}; // the usual start: nothing to read

    // A core application needs no display; it is gone before the window's
    // application is made.
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("この説明を表示して終了します。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("版を表示して終了します。"));
    const QCommandLineOption inDocuments(QStringLiteral("in-documents"),
                                         QStringLiteral("履歴を、ドキュメントフォルダーの中の「Quimbel」フォルダー\n"
                                                        "（最初の起動のときに作られます）に置きます。メニューから\n"
                                                        "起動したときと同じです。"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(inDocuments);
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // What the parser takes amiss is ignored, as is any argument (a file
    // dropped on the program): the game opens all the same.
    const bool clean = parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help)) {
        print(stdout, helpText({help, version, inDocuments}));
        return {0};
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
        return {0};
    }
    QStringList ignored;
    for (const QString& name : parser.unknownOptionNames())
        ignored << (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
    ignored << parser.positionalArguments();
    if (!clean && ignored.isEmpty())
        ignored << parser.errorText();
    if (!ignored.isEmpty())
        print(stderr, QStringLiteral("quimbel: 次の引数は使いません: %1\n").arg(ignored.join(u' ')));
    return {std::nullopt, parser.isSet(inDocuments)};
}

void CommandLine::enterDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QDir(documents).filePath(QStringLiteral(QUIMBEL_NAME));
    if (!documents.isEmpty() && QDir().mkpath(folder) && QDir::setCurrent(folder))
        return;
    print(stderr, QStringLiteral("quimbel: 履歴のフォルダー %1 を使えないため、%2 の date.txt を使います\n")
                      .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(QDir::currentPath())));
}
