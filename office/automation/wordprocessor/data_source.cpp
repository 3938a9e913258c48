/*
 * Turns a delimited mail-merge text into a DataSource of field names and records, and reads such a
 * file whole before parsing it. ParseDataSource drops a leading byte-order mark, refuses text that
 * is not UTF-8, and picks the delimiter from the first record. It then scans the text record by
 * record, counting lines so that each error can name a line. The first record becomes the trimmed
 * field names, and every later record is fitted to that width. *out is assigned only after every
 * record has passed.
 */
#include "automation/wordprocessor/data_source.h"

#include "automation/wordprocessor/files.h"
#include "automation/wordprocessor/text.h"

namespace qx::automation::wordprocessor {

namespace {

// Data sources are read whole; a mailing list of this size is far beyond
// what a merge is for, and the limit keeps a wrong file from eating memory.
constexpr std::size_t kMaxDataSourceBytes = std::size_t(256) << 20;

// Strips only spaces and tabs, so a CR or other whitespace stays part of the text.
std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Looks only at the first record. A tab outside quotes there makes the delimiter a tab, while
// reaching an unquoted line break or the end gives a comma. For example, "a,b\tc" gives a tab and
// "\"a\tb\",c" gives a comma.
char DelimiterOf(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '\n' || c == '\r')) break;
    else if (!quoted && c == '\t') return '\t';
  }
  return ',';
}

// "The data source "cust.txt", line 5, <what>"
std::string AtLine(std::string_view name, std::size_t line, std::string_view what) {
  std::string text = "The data source ";
  if (!name.empty()) text += "\"" + std::string(name) + "\", ";
  return text + "line " + std::to_string(line) + ", " + std::string(what);
}

}  // namespace

int DataSource::FieldIndex(std::string_view name) const {
  // Field names were trimmed when parsed, so trimming the wanted name too lets " Name " find
  // "Name"; the scan returns the earliest of duplicate headings.
  const std::string wanted = Trim(name);
  if (wanted.empty()) return -1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (EqualIgnoringAsciiCase(fields[i], wanted)) return static_cast<int>(i);
  }
  return -1;
}

std::string ParseDataSource(std::string_view text, std::string_view name, DataSource* out) {
  // Strips a leading UTF-8 byte-order mark, so it never joins the first field name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const std::size_t bad = InvalidUtf8At(text); bad != std::string_view::npos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < bad; ++i) line += text[i] == '\n';
    return AtLine(name, line, "is not UTF-8 text: save it with the UTF-8 encoding.");
  }
  const char delimiter = DelimiterOf(text);

  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> rowLines;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    // One record.
    const std::size_t startLine = line;
    std::vector<std::string> row;
    std::string field;
    bool endOfRecord = false;
    // A line break at the start of a record is an empty line and adds no record; CR LF counts as
    // one break.
    if (text[i] == '\n' || text[i] == '\r') {  // an empty line
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      ++line;
      continue;
    }
    while (!endOfRecord) {
      field.clear();
      // In a quoted field a doubled quote gives one quote and a single quote closes the field.
      // Line breaks stay in the value and are counted: LF counts, and CR counts only when no LF
      // follows, so CR LF counts once.
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) return AtLine(name, startLine, "has a quoted field that is never closed.");
          const char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          else if (c == '\r' && (i >= text.size() || text[i] != '\n')) ++line;
          field += c;
        }
        // After a closing quote only a delimiter, a line break or the end may follow, so "\"a\"b"
        // is refused.
        if (i < text.size() && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
          return AtLine(name, line, "has text after the closing quote of a field.");
        }
      } else {
        while (i < text.size() && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') field += text[i++];
      }
      row.push_back(field);
      // After a delimiter the loop reads another field, so a trailing delimiter gives an empty
      // last value.
      if (i < text.size() && text[i] == delimiter) {
        ++i;
        continue;
      }
      // End of the record: a line break or the end of the text.
      if (i < text.size()) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        ++line;
      }
      endOfRecord = true;
    }
    rows.push_back(std::move(row));
    rowLines.push_back(startLine);
  }

  // Reached when the text is empty or holds only line breaks.
  if (rows.empty()) {
    return "The data source " + (name.empty() ? std::string() : "\"" + std::string(name) + "\" ") +
           "is empty: its first line must name the fields.";
  }
  DataSource parsed;
  for (const std::string& header : rows[0]) parsed.fields.push_back(Trim(header));
  const std::size_t width = parsed.fields.size();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string>& row = rows[r];
    // Extra values are accepted only when all are empty. With a three-name header, "a,b,c,," is
    // kept as a,b,c, while "a,b,c,d" is refused and reported as having 4 fields.
    if (row.size() > width) {
      for (std::size_t k = width; k < row.size(); ++k) {
        if (!row[k].empty()) {
          return AtLine(name, rowLines[r], "has " + std::to_string(row.size()) + " fields; the first line names " +
                                         std::to_string(width) + ".");
        }
      }
    }
    // Pads a short record with empty values, or cuts the empty extras, so every record has exactly
    // the header's width.
    row.resize(width);
    parsed.records.push_back(std::move(row));
  }
  *out = std::move(parsed);
  return {};
}

std::string ReadDataSource(const std::string& path, DataSource* out) {
  std::string bytes;
  // The file's path becomes the source name in every parse error.
  if (std::string error = ReadWholeFile(path, kMaxDataSourceBytes, &bytes); !error.empty()) {
    return "The data source cannot be read: " + error;
  }
  return ParseDataSource(bytes, path, out);
}

}  // namespace qx::automation::wordprocessor
