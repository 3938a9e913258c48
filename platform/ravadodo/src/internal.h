// Internal state of the screen library: the cell screen, the devices, the
// window stack and the hooks the parts use to talk to each other.
//
// Every part keeps its state here, so this names no part above the keys: a
// cell's look and a window's block are declared, not included, and the main
// window's block is the menus' own (menus.cpp).  The parts include this and
// one another's headers; none of them is included back.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "oemtext.h"
#include "ravadodo/keys.h"

struct Form;    // ravadodo/forms.h
struct Window;  // ravadodo/window.h
enum class CellAttr : std::uint8_t;  // ravadodo/screen.h

namespace rv {

// A device tells the screen that its size changed (never reaches callers).
inline constexpr KeyCode kKeyResize = 0x9E00;

// The smallest screen the library lays out: a terminal smaller than this
// shows only part of it.  80 x 24 is what a terminal opens with by default,
// so every screen fits there.
inline constexpr int kScreenRows = 24;
inline constexpr int kScreenColumns = 80;

struct Cell {
  unsigned char ch = ' ';
  CellAttr attr{};  // CellAttr::kDesktop, the first
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells.
struct CellGrid {
  int rows = 0, cols = 0;
  std::vector<Cell> cells;
  void Resize(int r, int c, Cell fill = {});
  Cell& At(int r, int c) { return cells[static_cast<std::size_t>(r) * cols + c]; }
  const Cell& At(int r, int c) const { return cells[static_cast<std::size_t>(r) * cols + c]; }
  bool Inside(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < cols; }
  // Writes text (CP437) from (r, c), cut at the grid's edge (or at maxCol).
  void Put(int r, int c, std::string_view text, CellAttr attr, int maxCol = -1);
  void Fill(int r, int c, int n, unsigned char ch, CellAttr attr);
};

// What a device shows and where the cursor is.
struct Frame {
  const CellGrid* screen = nullptr;
  int cursorRow = -1, cursorCol = -1;  // -1: hidden
};

class Device {
 public:
  virtual ~Device() = default;
  virtual bool Scripted() const = 0;
  // True when no key will ever come (neither a terminal nor a key script,
  // or a key script that cannot be read).
  virtual bool Closed() const { return false; }
  // Why no key comes, for the message of a screen that waits (Closed);
  // null when the device has told the user already.
  virtual const char* NoKeysReason() const { return "there is no terminal"; }
  // Screen size the device wants (the virtual screen is at least 80 x 25).
  virtual void Size(int* rows, int* cols) = 0;
  virtual void Present(const Frame& frame) = 0;
  // Blocking read; kKeyClose when no key will come.
  virtual KeyCode Read() = 0;
  // Non-blocking; 0 when nothing is waiting.
  virtual KeyCode Poll() = 0;
  // True when the device's size changed since the last call.
  virtual bool Resized() { return false; }
  virtual void Shutdown() {}
  // Transcript (script device).
  virtual void Transcript(const std::string&) {}
  // Whether Transcript writes anywhere: callers skip making the text else.
  virtual bool Transcribes() const { return false; }
};

std::unique_ptr<Device> MakeScriptDevice(const std::string& keysText, const char* transcriptPath);
// QX_KEYS / QX_TRANSCRIPT; a relative path is taken from the user's folder
// (QX_START_FOLDER, which the launcher sets, else the current folder).
std::unique_ptr<Device> MakeScriptDeviceFromEnv();
std::unique_ptr<Device> MakeTerminalDevice();           // null when there is no terminal
// The locale the terminal device runs under: the user's, with C.UTF-8's
// characters and the C locale's numbers.
void ChooseTerminalLocale();
std::unique_ptr<Device> MakeClosedDevice();             // no keys, no screen; QX_TRANSCRIPT

// The code-page-437 byte of a character typed (at the terminal or in a key
// script's quoted text), or -1 when it cannot be typed: a character the code
// page lacks, or one the code page only draws in the place of a control code
// (← for Esc, ○ for Tab, ♪ for Enter), which is a picture, never that key.
// ASCII comes as it is: its control codes are the keys themselves.
inline int TypedByte(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  const int byte = oem::FromUnicode(ch);
  return byte < 0x20 || byte == 0x7F ? -1 : byte;
}

// Key script parsing (shared with tests through the device).  A character
// of a quoted text that cannot be typed is a kRefused token: the device
// hands out no key for it and says in the transcript (`refused`) why, where
// a terminal would beep.
struct ScriptToken {
  enum Kind { kKey, kBreak, kClick, kRefused } kind = kKey;
  KeyCode key = 0;
  int row = 0, col = 0;
  int line = 0;
  std::string refusal;  // kRefused: what was not typed, and why
};
// Parses a key script; on an error returns false with a message naming the line.
bool ParseKeyScript(const std::string& text, std::vector<ScriptToken>* out, std::string* error);

// Reads a key script a token at a time from `in` (null: an empty script),
// reading ahead no further than the token needs, so that a script of any
// size is read in the memory of one key.  A character of a quoted text
// carries the line it is on.
class KeyScriptReader {
 public:
  explicit KeyScriptReader(std::streambuf* in) : in_(in) {}
  // The next token; false at the script's end, or at an error, which
  // error() then says (naming the line).
  bool Next(ScriptToken* out);
  const std::string& error() const { return error_; }

