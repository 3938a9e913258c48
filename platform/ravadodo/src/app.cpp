// Command line, settings object, start modes and folders.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "internal.h"
#include "ravadodo/app.h"
#include "ravadodo/dialogs.h"
#include "ravadodo/screen.h"
#include "ravadodo/window.h"

namespace {

// Compares byte by byte after std::tolower, so "Files" equals "files"; a difference in length
// fails at once, so "file" never equals "files".
bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Lets a known name count as an option even with no ":" after it, so "/only" or "/files" is an
// option while "/data/acme" stays a folder.
bool IsOptionName(const std::string& name) {
  for (const char* known : {"files", "cmd", "mode", "only", "a", "b", "n", "param", "output", "help", "?", "version"})
    if (EqualNoCase(name, known)) return true;
  return false;
}

// A whole number in [lo, hi]; false when the text is anything else.
bool ParseNumber(const std::string& text, long lo, long hi, long* value) {
  // Empty text is refused here because strtol would read "" as 0 with end already at the
  // terminator; texts over 11 characters are refused before conversion.
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  // Cleared so that an ERANGE left by an earlier call is not taken for an overflow of this one.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  // A non-zero *end means characters after the digits, so "12x" fails; out of range also fails,
  // e.g. "/mode:3" gives v = 3 > hi = 2.
  if (errno || !end || *end || v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Splits a command-line text at blanks outside double quotes; quotes are
// removed, a doubled quote inside quotes stands for one.
std::vector<std::string> SplitCommandLine(const char* text) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuotes = false, have = false;
  // A null text gives an empty list.
  for (const char* p = text ? text : ""; *p; ++p) {
    char c = *p;
    if (c == '"') {
      // Inside quotes a doubled quote gives one quote and skips the second: the word "a""b"
      // becomes a"b.
      if (inQuotes && p[1] == '"') {
        cur += '"';
        ++p;
      } else {
        inQuotes = !inQuotes;
      }
      // Set for quote characters too, so a bare "" yields one empty word rather than none.
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      // Runs of blanks outside quotes end at most one word, since have is false after the first.
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}

// The command line's UTF-8 as text of the books (code page 437), so that its
// values compare with the records and a report's link, written from the
// same text, comes back as it was written.  The first character that
// cannot be typed (TypedByte) is named in *refused, as "к" (U+043A): the
// message that names it is shown in code page 437 too.
std::string BooksText(const std::string& utf8, std::string* refused) {
  std::string text;
  // Each decoded character becomes one byte of the result or is dropped; *refused must be non-null
  // and should start empty to receive the first refusal.
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t from = at;
    const char32_t ch = oem::NextUtf8(utf8, &at);
    const int byte = rv::TypedByte(ch);
    if (byte < 0) {
      // Only the first untypable character is named; later ones are still dropped but leave
      // *refused as it is.
      if (refused->empty()) {
        char code[16];
        // A byte that does not decode is named by its raw value ("byte 0x.."), any other character
        // by its code point, padded to at least four hex digits.
        std::snprintf(code, sizeof code, ch == oem::kNotACharacter ? "byte 0x%02X" : "U+%04X",
                      ch == oem::kNotACharacter ? static_cast<unsigned>(static_cast<unsigned char>(utf8[from]))
                                                : static_cast<unsigned>(ch));
        *refused = "\"" + utf8.substr(from, at - from) + "\" (" + code + ")";
      }
      continue;
    }
    text += static_cast<char>(byte);
  }
  return text;
}

// Process-wide start flags and folders, written by the AppSet* functions and AppPathsSet and read
// back by their getters.
struct StartState {
  bool menuCommand = false, commandOnly = false, mode2 = false;
  int startCommand = 0;
  // -1 stands for no start value; AppStartValueText turns any negative into empty text.
  long startValue = -1;
  std::string programFolder, companyPath, baseData;
};

// A function-local static, so the state exists on first use whatever order other globals are built
// in.
StartState& Start() {
  static StartState s;
  return s;
}

}  // namespace

// Fail appends this text to every error message.
const char* AppCommandLine::Usage() {
  return "Usage: qxa15 [company folder] [/files:FOLDER] [/cmd:ID] [/mode:0|1|2] [/only]\n"
         "             [/a:CODE] [/b:CODE] [/n:NUMBER] [/param:TEXT] [/output:FILE]\n"
         "       qxa15 --help | --version\n"
         "Options begin with /, - or --; a value follows : or = and may be quoted.\n"
         "  /files:FOLDER  the company's data folder (also the first word that is no option)\n"
         "  /cmd:ID        a command to run at start (for example /cmd:337, receivables aging)\n"
         "  /mode:N        0 run the command, then the menus; 1 run the command and end;\n"
         "                 2 reserved\n"
         "  /only          the same as /mode:1\n"
         "  /a:CODE /b:CODE  two codes of up to 14 characters\n"
         "  /n:NUMBER      a start number\n"
         "  /param:TEXT    the parameter text of the command, e.g.\n"
         "                 /param:\"input='default' output='aging.htm'\"\n"
         "  /output:FILE   with /only: the file the command's reports are written to\n"
         "                 in place of the preview (HTML for a name with .htm, else\n"
         "                 text), e.g. /cmd:336 /output:statements.htm\n"
         "  -h, --help     print this text and end\n"
         "  --version      print the program's version and end\n"
         "A command-only run (/only) that writes a report prints the file's path on\n"
         "standard output; messages go to standard error.  See qxa15(1).";
}

// Built from the compile-time QX_VERSION_MAJOR, _MINOR and _PATCH numbers.
std::string AppCommandLine::VersionText() {
  return "qxa15 (Quarlex Accounting) " + std::to_string(QX_VERSION_MAJOR) + "." + std::to_string(QX_VERSION_MINOR) +
         "." + std::to_string(QX_VERSION_PATCH);
}

// Leaves status_ and error_ alone; Parse and Fail set those themselves.
void AppCommandLine::Clear() {
  companyPath_.clear();
  startMode_ = 0;
  startCommand_ = 0;
  codeA_.clear();
  codeB_.clear();
  startNumber_ = -1;
  parameter_.clear();
  output_.clear();
  information_ = Information::kNone;
}

// Clearing first means a failed parse keeps no partial values; the message, a blank line and the
// usage text end up in error_. Returns -1 so callers can write return Fail(...).
int AppCommandLine::Fail(std::string text) {
  Clear();
  status_ = -1;
  error_ = std::move(text) + "\n\n" + Usage();
  return -1;
}

// The strings stay in words while the second Parse runs, so the pointers in argv remain valid for
// that call. Every word counts from index 0, including the first.
int AppCommandLine::Parse(const char* commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return Parse(static_cast<int>(argv.size()), argv.data());
}

int AppCommandLine::Parse(int argc, const char* const* argv) {
  Clear();
  status_ = 0;
  error_.clear();
  bool haveMode = false, havePath = false;
  // Words are taken left to right: help or version ends parsing at once; other options and the
  // folder fill members; checks that relate options to each other come after the loop.
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (arg.empty()) continue;
    std::string name, value;
    bool hasValue = false;
    bool isOption = false;
    if (arg[0] == '/' || arg[0] == '-') {
      // Any run of leading "/" and "-" is skipped, so "/x", "-x" and "--x" give the same name; a
      // word made only of these gives an empty name.
      std::size_t start = arg.find_first_not_of("/-");
      // Only the first ":" or "=" after the name splits, so "/param:a=b" has name "param" and
      // value "a=b".
      std::size_t colon = start == std::string::npos ? std::string::npos : arg.find_first_of(":=", start);
      name = start == std::string::npos ? "" : arg.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      hasValue = colon != std::string::npos;
      value = hasValue ? arg.substr(colon + 1) : "";
      // "/data/acme" is a folder, not an option: a word after "/" is an
      // option when it is one of ours, or has an option's form (a name, then
      // ":" or "=", and no further "/" before them: "/x:1"); after "-" it
      // always is.
      const bool optionForm = hasValue && !name.empty() && name.find('/') == std::string::npos;
      // Traces: "-foo" is an option and fails as unknown; "/data/acme" has no ":" and no known
      // name, so it is a folder; "/x:1" has the option form and fails as unknown.
      isOption = arg[0] == '-' || IsOptionName(name) || optionForm;
    }
    if (!isOption) {
      if (havePath) return Fail("Only one company folder may be given; \"" + arg + "\" is a second one.");
      if (arg.size() > 260) return Fail("The company folder is longer than 260 characters.");
      companyPath_ = arg;
      havePath = true;
      continue;
    }
    // False for both "/files" and "/files:"; /param checks hasValue alone, so "/param:" gives an
    // empty parameter text.
    auto needValue = [&]() -> bool { return hasValue && !value.empty(); };
    // Only "-h" means help, not "/h", which fails as unknown. Words after help or version are not
    // checked: "--help /cmd:0" succeeds, "/cmd:0 --help" fails at /cmd.
    if (EqualNoCase(name, "help") || name == "?" || (name == "h" && arg == "-h")) {
      Clear();
      information_ = Information::kUsage;
      return 0;
    }
    if (EqualNoCase(name, "version")) {
      Clear();
      information_ = Information::kVersion;
      return 0;
    }
    if (EqualNoCase(name, "files")) {
      if (!needValue()) return Fail("Option /files needs a folder: /files:FOLDER.");
      if (value.size() > 260) return Fail("The company folder is longer than 260 characters.");
      if (havePath) return Fail("Only one company folder may be given.");
      companyPath_ = value;
      havePath = true;
    } else if (EqualNoCase(name, "cmd")) {
      long v = 0;
      // A second /cmd replaces the first without complaint.
      if (!ParseNumber(value, 1, 32767, &v)) return Fail("Option /cmd needs a command number from 1 to 32767: /cmd:337.");
      startCommand_ = static_cast<int>(v);
    } else if (EqualNoCase(name, "mode")) {
      long v = 0;
      if (!ParseNumber(value, 0, 2, &v)) return Fail("Option /mode needs 0, 1 or 2: /mode:1.");
      // Repeating the same mode passes ("/only /mode:1"), a differing one fails ("/only /mode:0").
      if (haveMode && startMode_ != v) return Fail("The start mode is given twice.");
      startMode_ = static_cast<int>(v);
      haveMode = true;
    } else if (EqualNoCase(name, "only")) {
      if (hasValue) return Fail("Option /only takes no value.");
      if (haveMode && startMode_ != 1) return Fail("The start mode is given twice.");
      startMode_ = 1;
      haveMode = true;
    } else if (EqualNoCase(name, "a") || EqualNoCase(name, "b")) {
      if (!needValue()) return Fail("Option /" + name + " needs a code: /" + name + ":CODE.");
      if (value.size() > 14) return Fail("The code of option /" + name + " is longer than 14 characters.");
      (EqualNoCase(name, "a") ? codeA_ : codeB_) = value;
    } else if (EqualNoCase(name, "n")) {
      long v = 0;
      // startNumber_ keeps -1 when /n is absent; 0 is a valid number.
      if (!ParseNumber(value, 0, INT_MAX, &v)) return Fail("Option /n needs a whole number from 0 to 2147483647.");
      startNumber_ = v;
    } else if (EqualNoCase(name, "param")) {
      if (!hasValue) return Fail("Option /param needs a text: /param:\"input='default'\".");
      std::string refused;
      // Converted before the length test, so the 1023 limit counts one byte per converted
      // character, not UTF-8 bytes.
      parameter_ = BooksText(value, &refused);
      if (!refused.empty())
        return Fail("The parameter text holds " + refused +
                    ", a character the books cannot hold: their text is code page 437.  Name an output "
                    "file with such a character with /output:FILE.");
      if (parameter_.size() > 1023) return Fail("The parameter text is longer than 1023 characters.");
    } else if (EqualNoCase(name, "output")) {
      if (!needValue()) return Fail("Option /output needs a file: /output:statements.htm.");
      if (value.size() > 259) return Fail("The output file is longer than 259 characters.");
      // Only bytes below 0x20 and 0x7F are refused; bytes above 0x7F pass, so the file name keeps
      // its UTF-8 form, unlike /param.
      for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F) return Fail("The output file holds a control character.");
      output_ = value;
    } else {
      return Fail("Unknown option \"" + arg + "\".");
    }
  }
  // Checked after the loop, so order does not matter: "/only /cmd:5" and "/cmd:5 /only" both pass.
  if (startMode_ == 1 && startCommand_ == 0) return Fail("A command-only start (/only or /mode:1) needs a command: /cmd:ID.");
  if (!output_.empty() && startMode_ != 1)
    return Fail("Option /output names the file of a command-only run: give /only (or /mode:1) with it.");
  return 0;
}

