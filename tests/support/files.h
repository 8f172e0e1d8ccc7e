// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A look at a file's bytes, and bytes put in one, for the tests of every layer.
#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; a text no test writes where it can't be read.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Over the file's own bytes, so its inode, owner and links stay.
inline bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
