// The output options of statements, letters and labels: one screen (form
// 335) for the six commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cv_output.h"
#include "oemtext.h"
#include "qxabase/access.h"
#include "qxabase/app_block.h"
#include "qxabase/form_helpers.h"
#include "qxabase/letters.h"
#include "qxabase/messages.h"
#include "qxabase/pick_lists.h"
#include "qxabase/report_mru.h"
#include "qxabase/settings.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "selection_fields.h"

namespace {

// The form definition FormDefLoad loads; the help topic passed to FormSetup has the same number.
constexpr int kForm = 335;
constexpr int kHelpTopic = 335;

// Message numbers for MsgShow and MsgAsk; kTextRight is the access right OnEditText checks before
// any text can be edited.
constexpr int kMsgInvalidDate = 13;
constexpr int kMsgWhichText = 1103;
constexpr int kMsgCopies = 1433;
constexpr int kTextRight = 41;

// Fields.
constexpr int kFieldRunDate = 1;
// Choice 1 is range selection ('R') and choice 2 is select ('S'), as FillScreen and OnAccept map
// it.
constexpr int kFieldMode = 2;
// The two range pickers. Each opens one from/to pair in its section: fields 4-23 for the first,
// 25-44 for the second.
constexpr int kFieldRange1 = 3;
constexpr int kFieldRange2 = 24;
constexpr int kSectionOffset = 21;  // a field of the second range = the first's + 21
// Copies must be at least 1; both OnCopiesLeft and OnAccept reject anything less.
constexpr int kFieldCopies = 45;
// Yes/No choice: 1 stores 'Y' in optionFlag, 2 stores 'N'.
constexpr int kFieldOption = 46;
// Only statements use this field. Its Yes/No is kept in statementOptionFlag, not in the
// parameters.
constexpr int kFieldPaidInvoices = 47;
constexpr int kFieldFirstMessage = 48;  // 48-55: lines 2-9 of "0Statements"
constexpr int kFieldLastMessage = 55;
// Stock and fonts are open only for label commands. Stock choice n is stock number n-1, and fonts
// choice 2 means small fonts.
constexpr int kFieldStock = 56;
constexpr int kFieldFonts = 57;
constexpr int kRecords = 58;  // ReportDefAndMRUInit: fields 1-57 and the closing record

constexpr int kFirstMessageLine = 2;

// Access states for FieldSetAccess: normal opens a field, out of use closes it.
constexpr int kStateNormal = 0;
constexpr int kStateOutOfUse = 2;

// The order of the captions gives the choice numbers the code tests, with the first caption as
// choice 1.
constexpr const char* kChoicesMode = "\x01Range,Select";
constexpr const char* kChoicesYesNo = "\x01Yes,No";
constexpr const char* kChoicesFonts = "\x01Large fonts,Small fonts";

// clang-format off
const OptionTableEntry kCustomerRanges[] = {
    {'C', "Customer Code", kSelCode},              {'N', "Customer Name", kSelName},
    {'G', "G/L Department", kSelDepartment},       {'E', "Salesperson", kSelSalesperson},
    {'Z', "Zip Code", kSelZipCode},                {'L', "Credit Limit", kSelCreditLimit},
    {'R', "Credit Available", kSelCreditAvailable}, {'O', "Closing Date Balance", kSelClosingBalance},
    {'T', "Total Past Due Balance", kSelTotalPastDue}, {'1', "Past Due 1-30 Balance", kSelPastDue30},
    {'3', "Past Due 31-60 Balance", kSelPastDue60}, {'6', "Past Due >60 Balance", kSelPastDueOver60},
    {'S', "Last Sales Date", kSelLastSalesDate},   {'P', "Last Payment Date", kSelLastPaymentDate},
    {'I', "Invoice Count", kSelInvoiceCount},      {'D', "Sales Dollars", kSelSalesDollars},
    {'B', "Billing Group", kSelBillingGroup},      {'A', "Account", kSelAccount},
    {}};
// The vendor picker has no department, salesperson or billing group. Territory and vendor type use
// the department and salesperson pairs, and last purchase date uses the last sales date id. Both
// tables end with an empty entry, where ReadRange's caption loop stops.
const OptionTableEntry kVendorRanges[] = {
    {'C', "Vendor Code", kSelCode},                {'N', "Vendor Name", kSelName},
    {'E', "Territory", kSelTerritory},             {'V', "Vendor Type", kSelVendorType},
    {'Z', "Zip Code", kSelZipCode},                {'L', "Credit Limit", kSelCreditLimit},
    {'R', "Credit Available", kSelCreditAvailable}, {'O', "Closing Date Balance", kSelClosingBalance},
    {'T', "Total Past Due Balance", kSelTotalPastDue}, {'1', "Past Due 1-30 Balance", kSelPastDue30},
    {'3', "Past Due 31-60 Balance", kSelPastDue60}, {'6', "Past Due >60 Balance", kSelPastDueOver60},
    {'U', "Last Purchase Date", kSelLastSalesDate}, {'P', "Last Payment Date", kSelLastPaymentDate},
    {'I', "Invoice Count", kSelInvoiceCount},      {'D', "Purchase Dollars", kSelSalesDollars},
    {'A', "Account", kSelAccount},
    {}};
// clang-format on

// The first field of the from/to pair a range field id opens in the first
// section; 0 for an id outside the table.
int FromFieldOf(int id) {
  // Example: kSelZipCode gives 12, so its pair is 12-13 in the first section and 33-34 in the
  // second. All eight amount ids share pair 20-21, and both date ids share 18-19.
  switch (id) {
    case kSelCode: return 4;
    case kSelName: return 6;
    case kSelDepartment: case kSelTerritory: return 8;
    case kSelSalesperson: case kSelVendorType: return 10;
    case kSelZipCode: return 12;
    case kSelBillingGroup: return 14;
    case kSelInvoiceCount: return 16;
    case kSelLastSalesDate: case kSelLastPaymentDate: return 18;
    case kSelCreditLimit: case kSelSalesDollars: case kSelClosingBalance: case kSelTotalPastDue:
    case kSelCreditAvailable: case kSelPastDue30: case kSelPastDue60: case kSelPastDueOver60:
      return 20;
    case kSelAccount: return 22;
    default: return 0;
  }
}

// The kind follows the pair: count, date and amount pairs each have their own kind, and every
// other pair is text, including zip code and account.
RangeKind KindOf(int id) {
  switch (FromFieldOf(id)) {
    case 16: return RangeKind::kCount;
    case 18: return RangeKind::kDate;
    case 20: return RangeKind::kAmount;
    default: return RangeKind::kText;
  }
}

// A blank from on these balances means "above zero".
bool BlankFromIsAboveZero(int id) {
  // For these ids ReadRange passes "0.01" as the from.
  return id == kSelClosingBalance || id == kSelTotalPastDue || id == kSelPastDue30 || id == kSelPastDue60 ||
         id == kSelPastDueOver60;
}

// Lives for the whole process, so the paid invoices choice made at F10 in one statements run is
// what the next run's screen shows first.
int statementOptionFlag = 0;

// Each command keeps its remembered values under its own key; any other menu id gives nullptr.
const char* MruKeyOf(int menuId) {
  switch (menuId) {
    case kMenuCustomerStatements: return "CustStatement";
    case kMenuVendorStatements: return "VendStatement";
    case kMenuCustomerLabels: return "CustLabel";
    case kMenuVendorLabels: return "VendLabel";
    case kMenuCustomerLetters: return "CustLetter";
    case kMenuVendorLetters: return "VendLetter";
    default: return nullptr;
  }
}

// How a remembered field is stored: choice pickers, the copies number, dates (the run date and
// both date pairs, 18-19 and 39-40), and text for the rest, amounts included.
std::uint32_t MruKindOf(int field) {
  switch (field) {
    case kFieldMode: case kFieldRange1: case kFieldRange2: case kFieldOption: case kFieldPaidInvoices:
    case kFieldStock: case kFieldFonts:
      return kMruKindChoice;
    case kFieldCopies: return kMruKindNumber;
    case kFieldRunDate: case 18: case 19: case 39: case 40: return kMruKindDate;
    default: return kMruKindText;
  }
}

// The remembered fields: every field but the statement messages, whose
// store is the settings record (a remembered message would put one user's
// old text over what another stored since).
struct OptionsMruTable {
  // Walks fields 1-57 and skips 48-55. Fields 1-47 take slots 0-46 and fields 56-57 take slots
  // 47-48, so 49 entries are filled and the rest stay zero. Each value code is 20 times the field
  // number, e.g. field 45 gets 900.
  OptionsMruTable() {
    int n = 0;
    for (int f = 1; f < kRecords; ++f) {
      if (f >= kFieldFirstMessage && f <= kFieldLastMessage) continue;
      fields[n].fieldNumber = static_cast<std::uint8_t>(f);
      fields[n].valueCode = static_cast<std::uint32_t>(20 * f);
      fields[n].kind = MruKindOf(f);
      ++n;
    }
  }
  TAG_REPORT_MRU_FIELD fields[kRecords] = {};
};
// Built once at static initialisation and shared by every screen run.
const OptionsMruTable kMruTable;

// Only names the remembered-values type given to ShowRememberedValues; it adds nothing to its
// base.
class OptionsMru final : public CQxRepMRUParam {};

// What the callbacks share: one per screen run.
struct OptionsScreen {
  CustVendOutputParams* params = nullptr;
  const OptionTableEntry* ranges = nullptr;
  Form* form = nullptr;
  Window* window = nullptr;
  // The range id each section's picker holds, as set by ApplyRangeField.
  int rangeId[2] = {kSelCode, kSelCode};
  // The from field of each section's open pair: 4 and 25 for the code pair, 0 when the id opens no
  // pair.
  int fromField[2] = {4, 25};
  // What SelectCustVendRecords returned at F10. CustVendOutputOptions returns it when the screen
  // is not cancelled.
  int result = 0;
  // Remembered-values objects, filled while the form runs and released by ScreenRun's destructor.
  CQxDataCopy* copy = nullptr;
  CQxDataCopyCollection* collection = nullptr;
  CQxRepMRUParam* mru = nullptr;
};

// CustVendOutputOptions sets form->context before the form runs, and every callback reaches its
// state through this cast.
OptionsScreen* ScreenOf(Form* form) { return static_cast<OptionsScreen*>(form->context); }

// Relies on stockEntryIndex lying within the entries, which CustVendOutputOptions ensures before
// the screen opens.
LabelStockEntry& Stock(CustVendOutputParams* p) { return p->stockEntries[p->stockEntryIndex]; }

// Fields 25-44 belong to the second section. The picker at 24 and every field from 45 count as the
// first. Example: 33 gives 1, 12 gives 0.
int SectionOf(int field) { return field >= kFieldRange2 + 1 && field <= kFieldRange2 + 20 ? 1 : 0; }

// Opens the pair of the section's chosen field and closes the others.
void ApplyRangeField(OptionsScreen* s, int section) {
  Form* form = s->form;
  const int rangeField = section == 0 ? kFieldRange1 : kFieldRange2;
  const int offset = section == 0 ? 0 : kSectionOffset;
  s->rangeId[section] = OptionTableValue(form, s->ranges, rangeField);
  // All twenty pair fields of the section close first, so a pair chosen earlier does not stay
  // open.
  for (int f = 4; f <= 23; ++f) FieldSetAccess(form, f + offset, kStateOutOfUse);
  const int from = FromFieldOf(s->rangeId[section]);
  // Example: account in the second section opens 43 and 44. An id outside the table leaves every
  // pair closed and fromField at 0, which ReadRange treats as both ends open.
  s->fromField[section] = from ? from + offset : 0;
  if (from) {
    FieldSetAccess(form, from + offset, kStateNormal);
    FieldSetAccess(form, from + offset + 1, kStateNormal);
  }
}

int OnRangeFieldChosen(Form* form, int field) {
  // Field 3 is the first section's picker; the only other field this callback is attached to is
  // 24, the second section's.
  ApplyRangeField(ScreenOf(form), field == kFieldRange1 ? 0 : 1);
  return 0x40;
}

int OnCopiesLeft(Form* form, int field) {
  const std::string text = FieldText(form, field);
  // Text that is not a number reads as 0 and is rejected like 0 or a negative count.
  if (std::atoi(text.c_str()) > 0) return 0;
  MsgShow(kMsgCopies, 1);
  return 0x20;
}

int OnStockChosen(Form* form, int field) {
  OptionsScreen* s = ScreenOf(form);
  CustVendOutputParams* p = s->params;
  // Choices count from 1 and stock numbers from 0; the options step then follows the new stock at
  // once.
  p->stockNumber = FieldGetChoice(form, field) - 1;
  CustVendOptionsStep(&Stock(p), p->stockNumber, &p->layoutBlock);
  return 0;
}

void MessagesToScreen(OptionsScreen* s) {
  const records::StatementsRecord& r = s->params->statementsRecord;
  for (int f = kFieldFirstMessage; f <= kFieldLastMessage; ++f) {
    const char* line = r.lines[kFirstMessageLine + f - kFieldFirstMessage];
    FieldSetText(s->form, f, std::string(line, strnlen(line, 40)).c_str());
  }
}

// Reads into the parameters, so the screen and StoreMessages both work from the same copy.
int ReadStatementsRecord(CustVendOutputParams* p) {
  const int status = SettingsRecordRead(kSettingsRead, p->settingsHandle, sizeof p->statementsRecord, "0Statements",
                                        &p->statementsRecord);
  // A company without the record starts with empty messages; F10 makes it.
  return status == kStatusKeyNotFound ? kStatusOk : status;
}

// The fields of the command: the messages for receivable statements, the
// fully paid invoices for statements, the stock and fonts for labels.  Set
// before the form runs, so that the window is only as tall as they need.
void ApplyFieldAccess(Form* form, const CustVendOutputParams* p) {
  const bool statementMessages = p->menuId == kMenuCustomerStatements;
  for (int f = kFieldFirstMessage; f <= kFieldLastMessage; ++f)
    FieldSetAccess(form, f, statementMessages ? kStateNormal : kStateOutOfUse);
  FieldSetAccess(form, kFieldStock, IsLabelOutput(p) ? kStateNormal : kStateOutOfUse);
  FieldSetAccess(form, kFieldFonts, IsLabelOutput(p) ? kStateNormal : kStateOutOfUse);
  // Only statements print invoices.
  FieldSetAccess(form, kFieldPaidInvoices, IsStatementOutput(p) ? kStateNormal : kStateOutOfUse);
  // Every pair field of both sections closes except 24, the second section's picker;
  // ApplyRangeField later opens the chosen pairs.
  for (int f = 4; f <= 44; ++f)
    if (f != kFieldRange2) FieldSetAccess(form, f, kStateOutOfUse);
}

// Fills the screen from the parameters, then (at the form's start) the
// remembered values over them; Shift+F9 gives back the run's defaults.
int FillScreen(OptionsScreen* s, bool start) {
  Form* form = s->form;
  CustVendOutputParams* p = s->params;
  // Only Shift+F9 moves the cursor to the run date.
  if (!start) FieldSetFocus(form, kFieldRunDate);
  WinWriteRow(s->window, 0, kFieldRange1, OptionTableText(s->ranges));
  WinWriteRow(s->window, 0, kFieldRange2, OptionTableText(s->ranges));
  LabelsPrintStep(p->settingsHandle, &p->formSettings);

  const bool statementMessages = p->menuId == kMenuCustomerStatements;
  ApplyFieldAccess(form, p);
  if (statementMessages) ReadStatementsRecord(p);

  char text[32] = {};
  FieldSetText(form, kFieldRunDate, DateToText(text, p->runDate));
  // Any mode other than 'S' becomes 'R', so the picker always shows 1 or 2.
  if (p->selectionMode != 'S') p->selectionMode = 'R';
  FieldSetChoice(form, kFieldMode, p->selectionMode == 'S' ? 2 : 1);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(p->copies));
  FieldSetText(form, kFieldCopies, text);
  FieldSetChoice(form, kFieldOption, p->optionFlag == 'Y' ? 1 : 2);
  if (statementMessages) MessagesToScreen(s);
  // The paid invoices picker takes the process-wide flag, not a parameter.
  if (IsStatementOutput(p)) FieldSetChoice(form, kFieldPaidInvoices, GetStatementOptionFlag() ? 1 : 2);
  if (IsLabelOutput(p)) {
    LabelStockEntry& entry = Stock(p);
    FieldSetChoice(form, kFieldFonts, entry.smallFonts ? 2 : 1);
    p->stockNumber = entry.stock;
    FieldSetChoice(form, kFieldStock, p->stockNumber + 1);
  }
  // Both pickers go back to their first entry and every pair field is emptied, so no earlier range
  // shows before remembered values are laid over the screen.
  FieldSetChoice(form, kFieldRange1, 1);
  FieldSetChoice(form, kFieldRange2, 1);
  for (int f = 4; f <= 44; ++f)
    if (f != kFieldRange2) FieldSetText(form, f, "");

