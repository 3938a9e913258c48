// The journal frame: context, criteria, selection window, readers, the
// "Select:" lines and the account-code check.
#include "journals/journal_frame.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qxabase/commands.h"
#include "qxabase/files.h"
#include "qxabase/form_helpers.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/settings.h"
#include "qxabase/tables.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/transactions.h"
#include "report_frame.h"

namespace journals {
namespace {

constexpr int kMsgInvalidDate = 13;
constexpr int kMsgFromAfterTo = 205;
constexpr int kMsgHeaderInUse = 551;
constexpr int kMsgClosedOrder = 1455;
constexpr int kMsgColumnNotAllowed = 1461;
constexpr int kColumnDictionaryFile = 94;
constexpr int kAssemblyQuantityColumn = 13;  // may not be chosen in the assembly journal
constexpr int kHelpTopic = 301;

// ---- Per journal ------------------------------------------------------------------------

struct JournalKind {
  int commandId;           // 0: any other journal (the cash journal)
  int headerFile;
  int windowText;          // TextLoad number of the window's title
  const char* dictTable;   // the column dictionary's table
  int tableOfFile;         // FileTableName of this file gives the data dictionary's table
  int columns[3];          // the default column of each criterion; 0 = not used
  int dateColumn;          // DefaultDateColumn
  int tranColumn;          // the transaction-number column (justified when typed)
  const char* reportId;    // what the window holds until ShowJournalForm stores the journal's
};

// KindOf returns the last row for any command id no row matches, so the cash row, whose commandId
// 0 matches nothing real, must stay last; command 310, for one, reads its files, columns and title
// from that row.
constexpr JournalKind kKinds[] = {
    // id   file text  table   tableOf  criteria     date tran  report id
    {302, 7, 565, "Apth", 4, {1, 9, 0}, 9, 1, "RSJrnlDefault"},     // receivables
    {303, 4, 566, "Apth", 4, {1, 9, 0}, 9, 1, "RSJrnlDefault"},     // payables
    {304, 41, 562, "Pohd", 32, {2, 32, 1}, 32, 2, "RSJrnlBiPo"},    // purchasing
    {305, 32, 561, "Inhd", 32, {2, 32, 1}, 32, 2, "RSJrnlBiPo"},    // billing
    {306, 11, 564, "Asth", 11, {1, 4, 0}, 4, 1, "RSJrnlDefault"},   // assembly
    {0, 18, 563, "Chth", 18, {2, 15, 0}, 15, 2, "RSJrnlDefault"},   // any other: cash
};

// A linear scan over kKinds; the first row whose commandId equals the argument wins.
const JournalKind& KindOf(int commandId) {
  for (const JournalKind& k : kKinds)
    if (k.commandId == commandId) return k;
  return kKinds[std::size(kKinds) - 1];
}

bool IsBiPo(int commandId) { return commandId == 304 || commandId == 305; }
// Command 310 has no row of its own in kKinds, but it still offers the "Print comments" field.
bool TakesComments(int commandId) { return commandId == 302 || commandId == 303 || commandId == 310; }

// ---- The selection form -----------------------------------------------------------------

constexpr char kModeChoices[] = "\x01Journal,Listing";
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kBillingKinds[] = "\x01" "All,Invoices Only,Returns Only";
constexpr char kPurchasingKinds[] = "\x01" "All,Merchandise Received Only,Returns Only";

// The selection window as the journals share it; each run copies it into its
// context before the callbacks are put in.  Attributes are help topics.
//   no. row col  mask          choices            attr  flags  label
const TagFormField kJournalFormFields[kJournalFormFieldCount] = {
    {.number = 1, .row = 1, .column = 15, .mask = "%-20sm", .choices = kModeChoices, .attributes = 293,
     .flags = 16, .label = "Print"},
    {.number = 2, .row = 3, .column = 13, .mask = "nn/nn/nn", .attributes = 293, .flags = 16,
     .label = "Date"},
    {.number = 3, .row = 4, .column = 13, .mask = "%2u", .attributes = 293, .flags = 16, .option = 1,
     .label = "Period"},
    {.number = 4, .row = 3, .column = 39, .mask = "%-10sm", .choices = kYesNo, .attributes = 1321,
     .label = "Print comments"},
    {.number = 5, .row = 6, .column = 13, .mask = "%15s", .attributes = 1, .flags = 144, .label = "Select on"},
    {.number = 6, .row = 7, .column = 12, .mask = "%-40s", .attributes = 559},
    {.number = 7, .row = 8, .column = 12, .mask = "%-40s", .attributes = 559},
    {.number = 8, .row = 9, .column = 13, .mask = "%15s", .attributes = 1, .flags = 144, .label = "And on"},
    {.number = 9, .row = 10, .column = 12, .mask = "%-40s", .attributes = 559},
    {.number = 10, .row = 11, .column = 12, .mask = "%-40s", .attributes = 559},
    {.number = 11, .row = 12, .column = 12, .mask = "%-34sm", .choices = kBillingKinds, .attributes = 560,
     .flags = 16, .label = "Include"},
    {.number = 12, .row = 12, .column = 12, .mask = "%-48sm", .choices = kPurchasingKinds, .attributes = 560,
     .flags = 16, .label = "Include"},
    {},
};

// Valid only after ShowJournalForm has stored the context in form->context; every callback below
// depends on that.
JournalContext* ContextOf(Form* form) { return static_cast<JournalContext*>(form->context); }

// Criterion n (0-based) of a range field, and its from and to fields.
int CriterionOfField(int field) { return field <= kFieldTo1 ? 0 : 1; }
// Criterion 0 uses the first From/To pair and criterion 1 the second; no other value is expected
// here.
int FromFieldOf(int criterion) { return criterion == 0 ? kFieldFrom1 : kFieldFrom2; }
int ToFieldOf(int criterion) { return criterion == 0 ? kFieldTo1 : kFieldTo2; }

// The criterion-3 field of the journal (0 when it has none).
int KindFieldOf(int commandId) {
  // Only billing and purchasing have a third criterion field; FormStart opens it and AcceptKey
  // reads it.
  return commandId == 305 ? kFieldBillingKind : commandId == 304 ? kFieldPurchasingKind : 0;
}

// Reads into a zeroed 256-byte buffer, so a field longer than that comes back cut short but still
// terminated.
std::string FieldValue(Form* form, int field) {
  char text[256] = {};
  FieldGetText(form, field, text, sizeof text);
  return text;
}

// The heading text is built in a local buffer and copied into the returned string before that
// buffer goes away.
std::string Caption(const JournalColumnRecord& column) {
  char text[64];
  return JournalHeadingText(text, &column);
}

// The label of a range field: the column's heading when it fits left of the
// "From"/"To" prompt (the field's column less the prompt and two blanks);
// a longer heading is left to the column field above, which shows it whole.
void LabelRangeFields(JournalContext* c, Form* form, int criterion) {
  // Each range field checks its own column against the same heading, so From and To can differ
  // when their columns differ.
  char heading[64];
  JournalHeadingText(heading, &c->criteria[criterion].column);
  for (const int field : {FromFieldOf(criterion), ToFieldOf(criterion)}) {
    // In the shared table every range field sits at column 12, so the room is 5: "Date" (4
    // characters) becomes the label, while "Customer" (8) gives an empty label. A column below 7
    // gives a room of 0.
    const std::size_t room = static_cast<std::size_t>(std::max(0, c->fields[field - 1].column - 7));
    FieldSetLabel(form, field, std::strlen(heading) <= room ? heading : "");
  }
}

// Choice 2 is "Listing". Journal mode lets only the date be typed and locks the column, range and
// kind fields; listing mode does the reverse.
int ModeExit(Form* form, int) {
  JournalContext* c = ContextOf(form);
  const bool listing = FieldGetChoice(form, kFieldMode) == 2;
  const int kindField = KindFieldOf(c->commandId);
  FieldSetProtect(form, kFieldJournalDate, listing ? 1 : 0);
  for (int f = kFieldColumn1; f <= kFieldTo2; ++f) FieldSetProtect(form, f, listing ? 0 : 1);
  if (kindField) FieldSetProtect(form, kindField, listing ? 0 : 1);
  // A blank first column field means listing mode is shown for the first time, so both column
  // fields get the captions of the criteria loaded in BuildJournalContext.
  if (listing && StrIsBlank(FieldValue(form, kFieldColumn1).c_str())) {
    FieldSetText(form, kFieldColumn1, Caption(c->criteria[0].column).c_str());
    FieldSetText(form, kFieldColumn2, Caption(c->criteria[1].column).c_str());
  }
  return 0;
}

// Stores the typed date and its open period in the context, then rewrites the Period field, which
// is protected, from that period.
int DateExit(Form* form, int) {
  JournalContext* c = ContextOf(form);
  const std::string text = FieldValue(form, kFieldJournalDate);
  if (!DateIsValid(text.c_str())) {
    MsgShow(kMsgInvalidDate, 1);
    // The bad date stays in the field, and the context keeps the date it had before.
    return 0x20;
  }
  // journalDate is set before the period check, so a date in no open period is still stored while
  // the field is refused.
  c->journalDate = DateFromText(text.c_str());
  // The base library says why a date in no open period is refused.
  if (FiscalPeriodOfDate(kPeriodCheckOpen, c->journalDate, &c->period) != 0) return 0x20;
  c->periodNumber = c->period.period;
  FieldSetText(form, kFieldPeriod, std::to_string(c->periodNumber).c_str());
  return 0;
}

// Billing and purchasing journals whose transaction settings keep typed numbers never justify; any
// other journal justifies only its own transaction-number column from kKinds.
bool IsTransactionNumberColumn(const JournalContext* c, int column) {
  if (IsBiPo(c->commandId) && c->transInfoEntry && c->transInfoEntry->KeepsTypedNumbers()) return false;
  return column == KindOf(c->commandId).tranColumn;
}

// Type 12 counts as a date here and is formatted as one in FormatDictFieldValue.
bool IsDateType(int valueType) { return valueType == kDictDate || valueType == 12; }

// Runs on the exit of each of the four range fields. Whichever field it runs for, it resets the
// criterion's range from both the From and the To field, so the block always holds the pair as
// shown.
int RangeExit(Form* form, int field) {
  JournalContext* c = ContextOf(form);
  const int n = CriterionOfField(field);
  JournalCriterion& criterion = c->criteria[n];
  char text[256] = {};
  FieldGetText(form, field, text, sizeof text);
  // Transaction numbers are right-justified to 10 and written back, so the value the criterion
  // reads and the value shown are the same text.
  if (IsTransactionNumberColumn(c, criterion.column.column) && !StrIsBlank(text)) {
    StrJustify(text, 10);
    FieldSetText(form, field, text);
  }
  // The date test is made on the text after any justification, and it fails only when the mask and
  // the date test both refuse it.
  if (IsDateType(criterion.field.valueType) && !StrApplyMask(text, "nn/nn/nn") && !DateIsValid(text)) {
    MsgShow(kMsgInvalidDate, 1);
    return 0x20;
  }
  CriterionValueSet(&criterion.block, FieldValue(form, FromFieldOf(n)).c_str(),
                    FieldValue(form, ToFieldOf(n)).c_str());
  return 0;
}

// An entry callback: it runs when focus reaches a column field, opens the column picker, and moves
// focus on by itself.
int ColumnPick(Form* form, int field) {
  JournalContext* c = ContextOf(form);
  const int n = field == kFieldColumn1 ? 0 : 1;
  // Up-arrow is passed back to the field before this one: Mode for the first criterion, the first
  // To field for the second.
  const int back = n == 0 ? kFieldMode : kFieldTo1;
  if (FormLastKey(form) == kKeyUp) {
    FieldSetFocus(form, back);
    return 0x80;
  }
  JournalCriterion& criterion = c->criteria[n];
  JournalColumnRecord picked{};
  // Receivables picks from the "Arth" column table, although its kKinds row, and so its dictTable,
  // names "Apth".
  const char* table = c->commandId == 302 ? "Arth" : c->dictTable;
  if (!JournalColumnPick(table, &picked, c->columnHandle, &criterion.column, n == 0 ? 7 : 10, 25, 8, 50))
    return 0x40;
  if (c->commandId == 306 && picked.column == kAssemblyQuantityColumn) {
    MsgShow(kMsgColumnNotAllowed, 1);
    FieldSetFocus(form, back);
    return 0x80;
  }
  // Choosing the column already in use keeps the criterion and its typed range as they are.
  if (picked.column == criterion.column.column) return 0x40;
  // The join comes before criterion.column is replaced, so a column that fails to join leaves the
  // old column, block and range in place.
  if (DictQueryJoin(c->dictHandle, picked.column, c->fileTable, &criterion.field) != 0) return 0x20;
  criterion.column = picked;
  // A new column starts a fresh block and clears both range fields, so no range typed for the old
  // column is applied to the new one.
  CriterionInit(&criterion.block);
  CriterionFieldsSet(&criterion.block, &criterion.field);
  FieldSetText(form, field, Caption(picked).c_str());
  LabelRangeFields(c, form, n);
  FieldSetText(form, FromFieldOf(n), "");
  FieldSetText(form, ToFieldOf(n), "");
  return 0x40;
}

// F5 on a range field: a header picked from the journal's file gives the
// field its column's value.
int LookUpKey(Form* form, KeyCode) {
  JournalContext* c = ContextOf(form);
  const int field = FormCurrentField(form);
  // F5 does nothing except on the four range fields.
  if (field != kFieldFrom1 && field != kFieldTo1 && field != kFieldFrom2 && field != kFieldTo2) return 0x20;
  char text[256] = {};
  FieldGetText(form, field, text, sizeof text);
  int picked = 0;
  switch (c->commandId) {
    case 302:
    // The picked header is read into c->record, the buffer the readers fill, so a lookup replaces
    // whatever header that buffer held.
    case 303: picked = JournalPickA(text, c->headerHandle, c->record, c->headerFileNo, 4, 2, 8, 75); break;
    case 304:
    case 305:
      picked = JournalPickD(text, c->headerHandle, c->headerFileNo, c->record, 3, 7, 15, 68);
      // A picked purchasing or billing header whose first byte is 'O' is refused here, just as
      // IsClosedOrder keeps such headers out of a run.
      if (picked && static_cast<const char*>(c->record)[0] == 'O') {
        MsgShow(kMsgClosedOrder, 1);
        return 0x20;
      }
      break;
    case 306: picked = JournalPickB(text, 0, c->headerHandle, c->record, 5, 1, 10, 76); break;
    case 310: picked = JournalPickC(text, 0, c->headerHandle, c->record, 5, 1, 10, 76); break;
    default: return 0x20;
  }
  if (!picked) return 0x20;
  char value[256] = {};
  // The value shown is the picked header's value for this field's criterion column, in the same
  // form the range field expects.
  FormatDictFieldValue(value, c->record, &c->criteria[CriterionOfField(field)].field, c->commandId);
  FieldSetText(form, field, value);
  // Passing the new text through RangeExit applies the same justification and date test as typing
  // it, and stores the range in the criterion.
  if (RangeExit(form, field) != 0) return 0x20;
  return 0x40;
}

// Journal mode always selects on the default date column across the period chosen on the form:
// criterion 0 is reloaded for that column and given the period's start and end dates. The block is
// reset even when the load fails, and the load's status is returned.
int ReloadDefaultDateCriterion(JournalContext* c) {
  JournalCriterion& criterion = c->criteria[0];
  const int status = LoadJournalCriterionField(c, &criterion, &criterion.field, DefaultDateColumn(c));
  CriterionInit(&criterion.block);
  CriterionFieldsSet(&criterion.block, &criterion.field);
  char from[16] = {}, to[16] = {};
  DateToText(from, c->period.startDate);
  DateToText(to, c->period.endDate);
  CriterionValueSet(&criterion.block, from, to);
  return status;
}

// F10. A return of 1 accepts the form; a refusal moves focus and returns 0x80. The date and period
// are read back from the form, since DateExit may not have run on the last value shown.
int AcceptKey(Form* form, KeyCode) {
  JournalContext* c = ContextOf(form);
  c->journalDate = DateFromText(FieldValue(form, kFieldJournalDate).c_str());
  c->periodNumber = std::atoi(FieldValue(form, kFieldPeriod).c_str());
  c->periodKey = RecordStep446(c->journalDate, &c->periods);
  if (TakesComments(c->commandId)) c->printComments = FormYesNoGet(form, kFieldPrintComments) == 'Y';
  // Journal mode: no second "Select:" line, the period key path is set, and criterion 0 is
  // replaced by the period's date range, so any typed ranges are ignored.
  if (FieldGetChoice(form, kFieldMode) != 2) {
    c->selectionLines = 0;
    SetJournalKeyPath(c);
    ReloadDefaultDateCriterion(c);
    return 1;
  }
  for (int n = 0; n < 2; ++n) {
    // In listing mode both criteria must hold a range before the run starts; the cursor goes to
    // the To field of the first one that does not.
    if (!CriterionIsSet(&c->criteria[n].block)) {
      MsgShow(kMsgFromAfterTo, 1);
      FieldSetFocus(form, ToFieldOf(n));
      return 0x80;
    }
  }
  // Listing reads through key 0 and filters each header with PassesCriteria, and it prints two
  // "Select:" lines.
  ResetJournalKeyPath(c);
  c->selectionLines = 1;
  if (const int kindField = KindFieldOf(c->commandId)) {
    const int choice = FieldGetChoice(form, kindField);
    // "All" (choice 1) leaves the third criterion as loaded; choices 2 and 3 limit it to the
    // single value "I" or "R".
    if (choice == 2) CriterionValueSet(&c->criteria[2].block, "I", "I");
    if (choice == 3) CriterionValueSet(&c->criteria[2].block, "R", "R");
  }
  return 1;
}

// Sets up the form before it takes input. The three optional fields are first given access 2, then
// only the journal's own ones are given access 0 again. The date and period shown are chosen for
// the journal, and ModeExit applies the protection for the starting mode.
int FormStart(Form* form, int) {
  JournalContext* c = ContextOf(form);
  FieldSetAccess(form, kFieldBillingKind, 2);
  FieldSetAccess(form, kFieldPurchasingKind, 2);
  FieldSetAccess(form, kFieldPrintComments, 2);
  c->journalDate = DateToday();
  // Only fills c->period for today's date; the open-period check waits until the date field is
  // left.
  FiscalPeriodOfDate(kPeriodFillOnly, c->journalDate, &c->period);
  if (TakesComments(c->commandId)) {
    FieldSetAccess(form, kFieldPrintComments, 0);
    // The comments choice starts from the context's printComments: 1 is Yes, 2 is No.
    FieldSetChoice(form, kFieldPrintComments, c->printComments ? 1 : 2);
    c->periodNumber = c->period.period;
  } else if (IsBiPo(c->commandId)) {
    // Billing and purchasing date their journal in the pending posting
    // period when there is one, else at the end of today's period.
    const std::int32_t pending = c->period.pendingDate;
    if (pending != 0) {
      c->journalDate = pending;
      c->periodNumber = c->period.pendingPeriod;
      // The period is filled again for the pending date, so its start and end dates, which
      // ReloadDefaultDateCriterion later uses, are those of the pending period.
      FiscalPeriodOfDate(kPeriodFillOnly, pending, &c->period);
    } else {
      c->journalDate = c->period.endDate;
      c->periodNumber = c->period.period;
    }
    FieldSetAccess(form, KindFieldOf(c->commandId), 0);
  } else {
    c->periodNumber = c->period.period;
  }
  Window* window = FormWindow(form);
  for (const int field : {kFieldFrom1, kFieldFrom2}) WinWriteFromLabel(window, 0, field);
  for (const int field : {kFieldTo1, kFieldTo2}) WinWriteToLabel(window, 0, field);
  char text[16] = {};
  // The date and period are written only after every branch has settled them.
  FieldSetText(form, kFieldJournalDate, DateToText(text, c->journalDate));
  FieldSetText(form, kFieldPeriod, std::to_string(c->periodNumber).c_str());
  // The mode decides which fields may be entered.
  ModeExit(form, kFieldMode);
  return 0;
}

// ---- Reading -----------------------------------------------------------------------------

const records::HeaderTraits& TraitsOf(const JournalContext* c) {
  // Offsets of -1 make JournalRecordInPeriod refuse every record of a header file that has no
  // traits.
  static constexpr records::HeaderTraits kNone{0, -1, -1, 0, -1, -1, records::PrintedMark::kNone, -1, -1};
  const records::HeaderTraits* t = records::HeaderTraitsOf(c->headerFileNo);
  return t ? *t : kNone;
}

// A file that is not defined gives length 0, so PassesCriteria copies nothing and its size checks
// skip the reshaping.
unsigned RecordLengthOf(int fileNo) {
  const records::FileDef* f = records::FindFile(fileNo);
  return f ? f->recordLength : 0;
}

// Only purchasing and billing headers can count as closed; for them the flag is the first byte,
// 'O'.
bool IsClosedOrder(const JournalContext* c, const void* record) {
  return (c->headerFileNo == records::kFilePurchasingHeaders || c->headerFileNo == records::kFileBillingHeaders) &&
         static_cast<const char*>(record)[0] == 'O';
}

// Whether a header passes the three criteria, tested on a copy shaped as
// the criteria expect: the billing and purchasing texts at 699 and 1056
// blank-padded within their 41 bytes; the assembly quantity per unit of its
// divisor.
bool PassesCriteria(const JournalContext* c, const void* record) {
  // The header is copied, so reshaping it for the criteria never changes the record that gets
  // printed.
  const unsigned length = RecordLengthOf(c->headerFileNo);
  std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(record),
                                 static_cast<const std::uint8_t*>(record) + length);
  // Each reshaping step is done only when the copy is at least as long as the struct laid over it.
  if (IsBiPo(c->commandId) && length >= sizeof(records::TagBiPoHeader)) {
    auto* h = reinterpret_cast<records::TagBiPoHeader*>(copy.data());
    records::SetPadded(h->criterionText1, records::Text(h->criterionText1));
    records::SetPadded(h->criterionText2, records::Text(h->criterionText2));
  }
  if (c->commandId == 306 && length >= sizeof(records::AssemblyHeader)) {
    auto* h = reinterpret_cast<records::AssemblyHeader*>(copy.data());
    h->quantity = NumDivide(h->quantity, h->quantityDivisor);
  }
  // A header must pass every criterion in the array.
  for (const JournalCriterion& criterion : c->criteria)
    if (!CriterionMatch(&criterion.block, copy.data())) return false;
  // The closed test uses the record as read, not the reshaped copy.
  return !IsClosedOrder(c, record);
}

// ---- Text of a value ------------------------------------------------------------------------

// A format of the dictionary for one number: "%" flags width precision and
// one conversion of `conversions`.  Anything else (no conversion, two of
// them, a text conversion for a number) gives `fallback`.
std::string NumberFormat(const char* format, const char* conversions, const char* fallback) {
  // Worked example: "%8.2lf" with "fFeEgG" gives "%8.2f"; "%5ld" with "diu" gives "%5d"; "%-10s"
  // with "diu" gives the fallback, since 's' is not in the set.
  if (format == nullptr) return fallback;
  const char* p = std::strchr(format, '%');
  if (p == nullptr) return fallback;
  std::string out = "%";
  // Flags, then width digits, then an optional '.' and precision digits are copied in that order;
  // any other character ends the copy and must be the conversion.
  ++p;
  while (*p && std::strchr("-+ #0", *p)) out += *p++;
  while (*p >= '0' && *p <= '9') out += *p++;
  if (*p == '.') {
    out += *p++;
    while (*p >= '0' && *p <= '9') out += *p++;
  }
  while (*p == 'l' || *p == 'h') ++p;  // the value is passed as int or double
  // A string with no conversion after the '%' gives the fallback.
  if (*p == '\0' || std::strchr(conversions, *p) == nullptr) return fallback;
  out += *p;
  return out;
}

}  // namespace

