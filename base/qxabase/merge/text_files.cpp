// The texts of statements, letters and labels: the company's own, or the
// installation's.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>

#include "../src/internal.h"
#include "oemtext.h"
#include "qxabase/app_block.h"
#include "qxabase/messages.h"
#include "qxabase/text_merge.h"
#include "ravadodo.h"

namespace {

constexpr const char* kTextFolder = "templates";
// A text larger than this is not a text of ours (the file is refused).
constexpr std::uintmax_t kTextMaxBytes = 1u << 20;

// Leaves lines untouched unless the file itself has been read. On success, lines holds one entry
// per line, converted from UTF-8.
int ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::error_code ec;
  // A missing path, or one that is not a regular file, is reported as not found, which lets
  // TextFileLoad fall back to the installation's text.
  if (!std::filesystem::is_regular_file(path, ec)) return kTextStatusNotFound;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kTextMaxBytes) return kTextStatusUnreadable;
  std::string text;
  if (!qxb::ReadTextFile(path, &text)) return kTextStatusUnreadable;
  lines->clear();
  std::size_t at = 0;
  // A final newline ends the loop without adding an empty line: "a\nb\n" gives two lines, and
  // "a\n\nb" gives three.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // A line that ends in CR LF loses its CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(oem::FromUtf8(line));
    // Too many lines refuses the whole file, and the lines read so far stay in the vector.
    if (lines->size() > static_cast<std::size_t>(kTextMaxLines)) return kTextStatusUnreadable;
    at = end + 1;
  }
  return 0;
}

}  // namespace

int TextFileInit() { return 0; }

// Allows 1 to 32 letters, digits, '-', '_' and '.', not starting with '.', so a name cannot hold a
// path separator or begin with "..".
bool TextNameValid(const char* name) {
  if (name == nullptr || *name == '\0' || *name == '.') return false;
  const std::size_t n = std::strlen(name);
  if (n > 32) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
}

// Gives "" for an invalid name, and TextFileSave relies on that.
std::string TextFileCompanyPath(const char* name) {
  if (!TextNameValid(name)) return "";
  const SharedAppBlock* app = SharedAppBlockGet();
  return qxb::JoinPath(qxb::JoinPath(app->companyPath, kTextFolder), name);
}

std::string TextFileDefaultPath(const char* name) {
  if (!TextNameValid(name)) return "";
  return qxb::DataFile(kTextFolder, name);
}

// Tries the company's copy first and reads the installation's copy only when the company has none.
// Any other failure of the company's copy is returned as it is, not hidden by the default.
// fromCompany tells which copy was read.
int TextFileLoad(const char* name, std::vector<std::string>* lines, bool* fromCompany) {
  if (fromCompany) *fromCompany = false;
  if (!TextNameValid(name) || lines == nullptr) return kTextStatusNotFound;
  try {
    const std::string own = TextFileCompanyPath(name);
    int status = ReadLines(own, lines);
    if (status == 0) {
      if (fromCompany) *fromCompany = true;
      return 0;
    }
    if (status != kTextStatusNotFound) return status;
    return ReadLines(TextFileDefaultPath(name), lines);
  } catch (const std::bad_alloc&) {
    return kTextStatusNoMemory;
  }
}

// Drops the block's earlier contents first. On failure the block stays closed with no lines, and
// its status holds the error.
int TextFileOpen(int /*mode*/, int lineSize, int /*bufferSize*/, const char* name, TextFileBlock* block) {
  if (block == nullptr) return kTextStatusNotOpen;
  TextFileClose(block);
  // A lineSize of 0 or 1 would leave no room for text, so 512 is used instead.
  block->lineSize = lineSize > 1 ? lineSize : 512;
  block->name = name ? name : "";
  block->status = TextFileLoad(name, &block->lines, &block->companyText);
  if (block->status != 0) {
    block->lines.clear();
    return block->status;
  }
  block->path = block->companyText ? TextFileCompanyPath(name) : TextFileDefaultPath(name);
  // Lines are cut here to lineSize minus one characters, capped at kTextMaxLineLength, so
  // TextFileRead never has to cut further.
  const std::size_t longest = static_cast<std::size_t>(std::min(block->lineSize - 1, kTextMaxLineLength));
  for (std::string& line : block->lines)
    if (line.size() > longest) line.resize(longest);
  block->next = 0;
  block->open = true;
  return 0;
}

// Hands out the lines in order, one per call, into a buffer that must hold lineSize bytes. After
// the last line it returns kTextStatusEnd until TextFileRewind. Each result is also kept in the
// block's status.
int TextFileRead(TextFileBlock* block, char* line) {
  if (block == nullptr || !block->open) {
    if (line) *line = '\0';
    if (block) block->status = kTextStatusNotOpen;
    return kTextStatusNotOpen;
  }
  if (block->next >= block->lines.size()) {
    if (line) *line = '\0';
    block->status = kTextStatusEnd;
    return kTextStatusEnd;
  }
  const std::string& text = block->lines[block->next++];
  if (line) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(block->lineSize - 1));
    std::memcpy(line, text.data(), n);
    line[n] = '\0';
  }
  block->status = 0;
  return 0;
}

int TextFileRewind(TextFileBlock* block) {
  if (block) block->next = 0;
  return 0;
}

int TextFileLineCount(const TextFileBlock* block) {
  return block && block->open ? static_cast<int>(block->lines.size()) : 0;
}

void TextFileClose(TextFileBlock* block) {
  if (block == nullptr) return;
  block->open = false;
  block->lines.clear();
  block->next = 0;
}

bool TextIsBlank(const char* line) {
  if (line == nullptr) return true;
  for (const char* p = line; *p; ++p)
    if (*p != ' ' && *p != '\t') return false;
  return true;
}

// Always writes the company's copy, even when the text was loaded from the installation's. Returns
// 0 on success, or 1 after showing the reason in an error box.
int TextFileSave(const char* name, const std::vector<std::string>& lines) {
  const std::string path = TextFileCompanyPath(name);
  std::string why;
  if (path.empty()) {
    why = "the name is not a plain file name";
  } else {
    try {
      std::error_code ec;
      const std::filesystem::path target(path);
      std::filesystem::create_directories(target.parent_path(), ec);
      if (ec) {
        why = ec.message();
      } else {
        // Written beside the text and renamed over it: a text is never left half written.
        const std::string temporary = path + ".new";
        {
          std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
          for (const std::string& line : lines) out << oem::ToUtf8(line) << '\n';
          out.flush();
          // errno may be 0 after a stream failure, and EIO then supplies a message.
          if (!out) why = std::strerror(errno ? errno : EIO);
        }
        if (why.empty()) {
          std::filesystem::rename(temporary, target, ec);
          if (ec) why = ec.message();
        }
        // A leftover temporary is removed. The error code is reused here and its result is
        // ignored.
        if (!why.empty()) std::filesystem::remove(temporary, ec);
      }
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  if (why.empty()) return 0;
  const std::string text = "The text " + std::string(name ? name : "") + " could not be saved:\n" + path + "\n" +
                           why + ".";
  qxb::ShowBox(text, kCaptionError, nullptr, 1, 0);
  return 1;
}
