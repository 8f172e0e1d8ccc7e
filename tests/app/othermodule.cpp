// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics modules the game must not take: one whose entry makes no
// window, one of another version, one older than the version entry. Which
// one is chosen when it is built.
#include "statisticsmodule.h"

#include <cstdlib>

#if defined(_WIN32)
#define MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MODULE_EXPORT StatisticsView* quimbel_make_statistics_view(const HistoryRows*, QWidget*)
{
#if defined(QUIMBEL_NULL_ENTRY)
    return nullptr;
#else
    // The game never calls the entry of a module it does not take.
    std::abort();
#endif
}

#if !defined(QUIMBEL_NO_VERSION)
MODULE_EXPORT int quimbel_statistics_version()
{
#if defined(QUIMBEL_NULL_ENTRY)
    return kStatisticsModuleInterface;
#else
    return kStatisticsModuleInterface + 1;
#endif
}
#endif
