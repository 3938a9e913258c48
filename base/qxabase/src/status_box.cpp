// The status box of long runs.
#include "qxabase/status_box.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "qxabase/messages.h"

namespace {

// Declared ahead so that Line can hold a Shows value; the enumerators are listed after WidthOf.
enum class Shows;

// One value slot in the box: where it is written, its mask, and what MakeLine works out once from
// that mask so that Render need not parse it again for each record.
struct Line {
  int row = 1;
  int column = 1;
  std::string mask;
  // Made from the mask once (MakeLine).
  int width = 0;
  // The mask without its trailing type letters; for integer conversions MakeLine rewrites it so
  // that it always takes a long.
  std::string format;
  Shows shows{};
  // A plain "%s", "%Ns" or "%-Ns": the text padded to `padTo` by hand, the
  // way printf would, without printf (the box shows a record a line).
  bool plainText = false;
  bool padLeft = false;
  int padTo = 0;
};

// The single box of the process; every entry point below goes through TheBox, and each screen
// write is dropped while `open` is false.
struct Box {
  bool open = false;
  Window window{};
  // A negative `left` centres the box on the screen when StatusBoxShow opens it.
  int top = 5, left = -1, rows = 5, width = 54;
  std::string title;
  std::string reportId;
  std::vector<Line> lines;
  // Incremented once per StatusBoxRecordList call, even while the box is closed; only
  // StatusBoxOpen resets it.
  long count = 0;
};

Box& TheBox() {
  static Box box;
  return box;
}

// The printf part of a mask without the trailing type letter ("%-10sC").
std::string PrintfOf(const std::string& mask) {
  std::string f = mask;
  while (!f.empty() && (f.back() == 'C' || f.back() == 'm' || f.back() == 'F')) f.pop_back();
  return f;
}

// The width a value takes on its line: the mask's width, or its picture's.
int WidthOf(const std::string& mask) {
  // Reads the digits after '%', skipping '-', up to the first other character: "%-10sC" gives 10,
  // "%8.2f" gives 8, and "%s" gives 0, which falls back to 10.
  if (!mask.empty() && mask[0] == '%') {
    int w = 0;
    for (std::size_t i = 1; i < mask.size(); ++i) {
      const char c = mask[i];
      if (c == '-') continue;
      if (c < '0' || c > '9') break;
      w = w * 10 + (c - '0');
    }
    return w > 0 ? w : 10;
  }
  return static_cast<int>(mask.size());
}

// How a line shows its value, worked out once from its mask.
enum class Shows { kDate, kText, kPrintfText, kPrintfReal, kChar, kPrintfInt };

Line MakeLine(int row, int column, std::string mask) {
  Line l;
  l.row = row;
  l.column = column;
  l.mask = std::move(mask);
  l.width = WidthOf(l.mask);
  l.format = PrintfOf(l.mask);
  // No leading '%' means the mask is a picture, not a printf format.
  if (l.format.empty() || l.format[0] != '%') {
    // A picture: a date picture shows a day number, any other the text.
    l.shows = l.mask.find('/') != std::string::npos ? Shows::kDate : Shows::kText;
    return l;
  }
  switch (l.format.back()) {
    case 's': {
      l.shows = Shows::kPrintfText;
      std::size_t i = 1;
      // For "%-12s": the '-' sets padLeft, i moves to 2, the digits give pad 12 and leave i at 4,
      // and 4 + 1 equals the size 5, so plainText is set. "%.5s" stops at '.', so it is not plain
      // and snprintf formats it.
      l.padLeft = i < l.format.size() && l.format[i] == '-';
      if (l.padLeft) ++i;
      int pad = 0;
      // Digit reading stops once pad reaches 1000; any digits still left then make plainText
      // false.
      while (i < l.format.size() && l.format[i] >= '0' && l.format[i] <= '9' && pad < 1000)
        pad = pad * 10 + (l.format[i++] - '0');
      l.plainText = i + 1 == l.format.size();
      l.padTo = pad;
      break;
    }
    case 'f':
    case 'e':
    case 'g': l.shows = Shows::kPrintfReal; break;
    case 'c': l.shows = Shows::kChar; break;
    case 'd':
    case 'i':
    case 'u':
    case 'x': {
      // Numbers are 32-bit in the records; "%ld" and "%lu" print them as long.
      l.shows = Shows::kPrintfInt;
      std::string& g = l.format;
      const std::size_t at = g.find_first_of("lh");
      // Drops everything from the first 'l' or 'h' up to the conversion letter, then puts one 'l'
      // back: "%5hu" gives "%5u" and then "%5lu", and "%d" gives "%ld". This matches the long that
      // Render passes.
      if (at != std::string::npos) g.erase(at, g.size() - 1 - at);
      g.insert(g.size() - 1, "l");
      break;
    }
    // Any other conversion letter shows the value as plain text through "%s".
    default: l.shows = Shows::kText; break;
  }
  return l;
}

// `text` padded with blanks to `width` (on the right when `left`, as "%-Ns"
// does) into `out` of `size` bytes, cut to fit as snprintf cuts.
void PadText(const char* text, int width, bool left, char* out, std::size_t size) {
  const std::size_t length = std::strlen(text);
  // For "abc" at width 6 the result is "   abc", or "abc   " when `left` is set. Text longer than
  // `width` is kept whole, and everything is cut to size - 1 bytes; size must be at least 1.
  const std::size_t full = std::max(length, static_cast<std::size_t>(std::max(width, 0)));
  const std::size_t blanks = full - length;
  const std::size_t kept = std::min(full, size - 1);
  for (std::size_t i = 0; i < kept; ++i) {
    const bool blank = left ? i >= length : i < blanks;
    out[i] = blank ? ' ' : text[left ? i : i - blanks];
  }
  out[kept] = '\0';
}

// The value's text into `out` (256 bytes), blank to the line's width for
// none.
void Render(const Line& l, const void* value, char* out) {
  constexpr std::size_t kSize = 256;
  // A missing value writes blanks of the line's width, so the previous record's text is wiped.
  if (value == nullptr) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(l.width, 0)), kSize - 1);
    std::memset(out, ' ', n);
    out[n] = '\0';
    return;
  }
  out[0] = '\0';
  switch (l.shows) {
    case Shows::kDate: DateToText(out, *static_cast<const std::int32_t*>(value)); break;
    case Shows::kText: std::snprintf(out, kSize, "%s", static_cast<const char*>(value)); break;
    case Shows::kPrintfText:
      if (l.plainText) {
        PadText(static_cast<const char*>(value), l.padTo, l.padLeft, out, kSize);
        break;
      }
      std::snprintf(out, kSize, l.format.c_str(), static_cast<const char*>(value));
      break;
    case Shows::kPrintfReal: std::snprintf(out, kSize, l.format.c_str(), *static_cast<const double*>(value)); break;
    case Shows::kChar: std::snprintf(out, kSize, "%c", *static_cast<const char*>(value)); break;
    case Shows::kPrintfInt:
      // Each integer value is read as a 32-bit number and widened to long, to match the 'l' that
      // MakeLine inserted.
      std::snprintf(out, kSize, l.format.c_str(), static_cast<long>(*static_cast<const std::int32_t*>(value)));
      break;
  }
}

