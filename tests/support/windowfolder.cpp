// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Moves the process into a temporary folder for the object's lifetime and reads and writes files
// there by name. The current folder is shared by the whole process, so nested objects must end in
// reverse order.
WindowFolder::WindowFolder()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

WindowFolder::~WindowFolder()
{
    // Runs before m_dir is destroyed, so the folder is no longer current when it is removed.
    QDir::setCurrent(m_previous);
}

void WindowFolder::write(const QByteArray& bytes, const QString& name) const
{
    QFile file(path(name));
    // A failed check returns from this method only; the caller carries on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray WindowFolder::read(const QString& name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WindowFolder::exists(const QString& name) const
{
    return QFile::exists(path(name));
}

QByteArray testData(const QString& name)
{
    QFile file(QStringLiteral(QUIMBEL_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        if (QTest::currentTestFunction())
            QTest::qFail(qPrintable(QStringLiteral("no test data %1").arg(file.fileName())), __FILE__, __LINE__);
        return {};
    }
    return file.readAll();
}
