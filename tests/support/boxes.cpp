// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

int answeringWatches = 0;

// The test function and data row that run now; empty outside Qt Test.
QByteArray runningTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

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

// Fails the running test when a box opens that no BoxWatch is there to
// answer: nobody would click it, and the test would wait for ever.
class UnexpectedBoxes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

bool UnexpectedBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !BoxWatch::watching() && QTest::currentTestFunction()) {
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            const QPointer<QMessageBox> open(box);
            // From the box's own loop, as a BoxWatch answers: closed before
            // its loop starts, the box would still wait.
            QTimer::singleShot(0, this, [open] {
                if (!open || !open->isVisible())
                    return;
                const QString message = QStringLiteral("A message box that the test does not expect opened: \"%1\" (title \"%2\")")
                                            .arg(open->text(), open->windowTitle());
                QTest::qFail(qPrintable(message), __FILE__, __LINE__);
                open->reject();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace

BoxWatch::BoxWatch(Answer answer, QObject* parent)
    : QObject(parent)
    , m_answer(std::move(answer))
{
    ++answeringWatches;
    qApp->installEventFilter(this);
}

BoxWatch::~BoxWatch()
{
    stop();
}

bool BoxWatch::watching()
{
    return answeringWatches > 0;
}

void BoxWatch::endWithTheTest()
{
    m_endsWithTheTest = true;
    m_test = runningTest();
}

void BoxWatch::stop()
{
    if (!m_answering)
        return;
    m_answering = false;
    qApp->removeEventFilter(this);
    --answeringWatches;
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
            if (m_endsWithTheTest && runningTest() != m_test) {
                stop();
                emit expired();
                return false;
            }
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
    auto* watch = new BoxWatch([=](QMessageBox& box) -> QAbstractButton* {
        if (seen)
            *seen = seenIn(box);
        if (onOpen)
            onOpen();
        QAbstractButton* target = box.isVisible() ? click(box) : nullptr;
        return target;
    });
    // Once is enough: the watch goes as soon as it has answered, or once its
    // test is over.
    watch->endWithTheTest();
    QObject::connect(watch, &BoxWatch::answered, watch, &QObject::deleteLater);
    QObject::connect(watch, &BoxWatch::expired, watch, &QObject::deleteLater);
}

void failOnUnexpectedBoxes()
{
    static QPointer<UnexpectedBoxes> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    installed = new UnexpectedBoxes(app);
    app->installEventFilter(installed);
}
