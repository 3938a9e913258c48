// Range criteria: setting the ends and testing values against them.
#include "range_criteria.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "oemtext.h"
#include "ravadodo/text.h"

namespace {

// One less than the caption field's size, so a copied text always leaves its last byte zero.
constexpr std::size_t kTextMax = sizeof RangeCriterion::caption - 1;

// Zero-fills the whole field, then copies at most kTextMax bytes. A null text leaves the field
// empty, and a longer text is cut at kTextMax.
void CopyText(char (&field)[41], const char* text) {
  std::memset(field, 0, sizeof field);
  if (text) std::memcpy(field, text, strnlen(text, kTextMax));
}

// Only blanks are removed, so a tab at either end stays and makes the parsers below fail.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// A decimal number, blanks around it allowed.
bool ParseAmount(const char* text, double* out) {
  // Blanks are trimmed first, so strtod must then consume the whole text: " 12.5 " parses, but
  // "12.5x" fails because end stops at the x.
  const std::string value(Trim(text));
  if (value.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  // errno catches overflow such as "1e400", the end check rejects trailing characters, and
  // isfinite rejects the "inf" and "nan" that strtod accepts. An accepted value is kept rounded to
  // two places, the same rounding RangeMatchAmount applies to the values it tests.
  if (errno != 0 || end != value.c_str() + value.size() || !std::isfinite(v)) return false;
  *out = NumRound(v, 2);
  return true;
}

bool ParseCount(const char* text, std::int32_t* out) {
  const std::string value(Trim(text));
  if (value.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(value.c_str(), &end, 10);
  // Where long is wider than 32 bits, "3000000000" parses without ERANGE, and the explicit bounds
  // reject it.
  if (errno != 0 || end != value.c_str() + value.size() || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// A field filled to all 41 bytes has no terminator, so strnlen stops at the field's size.
std::string_view TextOf(const char (&field)[41]) { return std::string_view(field, strnlen(field, sizeof field)); }

}  // namespace

// Only a bad value chooses its message by kind: the invalid-date message for a date, the
// not-a-number message otherwise. Every other result, kRangeOk included, maps to the from-after-to
// message, so callers should pass only a failing result.
int RangeResultMessage(int result, RangeKind kind) {
  constexpr int kMsgInvalidDate = 13, kMsgFromAfterTo = 205, kMsgNotANumber = 1567;
  if (result != kRangeBadValue) return kMsgFromAfterTo;
  return kind == RangeKind::kDate ? kMsgInvalidDate : kMsgNotANumber;
}

// Stores caption, field id and both texts before parsing, so the criterion is filled even when the
// result is a failure. A blank end is open and is never parsed. Both ends must be set before from
// and to are ordered.
int RangeCriterionSet(RangeCriterion* c, int fieldId, const char* caption, RangeKind kind, const char* fromText,
                      const char* toText) {
  CopyText(c->caption, caption);
  // A field id outside the int16 range is truncated.
  c->fieldId = static_cast<std::int16_t>(fieldId);
  CopyText(c->fromText, fromText);
  CopyText(c->toText, toText);
  c->fromEmpty = StrIsBlank(c->fromText) ? 1 : 0;
  c->toEmpty = StrIsBlank(c->toText) ? 1 : 0;
  bool good = true;
  switch (kind) {
    case RangeKind::kDate:
      // DateFromText returning 0 is taken as an unreadable date.
      c->fromDate = c->fromEmpty ? 0 : DateFromText(c->fromText);
      c->toDate = c->toEmpty ? 0 : DateFromText(c->toText);
      good = (c->fromEmpty || c->fromDate != 0) && (c->toEmpty || c->toDate != 0);
      if (!good) return kRangeBadValue;
      if (c->fromEmpty || c->toEmpty) return kRangeOk;
      return c->fromDate > c->toDate ? kRangeFromAfterTo : kRangeOk;
    case RangeKind::kAmount:
      c->fromAmount = c->toAmount = 0;
      // The parse stands before "&& good", so the to end is still parsed after the from end fails.
      if (!c->fromEmpty) good = ParseAmount(c->fromText, &c->fromAmount) && good;
      if (!c->toEmpty) good = ParseAmount(c->toText, &c->toAmount) && good;
      if (!good) return kRangeBadValue;
      if (c->fromEmpty || c->toEmpty) return kRangeOk;
      return c->fromAmount > c->toAmount ? kRangeFromAfterTo : kRangeOk;
    case RangeKind::kCount:
      c->fromLong = c->toLong = 0;
      if (!c->fromEmpty) good = ParseCount(c->fromText, &c->fromLong) && good;
      if (!c->toEmpty) good = ParseCount(c->toText, &c->toLong) && good;
      if (!good) return kRangeBadValue;
      if (c->fromEmpty || c->toEmpty) return kRangeOk;
      return c->fromLong > c->toLong ? kRangeFromAfterTo : kRangeOk;
    case RangeKind::kText:
      if (c->fromEmpty || c->toEmpty) return kRangeOk;
      // The same rule as the tests below: "a" to "B" is a good range.
      return oem::CompareText(TextOf(c->fromText), TextOf(c->toText)) > 0 ? kRangeFromAfterTo : kRangeOk;
  }
  // Reached only for a kind outside the four cases.
  return kRangeOk;
}

// pastEnd becomes 1 only when the value sorts after the to end. A value below the from end fails
// with pastEnd 0.
bool RangeMatchText(const RangeCriterion& c, std::string_view value, int* pastEnd) {
  *pastEnd = 0;
  if (c.fromEmpty && c.toEmpty) return true;
  if (!c.fromEmpty && oem::CompareText(value, TextOf(c.fromText)) < 0) return false;
  if (c.toEmpty) return true;
  if (oem::CompareText(value, TextOf(c.toText)) > 0) {
    *pastEnd = 1;
    return false;
  }
  return true;
}

bool RangeMatchDate(const RangeCriterion& c, std::int32_t day, int* pastEnd) {
  *pastEnd = 0;
  if (c.fromEmpty && c.toEmpty) return true;
  if (!c.fromEmpty && day < c.fromDate) return false;
  if (c.toEmpty || day <= c.toDate) return true;
  *pastEnd = 1;
  return false;
}

bool RangeMatchAmount(const RangeCriterion& c, double amount, int* pastEnd) {
  *pastEnd = 0;
  if (c.fromEmpty && c.toEmpty) return true;
  const double a = NumRound(amount, 2);
  // NumEqual keeps a value that differs from an end only by rounding inside the range.
  if (!c.fromEmpty && a < c.fromAmount && !NumEqual(a, c.fromAmount)) return false;
  if (c.toEmpty) return true;
  return a <= c.toAmount || NumEqual(a, c.toAmount);
}

bool RangeMatchCount(const RangeCriterion& c, std::int32_t count, int* pastEnd) {
  *pastEnd = 0;
  if (c.fromEmpty && c.toEmpty) return true;
  if (!c.fromEmpty && count < c.fromLong) return false;
  if (c.toEmpty || count <= c.toLong) return true;
  *pastEnd = 1;
  return false;
}

// Removes a dash at position 5 and trailing blanks: "12345-6789" becomes "123456789", and "12345 "
// becomes "12345". A null text gives an empty string.
std::string ZipRangeEnd(const char* text) {
  std::string zip = text ? text : "";
  constexpr std::size_t kDash = 5;  // "ccccc-cccc"
  if (zip.size() > kDash && zip[kDash] == '-') zip.erase(kDash, 1);
  while (!zip.empty() && zip.back() == ' ') zip.pop_back();
  return zip;
}

int ZipRangeCriterionSet(RangeCriterion* c, int fieldId, const char* caption, const char* fromText,
                         const char* toText) {
  const std::string from = ZipRangeEnd(fromText), to = ZipRangeEnd(toText);
  // A null end stays null, so it is stored blank and open.
  const int result = RangeCriterionSet(c, fieldId, caption, RangeKind::kText, fromText ? from.c_str() : nullptr,
                                       toText ? to.c_str() : nullptr);
  // For example, from "123456789" and to "12345": the full compare puts from after to, but the
  // first five characters of from equal to, so the range is accepted.
  if (result != kRangeFromAfterTo) return result;
  // The from end lies past the to end only when it lies past every zip the
  // to end begins.
  return oem::CompareText(std::string_view(from).substr(0, to.size()), to) > 0 ? kRangeFromAfterTo : kRangeOk;
}

bool RangeMatchZip(const RangeCriterion& c, std::string_view value, int* pastEnd) {
  *pastEnd = 0;
  if (c.fromEmpty && c.toEmpty) return true;
  const std::string zip = ZipRangeEnd(std::string(value).c_str());
  if (!c.fromEmpty && oem::CompareText(zip, ZipRangeEnd(c.fromText)) < 0) return false;
  if (c.toEmpty) return true;
  const std::string to = ZipRangeEnd(c.toText);
  // The to end matches as a prefix: with to "12345", the value "123456789" compares as "12345" and
  // is inside.
  if (oem::CompareText(std::string_view(zip).substr(0, to.size()), to) <= 0) return true;
  // The first five characters are the same with the dash or without it.
  constexpr std::size_t kLead = 5;
  const std::size_t lead = std::min(kLead, to.size());
  // pastEnd is set only when the leading five characters already sort after the to end's. With to
  // "123456789", the value "123459999" fails, yet its lead "12345" is equal, so pastEnd stays 0.
  if (oem::CompareText(std::string_view(zip).substr(0, lead), std::string_view(to).substr(0, lead)) > 0) *pastEnd = 1;
  return false;
}
