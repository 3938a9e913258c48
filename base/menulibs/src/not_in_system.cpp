// The message for commands whose function lies outside this system, and the
// registration the libraries share.
#include "not_in_system.h"

#include <string>

#include "qxabase/app_block.h"
#include "qxabase/commands.h"
#include "qxabase/messages.h"
#include "ravadodo.h"

namespace menulibs {

// Scans the table in order and answers from the first entry whose id matches, so a duplicated id
// only ever shows its first entry's text.
int AnswerNotInSystem(std::span<const MenuLibraryCommand> commands, int id) {
  for (const MenuLibraryCommand& c : commands) {
    if (c.id != id) continue;
    std::string text = std::string(c.name) + " (command " + std::to_string(id) + ") is not part of this system.\n\n";
    if (c.instead) {
      std::string instead = c.instead;
      // Only the first "%s" is replaced, with the company folder read at the time of the command;
      // for example "copy %s" with folder /data/acme gives "copy /data/acme", and a second "%s"
      // would stay as typed.
      if (const std::size_t at = instead.find("%s"); at != std::string::npos) {
        instead.replace(at, 2, SharedAppBlockGet()->companyPath);
      }
      text += instead;
    } else {
      text += "This system keeps the books: journals, posting, period-end processing and reports.";
    }
    MsgBoxShowStyle(0, text.c_str(), GetCaption(kCaptionNotice), kMsgStyleInfo, id);
    SharedAppBlockGet()->lastKey = 0;
    // Nothing of it was done here.
    CommandNotDone();
    return 0;
  }
  CommandUnknown();
  return -1;
}

void NoteOutsideSystem(std::span<const MenuLibraryCommand> commands) {
  for (const MenuLibraryCommand& c : commands) CommandOutsideSystemAdd(c.id);
}

// Groups count from 1 but handler slots from 0: group 6 goes to slot 5.
bool RegisterGroupHandler(int (*handler)(const char*), int group) {
  const int slot = group - 1;
  if (!CommandHandlerFind(handler, slot)) CommandHandlerAdd(handler, slot);
  // Asks again rather than trusting the add, so the result is true only when the handler really
  // sits in the slot; a second call finds it and adds nothing.
  return CommandHandlerFind(handler, slot);
}

}  // namespace menulibs
