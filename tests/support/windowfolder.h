// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Runs the windows made while it lives in a fresh folder of its own, the
// current folder, where their date.txt lives.
class WindowFolder {
public:
    WindowFolder();
    ~WindowFolder();
    WindowFolder(const WindowFolder&) = delete;
    WindowFolder& operator=(const WindowFolder&) = delete;

    QString path(const QString& name = QStringLiteral("date.txt")) const { return m_dir.filePath(name); }

    // Writes `bytes` to the file; fails the test when it cannot.
    void write(const QByteArray& bytes, const QString& name = QStringLiteral("date.txt")) const;
    // The file's bytes, or empty when it can't be read.
    QByteArray read(const QString& name = QStringLiteral("date.txt")) const;
    bool exists(const QString& name = QStringLiteral("date.txt")) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// A fixture file of tests/data, for example "history/two-records.txt".
QByteArray testData(const QString& name);