  // At the start, remembered values overwrite what was just filled. On Shift+F9 the collection
  // restores its stored copy, and the message fields are then shown from the record again, since
  // they are not among the remembered fields.
  if (start) {
    ShowRememberedValues<OptionsMru>(form, s->collection, &s->mru, MruKeyOf(p->menuId), kMruTable.fields);
  } else if (s->collection) {
    s->collection->RestoreAll();
    if (statementMessages) MessagesToScreen(s);
  }
  // The stock and fonts shown are the ones the run takes.
  if (IsLabelOutput(p)) {
    // Choice 0 would give -1; std::max keeps the stock number at 0 or more.
    p->stockNumber = std::max(0, FieldGetChoice(form, kFieldStock) - 1);
    Stock(p).smallFonts = FieldGetChoice(form, kFieldFonts) == 2 ? 1 : 0;
    CustVendOptionsStep(&Stock(p), p->stockNumber, &p->layoutBlock);
  }

  // Each section's pair labels are written first. Then ApplyRangeField reads the section's picker,
  // which remembered values may have changed, and opens that pair.
  for (int section = 0; section < 2; ++section) {
    const int offset = section == 0 ? 0 : kSectionOffset;
    for (int f = 4; f <= 22; f += 2) {
      WinWriteFromLabel(s->window, 0, f + offset);
      WinWriteToLabel(s->window, 0, f + offset + 1);
    }
    ApplyRangeField(s, section);
  }
  // The range callbacks run once on the from and to fields of every pair except the date pairs
  // (18-19, 39-40) and the account pairs (22-23, 43-44). These are the same callbacks the field
  // loop in CustVendOutputOptions attaches as exits.
  for (int f : {4, 6, 8, 10, 12, 14, 16, 20, 25, 27, 29, 31, 33, 35, 37, 41}) RangeFieldEnter(form, f);
  for (int f : {5, 7, 9, 11, 13, 15, 17, 21, 26, 28, 30, 32, 34, 36, 38, 42}) RangeFieldExit(form, f);
  // Shift+F9 gets 0x80, the code the other key handlers return after their action; the form's
  // start gets 0.
  return start ? 0 : 0x80;
}