// ---- Context ---------------------------------------------------------------------------------

JournalContext::~JournalContext() { CloseJournalFiles(this); }

// Resets the context in place and opens what a run needs, in order: the dictionary query, the
// column dictionary, then settings. Then it fills in the journal's kind and criteria and opens the
// window. A failed open zeroes its own handle, closes what is already open, and returns the
// status. context must already be a constructed JournalContext.
int BuildJournalContext(JournalContext* context, void* record, int commandId, BtrvHandle headerHandle) {
  // Files from an earlier run are closed before the object is rebuilt, so every field, every
  // handle included, starts at its default value.
  CloseJournalFiles(context);
  std::destroy_at(context);
  std::construct_at(context);
  context->record = record;
  // Each run gets its own copy of the shared field table, so the callbacks and attributes
  // ShowJournalForm stores never touch kJournalFormFields.
  std::copy(std::begin(kJournalFormFields), std::end(kJournalFormFields), context->fields);

  int status = DictQueryInit(&context->dictHandle);
  if (status != kStatusOk) {
    context->dictHandle = 0;
    return status;
  }
  status = BtrvOpen(&context->columnHandle, FilePathGet(kColumnDictionaryFile), kOpenNormal, 0);
  if (status != kStatusOk) {
    context->columnHandle = 0;
    MsgRecordError(status, 1, kErrorOpOpen, kColumnDictionaryFile, 0);
    CloseJournalFiles(context);
    return status;
  }
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(context->columnHandle, 0, -1);
  status = FileOpenByNumber(&context->settingsHandle, records::kFileSettings);
  if (status != kStatusOk) {
    context->settingsHandle = 0;
    CloseJournalFiles(context);
    MsgRecordError(status, 1, kErrorOpOpen, records::kFileSettings, 0);
    return status;
  }
  // A company without one of these records works with zeros; the reads have
  // said what else went wrong.
  (void)SettingsRecordRead(kSettingsRead, context->settingsHandle, sizeof context->interfaceSettings, "0Interface",
                     &context->interfaceSettings);
  (void)SettingsRecordRead(kSettingsRead, context->settingsHandle, sizeof context->transInfo, "0TransInfo",
                     &context->transInfo);
  (void)SettingsRecordRead(kSettingsRead, context->settingsHandle, sizeof context->periods, "0Periods",
                     &context->periods);
  // Only billing (305) uses the billing transaction entry; purchasing and the other journals share
  // the other entry.
  context->transInfoEntry = &context->transInfo.entries[commandId == 305 ? records::TransInfoRecord::kBillingJournalEntry
                                                                         : records::TransInfoRecord::kOtherJournalEntry];
  context->commandId = commandId;
  context->headerHandle = headerHandle;

  const JournalKind& kind = KindOf(commandId);
  context->headerFileNo = kind.headerFile;
  // Both table names are blank-padded (12 and 16) so that they compare with and join against the
  // padded names kept in dictionary records.
  std::snprintf(context->dictTable, sizeof context->dictTable, "%s", kind.dictTable);
  StrPad(context->dictTable, 12);
  std::snprintf(context->fileTable, sizeof context->fileTable, "%s", FileTableName(kind.tableOfFile));
  StrPad(context->fileTable, 16);

  for (int n = 0; n < kJournalCriteria; ++n) {
    JournalCriterion& criterion = context->criteria[n];
    CriterionInit(&criterion.block);
    // Criteria whose column is 0 keep an empty block. A column that fails to load is reported by
    // the load itself, and the build still goes on.
    if (kind.columns[n] == 0) continue;
    LoadJournalCriterionField(context, &criterion, &criterion.field, kind.columns[n]);
    CriterionFieldsSet(&criterion.block, &criterion.field);
  }

  TextLoad(kind.windowText, sizeof context->title, context->title);
  GetCaption(context->window.caption, kCaptionWindow);
  std::snprintf(context->window.reportId, sizeof context->window.reportId, "%s", kind.reportId);
  // The context's result is the result of opening the window.
  return WinOpen(&context->window, 2, 12, 15, 66, 1, 1, 0x20, context->title);
}

