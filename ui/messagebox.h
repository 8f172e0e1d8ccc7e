// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

// The program's modal message box: Japanese buttons, no icon, plain text, and
// wide enough for its title.
class ModalBox : public QMessageBox {
    Q_OBJECT
public:
    // Results and button sets as the rest of the program reads them.
    enum Result { Ok = 1, Yes = 6, No = 7 };
    enum Buttons { OkOnly = 0, YesNo = 4 };

    ModalBox(const QString& text, Buttons buttons, const QString& title, QWidget* parent = nullptr);

    // Shows the box and waits for the answer. A box ended from outside with
    // done() answers as Escape does: No to a question, else Ok.
    Result ask();

private:
    QAbstractButton* m_yes = nullptr;
};
