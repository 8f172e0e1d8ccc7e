// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Answers message boxes from within the application's own event stream. A filter on the
// application object notices a box being shown and queues the answer for the box's loop; the box's
// contents are then recorded, the answer function picks a button, the button is clicked and
// answered() goes out. answerNextBox builds on this with a watch that deletes itself after its
// first answer.
SeenBox seenIn(const QMessageBox& box)
{
    SeenBox seen;
    seen.title = box.windowTitle();
    seen.text = box.text();
    // A standard icon, a custom pixmap or an icon on a single button is enough to count.
    seen.hasIcon = box.icon() != QMessageBox::NoIcon || !box.iconPixmap().isNull();
    for (QAbstractButton* b : box.buttons()) {
        seen.buttons << b->text();
        if (!b->icon().isNull())
            seen.hasIcon = true;
    }
    if (box.defaultButton())
        seen.defaultButton = box.defaultButton()->text();
    return seen;
}

} // namespace

BoxWatch::BoxWatch(Answer answer, QObject* parent)
    : QObject(parent)
    , m_answer(std::move(answer))
{
    qApp->installEventFilter(this);
}

BoxWatch::~BoxWatch()
{
    qApp->removeEventFilter(this);
}

QStringList BoxWatch::texts() const
{
    QStringList texts;
    for (const SeenBox& box : m_seen)
        texts << box.text;
    return texts;
}

QAbstractButton* BoxWatch::defaultButton(QMessageBox& box)
{
    return box.defaultButton();
}

BoxWatch::Answer BoxWatch::button(const QString& text)
{
    return [text](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons()) {
            if (b->text() == text)
                return b;
        }
        return static_cast<QAbstractButton*>(box.defaultButton());
    };
}

// A modal box is shown just before its loop starts: answer it from the loop.
bool BoxWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            // The box may be destroyed before the queued call runs; the pointer is then null and
            // nothing is answered.
            const QPointer<QMessageBox> open(box);
            QTimer::singleShot(0, this, [this, open] {
                if (open && open->isVisible())
                    answerBox(open);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void BoxWatch::answerBox(QMessageBox* box)
{
    // Recorded first, because the answer function may close or change the box.
    m_seen << seenIn(*box);
    if (QAbstractButton* target = m_answer(*box))
        target->click();
    emit answered();
}

void answerNextBox(SeenBox* seen, const QString& answer, std::function<void()> onOpen)
{
    const BoxWatch::Answer click = answer.isEmpty() ? BoxWatch::Answer(BoxWatch::defaultButton) : BoxWatch::button(answer);
    // Without a parent the watch lives until it has answered, so `seen` must stay valid until
    // then.
    auto* watch = new BoxWatch([=](QMessageBox& box) -> QAbstractButton* {
        if (seen)
            *seen = seenIn(box);
        if (onOpen)
            onOpen();
        // onOpen may have closed the box; then nothing is clicked, but answered() still goes out
        // and ends the watch.
        QAbstractButton* target = box.isVisible() ? click(box) : nullptr;
        return target;
    });
    // Once is enough: the watch goes as soon as it has answered.
    QObject::connect(watch, &BoxWatch::answered, watch, &QObject::deleteLater);
}
