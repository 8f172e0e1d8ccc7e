// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the system itself says about an error number of a file call, in its
// own language, for an error the player's messages have no words of their
// own for. Empty where the system's words are not the player's (Linux,
// whose texts are English unless the locale says otherwise).
QString systemErrorText(int code);
