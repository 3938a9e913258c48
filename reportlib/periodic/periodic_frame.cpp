// The pieces the period-end and periodic units share.
#include "periodic/periodic_frame.h"

#include <cstdio>
#include <string>

#include "qxabase/files.h"
#include "qxabase/form_helpers.h"
#include "qxabase/settings.h"
#include "qxabase/unposted.h"
#include "records/dictionary.h"
#include "qxabase/record_errors.h"

namespace periodic {

namespace {

// Message shown by TakeClosingDate when the text in field 1 fails DateIsValid.
constexpr int kMsgInvalidDate = 13;

}  // namespace

// Read on each call, so a change to the system flag applies the next time a run opens its files.
int PostingOpenMode() { return SysFlagGet(kSysFlagSharedPosting) ? kFileModeShared : kFileModeExclusive; }

bool ReadPeriods(records::PeriodsRecord* periods) {
  const int read = SettingsRecordRead(kSettingsRead, 0, sizeof *periods, "0Periods", periods);
  // SettingsRecordRead leaves a missing record to its caller.
  if (read == kStatusKeyNotFound) MsgRecordError(read, 1, kOpGetEqual, records::kFileSettings, 0);
  // Only key-not-found gets an error box here; any status other than Ok returns false.
  return read == kStatusOk;
}

StatusBoxGuard::StatusBoxGuard(const StatusBoxLayout& layout) {
  // open_ starts true, so the destructor closes the box even if Close is never called.
  StatusBoxOpen(layout.top, layout.left, -1, layout.lines, layout.width, 0);
  // A nonzero title picks a text-store entry; only when it is 0 is titleText used.
  if (layout.title != 0) {
    StatusBoxTitle(layout.title);
  } else {
    StatusBoxTitleText(layout.titleText);
  }
  if (layout.reportId != nullptr) ProgressFormSet(layout.reportId);
  StatusBoxFields(layout.fields, 0);
  StatusBoxShow(0);
}

void StatusBoxGuard::Close() {
  // open_ stops a second StatusBoxClose when the destructor runs after an explicit Close.
  if (open_) StatusBoxClose();
  open_ = false;
}

bool FormHasFields(int definition, const std::vector<TagFormField>& fields, const std::vector<int>& numbers) {
  // Stops at the first number not found, so only one box is shown even when several fields are
  // missing.
  for (int number : numbers) {
    bool found = false;
    for (const TagFormField& f : fields) found = found || f.number == number;
    if (!found) {
      const std::string text = "The form definition " + std::to_string(definition) + " has no field " +
                               std::to_string(number) + ".\nPlease re-install the application.";
      MsgBoxShowStyle(0, text.c_str(), nullptr, kMsgStyleError, 0);
      return false;
    }
  }
  return true;
}

bool OpenScreen(Form* form, Window* window, std::vector<TagFormField>* fields, const FormDef& definition,
                ScreenPlace place, const char* title, const char* reportId, void* context) {
  // The form reads fields->data() in place, so the vector must not grow or be destroyed while the
  // form lives.
  if (!FormFieldsCreate(form, fields->data(), 1)) return false;
  if (WinOpen(window, place.top, place.left, place.rows, place.columns, 1, 1, ' ', title) != 0) return false;
  FormAttachWindow(window, form, 1);
  FormDefUse(form, &definition);
  // %s copies reportId cut to the buffer's size and always NUL-ends it.
  std::snprintf(form->reportId, sizeof form->reportId, "%s", reportId);
  form->context = context;
  // Setup comes last, once the definition, reportId and context are in place.
  FormSetup(form, 0, 0);
  return true;
}

void ShowPeriod(Form* form, int period) {
  char text[16] = "";
  // A period of 0 or less leaves the text empty, which blanks field 2.
  if (period > 0) std::snprintf(text, sizeof text, "%d", period);
  FieldSetText(form, kPeriodField, text);
  FieldRedraw(form, kPeriodField);
}

bool TakeDate(Form* form, const records::PeriodsRecord& periods, EntryDateField* field,
              records::FiscalPeriodInfo* info, std::int32_t* date) {
  // Take shows its own message; on failure field 2 keeps its old period.
  if (!field->Take(form, kDateField, &periods, info, date)) return false;
  ShowPeriod(form, info->period);
  return true;
}

bool TakeClosingDate(Form* form, const records::PeriodsRecord& periods, records::FiscalPeriodInfo* info,
                     std::int32_t* date) {
  char text[32] = "";
  FieldGetText(form, kDateField, text, sizeof text);
  if (!DateIsValid(text)) {
    MsgShow(kMsgInvalidDate, 1);
    return false;
  }
  const std::int32_t day = DateFromText(text);
  // Any period of this year or next, closed ones included; the base
  // library says why it refuses a day outside them.
  if (FiscalPeriodOfDateIn(periods, kPeriodCheckOpen | kPeriodAcceptClosed, day, info) != 0) return false;
  // *date is written only after the period lookup succeeds, so a refused day never reaches the
  // caller.
  ShowPeriod(form, info->period);
  *date = day;
  return true;
}

void SuggestToday(Form* form, const records::PeriodsRecord& periods) {
  const int today = DateToday();
  char text[16] = "";
  FieldSetText(form, kDateField, DateToText(text, today));
  // info starts zeroed, so if the lookup fills nothing, ShowPeriod gets 0 and blanks field 2.
  records::FiscalPeriodInfo info{};
  // The result is ignored because a suggested date need not fall in any period.
  FiscalPeriodOfDateIn(periods, kPeriodFillOnly, today, &info);
  ShowPeriod(form, info.period);
  FormRedraw(form);
}

int CountUnpostedAdjustments(BtrvHandle adjustments, std::int32_t from, std::int32_t to,
                             CUnpostTransCount* counter, int statusLine) {
  constexpr int kPostedDateKey = 2;
  // The scope puts the handle's previous key back on every return.
  BtrvKeyScope keyScope(adjustments);
  int status = BtrvSetKey(adjustments, kPostedDateKey, -1);
  if (status != kStatusOk) {
    MsgRecordError(status, 1, kOpGetGreaterOrEqual, records::kFileInventoryTransactions, 0);
    return status;
  }
  char key[255] = {};
  // Starting at 'N' with GetGreaterOrEqual puts the first read on the first unposted record; the
  // loop ends once postedFlag is no longer 'N'.
  key[0] = 'N';
  records::InventoryTransaction t{};
  int op = kOpGetGreaterOrEqual;
  for (status = BtrvGetOp(op, adjustments, key, &t, sizeof t); status == kStatusOk && t.postedFlag == 'N';
       status = BtrvGetOp(op, adjustments, key, &t, sizeof t)) {
    // Every read after the first is GetNext; op keeps the last operation for the error box below.
    op = kOpGetNext;
    if (t.date < from) continue;
    // Dates rise within the 'N' records. With from=100 and to=200, a record dated 90 is skipped,
    // one dated 150 is checked, and one dated 210 ends the walk.
    if (t.date > to) break;
    if (statusLine > 0) StatusBoxRecord(statusLine, std::string(records::Trimmed(t.transactionNumber)).c_str());
    // IsUnposted also needs IsEntered and secondSource other than 'D', so some 'N' records in
    // range are not counted.
    if (IsUnposted(t)) counter->AddUnpostTrans(t.date);
  }
  // End of file and key-not-found only mean no more records, so an empty file returns Ok with
  // nothing counted.
  if (status != kStatusOk && status != kStatusEndOfFile && status != kStatusKeyNotFound) {
    MsgRecordError(status, 1, op, records::kFileInventoryTransactions, 0);
    return status;
  }
  return kStatusOk;
}

}  // namespace periodic
