// SPDX-License-Identifier: GPL-3.0-or-later
#include "messagebox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The width a title bar needs to show `title` whole: the title in a bold
// title-bar font, beside the window's icon and the three buttons a window
// manager may draw whatever the window asks for, each about as wide as the
// bar is high, and their spacing.
int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int barHeight = metrics.height() + 6;
    return metrics.horizontalAdvance(title) + 6 * barHeight;
}

} // namespace

ModalBox::ModalBox(const QString& text, Buttons buttons, const QString& title, QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent)
{
    setTextFormat(Qt::PlainText);
    QPushButton* answer = nullptr;
    QPushButton* escape = nullptr;
    if (buttons == YesNo) {
        answer = addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        escape = addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        m_yes = answer;
    } else {
        answer = escape = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    for (QPushButton* b : {answer, escape})
        b->setIcon(QIcon());
    setDefaultButton(answer);
    setEscapeButton(escape);
    // The box lays itself out for its text and buttons and cuts a short
    // text's box too narrow for its title; a spacer across its grid widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

ModalBox::Result ModalBox::ask()
{
    exec();
    if (!m_yes)
        return Ok;
    return clickedButton() == m_yes ? Yes : No;
}
