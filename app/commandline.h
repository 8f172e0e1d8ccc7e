// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace CommandLine {

struct Answer {
    std::optional<int> exitStatus; // end here, with this status
    bool inDocuments = false;      // --in-documents: the history lives in the documents folder
};

// Answers --help and --version before any window exists, so that neither
// needs a display. Qt's own options (-platform, -style, -session, ...) are let
// through for the application; anything else is ignored, with one line on
// standard error, and the game starts.
Answer answer(int& argc, char** argv);

// Makes the player's documents folder's Quimbel folder the current one,
// creating it on the first start. Where it cannot be had, the game stays in
// the folder it was started in and says so on standard error.
void enterDocumentsFolder();

} // namespace CommandLine
