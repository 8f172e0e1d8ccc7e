// SPDX-License-Identifier: GPL-3.0-or-later
// Linux's texts for errno are English: the error number alone is told.
#include "systemtext.h"

QString systemErrorText(int)
{
    return {};
}