// The text is cut to limit bytes; an empty result, from null or "", clears bit in mask_, otherwise
// sets it, so mask_ tells which slots hold text. Example: limit 3 and "abcdef" store "abc" and set
// the bit.
void AppSettings::Store(std::string& slot, const char* text, std::size_t limit, unsigned bit) {
  slot = text ? std::string(text).substr(0, std::min(std::strlen(text), limit)) : std::string();
  if (slot.empty())
    mask_ &= ~bit;
  else
    mask_ |= bit;
}

AppCommandLine* AppGetCommandLine() {
  static AppCommandLine cl;
  return &cl;
}

AppSettings* AppGetSettings() {
  static AppSettings s;
  return &s;
}

int AppFrameworkInit() { return ScreenInit(); }
int AppInit() { return 0; }

void AppSetMenuCommand(bool on) { Start().menuCommand = on; }
void AppSetCommandOnly(bool on) { Start().commandOnly = on; }
void AppSetStartMode2(bool on) { Start().mode2 = on; }
// Ids of 0 or below are stored as 0, the value meaning no start command.
void AppSetStartCommand(int commandId) { Start().startCommand = commandId > 0 ? commandId : 0; }
bool AppHasMenuCommand() { return Start().menuCommand; }
bool AppIsCommandOnly() { return Start().commandOnly; }
bool AppIsStartMode2() { return Start().mode2; }
int AppGetStartCommand() { return Start().startCommand; }
void AppSetStartValue(long value) { Start().startValue = value; }
long AppGetStartValue() { return Start().startValue; }

