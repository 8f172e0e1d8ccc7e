// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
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
// as the box's own loop runs. While none lives, a box fails the running test
// (see failOnUnexpectedBoxes). `answer` is called with the open box and
// returns the button to click, or nullptr to leave the box to itself (it may
// have closed it, or answered it by key).
class BoxWatch : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<QAbstractButton*(QMessageBox& box)>;

    explicit BoxWatch(Answer answer = defaultButton, QObject* parent = nullptr);
    ~BoxWatch() override;

    // Whether a watch answers, that is, whether a test expects boxes now.
    static bool watching();

    // Gives up at the first box after the running test (its data row) has
    // ended, and emits expired(): a test that failed before its box came
    // must not have the next test's box answered into what it has left.
    void endWithTheTest();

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
    // The watch gave up (endWithTheTest) and answers no more.
    void expired();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answerBox(QMessageBox* box);
    void stop();

    Answer m_answer;
    QList<SeenBox> m_seen;
    bool m_answering = true;
    bool m_endsWithTheTest = false;
    QByteArray m_test;
};

// Answers the next box alone by clicking the button whose text is `answer`
// (the default when empty) and notes what it showed in `seen`, if given.
// `onOpen` runs while the box is open, before it is answered.
void answerNextBox(SeenBox* seen, const QString& answer = {}, std::function<void()> onOpen = {});

// From now on, a message box that opens during a test while no BoxWatch
// lives fails the test with the box's text, and is closed as Escape closes
// it, so that the test ends instead of waiting for a click until ctest's time
// limit. Elsewhere (a benchmark, the player) such a box is left alone. Every
// program that links the test support calls it as its application starts.
void failOnUnexpectedBoxes();