// Loads one column's dictionary record into criterion->column and joins it against the file's
// table into *field. A status other than 0 means the column record or the join failed.
int LoadJournalCriterionField(JournalContext* context, JournalCriterion* criterion, DictFieldDef* field,
                              int column) {
  char key[255] = {};
  JournalColumnKey(key, context->dictTable, column);
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(context->columnHandle, 0, -1);
  // A greater-or-equal read lands on the next record when the key is absent, so the table and
  // column are compared below.
  int status = BtrvGetOp(kOpGetGreaterOrEqual, context->columnHandle, key, &criterion->column,
                         sizeof criterion->column);
  if (status != kStatusOk) {
    MsgRecordError(status, 1, kOpGetGreaterOrEqual, kColumnDictionaryFile, 0);
    return status;
  }
  // A record of another table or column is reported as key-not-found but returned as end-of-file.
  if (std::memcmp(criterion->column.table, context->dictTable, sizeof criterion->column.table) != 0 ||
      criterion->column.column != column) {
    MsgRecordError(kStatusKeyNotFound, 1, kOpGetEqual, kColumnDictionaryFile, 0);
    return kStatusEndOfFile;
  }
  return DictQueryJoin(context->dictHandle, criterion->column.column, context->fileTable, field);
}

int DefaultDateColumn(const JournalContext* context) { return KindOf(context->commandId).dateColumn; }