// Both hooks share FillScreen: the form's start lays remembered values over the screen, and
// Shift+F9 restores them.
int OnFormStart(Form* form, int) { return FillScreen(ScreenOf(form), true); }
int OnDefaults(Form* form, KeyCode) { return FillScreen(ScreenOf(form), false); }

// --- Keys --------------------------------------------------------------------------------

// The picked record's value for a field of the current pair.
std::string LookedUpValue(const OptionsScreen* s, const records::CustVendRecord& r, int field) {
  const int section = SectionOf(field);
  // The field is mapped back to its first-section number, so 33 in the second section reads as 12,
  // the zip code.
  const int pairField = field - (section ? kSectionOffset : 0);
  const int id = s->rangeId[section];
  auto text = [](const char* f, std::size_t n) { return std::string(f, strnlen(f, n)); };
  char buffer[32] = {};
  switch (pairField) {
    case 4: case 5: return text(r.code, sizeof r.code);
    case 6: case 7: return text(r.name, sizeof r.name);
    case 8: case 9:
      // The section's range id decides the member: pair 8-9 is department or territory, and pair
      // 10-11 is salesperson or vendor type.
      return id == kSelDepartment ? text(r.department, sizeof r.department) : text(r.territory, sizeof r.territory);
    case 10: case 11:
      return id == kSelSalesperson ? text(r.salesperson, sizeof r.salesperson)
                                   : text(r.vendorType, sizeof r.vendorType);
    case 12: case 13: return text(r.zipCode, sizeof r.zipCode);
    case 14: case 15: return text(r.billingGroup, sizeof r.billingGroup);
    case 16: case 17:
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(r.invoiceCounts[2]));
      return buffer;
    case 18: case 19: {
      const std::int32_t day = id == kSelLastPaymentDate ? r.lastPaymentDate : r.lastInvoiceDate;
      // A zero date shows as empty text.
      return day ? DateToText(buffer, day) : "";
    }
    case 22: case 23: return text(r.glAccount, sizeof r.glAccount);
    default: return "";
  }
}

