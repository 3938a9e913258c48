// Messages and texts by number, captions and wait windows, over the text
// store in the base-data folder.
#include "qxabase/messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "btrvc.h"
#include "internal.h"
#include "posting_group.h"
#include "oemtext.h"
#include "qxabase/app_block.h"
#include "ravadodo.h"
#include "records/amounts.h"
#include "records/dictionary.h"

namespace {

// Loads numbered message texts, captions, command titles and wait-window texts from three files in
// the messages folder of the base-data folder into one process-wide store, then shows them in
// message boxes and wait windows. LoadedStore loads lazily on first use and reloads whenever the
// base-data folder changes; TextStoreReset forces a reload on the next lookup. A message missing
// from the store shows as "Message N.", arguments replace %1 to %9, and button sets map the shown
// buttons back to fixed answers. Opened wait windows are kept in a list so MsgWaitTopKey can name
// the newest. kProgramTitle is the last fallback caption when the store has no program caption.
constexpr const char* kProgramTitle = "Quarlex Accounting";

struct MessageText {
  std::string text;     // code page 437
  std::string buttons;  // code page 437; "" = none of its own
};

struct TextStore {
  bool loaded = false;
  std::string folder;  // the base-data folder it was loaded from
  std::map<int, MessageText> messages;
  std::map<int, std::string> captions;
  std::map<int, std::string> commandTitles;
  std::map<std::string, std::string> waits;
};

TextStore& Store() {
  // A function-local static, built on first call and shared by every lookup and by TextStoreReset.
  static TextStore store;
  return store;
}

// Reports a damaged or missing store file once per program run: the
// messages themselves still show ("Message 197"), so work can go on.
void ReportStoreProblem(const std::string& text) {
  // Only the first problem of the whole run is shown, whichever file it comes from; later ones are
  // silent.
  static bool reported = false;
  if (reported) return;
  reported = true;
  qxb::BeforeUserWaits();
  MsgBoxShowStyle(0, oem::FromUtf8(text).c_str(), nullptr, kMsgStyleError, 0);
}

bool ParseNumber(const std::string& word, int* out) {
  // At most six digits, so the value stays within 999999 and cannot overflow an int; signs and
  // blanks are refused, and "0197" gives 197.
  if (word.empty() || word.size() > 6) return false;
  int n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *out = n;
  return true;
}

// Reads one file of the store, handing each line's tokens to `take`, which
// answers false with an explanation for a line it cannot use.
template <class Take>
void LoadStoreFile(const std::string& name, Take take) {
  // A missing file is reported and leaves its part of the store empty; the other files still load.
  const std::string path = qxb::DataFile("messages", name);
  std::string text;
  if (!qxb::ReadTextFile(path, &text)) {
    ReportStoreProblem("The message texts cannot be found (" + path +
                       ").\nMessages are shown by their numbers only.\nPlease re-install the application.");
    return;
  }
  std::size_t start = 0;
  int lineNo = 0;
  // The <= bound also reads a last line with no newline; a text ending in a newline yields one
  // extra empty line, skipped when it gives no tokens.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    std::vector<qxb::Token> tokens;
    std::string error;
    // A line that fails to tokenize or is refused ends this file: lines before it stay loaded, the
    // rest are dropped, and one report is made.
    if (qxb::Tokenize(line, &tokens, &error)) {
      if (tokens.empty()) continue;
      if (take(tokens, &error)) continue;
    }
    ReportStoreProblem("The message texts " + path + " are damaged: line " + std::to_string(lineNo) + ": " +
                       error + ".\nPlease re-install the application.");
    return;
  }
}

