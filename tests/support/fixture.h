// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of the window usually needs: the window in a folder of its
// own, its driver, the box watch, the players.
#pragma once

#include "boxes.h"
#include "form1.h"
#include "play.h"
#include "windowdriver.h"
#include "windowfolder.h"
#include "windowwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