// Journal mode reads along key 11 for cash headers and key 3 for every other header file;
// ReadJournalRecord puts the period key at the front of the search key.
void SetJournalKeyPath(JournalContext* context) {
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(context->headerHandle, context->headerFileNo == records::kFileCashHeaders ? 11 : 3, -1);
}

// A key the file always has: a bad handle fails the next read as well.
void ResetJournalKeyPath(JournalContext* context) { (void)BtrvSetKey(context->headerHandle, 0, -1); }

// A null context is ignored. The header handle is left open; it came from the caller of
// BuildJournalContext.
void CloseJournalFiles(JournalContext* context) {
  if (context == nullptr) return;
  WinClose(&context->window, 1);
  for (BtrvHandle* h : {&context->columnHandle, &context->dictHandle, &context->settingsHandle}) {
    // Closing on the way out: the status that brought us here is the one shown.
    if (*h != 0) (void)BtrvClose(*h);
    *h = 0;
  }
}

// ---- The selection window ----------------------------------------------------------------------

int ShowJournalForm(JournalContext* context, Form* form, const char* reportId) {
  form->context = context;
  // Both failures return 27, as a run that does not finish with 0 does.
  if (!FormFieldsCreate(form, context->fields, 1)) return 27;
  // A null reportId is stored as an empty id, in the form and in the window alike.
  std::snprintf(form->reportId, sizeof form->reportId, "%s", reportId ? reportId : "");
  std::snprintf(context->window.reportId, sizeof context->window.reportId, "%s", form->reportId);
  FormSetup(form, 1, kHelpTopic);
  FormOnKey(form, kKeyF5, LookUpKey, "Look up");
  FormOnKey(form, kKeyF10, AcceptKey, "Print");
  TagFormField* f = context->fields;
  f[kFieldMode - 1].exitCallback = ModeExit;
  f[kFieldJournalDate - 1].exitCallback = DateExit;
  f[kFieldColumn1 - 1].entryCallback = ColumnPick;
  f[kFieldColumn2 - 1].entryCallback = ColumnPick;
  // Every range field shares RangeExit; CriterionOfField tells the two criteria apart by the field
  // number.
  for (const int range : {kFieldFrom1, kFieldTo1, kFieldFrom2, kFieldTo2}) f[range - 1].exitCallback = RangeExit;
  f[kFieldMode - 1].attributes = 1165;
  f[kFieldJournalDate - 1].attributes = 1166;
  for (const int field : {kFieldColumn1, kFieldFrom1, kFieldTo1, kFieldColumn2, kFieldFrom2, kFieldTo2})
    f[field - 1].attributes = 1167;
  for (const int field : {kFieldBillingKind, kFieldPurchasingKind})
    if (f[field - 1].number != 0) f[field - 1].attributes = 1168;
  FieldSetProtect(form, kFieldPeriod, 1);
  form->startHook = FormStart;
  form->defaultHandler = FormDefaultHandler;
  form->eventHook = StandardReportCallback;
  FormAttachWindow(&context->window, form, 1);
  FormPrepare(form);
  // The range labels are set after FormPrepare, from the columns BuildJournalContext loaded.
  LabelRangeFields(context, form, 0);
  LabelRangeFields(context, form, 1);
  const int result = FormRun(form, 0);
  FormEnd(form);
  return result == 0 ? 0 : 27;
}

