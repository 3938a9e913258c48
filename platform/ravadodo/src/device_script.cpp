// The script device: keys from a key script, a transcript of what was shown.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "internal.h"
#include "ravadodo/app.h"
#include "ravadodo/keys.h"

namespace rv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A word longer than any key name or click is kept only this far, for the
// message that refuses it.
constexpr std::size_t kLongestWord = 64;

// "row,col)" of a click: two whole numbers that fit an int (a number too
// long for one is refused, not wrapped).
bool ParseClick(std::string_view text, int* row, int* col) {
  const char* p = text.data();
  const char* end = p + text.size();
  auto [afterRow, e1] = std::from_chars(p, end, *row);
  if (e1 != std::errc() || afterRow == end || *afterRow != ',') return false;
  auto [afterCol, e2] = std::from_chars(afterRow + 1, end, *col);
  return e2 == std::errc() && afterCol + 1 == end && *afterCol == ')';
}

}  // namespace

bool KeyScriptReader::Next(ScriptToken* out) {
  if (!in_ || !error_.empty()) return false;
  for (;;) {
    if (quoted_) {
      if (QuotedCharacter(out)) return true;
      if (!error_.empty()) return false;
      continue;
    }
    const int c = in_->sbumpc();
    if (c == Traits::eof()) return false;
    if (c == '\n') {
      ++line_;
      continue;
    }
    if (IsBlank(static_cast<char>(c))) continue;
    if (c == '#') {
      for (int d = in_->sgetc(); d != Traits::eof() && d != '\n'; d = in_->snextc()) {
      }
      continue;
    }
    if (c == '"') {
      quoted_ = true;
      closed_ = false;
      continue;
    }
    std::string word(1, static_cast<char>(c));
    bool cut = false;
    for (int d = in_->sgetc(); d != Traits::eof() && !IsBlank(static_cast<char>(d)) && d != '#'; d = in_->snextc()) {
      if (word.size() < kLongestWord) word += static_cast<char>(d);
      else cut = true;
    }
    ScriptToken t;
    t.line = line_;
    if (cut) return Fail("\"" + word + "...\" is not a key name (write text in double quotes)");
    if (word == "Break" || word == "break") {
      t.kind = ScriptToken::kBreak;
      t.key = kKeyEsc;
    } else if (word.rfind("Click(", 0) == 0 || word.rfind("click(", 0) == 0) {
      int r = 0, col = 0;
      if (!ParseClick(std::string_view(word).substr(6), &r, &col)) return Fail("write a click as Click(row,col)");
      t.kind = ScriptToken::kClick;
      t.key = kKeyMouse;
      t.row = r;
      t.col = col;
    } else {
      KeyCode k = KeyFromName(word);
      if (k < 0) return Fail("\"" + word + "\" is not a key name (write text in double quotes)");
      t.key = k;
    }
    *out = t;
    return true;
  }
}

bool KeyScriptReader::Fail(const std::string& what) {
  error_ = "key script line " + std::to_string(line_) + ": " + what;
  return false;
}

