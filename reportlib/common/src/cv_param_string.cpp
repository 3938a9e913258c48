// The customer/vendor reports' parameter string and saved run.
#include "cv_param_string.h"

#include <cstring>
#include <string>
#include <string_view>

#include "qxabase/messages.h"
#include "ravadodo/text.h"
#include "param_dates.h"
#include "report_frame.h"
#include "selection_words.h"

namespace {

// The code's length in its key form, which is 11 bytes blank-padded.
constexpr std::size_t kCodeChars = 10;

// A range end as entered: at most 40 characters, NUL-ended.
ParamStatus StoreRangeText(char (&field)[41], std::string_view value, std::int32_t* emptyFlag) {
  // A value that is too long is refused before the field is touched, so the old text stays.
  if (value.size() > sizeof field - 1) return ParamStatus::kValueTooLong;
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.data(), value.size());
  // The flag is 1 when the stored text is blank, and 0 otherwise.
  if (emptyFlag) *emptyFlag = StrIsBlank(field) ? 1 : 0;
  return ParamStatus::kOk;
}

}  // namespace

// Handles one key of the parameter string at a time, writing into record(). It returns kNoRecord
// when there is no record and kUnknownKey for any key not matched below.
ParamStatus CCustVendParamString::SetParam(std::string_view key, std::string_view value) {
  CustVendReportParams* r = record();
  if (r == nullptr) return ParamStatus::kNoRecord;

  if (key == "input") return StoreKeyword(r->input, value);
  if (key == "output") return StoreText(r->output, value);

  // Either key points the sort range at the code field and rewrites its caption, so it replaces
  // any sortfld given earlier.
  if (key == "cvbeg" || key == "cvend") {
    if (value.size() > kCodeChars) return ParamStatus::kValueTooLong;
    RangeCriterion& range = r->sortRange;
    range.fieldId = kCvFieldCode;
    std::memset(range.caption, 0, sizeof range.caption);
    std::strcpy(range.caption, vendor_ ? "Vendor Code" : "Customer Code");
    // The code in key form: blank-padded to the key's 11 bytes.
    char code[kCodeChars + 2] = {};
    std::memset(code, ' ', kCodeChars + 1);
    // For example, "AB" becomes "AB" followed by nine blanks, 11 characters, with code[11] left as
    // the NUL end.
    std::memcpy(code, value.data(), value.size());
    if (key == "cvbeg") return StoreRangeText(range.fromText, code, &range.fromEmpty);
    return StoreRangeText(range.toText, code, &range.toEmpty);
  }

  // The four characters after the prefix choose the member: "sortfrom" gives "from", and any other
  // ending such as "sortby" is refused.
  RangeCriterion* range = key.starts_with("sort") ? &r->sortRange : key.starts_with("rank") ? &r->rankRange : nullptr;
  if (range != nullptr) {
    const std::string_view part = key.substr(4);
    if (part == "fld") return StoreRangeText(range->caption, value, nullptr);
    if (part == "from") return StoreRangeText(range->fromText, value, &range->fromEmpty);
    if (part == "to") return StoreRangeText(range->toText, value, &range->toEmpty);
    return ParamStatus::kUnknownKey;
  }

  if (key == "closedate") {
    std::int32_t day = 0;
    const ParamStatus status = ParseDate(value, day);
    if (status != ParamStatus::kOk) return status;
    // An empty date parses to 0 and is refused.
    if (day == 0) return ParamStatus::kBadValue;  // an aging date is required
    r->closedate = day;
    return ParamStatus::kOk;
  }

  // The remaining keys all take an integer parsed once here.
  std::int32_t number = 0;
  const bool numeric = key == "type" || key == "agedby" || key == "incfpaid" || key == "consadv" ||
                       key == "dayspast" || key == "dpdfrom" || key == "dpdto";
  if (!numeric) return ParamStatus::kUnknownKey;
  const ParamStatus status = ParseNumber(value, number);
  if (status != ParamStatus::kOk) return status;
  if (key == "type") {
    if (number < kAgingSummary || number > kAgingAudit) return ParamStatus::kBadValue;
    r->type = static_cast<std::uint8_t>(number);
  } else if (key == "agedby") {
    // The letter comes as its character code: 68 for 'D', 84 for 'T'.
    if (number != 'D' && number != 'T') return ParamStatus::kBadValue;
    r->agedby = static_cast<char>(number);
  } else if (key == "incfpaid") {
    r->incfpaid = number != 0 ? 1 : 0;
  } else if (key == "consadv") {
    r->consadv = number != 0 ? 1 : 0;
  } else if (key == "dayspast") {
    // Only a positive number turns the filter on, so -1 turns it off.
    r->dayspast = number > 0 ? 1 : 0;
  } else if (key == "dpdfrom") {
    r->dpdfrom = number;
  } else {
    r->dpdto = number;
  }
  return ParamStatus::kOk;
}