// ---- Readers ---------------------------------------------------------------------------------

bool JournalRecordInPeriod(JournalContext* context, const void* record) {
  // Decides whether a header read along the period key path belongs in the journal. A period key
  // above the context's sets ended, because later headers on this path come after it. Example with
  // context periodKey 5: a key of 4 is skipped, 5 unposted is taken, and 6 ends the read.
  const records::HeaderTraits& t = TraitsOf(context);
  // Without known offsets for the period key and the posted flag, no record is ever in the period.
  if (t.periodKey < 0 || t.postedFlag < 0) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  std::int32_t key = 0;
  std::memcpy(&key, bytes + t.periodKey, sizeof key);
  if (key > context->periodKey) {
    context->ended = true;
    return false;
  }
  const char posted = static_cast<char>(bytes[t.postedFlag]);
  return key == context->periodKey && records::UnpostedForPosting(posted) && !IsClosedOrder(context, record);
}

bool ReadJournalRecord(JournalContext* context, int op, void* record) {
  // A first read starts at the context's period key, with zeros after it, and is always made as
  // greater-or-equal, so headers of earlier periods are never read.
  if (op == kOpGetFirst || op == kOpGetGreaterOrEqual) {
    std::memset(context->key, 0, sizeof context->key);
    std::memcpy(context->key, &context->periodKey, sizeof context->periodKey);
    op = kOpGetGreaterOrEqual;
  }
  const unsigned length = FileRecordLength(context->headerFileNo);
  int status = BtrvGetOp(op, context->headerHandle, context->key, record, length);
  if (status != kStatusOk) {
    // End of file and key-not-found just end the read; any other status is reported first.
    if (status != kStatusEndOfFile && status != kStatusKeyNotFound)
      MsgRecordError(status, 1, op, context->headerFileNo, 0);
    context->ended = true;
    return false;
  }
  while (true) {
    if (JournalRecordInPeriod(context, record)) return true;
    // A header past the period ends the read.
    if (context->ended) return false;
    status = BtrvGetOp(kOpGetNext, context->headerHandle, context->key, record, length);
    if (status != kStatusOk) {
      if (status != kStatusEndOfFile) MsgRecordError(status, 1, kOpGetNext, context->headerFileNo, 0);
      context->ended = true;
      return false;
    }
  }
}