int OnLookUp(Form* form, KeyCode) {
  OptionsScreen* s = ScreenOf(form);
  CustVendOutputParams* p = s->params;
  const int field = FormCurrentField(form);
  const int section = SectionOf(field);
  const int pairField = field - (section ? kSectionOffset : 0);
  // Only pair fields can look anything up; the pickers, the copies field and every field after it
  // give nothing.
  if (pairField < 4 || pairField > 23 || (section == 0 && field > 23)) return 0x20;
  // Amounts have nothing to look up.
  if (pairField == 20 || pairField == 21) return 0x20;
  char text[64] = {};
  FieldGetText(form, field, text, sizeof text);
  records::CustVendRecord picked{};
  int chosen = 0;
  // Customer salesperson pairs search through the fourth handle by key. Other customer pairs, and
  // all vendor pairs, pick from the customer or vendor file with the typed text.
  if (IsCustomerOutput(p) && (pairField == 10 || pairField == 11)) {
    chosen = PickCustomerByKey(text, 0, p->fourthHandle, &picked, 6, 9, 8, 62, 0);
  } else if (IsCustomerOutput(p)) {
    chosen = PickCustomer(text, 0, p->custVendHandle, &picked, 4, 5, 13, 68, 0, 1);
  } else {
    chosen = PickVendor(text, 0, p->custVendHandle, &picked, 4, 5, 13, 68, 0, 1);
  }
  // If nothing is picked, the field keeps what was typed.
  if (!chosen) return 0x20;
  // The picked value goes into whichever field the cursor is on, from or to.
  FieldSetText(form, field, LookedUpValue(s, picked, field).c_str());
  FieldRedraw(form, field);
  return 0x40;
}

