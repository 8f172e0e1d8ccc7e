// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

// What QGuiApplication and QApplication take themselves: known here only so
// that they are not refused, and never shown in the help.
constexpr const char* kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
    "qwindowgeometry", "geometry", "qwindowicon", "qwindowtitle", "session",
    "display", "style", "stylesheet", "title", "icon", "name",
};
// These take no value, so the word after one of them is still read as an argument of its own.
constexpr const char* kQtFlags[] = {"reverse", "widgetcount"};

// Adds no line break, so callers end their text with one. The text goes out in the locale's
// encoding.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    // Flushed at once, so the text is out even if the program ends right after.
    std::fflush(stream);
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
    parser.setApplicationDescription(QStringLiteral(
        "A reaction game: press the numbers 1 to 48 in order, as fast as you can.\n"
        "\n"
        "The history is date.txt in the folder the game is started in (the menu\n"
        "entry's: the Quimbel folder in your documents folder). It is read when the\n"
        "window opens and saved after every cleared game. While the game runs it\n"
        "holds a lock on that folder: a second copy started on the same history says\n"
        "\"Quimbel はこの履歴ですでに起動しています\" and ends, touching nothing.\n"
        "Arguments other than the options below are ignored."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption inDocuments(QStringLiteral("in-documents"),
                                         QStringLiteral("Keep the history in the Quimbel folder of your documents\n"
                                                        "folder, made on the first start (the menu entry's way)."));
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
        print(stdout, parser.helpText());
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
    const QString folder = QDir(documents).filePath(QStringLiteral("Quimbel"));
    if (!documents.isEmpty() && QDir().mkpath(folder) && QDir::setCurrent(folder))
        return;
    print(stderr, QStringLiteral("quimbel: 履歴のフォルダー %1 を使えないため、%2 の date.txt を使います\n")
                      .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(QDir::currentPath())));
}
