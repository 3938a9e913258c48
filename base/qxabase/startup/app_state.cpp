// Application state, options and the shortcut keys of the start-up.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qxabase/app_block.h"
#include "qxabase/commands.h"
#include "qxabase/startup.h"
#include "ravadodo.h"

namespace {

// The login name: $USER when set, else the password entry of the user.
std::string LoginName() {
  // The order of choice is a non-empty $USER, then the password entry's name, and "user" when
  // neither is available.
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  return "user";
}

// Copies `text` into a field of `size` bytes, cut to fit.
void PutCut(char* field, std::size_t size, const std::string& text) {
  // Cuts the text to size - 1 bytes and always ends it with a NUL, so size must be at least 1. For
  // example, "abcdef" in a field of size 4 becomes "abc".
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

}  // namespace

int AppStateLoad(char* helpBuffer, int /*helpContext*/) {
  SharedAppBlock* app = SharedAppBlockGet();
  // Only empty fields are filled, so values already set are kept. The user name is filled first
  // because the toolbar section defaults to it.
  if (!app->userName[0]) PutCut(app->userName, sizeof app->userName, LoginName());
  if (!app->toolbarSection[0]) PutCut(app->toolbarSection, sizeof app->toolbarSection, app->userName);
  if (helpBuffer && !helpBuffer[0]) {
    std::string folder = app->baseDataFolder[0] ? app->baseDataFolder : AppBaseDataFolder();
    PutCut(helpBuffer, sizeof app->helpBuffer, folder + "/help");
  }
  return 0;
}

int AppQueryOption(int option) {
  if (option != 0) return 0;
  const int level = SharedAppBlockGet()->userLevel;
  // Only option 0, the user level, is known. A stored level outside 1..6 is reported as 6.
  return level >= 1 && level <= 6 ? level : 6;
}

int AppApplyOption(int value, int option) {
  // A level outside 1..6 is ignored and the menu's user level stays as it was.
  if (option == 0 && value >= 1 && value <= 6) MenuSetUserLevel(value);
  return 0;
}

namespace {

std::string& StartFolder() {
  // Built on its first use, and kept for the rest of the run.
  static std::string folder;
  return folder;
}

}  // namespace

// A null folder clears the start folder to an empty text.
void StartFolderSet(const char* folder) { StartFolder() = folder ? folder : ""; }
const char* StartFolderGet() { return StartFolder().c_str(); }

int StartupChainDone() {
  // Marks the application as running once the start-up chain is done.
  SharedAppBlockGet()->appMode = kAppModeRunning;
  return 0;
}

int ShortcutKeyRun(int /*key*/) { return 0; }

const char* GetDataFolder() { return SharedAppBlockGet()->companyPath; }

int RunOpeningCommand(int commandId) {
  // Command ids are grouped by hundreds: 105 is group 1 and handler index 0, while 99 is group 0
  // and gives 0.
  const int group = commandId / 100;
  if (group < 1 || group > kCommandGroupCount) return 0;
  // Only reports whether the group has a handler (1) or not (0); no command is run here.
  return CommandHandlerGet(group - 1) ? 1 : 0;
}