int OnEditText(Form* form, KeyCode) {
  OptionsScreen* s = ScreenOf(form);
  CustVendOutputParams* p = s->params;
  // Users without kTextRight cannot edit any text.
  if (!UserAccessCheckRight(kTextRight, 0, SharedAppBlockGet()->userName, 1)) return 0x20;
  int kind = kTextLabels;
  if (IsStatementOutput(p)) {
    // For statements the user picks page text (1) or invoice text (2); any other answer gives up.
    const int answer = MsgAsk(kMsgWhichText, 0, nullptr, nullptr, kCaptionQuestion);
    if (answer != 1 && answer != 2) return 0x20;
    kind = answer == 1 ? kTextStatementPage : kTextStatementInvoice;
  } else if (IsLetterOutput(p)) {
    // Letters pick the customer or vendor letter; labels keep kTextLabels.
    kind = IsCustomerOutput(p) ? kTextCustomerLetter : kTextVendorLetter;
  }
  char name[33] = {};
  // A nonzero result from StatementOptionText returns without opening the editor.
  if (StatementOptionText(kind, name, &p->formSettings) != 0) return 0x20;
  int state = -1;
  CustVendF3Window(2, 1, 20, 77, 140, &state, name, 1, 0);
  return 0x80;
}

int OnFormSettings(Form* form, KeyCode) {
  CustVendOutputParams* p = ScreenOf(form)->params;
  CustVendKeyStep830(4, 15, &p->formSettings, p->settingsHandle);
  return 0x80;
}