// Listing reads: unlike ReadJournalRecord, the key buffer is used as it stands, and every header
// along the key path is tested against the criteria until one passes.
bool ReadSelectedJournalRecord(JournalContext* context, int op, void* record) {
  const unsigned length = FileRecordLength(context->headerFileNo);
  int status = BtrvGetOp(op, context->headerHandle, context->key, record, length);
  if (status != kStatusOk) {
    if (status != kStatusEndOfFile && status != kStatusKeyNotFound)
      MsgRecordError(status, 1, op, context->headerFileNo, 0);
    context->ended = true;
    return false;
  }
  while (!PassesCriteria(context, record)) {
    status = BtrvGetOp(kOpGetNext, context->headerHandle, context->key, record, length);
    if (status != kStatusOk) {
      if (status != kStatusEndOfFile) MsgRecordError(status, 1, kOpGetNext, context->headerFileNo, 0);
      context->ended = true;
      return false;
    }
  }
  return true;
}

bool ReadJournalHeader(JournalContext* context, int op) {
  // Dispatches on the context's Listing().
  return context->Listing() ? ReadSelectedJournalRecord(context, op, context->record)
                            : ReadJournalRecord(context, op, context->record);
}

// ---- The print walk ----------------------------------------------------------------------------

bool PrintJournalWalk(JournalContext* context, TagRepInfo* report, const char* reportTitle,
                      const TagReportColumn* selectionRow, JournalPrinter* printer) {
  // Prints every header the readers return. It returns false only when nothing was selected; a
  // report that does not open, a user break and a failed stamp all return true.
  const bool listing = context->Listing();
  *report = TagRepInfo{};
  report->reportPage = 1;
  report->showProgress = 1;
  report->landscape = 1;
  // A report that does not open gives true, the same result as a completed run.
  if (!ReportOpen(report, reportTitle)) return true;
  ReportRunGuard guard(report);
  ReportSelectionSet(report, selectionRow);

  bool printedAny = false, inUse = false;
  int userKey = 0;
  for (bool got = ReadJournalHeader(context, kOpGetFirst); got; got = ReadJournalHeader(context, kOpGetNext)) {
    if (ReportCheckUserBreak(report, &userKey)) return true;
    // The first header prints the page heading without starting a new page; later pages start once
    // lineCount reaches pageLength.
    if (!printedAny) {
      printer->PageHeading();
    } else if (report->lineCount >= report->pageLength) {
      ReportNewPage(report);
      printer->PageHeading();
    }
    printedAny = true;
    printer->PrintHeader();
    // Only journal mode stamps the headers it prints; a listing leaves them as they were.
    if (!listing) {
      const int status = printer->StampHeader();
      if (status == kStatusConflict || status == kStatusRecordInUse) {
        // Another user has the header: it stays unstamped; told once at the end.
        inUse = true;
      } else if (status != kStatusOk) {
        MsgRecordError(status, 1, kOpUpdate, context->headerFileNo, 0);
        return true;
      }
    }
  }

  if (!printedAny) {
    CommandDone();
    MsgShow(kMsgNothingSelected, 1);
    // With nothing printed, the report is discarded rather than closed.
    guard.Discard();
    return false;
  }
  printer->PrintEnd();
  guard.Close();
  CommandDone();
  // The in-use message is shown once, after the report is closed, however many headers were
  // skipped.
  if (inUse) MsgShow(kMsgHeaderInUse, 1);
  return true;
}

