// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the system itself says about an error number of a file call, in
// Japanese, for an error the player's messages have no words of their own
// for. Empty where the system has no Japanese words for it (Linux, whose
// texts are English unless the locale says otherwise; a Windows without
// Japanese).
QString systemErrorText(int code);