int OnLabelLayout(Form* form, KeyCode) {
  CustVendOutputParams* p = ScreenOf(form)->params;
  // The fonts picker is read into the stock entry first, so the layout step works with what the
  // screen shows.
  Stock(p).smallFonts = FieldGetChoice(form, kFieldFonts) == 2 ? 1 : 0;
  CustVendKeyStep1420(p->settingsHandle, &Stock(p), &p->layoutBlock);
  return 0x80;
}

// --- F10 --------------------------------------------------------------------------------------

struct MessageLines {
  // Eight lines of 40 characters plus a terminator, one for each message field 48-55.
  char lines[8][41];
};

void PutMessages(void* image, void* context) {
  auto* r = static_cast<records::StatementsRecord*>(image);
  const auto* m = static_cast<const MessageLines*>(context);
  for (int i = 0; i < 8; ++i) std::memcpy(r->lines[kFirstMessageLine + i], m->lines[i], sizeof m->lines[i]);
}

// Stores the messages: lines 2-9 of "0Statements", every other byte as
// the record holds it.  0 when stored.
int StoreMessages(OptionsScreen* s) {
  CustVendOutputParams* p = s->params;
  MessageLines m{};
  // Each field is cut to 40 characters by snprintf. The copy held in the parameters gets the same
  // text, so the screen and that copy agree.
  for (int i = 0; i < 8; ++i) {
    const std::string text = FieldText(s->form, kFieldFirstMessage + i);
    std::snprintf(m.lines[i], sizeof m.lines[i], "%s", text.c_str());
    std::memcpy(p->statementsRecord.lines[kFirstMessageLine + i], m.lines[i], sizeof m.lines[i]);
  }
  const int status = SettingsRecordRewrite(p->settingsHandle, "0Statements", sizeof(records::StatementsRecord),
                                           PutMessages, &m);
  if (status == kStatusOk) return status;
  // Another user holds or changed the record: show what it holds now.
  if (status == kStatusConflict || status == kStatusRecordInUse) {
    ReadStatementsRecord(p);
    MessagesToScreen(s);
    FieldSetFocus(s->form, kFieldRange1);
  }
  // Any other failure is returned with nothing shown here. OnAccept keeps the screen open on every
  // nonzero status.
  return status;
}

// Builds the criterion of one section.  0 when good; otherwise the message
// has been shown and the cursor put on the pair.
int ReadRange(OptionsScreen* s, int section, RangeCriterion* c) {
  Form* form = s->form;
  const int id = s->rangeId[section];
  const int from = s->fromField[section];
  char fromText[256] = {}, toText[256] = {};
  // A result of 1 from FieldGetTyped leaves that end open, passed on as nullptr. A section with no
  // pair has both ends open.
  const bool fromOpen = from == 0 || FieldGetTyped(form, from, 0, fromText) == 1;
  const bool toOpen = from == 0 || FieldGetTyped(form, from + 1, 0, toText) == 1;
  if (!fromOpen) FieldGetText(form, from, fromText, sizeof fromText);
  if (!toOpen) FieldGetText(form, from + 1, toText, sizeof toText);
  const char* fromEnd = fromOpen ? nullptr : fromText;
  // A blank from on a balance selects the balances above zero; the end is
  // then given, so that the criterion tests it.
  if (fromOpen && BlankFromIsAboveZero(id)) fromEnd = "0.01";
  const char* caption = "";
  // The caption of the entry matching the id; it stays empty if none matches.
  for (const OptionTableEntry* e = s->ranges; e->caption; ++e)
    if (e->value == id) caption = e->caption;
  const char* toEnd = toOpen ? nullptr : toText;
  // Zip codes have their own setter; every other id is set according to its kind.
  const int result = id == kSelZipCode ? ZipRangeCriterionSet(c, id, caption, fromEnd, toEnd)
                                       : RangeCriterionSet(c, id, caption, KindOf(id), fromEnd, toEnd);
  if (result == kRangeOk) return 0;
  // The message is chosen from the result together with the range kind.
  MsgShow(RangeResultMessage(result, KindOf(id)), 1);
  FieldSetFocus(form, from);
  return 0x20;
}

