// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QMessageBox;

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    bool hasIcon = true;
    QString defaultButton;
};

// Notes every message box that opens while it lives and answers it, as soon
// as the box's own loop runs. `answer` is called with the open box and
// returns the button to click, or nullptr to leave the box to itself (it may
// have closed it, or answered it by key).
class BoxWatch : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<QAbstractButton*(QMessageBox& box)>;

    explicit BoxWatch(Answer answer = defaultButton, QObject* parent = nullptr);
    ~BoxWatch() override;

    // The boxes seen so far, in order, and their texts.
    const QList<SeenBox>& seen() const { return m_seen; }
    QStringList texts() const;

    // Answers: the box's default button; the button with the text `text`
    // (the default when none has it).
    static QAbstractButton* defaultButton(QMessageBox& box);
    static Answer button(const QString& text);

signals:
    // A box was seen and its answer given.
    void answered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answerBox(QMessageBox* box);

    Answer m_answer;
    QList<SeenBox> m_seen;
};

// Answers the next box alone by clicking the button whose text is `answer`
// (the default when empty) and notes what it showed in `seen`, if given.
// `onOpen` runs while the box is open, before it is answered.
void answerNextBox(SeenBox* seen, const QString& answer = {}, std::function<void()> onOpen = {});