TextStore& LoadedStore() {
  TextStore& store = Store();
  const std::string folder = qxb::BaseDataFolder();
  // Same folder means the cached store; a different folder discards everything and reloads.
  if (store.loaded && store.folder == folder) return store;
  store = TextStore{};
  // Marked loaded before reading, so a store with missing or damaged files is kept and not re-read
  // on every lookup.
  store.loaded = true;
  store.folder = folder;
  LoadStoreFile("messages.txt", [&](const std::vector<qxb::Token>& t, std::string* error) {
    int number = 0;
    // The first token must be a bare number with no key= and the second a quoted text; a later
    // line with the same number replaces the earlier one.
    if (t.size() < 2 || !t[0].key.empty() || !ParseNumber(t[0].value, &number) || !t[1].quoted) {
      *error = "a line is a number and a quoted text: 197 \"Nothing was selected.\"";
      return false;
    }
    MessageText m;
    m.text = oem::FromUtf8(t[1].value);
    // Each extra token must be buttons=...; when several are given, the last one wins.
    for (std::size_t i = 2; i < t.size(); ++i) {
      if (t[i].key != "buttons") {
        *error = "after the text only buttons=\"...\" may follow";
        return false;
      }
      m.buttons = oem::FromUtf8(t[i].value);
    }
    store.messages[number] = std::move(m);
    return true;
  });
  LoadStoreFile("captions.txt", [&](const std::vector<qxb::Token>& t, std::string* error) {
    int number = 0;
    // Exactly three tokens; the first word picks the captions map or the command-title map.
    if (t.size() != 3 || !ParseNumber(t[1].value, &number) || !t[2].quoted ||
        (t[0].value != "caption" && t[0].value != "command")) {
      *error = "a line is caption N \"text\" or command N \"title\"";
      return false;
    }
    (t[0].value == "caption" ? store.captions : store.commandTitles)[number] = oem::FromUtf8(t[2].value);
    return true;
  });
  LoadStoreFile("waits.txt", [&](const std::vector<qxb::Token>& t, std::string* error) {
    // Keys must be unquoted and texts quoted; a repeated key keeps the later text.
    if (t.size() != 2 || t[0].quoted || !t[1].quoted) {
      *error = "a line is a key and a quoted text: RSMsgCreateIndex \"Creating the sort index...\"";
      return false;
    }
    store.waits[t[0].value] = oem::FromUtf8(t[1].value);
    return true;
  });
  return store;
}

const MessageText* FindMessage(int number) {
  const TextStore& store = LoadedStore();
  auto it = store.messages.find(number);
  // The pointer points into the map, so it is valid only until the store is reloaded or reset.
  return it == store.messages.end() ? nullptr : &it->second;
}

std::string MessageOrNumber(int number) {
  const MessageText* m = FindMessage(number);
  return m ? m->text : "Message " + std::to_string(number) + ".";
}

// --- Arguments ---------------------------------------------------------------------

std::string TextAt(const void* p, std::size_t limit) {
  // A null field gives an empty string.
  if (p == nullptr) return "";
  return qxb::FieldText(static_cast<const char*>(p), limit);
}

std::string AmountText(double value) {
  char buffer[64];
  NumToText(buffer, value, 2);
  return buffer;
}

std::string ArgumentText(const MsgArg& a) {
  switch (a.kind) {
    case MsgArg::Kind::kText:
      return TextAt(a.pointer, 255);
    case MsgArg::Kind::kAmount:
      // A pointer to an amount takes precedence over the amount held in the argument itself.
      return AmountText(a.pointer ? *static_cast<const double*>(a.pointer) : a.amount);
    case MsgArg::Kind::kNumber:
      return std::to_string(a.number);
    case MsgArg::Kind::kRecord:
      // Every record the callers hand over begins with the code or the
      // transaction number the message is about.
      return TextAt(a.pointer, 40);
  }
  // Reached only for a kind outside the four handled ones.
  return "";
}