// Pads shorter text to the line's width so that it overwrites a longer earlier value. Text at or
// beyond the width is written as it is; widths of 512 or more are padded in a heap string instead
// of the stack buffer.
void WriteLine(Box& b, const Line& l, int column, const char* text) {
  if (!b.open) return;
  const std::size_t n = std::strlen(text);
  if (static_cast<int>(n) >= l.width) {
    WinWriteAt(&b.window, l.row, column, text);
    return;
  }
  char shown[512];
  const auto width = static_cast<std::size_t>(l.width);
  if (width >= sizeof shown) {
    std::string wide(text, n);
    wide.append(width - n, ' ');
    WinWriteAt(&b.window, l.row, column, wide.c_str());
    return;
  }
  std::memcpy(shown, text, n);
  std::memset(shown + n, ' ', width - n);
  shown[width] = '\0';
  WinWriteAt(&b.window, l.row, column, shown);
}

void ShowCount(Box& b) {
  if (!b.open) return;
  char text[48] = "Records: ";
  constexpr std::size_t kLabel = sizeof "Records: " - 1;
  *std::to_chars(text + kLabel, text + sizeof text - 1, b.count).ptr = '\0';
  WinStatusText(&b.window, text);
}

// An explicit title wins; otherwise the report id is used.
std::string TitleOf(const Box& b) { return b.title.empty() ? b.reportId : b.title; }

}  // namespace

