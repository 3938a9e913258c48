/*
 * Collects start-up failure texts in the order they are noted, each marked whether a box already
 * showed it; QxaMain prints them to standard error at the end.
 */
#include "shell/startup_failures.h"

namespace qxa {
namespace {

// A function-local static, so the list is built on first use from any caller.
std::vector<StartupFailure>& Failures() {
  static std::vector<StartupFailure> failures;
  return failures;
}

}  // namespace

void NoteStartupFailure(const std::string& text) { Failures().push_back({text, false}); }

void NoteShownStartupFailure(const std::string& text) { Failures().push_back({text, true}); }

const std::vector<StartupFailure>& StartupFailures() { return Failures(); }

}  // namespace qxa
