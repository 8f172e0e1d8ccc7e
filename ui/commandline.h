// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace CommandLine {

// Answers --help and --version and refuses what the program does not take,
// before any window exists, so that neither needs a display. Qt's own options
// (-platform, -style, -session, ...) are let through for the application.
// Returns the exit status when the program is to end here, nothing when the
// game is to start.
std::optional<int> answer(int& argc, char** argv);

} // namespace CommandLine