// ---- The "Select:" lines -----------------------------------------------------------------------

void PrintJournalSelectionHeader(const JournalContext* context, TagRepInfo* report) {
  const TagRepFont kept = report->font;
  ReportBlockBegin(report, kFontHeading);
  // Journal mode prints only criterion 0, which AcceptKey has set to the period's date range.
  const int lines = context->Listing() ? 2 : 1;
  for (int n = 0; n < lines; ++n) {
    const JournalCriterion& criterion = context->criteria[n];
    // An empty end of the range is printed as kRangeFirst or "LAST" rather than left blank.
    const std::string from = criterion.block.fromEmpty ? std::string(kRangeFirst) : criterion.block.fromText;
    std::string to = criterion.block.toEmpty ? std::string("LAST") : criterion.block.toText;
    char line[600];
    std::snprintf(line, sizeof line, "%s %s %s %s %s %s", "Select:", Caption(criterion.column).c_str(), "From:",
                  from.c_str(), "To:", to.c_str());
    ReportWriteText(report, line, -4, 1);
  }
  // Both modes take two lines, so that the headings below stand alike.
  if (!context->Listing()) ReportSkipLines(report, 1);
  ReportBlockEnd(report);
  // The font the caller had before the block is put back.
  ReportSetFont(report, &kept);
}