// Puts the arguments in place of %1 .. %9; "%%" is a percent sign.
std::string FillArguments(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' at the very end is copied as is, and so is one followed by any other character; e.g.
    // "Item %1 (%%)" with the argument "A7" gives "Item A7 (%)".
    if (text[i] == '%' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9') {
        const std::size_t index = static_cast<std::size_t>(next - '1');
        // A number beyond the arguments given produces nothing, so "%3" with two arguments
        // vanishes.
        if (index < args.size()) out += args[index];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// --- Button sets ------------------------------------------------------------------
// The answer a caller receives is fixed (1 stop, 2 skip, 3 continue); the
// buttons are shown with Stop last, so that Esc, or a window that closes,
// stops the run rather than skipping on through it.

struct ButtonSet {
  // Comma-separated button labels in the order they are shown.
  const char* shown;
  int toAnswer[3];  // answer of shown button i
};

ButtonSet ButtonsOf(int set) {
  switch (set) {
    // Skip is shown first and Stop second, so pressing the second button answers 1, stop; a 0
    // marks a position with no button.
    case kButtonsStopSkip: return {"Skip,Stop", {2, 1, 0}};
    case kButtonsStop:
    case kButtonsStopOnly: return {" Stop ", {1, 0, 0}};
    case kButtonsStopSkipContinue: return {"Continue,Skip,Stop", {3, 2, 1}};
    case kButtonsYesNo: return {"Yes,No", {1, 2, 0}};
    // Any unknown set shows a single Ok that answers 1.
    default: return {" Ok ", {1, 0, 0}};
  }
}

}  // namespace

int qxb::AskWithSet(const std::string& text, int captionKind, int set, int defaultAnswer, int number) {
  const ButtonSet b = ButtonsOf(set);
  int shownDefault = 0;
  // The caller's default answer is turned into the position of the button that gives it, counted
  // from 1; with no match it stays 0.
  for (int i = 0; i < 3; ++i)
    if (b.toAnswer[i] == defaultAnswer) shownDefault = i + 1;
  const int pressed = qxb::ShowBox(text, captionKind, b.shown, shownDefault, number);
  // Any other press result, such as 0 or a position with no button behind it, becomes 1, the stop
  // answer.
  return pressed >= 1 && pressed <= 3 && b.toAnswer[pressed - 1] ? b.toAnswer[pressed - 1] : 1;
}

namespace {

// --- Wait windows ------------------------------------------------------------------

struct OpenWait {
  int handle;
  std::string key;
};
std::vector<OpenWait>& Waits() {
  static std::vector<OpenWait> waits;
  return waits;
}

}  // namespace

// --- Texts and captions -----------------------------------------------------------------

int TextLoad(int number, int size, char* buffer) {
  // A null buffer or non-positive size is refused; otherwise the buffer is emptied first, so a
  // missing message leaves an empty string.
  if (buffer == nullptr || size <= 0) return -1;
  buffer[0] = '\0';
  const MessageText* m = FindMessage(number);
  if (m == nullptr) return -1;
  // The text is truncated to size - 1 characters and always terminated.
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", m->text.c_str());
  return 0;
}

std::string TextGet(int number) {
  const MessageText* m = FindMessage(number);
  return m ? m->text : std::string();
}

char* GetCaption(char* buffer, int kind) {
  if (buffer == nullptr) return buffer;
  const TextStore& store = LoadedStore();
  std::string caption;
  // A window caption prefers the title of the command currently running.
  if (kind == kCaptionWindow) {
    auto it = store.commandTitles.find(SharedAppBlockGet()->currentCommand);
    if (it != store.commandTitles.end()) caption = it->second;
  }
  // Fallbacks in order: the caption for this kind, the program caption, then kProgramTitle.
  if (caption.empty()) {
    auto it = store.captions.find(kind);
    if (it != store.captions.end()) caption = it->second;
  }
  if (caption.empty()) {
    auto it = store.captions.find(kCaptionProgram);
    caption = it != store.captions.end() ? it->second : kProgramTitle;
  }
  // The buffer must hold at least 81 bytes; longer captions are cut to 80 characters.
  std::snprintf(buffer, 81, "%s", caption.c_str());
  return buffer;
}

const char* GetCaption(int kind) {
  // One static buffer serves every call, so each call overwrites the text returned by the previous
  // one.
  static char caption[81];
  return GetCaption(caption, kind);
}

void TextStoreReset() { Store() = TextStore{}; }

namespace qxb {
std::string CommandTitle(int commandId) {
  const TextStore& store = LoadedStore();
  auto it = store.commandTitles.find(commandId);
  return it != store.commandTitles.end() ? it->second : "Command " + std::to_string(commandId);
}
}  // namespace qxb

// --- Message boxes ------------------------------------------------------------------------

int MsgShow(int number, int) {
  // Always returns 1, whatever the box returns.
  qxb::ShowBox(MessageOrNumber(number), kCaptionNotice, nullptr, 1, number);
  return 1;
}

namespace {

// True when a button list offers one answer: one button, besides those a
// function key presses ("F1 Help").
bool OneAnswer(const std::string& list) {
  int answers = 0;
  // A leading '\x01' byte is not part of the first button.
  std::size_t at = !list.empty() && list[0] == '\x01' ? 1 : 0;
  // The <= bound also takes the piece after the last comma; "Yes,No" counts 2, and " Continue,F1
  // Help" counts 1 because "F1" is a function-key button.
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string button = list.substr(at, end - at);
    const std::size_t first = button.find_first_not_of(' ');
    button = first == std::string::npos ? std::string() : button.substr(first);
    if (!button.empty() && !(button[0] == 'F' && button.size() > 1 && std::isdigit(static_cast<unsigned char>(button[1]))))
      ++answers;
    at = end + 1;
  }
  return answers == 1;
}

}  // namespace