 private:
  using Traits = std::char_traits<char>;
  bool Fail(const std::string& what);
  bool QuotedCharacter(ScriptToken* out);

  std::streambuf* in_;
  int line_ = 1;
  bool quoted_ = false;  // inside a quoted text
  bool closed_ = false;  // its closing quote has been read
  std::deque<std::pair<char, int>> pending_;  // its bytes read ahead, with their lines
  std::string error_;
};

enum class WinKind { kNormal, kPopup };


}  // namespace rv

struct WindowImpl {
  Window* owner = nullptr;
  rv::WinKind kind = rv::WinKind::kNormal;
  int top = 0, left = 0;
  rv::CellGrid grid;
  int frame = 1, shadow = 0;
  unsigned char fill = ' ';
  bool visible = true;
  std::string title;
  std::string status;
  // Where DrawFrameBottom put the status text on the bottom line (its first
  // column and length), -1 when it put none: a status of the same length
  // replaces it there.
  int statusColumn = -1, statusLength = 0;
  std::string legend;         // the running form's key legend
  bool legendInFrame = true;  // false: shown on the screen's last row instead
  Form* form = nullptr;       // the form attached to the window
  std::uint64_t serial = 0;   // opening order
  // Where the window was asked to stand, and whether it was centred or
  // filled the screen: after a change of the terminal's size it is laid out
  // again from these (RelayoutWindows).
  int askedTop = 0, askedLeft = 0;
  bool centred = false, fillsScreen = false;
  void (*onResize)(void*) = nullptr;  // the owner draws its cells again
  void* onResizeData = nullptr;
};

namespace rv {

struct Ui {
  std::unique_ptr<Device> device;
  CellGrid screen;
  std::vector<WindowImpl*> windows;  // in opening order (back = front)
  std::uint64_t nextSerial = 1;
  std::deque<KeyCode> pushed;
  bool closing = false;
  // Without a terminal or key script: a screen waited for keys (a form, a
  // menu, a list or a question), so what it asks for was never given.
  bool inputMissing = false;
  int boxDepth = 0;  // message boxes open (their text also goes to stderr)
  int clickRow = 0, clickCol = 0;
  int cursorRow = -1, cursorCol = -1;
  // Main window.
  bool mainCreated = false;
  std::string title = "Quarlex Accounting";
  std::string statusText;
  bool inputEnabled = true;
  // Hooks of other parts, drawn during composition.
  void (*drawMainWindow)(CellGrid&) = nullptr;
  // Text on the screen's last row over everything (a legend that did not fit).
  std::string bottomLegend;
  int formsRunning = 0;  // FormRun loops in progress (nested ones included)
};

Ui& State();
Device& Dev();

// Composes the screen from the main window and the windows, and presents it.
void Compose();
void Present();
// Called when the screen size may have changed.
void FollowResize();

// Windows.
WindowImpl* OpenPopup(Window* block, int top, int left, int rows, int cols, const std::string& title);
void ClosePopup(Window* block);
void DrawFrame(WindowImpl& w);
// Lays every open window out again on a screen whose size changed.
void RelayoutWindows();
void SetCursor(int row, int col);  // screen coordinates; -1 hides

// Transcript helpers.
void TranscriptLine(const std::string& line);
bool Transcribing();

// Form support used by windows (defined in forms.cpp).
bool FormHandlesWindowRow(Form* form, int row, const char* text);
bool FormSetFieldPrompt(Form* form, int field, const char* prompt);
void FormDetachWindow(Form* form, Window* window);

// Windows dropped, their blocks told (window.cpp); menus/toolbar state reset
// (menus.cpp), forms reset (forms.cpp).
void ResetWindows();
void ResetMenus();
void ResetData();

// Text helpers.
std::string ToScreen(std::string_view utf8);    // UTF-8 from data files -> CP437
std::string Trimmed(std::string_view s);

}  // namespace rv