// out must hold 12 bytes; values above INT_MAX print as 2147483647, negatives give "".
char* AppStartValueText(char* out, long value) {
  if (!out) return out;
  if (value < 0)
    out[0] = 0;
  else
    std::snprintf(out, 12, "%d", static_cast<int>(std::min<long>(value, INT_MAX)));
  return out;
}

// A null or empty argument keeps the folder stored before, so one path can be set without clearing
// the others.
void AppPathsSet(const char* programFolder, const char* companyPath, const char* baseDataFolder) {
  if (programFolder && *programFolder) Start().programFolder = programFolder;
  if (companyPath && *companyPath) Start().companyPath = companyPath;
  if (baseDataFolder && *baseDataFolder) Start().baseData = baseDataFolder;
}

// Reads the Linux /proc/self/exe link; when that fails, "." is used.
std::string AppProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

// Search order: the folder given to AppPathsSet, a non-empty QX_BASEDATA, a QXA4BASE directory
// beside the program, then QX_SOURCE_DATA_DIR when compiled in, else the QXA4BASE path even though
// it is not a directory.
std::string AppBaseDataFolder() {
  namespace fs = std::filesystem;
  if (!Start().baseData.empty()) return Start().baseData;
  if (const char* env = std::getenv("QX_BASEDATA"); env && *env) return env;
  std::error_code ec;
  fs::path beside = fs::path(AppProgramFolder()) / "QXA4BASE";
  if (fs::is_directory(beside, ec)) return beside.string();
#ifdef QX_SOURCE_DATA_DIR
  return QX_SOURCE_DATA_DIR;
#else
  return beside.string();
#endif
}

int AppLoadScreens(const char* name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = AppBaseDataFolder();
  // Only the folder's existence is tested here; the files inside are read later by FormDefLoad and
  // ScreenTextLoad.
  if (fs::is_directory(base, ec)) return 0;
  std::string text = "The screens (";
  text += name ? name : "form definitions";
  text += ") cannot be found: the folder " + base.string() + " is missing.\nPlease re-install the application.";
  // The message is built in UTF-8 and converted to code page 437 for the screen.
  MsgBoxShowStyle(0, oem::FromUtf8(text).c_str(), nullptr, kMsgStyleError, 0);
  return -1;
}

void AppFreeScreens() {}

void AppShutdown(int) {
  rv::Ui& ui = rv::State();
  // Loops over a copy of the list; each owner's impl is set to null, so a later WinClose on that
  // block finds it closed and does nothing. The int argument is ignored.
  for (WindowImpl* w : std::vector<WindowImpl*>(ui.windows)) {
    if (w->owner) w->owner->impl = nullptr;
    delete w;
  }
  ui.windows.clear();
  ScreenShutdown();
}
