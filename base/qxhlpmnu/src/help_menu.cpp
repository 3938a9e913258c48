// The help menu: help texts in a scrolling window and the About box.
#include "qxhlpmnu.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "oemtext.h"
#include "qxabase/app_block.h"
#include "ravadodo.h"

namespace {

// The Help title's list: its ids lie outside the command groups, so the
// main loop hands them back here.
const TagMenuItem kHelpList[] = {
    {1, 1, kHelpContentsCommand, 0, 0, 'C', " Contents        F1", nullptr},
    {2, 1, kHelpKeysCommand, 0, 0, 'K', " Keys      Shift+F1", nullptr},
    {3, 1, 0, 0, 0, static_cast<char>(0xC4), " \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", nullptr},
    {4, 1, kHelpAboutCommand, 0, 0, 'A', " About Quarlex     ", nullptr},
    {1, 0, -1, 0, 0, 0, nullptr, nullptr},
};

// The help path in the shared block comes first, then the help subfolder of the block's base-data
// folder, then that of AppBaseDataFolder.
std::string HelpFolder() {
  const SharedAppBlock* app = SharedAppBlockGet();
  if (app->helpBuffer[0]) return app->helpBuffer;
  if (app->baseDataFolder[0]) return std::string(app->baseDataFolder) + "/help";
  return AppBaseDataFolder() + "/help";
}

// The lines of a UTF-8 text file in code page 437, tabs expanded.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Drops the CR of CRLF line ends, so files saved with either kind of line end show the same
    // way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string expanded;
    for (char c : line) {
      // A tab pads to the next multiple of 8 columns, so "ab", a tab and "c" become "ab", six
      // spaces and "c".
      if (c == '\t')
        expanded.append(8 - expanded.size() % 8, ' ');
      else
        expanded += c;
    }
    lines->push_back(oem::FromUtf8(expanded));
  }
  while (!lines->empty() && lines->back().empty()) lines->pop_back();
  // Trailing blank lines have been dropped by now. Reaching the end of the file still counts as
  // success; only a read error gives false.
  return !in.bad();
}

// Draws the lines from `top` into the window's inside.
void DrawPage(Window* win, const std::vector<std::string>& lines, int top) {
  // The inside of the window is the window less one row or column of border on each side.
  const int rows = WinRows(win) - 2, cols = WinCols(win) - 2;
  for (int r = 0; r < rows; ++r) {
    std::string text = top + r < static_cast<int>(lines.size()) ? lines[top + r] : std::string();
    // Each row gets a leading space and is padded or cut to the inside width, so text from an
    // earlier page is fully overwritten.
    text = " " + text;
    text.resize(static_cast<std::size_t>(cols), ' ');
    WinWriteAt(win, r + 1, 1, text.c_str());
  }
  const int last = std::max(0, static_cast<int>(lines.size()) - rows);
  // The scroll keys are listed only when the text is longer than the window's inside.
  std::string legend = last > 0 ? "\x18\x19 PgUp PgDn Scroll  Esc Close" : "Esc Close";
  WinStatusText(win, legend.c_str());
}

void ShowAbout() {
  const SharedAppBlock* app = SharedAppBlockGet();
  std::string text = std::string(AppGetCaption()) + "\nVersion " QX_PROJECT_VERSION "\n\n" +
                     // Lines short enough for the box, which wraps a longer one on its own.
                     "The accounting core: general ledger, receivables, payables,\n"
                     "cash and bank, billing, purchasing, inventory, period-end\n"
                     "and reports.";
  // The company folder is added only when one is set.
  if (app->companyPath[0]) text += std::string("\n\nCompany folder: ") + app->companyPath;
  MsgBoxShow(text.c_str(), "About Quarlex Accounting");
}

}  // namespace

int HelpMenuAdd(Window*, const char*) { return MenuAppendTitle("Help", kHelpList); }

// Commands 105 and 106, the F1 and Shift+F1 keys, share the actions of 901 and 902. A help id
// returns 1 even when its text could not be read, since the message about the missing file was
// shown instead.
int HelpMenuRun(int commandId) {
  switch (commandId) {
    case kHelpContentsCommand:
    case 105:
      HelpShowText("contents.txt", "Help: Contents");
      return 1;
    case kHelpKeysCommand:
    case 106:
      HelpShowText("keys.txt", "Help: Keys");
      return 1;
    case kHelpAboutCommand:
      ShowAbout();
      return 1;
    default:
      return 0;
  }
}

int HelpShowText(const char* name, const char* title) {
  // A null name gives the help folder followed by a slash.
  const std::string path = HelpFolder() + "/" + (name ? name : "");
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) {
    std::string text = "The help text " + path + " cannot be found.\nPlease re-install the application.";
    // The message is converted to code page 437 like the help texts themselves.
    MsgBoxShowStyle(0, oem::FromUtf8(text).c_str(), nullptr, kMsgStyleError, 0);
    return -1;
  }
  const int screenRows = ScreenRows(), screenCols = ScreenCols();
  // The text needs one line per row plus two for the border, capped four rows short of the screen;
  // the width is capped at 78. On an 80x25 screen, a 10-line text gives 12 rows and 76 columns.
  const int rows = std::min(screenRows - 4, static_cast<int>(lines.size()) + 2);
  const int cols = std::min(screenCols - 4, 78);
  Window win{};
  // The window is centred on the screen and is never less than 5 rows high. A non-zero return from
  // WinOpen means no window opened.
  if (WinOpen(&win, (screenRows - rows) / 2, (screenCols - cols) / 2, std::max(rows, 5), cols, 2, 1, 32,
              title)) {
    return -1;
  }
  // One page is the window's inside height, and last is the highest top row that still fills the
  // page.
  const int page = WinRows(&win) - 2;
  const int last = std::max(0, static_cast<int>(lines.size()) - page);
  int top = 0;
  DrawPage(&win, lines, top);
  TranscriptScreen(title);
  for (;;) {
    const KeyCode key = KeyRead();
    if (key == kKeyEsc || key == kKeyEnter || key == kKeyClose) break;
    int next = top;
    switch (key) {
      case kKeyUp: next = top - 1; break;
      case kKeyDown: next = top + 1; break;
      case kKeyPgUp: next = top - page; break;
      case kKeyPgDn: next = top + page; break;
      case kKeyHome: next = 0; break;
      case kKeyEnd: next = last; break;
      // Any other key is ignored, with no redraw.
      default: continue;
    }
    // Keeps the top row in 0..last: with 30 lines and a page of 10, last is 20, so PgDn from 15
    // stops at 20.
    next = std::clamp(next, 0, last);
    // Redraws only when the view actually moved.
    if (next != top) {
      top = next;
      DrawPage(&win, lines, top);
    }
  }
  WinClose(&win);
  return 0;
}

void HelpMenuClose() {}