int OnAccept(Form* form, KeyCode) {
  OptionsScreen* s = ScreenOf(form);
  CustVendOutputParams* p = s->params;
  // Every value is copied into the parameters before any check, so a rejected date or count is
  // still held there when the screen stays open.
  const std::string date = FieldText(form, kFieldRunDate);
  p->runDate = DateFromText(date.c_str());
  p->selectionMode = FieldGetChoice(form, kFieldMode) == 2 ? 'S' : 'R';
  p->copies = std::atoi(FieldText(form, kFieldCopies).c_str());
  p->optionFlag = FieldGetChoice(form, kFieldOption) == 1 ? 'Y' : 'N';
  if (IsStatementOutput(p)) SetStatementOptionFlag(FieldGetChoice(form, kFieldPaidInvoices) == 1 ? 1 : 0);
  if (IsLabelOutput(p)) {
    p->stockNumber = std::max(0, FieldGetChoice(form, kFieldStock) - 1);
    CustVendOptionsStep(&Stock(p), p->stockNumber, &p->layoutBlock);
    Stock(p).smallFonts = FieldGetChoice(form, kFieldFonts) == 2 ? 1 : 0;
  }
  // The date was already converted above; this check decides whether the screen may close.
  if (!DateIsValid(date.c_str())) {
    MsgShow(kMsgInvalidDate, 1);
    FieldSetFocus(form, kFieldRunDate);
    return 0x20;
  }
  if (p->copies < 1) {
    MsgShow(kMsgCopies, 1);
    FieldSetFocus(form, kFieldCopies);
    return 0x20;
  }
  // The messages are stored before the label and range checks, so they are kept even when a later
  // check keeps the screen open.
  if (p->menuId == kMenuCustomerStatements && StoreMessages(s) != kStatusOk) return 0x20;
  // Labels that do not fit keep the screen open: its message says what
  // does not fit, and nothing is chosen or printed.
  if (IsLabelOutput(p) &&
      CustVendOptionsStep2(p->settingsHandle, FieldGetChoice(form, kFieldFonts), &Stock(p), &p->layoutBlock) != 0)
    return 0x20;
  // Both field ids start at -1 before the sections are read.
  p->range1.fieldId = -1;
  p->range2.fieldId = -1;
  // The first section is read before the second. An error in either stops F10 there, with the
  // cursor on that pair.
  if (const int r = ReadRange(s, 0, &p->range1)) return r;
  if (const int r = ReadRange(s, 1, &p->range2)) return r;
  // A nonzero selection result closes the selection; either way the result is what the caller gets
  // back.
  s->result = SelectCustVendRecords(p);
  if (s->result != 0) CloseCustVendSelection(p);
  return 1;
}

// Everything one screen run holds, released on every way out.
struct ScreenRun {
  // The form is ended only once FormBegin has run. The range choices and the remembered-values
  // objects are freed however CustVendOutputOptions leaves.
  Form form{};
  FormDef def;
  std::vector<TagFormField> fields;
  char* rangeChoices = nullptr;
  OptionsScreen screen;
  bool begun = false;

  ~ScreenRun() {
    if (begun) FormEnd(&form);
    MemFree(rangeChoices);
    CQxBaseRepParam::ReportDefAndMRUFree(screen.copy, screen.collection, screen.mru);
  }
};

// From fields are even in 4-20 and odd in 25-41, since the second section is shifted by 21; each
// to field is the field after its from. The account pairs 22-23 and 43-44 fall outside both.
bool IsRangeFromField(int f) { return (f >= 4 && f <= 20 && f % 2 == 0) || (f >= 25 && f <= 41 && f % 2 == 1); }
bool IsRangeToField(int f) { return (f >= 5 && f <= 21 && f % 2 == 1) || (f >= 26 && f <= 42 && f % 2 == 0); }
bool IsDatePairField(int f) { return f == 18 || f == 19 || f == 39 || f == 40; }

}  // namespace

// Each menu id is one of six commands; the customer commands are the three customer ones.
bool IsCustomerOutput(const CustVendOutputParams* p) {
  return p->menuId == kMenuCustomerStatements || p->menuId == kMenuCustomerLabels ||
         p->menuId == kMenuCustomerLetters;
}
bool IsStatementOutput(const CustVendOutputParams* p) {
  return p->menuId == kMenuCustomerStatements || p->menuId == kMenuVendorStatements;
}
bool IsLabelOutput(const CustVendOutputParams* p) {
  return p->menuId == kMenuCustomerLabels || p->menuId == kMenuVendorLabels;
}
bool IsLetterOutput(const CustVendOutputParams* p) {
  return p->menuId == kMenuCustomerLetters || p->menuId == kMenuVendorLetters;
}

// The paid invoices flag, set at F10 and read when the screen fills.
void SetStatementOptionFlag(int flag) { statementOptionFlag = flag; }
int GetStatementOptionFlag() { return statementOptionFlag; }

