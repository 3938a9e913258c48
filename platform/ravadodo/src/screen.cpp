// The virtual screen: composition of the main window and the windows, the key
// source and the transcript.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "ravadodo/keys.h"
#include "ravadodo/screen.h"
#include "ravadodo/text.h"

namespace rv {

// internal.h cannot name the first look: a cell made there starts as the zero one.
static_assert(CellAttr{} == CellAttr::kDesktop, "a new cell shows the desktop");

// Negative sizes clamp to zero, so a grid of (-3, 5) has no cells at all; every cell, not just new
// ones, is reset to fill.
void CellGrid::Resize(int r, int c, Cell fill) {
  rows = std::max(r, 0);
  cols = std::max(c, 0);
  cells.assign(static_cast<std::size_t>(rows) * cols, fill);
}

// Writes from column c rightwards, clipped to the grid width and, when maxCol is not negative, to
// maxCol. Columns left of 0 are skipped but still advance c, so text starting at c = -2 shows from
// its third character. A zero byte is drawn as a space.
void CellGrid::Put(int r, int c, std::string_view text, CellAttr attr, int maxCol) {
  if (r < 0 || r >= rows) return;
  int limit = maxCol < 0 ? cols - 1 : std::min(maxCol, cols - 1);
  for (unsigned char ch : text) {
    if (c > limit) break;
    if (c >= 0) At(r, c) = Cell{ch ? ch : static_cast<unsigned char>(' '), attr};
    ++c;
  }
}

// Writes n copies of ch from (r, c) rightwards, dropping any cell that falls outside the grid.
void CellGrid::Fill(int r, int c, int n, unsigned char ch, CellAttr attr) {
  for (int i = 0; i < n; ++i)
    if (Inside(r, c + i)) At(r, c + i) = Cell{ch, attr};
}

namespace {

// Made once by State and never deleted, so ScreenShutdown at program exit can still reach its
// device.
Ui* gUi = nullptr;

// QX_KEYS in the environment picks the scripted device even when a terminal could be opened; the
// closed device is used only when no terminal device can be made.
std::unique_ptr<Device> ChooseDevice() {
  if (std::getenv("QX_KEYS")) return MakeScriptDeviceFromEnv();
  if (auto term = MakeTerminalDevice()) return term;
  return MakeClosedDevice();
}

// The device may report fewer rows or columns, but the screen never shrinks below kScreenRows by
// kScreenColumns. Resizing only on a change matters because Resize wipes every cell.
void SizeScreen(Ui& ui) {
  int r = kScreenRows, c = kScreenColumns;
  ui.device->Size(&r, &c);
  r = std::max(r, kScreenRows);
  c = std::max(c, kScreenColumns);
  if (r != ui.screen.rows || c != ui.screen.cols) ui.screen.Resize(r, c);
}

}  // namespace

// Builds the single Ui on first use, choosing the device before sizing because SizeScreen asks the
// device for its size. The atexit hook shuts the device down at program exit.
Ui& State() {
  if (!gUi) {
    gUi = new Ui;
    gUi->device = ChooseDevice();
    SizeScreen(*gUi);
    std::atexit([] { ScreenShutdown(); });
  }
  return *gUi;
}

Device& Dev() { return *State().device; }

// Sizes are compared before and after so windows are laid out again only when the screen really
// changed.
void FollowResize() {
  Ui& ui = State();
  const int rows = ui.screen.rows, cols = ui.screen.cols;
  SizeScreen(ui);
  if (rows != ui.screen.rows || cols != ui.screen.cols) RelayoutWindows();
}

void SetCursor(int row, int col) {
  Ui& ui = State();
  ui.cursorRow = row;
  ui.cursorCol = col;
}

// Rebuilds the whole screen on each call: desktop first, then the main window, then the visible
// windows in list order so later ones cover earlier ones, and last the legend on the bottom row
// over everything.
void Compose() {
  Ui& ui = State();
  CellGrid& s = ui.screen;
  std::fill(s.cells.begin(), s.cells.end(), Cell{' ', CellAttr::kDesktop});
  if (ui.mainCreated && ui.drawMainWindow) ui.drawMainWindow(s);
  for (WindowImpl* w : ui.windows) {
    if (!w->visible) continue;
    for (int r = 0; r < w->grid.rows; ++r)
      for (int c = 0; c < w->grid.cols; ++c)
        if (s.Inside(w->top + r, w->left + c)) s.At(w->top + r, w->left + c) = w->grid.At(r, c);
    // Example: a 3 by 20 window at top 5, left 10 fills rows 5 to 7 and columns 10 to 29; the loop
    // below recolours columns 30 and 31 on rows 6 to 8.
    if (w->shadow) {
      // A shadow: the cells right of and below the window keep their
      // characters on the desktop colour.
      for (int r = 1; r <= w->grid.rows; ++r)
        for (int c = w->grid.cols; c < w->grid.cols + 2; ++c)
          if (s.Inside(w->top + r, w->left + c)) s.At(w->top + r, w->left + c).attr = CellAttr::kDesktop;
      // The row just below the window, from two columns in to the end of the right-hand strip,
      // completes the shadow; for the example above that is row 8, columns 12 to 31.
      for (int c = 2; c < w->grid.cols + 2; ++c)
        if (s.Inside(w->top + w->grid.rows, w->left + c)) s.At(w->top + w->grid.rows, w->left + c).attr = CellAttr::kDesktop;
    }
  }
  // The legend takes the whole last row, covering any window drawn there.
  if (!ui.bottomLegend.empty()) {
    int r = s.rows - 1;
    s.Fill(r, 0, s.cols, ' ', CellAttr::kStatus);
    s.Put(r, 1, ui.bottomLegend, CellAttr::kStatus);
  }
}

// A scripted device never shows anything, so the screen is not even composed for it.
void Present() {
  Ui& ui = State();
  if (ui.device->Scripted()) return;
  Compose();
  Frame f;
  f.screen = &ui.screen;
  f.cursorRow = ui.cursorRow;
  f.cursorCol = ui.cursorCol;
  ui.device->Present(f);
}

bool Transcribing() { return State().device->Transcribes(); }

// Only a scripted device receives transcript lines, each with a newline added.
void TranscriptLine(const std::string& line) {
  Ui& ui = State();
  if (!ui.device->Scripted()) return;
  ui.device->Transcript(line + "\n");
}

std::string ToScreen(std::string_view utf8) { return oem::FromUtf8(utf8); }

// Spaces and tabs are removed at both ends but a carriage return only at the end, so "  a\r" gives
// "a".
std::string Trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace rv

using rv::State;

// Calling State chooses the device and sizes the screen ahead of any other screen call.
int ScreenInit() {
  State();
  return 0;
}

// The check on gUi lets this run even if State was never called.
void ScreenShutdown() {
  if (rv::gUi && rv::gUi->device) rv::gUi->device->Shutdown();
}

int ScreenRows() { return State().screen.rows; }
int ScreenCols() { return State().screen.cols; }
bool ScreenIsScripted() { return State().device->Scripted(); }

bool ScreenIsClosed() { return State().device->Closed(); }

// Pushed keys come first and in order, even after a close. The no-keys message is printed at most
// once and only when no box is open (boxDepth 0). Once closing is set, every later read returns
// kKeyClose without touching the device. A resize is absorbed: the screen is redrawn at the new
// size and reading goes on.
KeyCode KeyRead() {
  rv::Ui& ui = State();
  if (!ui.pushed.empty()) {
    KeyCode k = ui.pushed.front();
    ui.pushed.pop_front();
    return k;
  }
  if (ui.device->Closed() && ui.boxDepth == 0 && !ui.inputMissing) {
    ui.inputMissing = true;
    if (const char* reason = ui.device->NoKeysReason())
      std::fprintf(stderr, "%s: a screen waits for keys and %s: what it asks for is not done\n",
                   program_invocation_short_name, reason);
  }
  if (ui.closing) return kKeyClose;
  for (;;) {
    rv::Present();
    KeyCode k = ui.device->Read();
    if (k == rv::kKeyResize) {
      rv::FollowResize();
      continue;
    }
    if (k == kKeyClose) ui.closing = true;
    return k;
  }
}

// A resize is reported as 0, the same as no key, after the screen is resized and redrawn. Unlike
// KeyRead, this prints no message when the device is closed.
KeyCode KeyPoll() {
  rv::Ui& ui = State();
  if (!ui.pushed.empty()) {
    KeyCode k = ui.pushed.front();
    ui.pushed.pop_front();
    return k;
  }
  if (ui.closing) return kKeyClose;
  KeyCode k = ui.device->Poll();
  if (k == rv::kKeyResize) {
    rv::FollowResize();
    rv::Present();
    return 0;
  }
  if (k == kKeyClose) ui.closing = true;
  return k;
}

void KeyPush(KeyCode key) { State().pushed.push_back(key); }

bool ScreenInputMissing() { return State().inputMissing; }

void KeyLastClick(int* row, int* col) {
  if (row) *row = State().clickRow;
  if (col) *col = State().clickCol;
}

// An ordinary key is queued in pushed so the next KeyRead or KeyPoll returns it. A resize is drawn
// at once, while other redraws wait until more than 50 ms have passed since the last one.
void AppIdle() {
  rv::Ui& ui = State();
  if (ui.device->Scripted() || ui.closing) return;
  // Redraw at most every 50 ms: a long run calls this once per record.
  static auto last = std::chrono::steady_clock::time_point{};
  auto now = std::chrono::steady_clock::now();
  KeyCode k = ui.device->Poll();
  if (k == rv::kKeyResize) {
    rv::FollowResize();
  } else if (k == kKeyClose) {
    ui.closing = true;
  } else if (k != 0) {
    ui.pushed.push_back(k);  // kept for the loop that reads keys next
  }
  if (now - last > std::chrono::milliseconds(50) || k == rv::kKeyResize) {
    last = now;
    rv::Present();
  }
}

void ScreenRefresh() { rv::Present(); }

// Trailing spaces and zero bytes are stripped from each row before conversion to UTF-8, and
// trailing empty rows are dropped, so a blank screen gives an empty string.
std::string ScreenSnapshot() {
  rv::Compose();
  const rv::CellGrid& s = State().screen;
  std::string out;
  std::vector<std::string> lines;
  for (int r = 0; r < s.rows; ++r) {
    std::string row;
    for (int c = 0; c < s.cols; ++c) row += static_cast<char>(s.At(r, c).ch);
    while (!row.empty() && (row.back() == ' ' || row.back() == 0)) row.pop_back();
    lines.push_back(oem::ToUtf8(row, true));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool TranscriptOpen() { return rv::Transcribing(); }

// A null kind becomes "note" and a null text becomes empty, giving a line such as "note: text".
void TranscriptNote(const char* kind, const char* text) {
  if (!rv::Transcribing()) return;
  rv::TranscriptLine(std::string(kind ? kind : "note") + ": " + oem::ToUtf8(text ? text : ""));
}

// Begin, More and End write one transcript line in pieces. Begin writes the prefix without a
// newline, More appends converted text, and End closes the line, so they must be called in that
// order or lines run together.
void TranscriptNoteBegin(const char* kind) {
  if (!rv::Transcribing()) return;
  State().device->Transcript(std::string(kind ? kind : "note") + ": ");
}

void TranscriptNoteMore(std::string_view text) {
  if (!rv::Transcribing() || text.empty()) return;
  State().device->Transcript(oem::ToUtf8(text));
}

void TranscriptNoteEnd() {
  if (!rv::Transcribing()) return;
  State().device->Transcript("\n");
}

// ScreenSnapshot already ends each row with a newline, so the snapshot sits cleanly between the
// heading and end-marker lines.
void TranscriptScreen(const char* heading) {
  if (!rv::Transcribing()) return;
  std::string h = "--- ";
  h += heading ? heading : "screen";
  h += " ---";
  rv::TranscriptLine(h);
  State().device->Transcript(ScreenSnapshot());
  rv::TranscriptLine("--- end of screen ---");
}

// The old device is shut down before the script device for keys replaces it. The Ui then goes back
// to its starting state, and the screen returns to its minimum size whatever size the terminal
// had.
void ScreenResetForTest(const std::string& keys, const char* transcriptPath) {
  rv::Ui& ui = State();
  rv::ResetWindows();
  rv::ResetMenus();
  rv::ResetData();
  if (ui.device) ui.device->Shutdown();
  ui.device = rv::MakeScriptDevice(keys, transcriptPath);
  ui.pushed.clear();
  ui.closing = false;
  ui.mainCreated = false;
  ui.bottomLegend.clear();
  ui.formsRunning = 0;
  ui.statusText.clear();
  ui.inputEnabled = true;
  ui.cursorRow = ui.cursorCol = -1;
  ui.screen.Resize(rv::kScreenRows, rv::kScreenColumns);
  DateSetToday(0);
}
