// The texts of the messages that stopped the start-up, kept to be written to
// standard error once the screen is given back (for scripts that run the
// program): the start-up and the checks it calls note them here.
#pragma once

#include <string>
#include <vector>

namespace qxa {

struct StartupFailure {
  std::string text;
  bool boxed;  // also shown in a message box
};

// Notes a failure's text.
void NoteStartupFailure(const std::string& text);

// The same for a text a message box has shown as well (without a terminal,
// the box wrote it to standard error already).
void NoteShownStartupFailure(const std::string& text);

// Every failure noted, in order.
const std::vector<StartupFailure>& StartupFailures();

}  // namespace qxa
