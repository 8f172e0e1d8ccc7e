// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QPlainTextEdit;

// The player's help, "ヘルプ - Quimbel": the text the package installs
// (help-ja.txt), read-only in the game's face, beside the game window. Not
// modal: the game goes on with it open. Esc closes it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The help of `file`, or the words that it cannot be read; placed beside
    // `gameWindow`, not yet shown. It deletes itself when closed.
    HelpWindow(const QString& file, QWidget* gameWindow);

    // "ヘルプ" on `gameWindow` with F1 as its shortcut (nothing is added to the
    // window's face); the history table's menu takes it by its name.
    static QAction* addOpener(QWidget* gameWindow);
    // Opens the help beside `gameWindow`, or raises it when it is open.
    static HelpWindow* open(QWidget* gameWindow);

    // The folders a help file is looked for in, in turn: the installed
    // documentation folder, then the program's own (a build tree, Windows).
    static QStringList folders();
    // The first of `folders` that has `name` (help-ja.txt, help-en.txt), or
    // empty.
    static QString locate(const QString& name);
    // Where `name` is: as found, else where an installed game keeps it.
    static QString told(const QString& name);
    // The file's text as UTF-8 (a byte order mark and CR LF as Windows has
    // it), or, when it cannot be read, what is wrong in Japanese.
    static QString textOf(const QString& file, bool* found = nullptr);

    static constexpr char kJapanese[] = "help-ja.txt";
    static constexpr char kEnglish[] = "help-en.txt";

private:
    void placeBeside(QWidget* gameWindow);

    QPlainTextEdit* m_text;
    int m_width = 0; // the longest line's, and the frame's and the scroll bar's
};