// The bytes of the quoted text (backslash escapes undone) are read ahead
// only as far as one character can reach; each character of the text is a
// key (UTF-8 -> code page 437), one that cannot be typed a refusal.
bool KeyScriptReader::QuotedCharacter(ScriptToken* out) {
  while (!closed_ && pending_.size() < 4) {
    int c = in_->sbumpc();
    if (c == Traits::eof()) break;
    if (c == '"') {
      closed_ = true;
      break;
    }
    if (c == '\\') {
      const int d = in_->sbumpc();
      if (d != Traits::eof()) c = d;
    }
    pending_.push_back({static_cast<char>(c), line_});
    if (c == '\n') ++line_;
  }
  if (pending_.empty()) {
    if (!closed_) return Fail("a quoted text is not closed");
    quoted_ = false;
    return false;
  }
  std::string bytes;
  for (const auto& [byte, line] : pending_) bytes += byte;
  std::size_t at = 0;
  const char32_t ch = oem::NextUtf8(bytes, &at);
  ScriptToken t;
  t.line = pending_.front().second;
  t.key = TypedByte(ch);
  if (t.key < 0) {
    t.kind = ScriptToken::kRefused;
    t.key = 0;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[0]));
    t.refusal = ch == oem::kNotACharacter
                    ? std::string("the byte ") + byte + " (line " + std::to_string(t.line) +
                          ") is not UTF-8 and cannot be typed"
                    : "\"" + bytes.substr(0, at) + "\" (line " + std::to_string(t.line) +
                          ") cannot be typed: code page 437, the books' character set, has no such character";
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  *out = t;
  return true;
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptToken>* out, std::string* error) {
  std::istringstream in(text);
  KeyScriptReader reader(in.rdbuf());
  for (ScriptToken t; reader.Next(&t);) out->push_back(t);
  if (reader.error().empty()) return true;
  if (error) *error = reader.error();
  return false;
}

namespace {

// Whether the script in `in` reads to its end without an error, read as the
// device reads it (in memory that does not grow with the script).
std::string CheckKeyScript(std::streambuf* in) {
  KeyScriptReader reader(in);
  for (ScriptToken t; reader.Next(&t);) {
  }
  return reader.error();
}

// Keys are read from the script as the program asks for them, never held
// all at once: a script of any size needs the memory of one key.
class ScriptDevice : public Device {
 public:
  // `usable` false: the script could not be read or parsed, so no key will
  // come; the run is then one without keys (Closed), not one whose user
  // closed the window.  `keys` may be null: no key at all.
  ScriptDevice(std::unique_ptr<std::istream> keys, FILE* transcript, bool usable = true)
      : keys_(std::move(keys)), reader_(keys_ ? keys_->rdbuf() : nullptr), transcript_(transcript), usable_(usable) {}
  ~ScriptDevice() override { Shutdown(); }

  bool Scripted() const override { return true; }
  bool Closed() const override { return !usable_; }
  // A script that could not be used was told of when the device was made.
  const char* NoKeysReason() const override { return usable_ ? Device::NoKeysReason() : nullptr; }
  void Size(int* rows, int* cols) override {
    *rows = kScreenRows;
    *cols = kScreenColumns;
  }
  void Present(const Frame&) override {}

  KeyCode Read() override {
    SkipRefused();
    if (!Fetch()) return kKeyClose;
    fetched_ = false;
    if (next_.kind == ScriptToken::kClick) {
      State().clickRow = next_.row;
      State().clickCol = next_.col;
    }
    return next_.key;
  }

  KeyCode Poll() override {
    SkipRefused();
    if (!Fetch()) return kKeyClose;
    if (next_.kind == ScriptToken::kBreak) {
      fetched_ = false;
      return kKeyEsc;
    }
    return 0;
  }

  void Shutdown() override {
    if (transcript_) {
      std::fclose(transcript_);
      transcript_ = nullptr;
    }
  }

  bool Transcribes() const override { return transcript_ != nullptr; }

  void Transcript(const std::string& text) override {
    if (!transcript_) return;
    std::fwrite(text.data(), 1, text.size(), transcript_);
    std::fflush(transcript_);
  }

 private:
  // The next token into next_, read when none is waiting; false when the
  // script has run out.  A script that went bad after it was checked (it
  // changed meanwhile) ends there, said in the transcript.
  bool Fetch() {
    if (fetched_) return true;
    if (ended_) return false;
    fetched_ = reader_.Next(&next_);
    if (!fetched_) {
      ended_ = true;
      if (!reader_.error().empty()) Transcript("error: " + reader_.error() + "\n");
    }
    return fetched_;
  }

  // Characters that could not be typed are passed over, each said in the
  // transcript at the place it came in the script.
  void SkipRefused() {
    for (; Fetch() && next_.kind == ScriptToken::kRefused; fetched_ = false)
      Transcript("refused: " + next_.refusal + "\n");
  }