// Turns the sort and rank captions into field ids and checks their ends. A blank caption leaves
// that range as it is. which is set before the lookup, so on failure it names the range that
// failed. An unknown caption returns -1, and any other failure returns SetRangeCriterion's code.
int ResolveCustVendRanges(CustVendReportParams* params, const char** which) {
  const int vendorReport = !IsCustomerReport(params);
  struct Slot {
    RangeCriterion* range;
    const char* name;
  } slots[] = {{&params->sortRange, "sort"}, {&params->rankRange, "rank"}};
  for (const Slot& s : slots) {
    if (StrIsBlank(s.range->caption)) continue;
    const int id = vendorReport ? VendFieldIdByName(s.range->caption) : CustFieldIdByName(s.range->caption);
    if (which) *which = s.name;
    if (id < 0) return -1;
    // A copy, so the texts passed in are not the buffers that SetRangeCriterion is rewriting in
    // s.range.
    const RangeCriterion entered = *s.range;
    const int result = SetRangeCriterion(params, s.range, id, entered.fromEmpty ? nullptr : entered.fromText,
                                         entered.toEmpty ? nullptr : entered.toText);
    if (result != kRangeOk) return result;
  }
  return kRangeOk;
}

// Writes the input keyword and the six range keys, plus eight aging keys when aging is set. The &&
// chain stops at the first write that fails and returns false.
bool WriteCustVendSavedRun(const CustVendReportParams* p, bool aging, CReportParamString* out) {
  auto text = [](const char (&field)[41]) { return std::string_view(field, strnlen(field, sizeof field)); };
  bool ok = out->WriteParam("input", "usersel", true) && out->WriteParam("sortfld", text(p->sortRange.caption), false) &&
            out->WriteParam("sortfrom", text(p->sortRange.fromText), false) &&
            out->WriteParam("sortto", text(p->sortRange.toText), false) &&
            out->WriteParam("rankfld", text(p->rankRange.caption), false) &&
            out->WriteParam("rankfrom", text(p->rankRange.fromText), false) &&
            out->WriteParam("rankto", text(p->rankRange.toText), false);
  if (ok && aging) {
    ok = out->WriteDateParam("closedate", p->closedate, false) && out->WriteIntParam("type", p->type, false) &&
         out->WriteIntParam("agedby", static_cast<unsigned char>(p->agedby), false) &&
         out->WriteIntParam("incfpaid", p->incfpaid, false) && out->WriteIntParam("consadv", p->consadv, false) &&
         out->WriteIntParam("dayspast", p->dayspast, false) && out->WriteIntParam("dpdfrom", p->dpdfrom, false) &&
         out->WriteIntParam("dpdto", p->dpdto, false);
  }
  return ok;
}

// Describes the run by the screen's form number and field numbers: fields 1 and 14 for the ranges,
// and 30 to 37 for the aging answers.
std::string CustVendSelectionWords(const CustVendReportParams* p, bool aging) {
  // The screens' forms and field numbers (cv_param_screen.cpp).
  SelectionWords words(aging ? 383 : 384);
  words.Range(1, p->sortRange).Range(14, p->rankRange);
  if (!aging) return words.Text();
  char date[16] = {};
  ParamDateToText(p->closedate, date, sizeof date);
  words.Item(30, date);
  words.Item(31, p->type == kAgingDetail ? "Detail" : p->type == kAgingSummary ? "Summary" : "Audit");
  words.Item(32, p->agedby == 'D' ? "Due Date" : "Invoice Date");
  words.Item(33, SelectionWords::YesNo(p->incfpaid != 0));
  words.Item(34, SelectionWords::YesNo(p->consadv != 0));
  words.Item(35, SelectionWords::YesNo(p->dayspast != 0));
  // The day range is described only when the filter is on.
  if (p->dayspast) {
    words.Item(36, std::to_string(p->dpdfrom));
    words.Item(37, std::to_string(p->dpdto));
  }
  return words.Text();
}

// Starts from the menu's initial values, applies the preset text through the parser, then resolves
// the ranges. It returns true only when all of these succeed, and every refusal shows its own
// message.
bool PrepareCustVendParams(int menuId, int vendor, const char* text, CustVendReportParams* params) {
  InitCustVendParams(menuId, params);
  CCustVendParamString parser(vendor);
  if (!ApplyReportPreset(&parser, text, params)) return false;
  // Starts at "sort" and is changed only by ResolveCustVendRanges when it reaches a range with a
  // caption.
  const char* which = "sort";
  const int ranges = ResolveCustVendRanges(params, &which);
  // The days past due are a range too (a "to" of 0 has no end).
  if (ranges == kRangeOk && DaysPastDueReversed(*params)) {
    RefuseReportRun(205);
    return false;
  }
  if (ranges == kRangeOk) return true;
  if (ranges == kRangeFromAfterTo) {
    RefuseReportRun(205);
  } else if (ranges == kRangeBadValue) {
    ShowBadParameters(std::string("the ") + which + " range holds a value that is not a date or a number.");
  } else {
    const RangeCriterion& r = std::string_view(which) == "sort" ? params->sortRange : params->rankRange;
    // The caption as typed, leading blanks and all: they may be why it names no field.
    std::string caption(r.caption, strnlen(r.caption, sizeof r.caption));
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    ShowBadParameters(std::string("the ") + which + " field \"" + caption + "\" is not a field of this report.");
  }
  return false;
}