// Closes any open box first, which writes its transcript note, then resets all state, including
// title, report id, lines and count. Titles and fields must therefore be set after this call. Rows
// are lines + 2, so 0 lines gives 5; a width of 10 or less becomes 40.
int StatusBoxOpen(int top, int left, int, int lines, int width, int) {
  StatusBoxClose();
  Box& b = TheBox();
  b = Box{};
  b.top = top;
  b.left = left;
  b.rows = (lines > 0 ? lines : 3) + 2;
  b.width = width > 10 ? width : 40;
  return 0;
}

void StatusBoxTitle(int textNumber) { StatusBoxTitleText(TextGet(textNumber).c_str()); }

void StatusBoxTitleText(const char* title) {
  Box& b = TheBox();
  b.title = title ? title : "";
  if (b.open) WinSetTitle(&b.window, TitleOf(b).c_str());
}

void ProgressFormSet(const char* reportId) {
  Box& b = TheBox();
  b.reportId = reportId ? reportId : "";
  // A report id retitles the open window only when no explicit title has been set.
  if (b.open && b.title.empty()) WinSetTitle(&b.window, TitleOf(b).c_str());
}

void StatusBoxFields(const TagFormField* table, int sizeBytes) {
  Box& b = TheBox();
  b.lines.clear();
  // Without a size, at most 64 entries are read; reading also stops at the first entry whose
  // number is 0.
  const int limit = sizeBytes > 0 ? sizeBytes / static_cast<int>(sizeof(TagFormField)) : 64;
  for (int i = 0; table && i < limit && table[i].number != 0; ++i)
    b.lines.push_back(MakeLine(table[i].row > 0 ? table[i].row : 1, table[i].column > 0 ? table[i].column : 1,
                               std::string(table[i].mask, strnlen(table[i].mask, sizeof table[i].mask))));
}

void StatusBoxShow(int) {
  Box& b = TheBox();
  if (b.open) return;
  int rows = b.rows;
  // The window grows so that every line's row fits inside the border. With left < 0 it is centred:
  // 80 columns and width 54 give column 13. If WinOpen fails, the box stays closed and later
  // writes are ignored.
  for (const Line& l : b.lines) rows = std::max(rows, l.row + 2);
  const int left = b.left >= 0 ? b.left : std::max(0, (ScreenCols() - b.width) / 2);
  if (WinOpen(&b.window, b.top, left, rows, b.width, 1, 1, 32, TitleOf(b).c_str()) != 0) return;
  b.open = true;
  ShowCount(b);
  ScreenRefresh();
}

void StatusBoxLabel(int row, const char* text) {
  Box& b = TheBox();
  if (!b.open) StatusBoxShow(0);
  if (b.open && text) WinWriteAt(&b.window, row > 0 ? row : 1, 2, text);
}

void StatusBoxRecordList(int line, const std::vector<const void*>& values) {
  Box& b = TheBox();
  ++b.count;
  const std::size_t first = line > 0 ? static_cast<std::size_t>(line) : 0;
  char text[256];
  for (std::size_t i = 0; i < values.size() && first + i < b.lines.size(); ++i) {
    const Line& l = b.lines[first + i];
    Render(l, values[i], text);
    WriteLine(b, l, l.column, text);
  }
  ShowCount(b);
  AppIdle();
}

void StatusBoxLine(int line, int column, const char* text) {
  Box& b = TheBox();
  // An index outside the field table is ignored; a negative column uses the line's own, and null
  // text writes blanks.
  if (line < 0 || static_cast<std::size_t>(line) >= b.lines.size()) return;
  const Line& l = b.lines[static_cast<std::size_t>(line)];
  WriteLine(b, l, column >= 0 ? column : l.column, text ? text : "");
  AppIdle();
}

void StatusBoxMode(int mode) {
  if (mode == 1 && TheBox().open) ScreenRefresh();
}

long StatusBoxCount() { return TheBox().count; }

void StatusBoxClose() {
  Box& b = TheBox();
  if (!b.open) return;
  // With title "Posting" and 12 records the note reads "Posting: 12 records". Only `open` is
  // cleared, so StatusBoxCount still answers after the box closes.
  const std::string note = TitleOf(b) + ": " + std::to_string(b.count) + " records";
  WinClose(&b.window, 1);
  b.open = false;
  TranscriptNote("status box", note.c_str());
}
