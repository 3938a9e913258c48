// The pieces the report selection screens share.
#include "selection_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qxabase/form_helpers.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "records/dictionary.h"

namespace {

constexpr int kMsgInvalidDate = 13;
constexpr int kMsgAccountNotOnFile = 89;
constexpr int kMsgFromAfterTo = 205;
// Returned by the checks below after showing an error message; 0 accepts the field.
constexpr int kStay = 0x20;
constexpr int kStateNormal = 0;
constexpr int kStateOutOfUse = 2;

}  // namespace

// Slot f-1 holds field f with value code 20*f, so field 3 goes to slot 2 with code 60. The array
// needs lastField entries, and a null kindOf makes every field text.
void FillMruFields(TAG_REPORT_MRU_FIELD* fields, int lastField, std::uint32_t (*kindOf)(int field)) {
  for (int f = 1; f <= lastField; ++f) {
    TAG_REPORT_MRU_FIELD& r = fields[f - 1];
    r.fieldNumber = static_cast<std::uint8_t>(f);
    r.valueCode = static_cast<std::uint32_t>(20 * f);
    r.kind = kindOf ? kindOf(f) : kMruKindText;
  }
}

// The report id is cut to the form's buffer. The hooks are set before the window is attached and
// the form is set up.
void SetUpScreenForm(Form* form, Window* window, const char* reportId, void* context, FormStartHook start) {
  std::snprintf(form->reportId, sizeof form->reportId, "%s", reportId);
  form->context = context;
  form->startHook = start;
  form->eventHook = FormStandardHook;
  if (window) FormAttachWindow(window, form, 1);
  FormSetup(form, 1, 0);
}

// Closes every field from first to last, then reopens open and open+1. With first 3, last 8 and
// open 5, only fields 5 and 6 stay usable, and an open of 0 leaves the whole span closed.
void OpenOnePair(Form* form, int first, int last, int open) {
  for (int f = first; f <= last; ++f) FieldSetAccess(form, f, kStateOutOfUse);
  if (open) {
    FieldSetAccess(form, open, kStateNormal);
    FieldSetAccess(form, open + 1, kStateNormal);
  }
}

// Returns the 1-based position of the entry whose value is id, scanning up to the null caption. An
// unknown id gives 1, the same as the first entry.
int OptionEntryOf(const OptionTableEntry* table, int id) {
  int index = 1;
  for (const OptionTableEntry* e = table; e->caption; ++e, ++index)
    if (e->value == id) return index;
  return 1;
}

void PutRangeEnd(Form* form, int field, const RangeCriterion& range, bool from) {
  if (field == 0) return;
  const bool open = from ? range.fromEmpty : range.toEmpty;
  const char* text = from ? range.fromText : range.toText;
  // Both ends are bounded by fromText's size, since CopyText fills them as fields of the same
  // size.
  std::string value = open ? "" : std::string(text, strnlen(text, sizeof range.fromText));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  FieldSetText(form, field, value.c_str());
}

void ShowOpenEnds(Form* form, int pair) {
  if (pair == 0) return;
  RangeFieldEnter(form, pair);
  RangeFieldExit(form, pair + 1);
}

// Skips the first character of choices, then finds the longest comma-separated entry:
// ",Open,Closed" gives a width of 6 and the mask "%-6sm". Only the pointer is kept, so the choices
// text must outlive the field.
void SetChoiceFieldMask(TagFormField& field, const char* choices) {
  int widest = 0, current = 0;
  for (const char* c = choices + 1; *c; ++c) {
    if (*c == ',') {
      current = 0;
    } else if (++current > widest) {
      widest = current;
    }
  }
  std::snprintf(field.mask, sizeof field.mask, "%%-%dsm", widest);
  field.choices = choices;
}

int OpenDateFieldExit(Form* form, int field) {
  // A field that FieldFillDefault fills is accepted without a date check.
  if (FieldFillDefault(form, "", field)) return 0;
  char text[32] = {};
  FieldGetText(form, field, text, sizeof text);
  if (DateIsValid(text)) return 0;
  MsgShow(kMsgInvalidDate, 1);
  return kStay;
}

int CheckRangeDate(Form* form, int field, int fromField, int toField) {
  char text[32] = {};
  FieldGetText(form, field, text, sizeof text);
  if (!DateIsValid(text)) {
    MsgShow(kMsgInvalidDate, 1);
    return kStay;
  }
  // The order is checked only on the to field, and only when the from field holds a valid date.
  if (field == toField) {
    char from[32] = {};
    FieldGetText(form, fromField, from, sizeof from);
    if (DateIsValid(from) && DateFromText(from) > DateFromText(text)) {
      MsgShow(kMsgFromAfterTo, 1);
      return kStay;
    }
  }
  return 0;
}

int CheckAccountOnFile(BtrvHandle accounts, const std::string& code, records::GLAccount* account) {
  char key[255] = {};
  // The code is cut to one less than the account code's size, and the rest of the key stays zero.
  // On 0, *account holds the record read.
  std::memcpy(key, code.data(), std::min(code.size(), sizeof records::GLAccount::code - 1));
  const int status = BtrvGetOp(kOpGetEqual, accounts, key, account, sizeof *account);
  if (status == kStatusKeyNotFound) {
    MsgShow(kMsgAccountNotOnFile, 1);
    return kStay;
  }
  if (status != kStatusOk) {
    MsgRecordError(status, 1, kOpGetEqual, records::kFileGLAccounts, 0);
    return kStay;
  }
  return 0;
}
