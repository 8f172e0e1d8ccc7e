// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowdriver.h"

#include "historytable.h"

// Defined here because the header only forward-declares HistoryTable, whose rowNumber() it
// returns.
int WindowDriver::rowNumber() const
{
    return m_w->m_history->rowNumber();
}