int CustVendOutputOptions(CustVendOutputParams* p) {
  // Zero values get defaults: option 'N', mode 'R' and at least one copy. A stock entry index
  // outside the entries falls back to kLabelStockEntryIndex.
  if (p->optionFlag == 0) p->optionFlag = 'N';
  if (p->selectionMode == 0) p->selectionMode = 'R';
  if (p->copies < 1) p->copies = 1;
  p->reserved = 0;
  if (p->stockEntryIndex < 0 || p->stockEntryIndex >= kLabelStockEntries) p->stockEntryIndex = kLabelStockEntryIndex;

  ScreenRun s;
  // If the form fails to load, this returns 1 without a message. If the range list fails to load,
  // message 1 is shown and 1 is returned.
  if (FormDefLoad(&s.def, kForm) != 0) return 1;
  s.fields = s.def.fields;
  // The customers file takes the customer ranges; any other file takes the vendor ranges.
  const bool customers = p->custVendFileNo == records::kFileCustomers;
  s.screen.ranges = customers ? kCustomerRanges : kVendorRanges;
  if (OptionTableLoad(s.screen.ranges, &s.rangeChoices) != 0) {
    MsgShow(1, 1);
    return 1;
  }
  for (TagFormField& f : s.fields) {
    const int n = f.number;
    // The field list ends at the first field numbered 0.
    if (n == 0) break;
    if (n == kFieldRange1 || n == kFieldRange2) {
      SetChoiceFieldMask(f, s.rangeChoices);
      f.exitCallback = OnRangeFieldChosen;
    }
    if (n == kFieldMode) SetChoiceFieldMask(f, kChoicesMode);
    if (n == kFieldOption || n == kFieldPaidInvoices) SetChoiceFieldMask(f, kChoicesYesNo);
    if (n == kFieldFonts) SetChoiceFieldMask(f, kChoicesFonts);
    // The stock picker gets its choices and callback only when the caller gave a non-empty list.
    if (n == kFieldStock && p->stockChoices && *p->stockChoices) {
      SetChoiceFieldMask(f, p->stockChoices);
      f.exitCallback = OnStockChosen;
    }
    // Date fields are tested first, so the date pairs 18-19 and 39-40 get OpenDateFieldExit
    // instead of a range callback. Pair fields also get an entry callback: the date hook for date
    // pairs, RangeFieldFocus for the rest. The copies callback is set last.
    if (n == kFieldRunDate || IsDatePairField(n)) f.exitCallback = OpenDateFieldExit;
    else if (IsRangeFromField(n)) f.exitCallback = RangeFieldEnter;
    else if (IsRangeToField(n)) f.exitCallback = RangeFieldExit;
    if (IsRangeFromField(n) || IsRangeToField(n)) f.entryCallback = IsDatePairField(n) ? FieldEntryDateHook : RangeFieldFocus;
    if (n == kFieldCopies) f.exitCallback = OnCopiesLeft;
  }

  FormBegin(&s.form);
  // Set straight after FormBegin, so a failure in FormFieldsCreate still ends the form in
  // ScreenRun's destructor.
  s.begun = true;
  if (!FormFieldsCreate(&s.form, s.fields.data(), 1)) return 1;
  FormDefUse(&s.form, &s.def);
  ApplyFieldAccess(&s.form, p);

  OptionsScreen& screen = s.screen;
  screen.params = p;
  screen.form = &s.form;
  screen.window = p->window;
  // The context must be set before the form runs, because ScreenOf reads it in every callback.
  s.form.context = &screen;
  s.form.startHook = OnFormStart;
  s.form.eventHook = FormStandardHook;
  // Without a window, the report id and the title are skipped.
  if (Window* w = p->window) {
    std::snprintf(s.form.reportId, sizeof s.form.reportId, "%s", w->reportId);
    FormAttachWindow(w, &s.form, 1);
    // Letters and labels take the window's title; statements keep theirs.
    if (oem::CompareText(w->reportId, "RSCVLabels") == 0 || oem::CompareText(w->reportId, "RSCVLetters") == 0)
      WinSetTitle(w, w->title);
  }
  FormSetup(&s.form, 1, kHelpTopic);
  // F7 is bound only for labels.
  FormOnKey(&s.form, kKeyShiftF9, OnDefaults, "Defaults");
  FormOnKey(&s.form, kKeyF3, OnEditText, "Text");
  FormOnKey(&s.form, kKeyF9, OnFormSettings, "Settings");
  FormOnKey(&s.form, kKeyF5, OnLookUp, "Look up");
  FormOnKey(&s.form, kKeyF10, OnAccept, "Print");
  if (IsLabelOutput(p)) FormOnKey(&s.form, kKeyF7, OnLabelLayout, "Layout");

  // A false from RunRemembered counts as cancelled and returns 27; otherwise the result of the F10
  // selection is returned.
  const bool cancelled = !CQxBaseRepParam::RunRemembered(screen.copy, screen.collection, screen.mru, &s.form, kRecords);
  return cancelled ? 27 : screen.result;
}