  std::unique_ptr<std::istream> keys_;
  KeyScriptReader reader_;
  ScriptToken next_;
  bool fetched_ = false;  // next_ holds a token not yet handed out
  bool ended_ = false;
  FILE* transcript_;
  bool usable_;
};

// Neither a terminal nor a key script: a script that has run out before it
// began, still writing its transcript when one is named.
class ClosedDevice : public ScriptDevice {
 public:
  explicit ClosedDevice(FILE* transcript) : ScriptDevice(nullptr, transcript) {}
  bool Closed() const override { return true; }
};

// `path` as the user meant it: a relative one from the user's folder, which
// the launcher names in QX_START_FOLDER (it starts the program in the
// program's own folder), else from the current folder.
std::string UsersPath(const char* path) {
  const std::string given = path ? path : "";
  if (given.empty() || given[0] == '/') return given;
  const char* start = std::getenv("QX_START_FOLDER");
  if (start && start[0] == '/') return std::string(start) + "/" + given;
  return given;
}

FILE* OpenTranscript(const char* path) {
  if (!path || !*path) return nullptr;
  const std::string file = UsersPath(path);
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) std::fprintf(stderr, "cannot write the transcript %s\n", file.c_str());
  return f;
}

// A device for a script that cannot be used: it says why, on standard
// error and in the transcript, and runs without keys, so that nothing the
// script was to do is done blindly.
std::unique_ptr<Device> UnusableScript(const std::string& why, const char* transcriptPath) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  auto dev = std::make_unique<ScriptDevice>(nullptr, OpenTranscript(transcriptPath), false);
  dev->Transcript("error: " + why + "\n");
  return dev;
}

}  // namespace

std::unique_ptr<Device> MakeScriptDevice(const std::string& keysText, const char* transcriptPath) {
  auto keys = std::make_unique<std::istringstream>(keysText);
  // A damaged script must not drive the program blindly: it is read through
  // once first, and one that is wrong anywhere drives nothing.
  if (std::string error = CheckKeyScript(keys->rdbuf()); !error.empty()) return UnusableScript(error, transcriptPath);
  keys->clear();
  keys->seekg(0);
  return std::make_unique<ScriptDevice>(std::move(keys), OpenTranscript(transcriptPath));
}

std::unique_ptr<Device> MakeScriptDeviceFromEnv() {
  const std::string path = UsersPath(std::getenv("QX_KEYS"));
  const char* transcriptPath = std::getenv("QX_TRANSCRIPT");
  // A folder opens as a file would and reads as nothing: it is no script.
  std::error_code ec;
  const bool folder = std::filesystem::is_directory(path, ec);
  auto keys = std::make_unique<std::ifstream>();
  if (!folder) keys->open(path, std::ios::binary);
  if (folder || !*keys) {
    // No key will come: the run does nothing that waits for one.
    const int why = folder ? EISDIR : errno;
    std::fprintf(stderr, "%s: cannot read the key script %s: %s\n", program_invocation_short_name, path.c_str(),
                 std::strerror(why));
    auto dev = std::make_unique<ScriptDevice>(nullptr, OpenTranscript(transcriptPath), false);
    dev->Transcript("error: cannot read the key script " + path + "\n");
    return dev;
  }
  // Read through once to check it, then again key by key as the program
  // asks: the file is never held in memory.
  if (std::string error = CheckKeyScript(keys->rdbuf()); !error.empty()) return UnusableScript(error, transcriptPath);
  keys->clear();
  keys->seekg(0);
  if (!*keys) return UnusableScript("cannot read the key script " + path + " again", transcriptPath);
  return std::make_unique<ScriptDevice>(std::move(keys), OpenTranscript(transcriptPath));
}

std::unique_ptr<Device> MakeClosedDevice() {
  return std::make_unique<ClosedDevice>(OpenTranscript(std::getenv("QX_TRANSCRIPT")));
}

}  // namespace rv