// ---- Values -------------------------------------------------------------------------------------

void FormatDictFieldValue(char* out, const void* record, const DictFieldDef* field, int commandId) {
  // out must have room for 256 bytes. A type not handled below leaves out as it was, so callers
  // pass a zeroed buffer.
  if (out == nullptr || record == nullptr || field == nullptr) return;
  constexpr std::size_t kOut = 256;
  const auto* at = static_cast<const std::uint8_t*>(record) + field->offset;
  switch (field->valueType) {
    case kDictChar:
      std::snprintf(out, kOut, "%c", at[0] ? static_cast<char>(at[0]) : ' ');
      break;
    case kDictText: {
      // A negative dictionary length is read as 0. The text stops at a NUL or at the field length,
      // whichever comes first, and trailing blanks are dropped.
      const auto length = static_cast<std::size_t>(std::max<std::int16_t>(field->length, 0));
      std::string text(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), length));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      std::snprintf(out, kOut, "%s", text.c_str());
      break;
    }
    case kDictDate:
    case 12: {
      std::int32_t day = 0;
      std::memcpy(&day, at, sizeof day);
      char text[16] = {};
      // A date of 0 is shown as an empty string.
      std::snprintf(out, kOut, "%s", day ? DateToText(text, day) : "");
      break;
    }
    case kDictInt32:
    case 7: {
      std::int32_t v = 0;
      std::memcpy(&v, at, sizeof v);
      std::snprintf(out, kOut, NumberFormat(field->format, "diu", "%d").c_str(), static_cast<int>(v));
      // Type 7 is trimmed after formatting; kDictInt32 is not.
      if (field->valueType == 7) StrTrim(5, out);
      break;
    }
    case kDictFloat: {
      float v = 0;
      std::memcpy(&v, at, sizeof v);
      std::snprintf(out, kOut, NumberFormat(field->format, "fFeEgG", "%g").c_str(), static_cast<double>(v));
      StrTrim(5, out);
      break;
    }
    case kDictAmount: {
      double v = 0;
      std::memcpy(&v, at, sizeof v);
      // Amounts ignore the dictionary format and always get two decimals.
      NumToText(out, v, 2);
      break;
    }
    case kDictDouble: {
      double v = 0;
      std::memcpy(&v, at, sizeof v);
      // The assembly journal shows a double divided by the int16 at byte 67 of the record, as
      // PassesCriteria divides the assembly quantity before testing it.
      if (commandId == 306) {
        std::int16_t divisor = 0;
        std::memcpy(&divisor, static_cast<const std::uint8_t*>(record) + 67, sizeof divisor);
        v = NumDivide(v, divisor);
      }
      std::snprintf(out, kOut, NumberFormat(field->format, "fFeEgG", "%g").c_str(), v);
      StrTrim(5, out);
      break;
    }
    default: break;
  }
}

// ---- The account-code check ---------------------------------------------------------------------

bool AccountCodeMissing(const char* code, BtrvHandle accountHandle) {
  // Only codes that begin with 'C' are checked; any other code, or null, is never missing.
  if (code == nullptr || code[0] != 'C') return false;
  CDbTblActiveAcct table(accountHandle, records::kFileGLAccounts);
  // With no handle from the caller, the table is opened read-only; a failed open counts as not
  // missing.
  if (accountHandle == 0 && table.Open(records::kFileGLAccounts, kFileModeReadOnly, 0) != kStatusOk) return false;
  const int keptKey = table.GetDefaults();
  std::uint32_t position = 0;
  const bool placed = table.Position(kOpGetDirect, &position) == kStatusOk;
  // A key the file always has: a bad handle fails the read below as well.
  (void)table.OverRideDef(0, -1);
  char key[255] = {};
  // The code is copied up to the width of the account code, then blank-padded to it, to match the
  // stored key.
  std::memcpy(key, code, strnlen(code, sizeof records::GLAccount::code));
  StrPad(key, sizeof records::GLAccount::code);
  records::GLAccount account{};
  const int status = table.Read(kOpGetEqual, key, &account, sizeof account);
  // Putting the caller's key and place back: both were taken just now on
  // this handle, and a lookup deletes nothing that could take the place away.
  if (keptKey >= 0) (void)table.OverRideDef(keptKey, -1);
  if (placed) (void)table.Position(0, &position);
  // Only end-of-file and key-not-found mean missing; any other read failure returns false.
  return status == kStatusEndOfFile || status == kStatusKeyNotFound;
}

std::optional<records::GLLine> LedgerLineOf(const records::RecPayDetail& detail, BtrvHandle accountHandle) {
  // The detail is taken over byte for byte as a ledger line, so both records must be the same
  // size.
  static_assert(sizeof(records::GLLine) == sizeof(records::RecPayDetail), "a detail line is booked as a G/L line");
  char code[sizeof detail.account + 1] = {};
  std::memcpy(code, detail.account, sizeof detail.account);
  // A detail whose account code is missing gives no ledger line.
  if (AccountCodeMissing(code, accountHandle)) return std::nullopt;
  records::GLLine line{};
  std::memcpy(&line, &detail, sizeof line);
  // A negative amount flips the side and becomes positive: -12.5 on a debit line becomes a credit
  // of 12.5, and the amount is then rounded to two places.
  if (line.amount < 0) {
    line.side = line.IsDebit() ? 'C' : 'D';
    line.amount = -line.amount;
  }
  line.amount = NumRound(line.amount, 2);
  return line;
}

}  // namespace journals
