// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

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

} // namespace

std::optional<int> CommandLine::answer(int& argc, char** argv)
{
    if (argc <= 1)
        return std::nullopt; // the usual start: nothing to read

    // A core application needs no display; it is gone before the window's
    // application is made.
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "A reaction game: press the numbers 1 to 48 in order, as fast as you can.\n"
        "The history is date.txt in the folder the game is started in."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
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

    const QString tryHelp = QStringLiteral("Try 'quimbel --help' for more information.\n");
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("quimbel: %1\n").arg(parser.errorText()) + tryHelp);
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("quimbel: takes no arguments, not '%1'\n")
                          .arg(parser.positionalArguments().constFirst()) + tryHelp);
        return 2;
    }
    return std::nullopt;
}