int MsgAsk(int number, int helpId, int* choice, const char* buttons, int captionKind) {
  const MessageText* m = FindMessage(number);
  std::string list;
  // The caller's list wins, then the message's own buttons, then "Yes,No".
  if (buttons && *buttons) list = buttons;
  else if (m && !m->buttons.empty()) list = m->buttons;
  else list = "Yes,No";
  if (helpId != 0) TranscriptNote("help topic", std::to_string(helpId).c_str());
  // The value in choice preselects a button and is then overwritten with the one pressed.
  const int preset = choice ? *choice : 0;
  // A box with one answer (" Continue", perhaps beside "F1 Help") tells; it
  // asks nothing, so it is titled as a notice.
  if (captionKind == kCaptionQuestion && OneAnswer(list)) captionKind = kCaptionNotice;
  const int pressed = qxb::ShowBox(MessageOrNumber(number), captionKind, list.c_str(), preset, number);
  if (choice) *choice = pressed;
  return pressed;
}

int MsgShowArgsList(int number, int format, int buttonSet, int defaultButton,
                    const std::vector<MsgArg>& args) {
  std::vector<std::string> texts;
  texts.reserve(args.size());
  for (const MsgArg& a : args) texts.push_back(ArgumentText(a));
  if (format != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(format));
    TranscriptNote("message layout", code);
  }
  // A box that only informs (" Ok ") takes the caption of a notice.
  const int caption = ButtonsOf(buttonSet).toAnswer[1] != 0 || buttonSet == kButtonsStop ||
                              buttonSet == kButtonsStopOnly
                          ? kCaptionQuestion
                          : kCaptionNotice;
  return qxb::AskWithSet(FillArguments(MessageOrNumber(number), texts), caption, buttonSet, defaultButton, number);
}

int MsgTextShow(const char* const* lines, int count, int, int style, int captionKind, int, int, int) {
  std::string text;
  // A count of zero or less joins lines up to the first null entry; with a count, a null entry
  // still stops early.
  for (int i = 0; lines && (count <= 0 || i < count) && lines[i]; ++i) {
    if (!text.empty()) text += '\n';
    text += lines[i];
  }
  // Style bit 0x10 picks the error caption only when no caption kind is given.
  const int kind = (style & 0x10) && captionKind == 0 ? kCaptionError : captionKind;
  return qxb::ShowBox(text, kind, nullptr, 1, 0);
}

// --- Wait windows ------------------------------------------------------------------------------

int MsgWaitOpen(const char* key, int) {
  const TextStore& store = LoadedStore();
  const std::string k = key ? key : "";
  auto it = store.waits.find(k);
  // A null or unknown key shows "Please wait...".
  const std::string text = it != store.waits.end() ? it->second : "Please wait...";
  const int handle = WaitWindowOpen(text.c_str());
  // Every opened window is recorded with its key, newest last.
  Waits().push_back({handle, k});
  return handle;
}

void MsgWaitStep(int handle, int) {
  // Handles of zero or less are ignored.
  if (handle > 0) WaitWindowStep(handle);
}

void MsgWaitClose(int handle) {
  if (handle <= 0) return;
  auto& waits = Waits();
  // Only the first entry with this handle is removed; a handle not in the list is neither removed
  // nor closed.
  for (auto it = waits.begin(); it != waits.end(); ++it) {
    if (it->handle == handle) {
      waits.erase(it);
      WaitWindowClose(handle);
      return;
    }
  }
}

// Empty when no wait window is open; the pointer is valid only until the list changes.
const char* MsgWaitTopKey() { return Waits().empty() ? "" : Waits().back().key.c_str(); }
