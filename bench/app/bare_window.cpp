// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window of the game's size and title: what start-up costs before
// any of the game's own work. windows-startup beside it measures both.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quimbel"));
    window.setFixedSize(560, 545);
    window.show();
    return app.exec();
}
