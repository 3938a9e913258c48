// The customer purchase history (command 329): every line of one customer's
// billing invoices and returns dated within a range, with the item, the sale
// date, the units, the prices and the description, and the total of the line
// amounts.  A return's units and amount print negative and lower the total.
#include "reports/arap/purchase_history.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "btrvc.h"
#include "oemtext.h"
#include "qxabase/bipo_lines.h"
#include "qxabase/commands.h"
#include "qxabase/files.h"
#include "qxabase/form_helpers.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/report.h"
#include "qxabase/settings.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"
#include "records/transactions.h"
#include "report_frame.h"
#include "reports/arap/purchase_history_params.h"

namespace {

// The report id is copied into both the date window and the form, so the screen and the run carry
// the same id.
constexpr const char* kReportId = "RSCustPurchaseHist";
constexpr const char* kRunTitle = "Customer Inquiry";
constexpr const char* kPageTitle = "CUSTOMER PURCHASE HISTORY";

// Drill-down targets.
constexpr int kCommandProduct = 250;
// PurchaseHistLinks picks the item drill-down by the line's kind: billing-code lines open this
// command, service lines kCommandService, and every other line kCommandProduct.
constexpr int kCommandBillingCode = 127;
constexpr int kCommandService = 124;
// Headers typed 'R' drill down to kCommandReturn; all others open this command.
constexpr int kCommandInvoice = 230;
constexpr int kCommandReturn = 233;

// DateFieldExit and AcceptDates both show kMsgInvalidDate; kMsgToBeforeFrom is shown by
// AcceptDates on the screen and by Prepare for a preset range.
constexpr int kMsgInvalidDate = 13;
constexpr int kMsgToBeforeFrom = 205;

// Key 8 of the billing headers: customer code, then date.
constexpr int kHeaderByCustomer = 8;
// The customer code fills the first 11 bytes of a header key and the from date follows at offset
// 11; a longer code is cut to 11 bytes.
constexpr std::size_t kCustomerKeyWidth = 11;

// Description ends at 124, the invoice number at 135.
constexpr int kLineWidth = 136;

// --- The date screen ----------------------------------------------------------------------

constexpr int kFieldFrom = 1, kFieldTo = 2;
// The date screen's window position and size, passed to WinOpen.
constexpr int kWindowTop = 9, kWindowLeft = 24, kWindowRows = 4, kWindowCols = 32;

// Points the form's callbacks at the caller's two dates: DateScreenStart reads them to fill the
// fields, and AcceptDates writes them only after both dates pass its checks.
struct DateScreenCtx {
  std::int32_t* from = nullptr;
  std::int32_t* to = nullptr;
};

// The context is a local of PurchaseHistDateScreen, so this pointer is valid only while that
// function's FormRun is running.
DateScreenCtx* CtxOf(Form* form) { return static_cast<DateScreenCtx*>(form->context); }

// No validity check is made here; AcceptDates calls this only after DateIsValid has passed for
// both fields.
std::int32_t FieldDate(Form* form, int field) {
  char text[32] = {};
  FieldGetText(form, field, text, sizeof text);
  return DateFromText(text);
}

// A field holding an invalid date shows the message and returns 0x20, the same value AcceptDates
// returns when it refuses; a valid date returns 0.
int DateFieldExit(Form* form, int field) {
  char text[32] = {};
  FieldGetText(form, field, text, sizeof text);
  if (DateIsValid(text)) return 0;
  MsgShow(kMsgInvalidDate, 1);
  return 0x20;
}

// The one buffer is filled for the From field, handed to FieldSetText, and then refilled for the
// To field.
int DateScreenStart(Form* form, int) {
  DateScreenCtx* ctx = CtxOf(form);
  char text[16] = {};
  FieldSetText(form, kFieldFrom, DateToText(text, *ctx->from));
  FieldSetText(form, kFieldTo, DateToText(text, *ctx->to));
  return 0x80;
}

// Fields are checked in order, and focus moves to the first bad one. A To date one day before the
// From date is refused with focus on To. Only when every check passes are both dates written
// through the context.
int AcceptDates(Form* form, KeyCode) {
  for (int field : {kFieldFrom, kFieldTo}) {
    char text[32] = {};
    FieldGetText(form, field, text, sizeof text);
    if (!DateIsValid(text)) {
      MsgShow(kMsgInvalidDate, 1);
      FieldSetFocus(form, field);
      return 0x20;
    }
  }
  const std::int32_t from = FieldDate(form, kFieldFrom), to = FieldDate(form, kFieldTo);
  if (to < from) {
    MsgShow(kMsgToBeforeFrom, 1);
    FieldSetFocus(form, kFieldTo);
    return 0x20;
  }
  DateScreenCtx* ctx = CtxOf(form);
  *ctx->from = from;
  *ctx->to = to;
  return 1;
}

// Asks for the range of sale dates, shown with `*from` and `*to`: 0 when
// accepted (both stored), -1 when left with Esc, 32 when the screen cannot
// be made.
int PurchaseHistDateScreen(std::int32_t* from, std::int32_t* to) {
  // The trailing empty entry marks the end of the field list.
  TagFormField fields[] = {
      {.number = kFieldFrom, .row = 1, .column = 14, .mask = "nn/nn/nn", .label = "From date"},
      {.number = kFieldTo, .row = 2, .column = 14, .mask = "nn/nn/nn", .label = "To date"},
      {},
  };
  // Both fields share the exit check, which is set after the aggregate initialiser.
  fields[0].exitCallback = DateFieldExit;
  fields[1].exitCallback = DateFieldExit;
  // FormGuard calls FormEnd on every return after FormBegin, including the early return for 32.
  struct FormGuard {
    Form form{};
    ~FormGuard() { FormEnd(&form); }
  } formGuard;
  Form* form = &formGuard.form;
  FormBegin(form);
  // Fails with 32 before any window has been opened.
  if (!FormFieldsCreate(form, fields, 1)) return 32;

  Window window{};
  GetCaption(window.caption, kCaptionWindow);
  std::snprintf(window.reportId, sizeof window.reportId, "%s", kReportId);
  if (WinOpen(&window, kWindowTop, kWindowLeft, kWindowRows, kWindowCols, 1, 1, ' ', " Customer Inquiry ") != 0)
    return 32;
  // Declared after formGuard, the window guard is destroyed first, so the window closes before the
  // form ends.
  WindowGuard windowGuard(&window);

  // ctx lives on this stack frame, so form->context must not be used after this function returns.
  DateScreenCtx ctx{from, to};
  form->context = &ctx;
  form->startHook = DateScreenStart;
  form->eventHook = FormStandardHook;
  std::snprintf(form->reportId, sizeof form->reportId, "%s", kReportId);
  FormAttachWindow(&window, form, 1);
  FormOnKey(form, kKeyF10, AcceptDates, "Run");
  FormRun(form, 0);
  // -1 when the form was cancelled, otherwise 0.
  return FormWasCancelled(form) ? -1 : 0;
}

// Today's fiscal period, or today alone when no period holds it.
void PurchaseHistDefaultDates(std::int32_t* from, std::int32_t* to) {
  // Both bounds must be positive. A lookup that succeeds but leaves a bound at zero falls back to
  // today for both dates.
  const std::int32_t today = DateToday();
  records::FiscalPeriodInfo period{};
  if (FiscalPeriodOfDate(kPeriodFillOnly, today, &period) == 0 && period.startDate > 0 && period.endDate > 0) {
    *from = period.startDate;
    *to = period.endDate;
  } else {
    *from = today;
    *to = today;
  }
}

// --- The run -------------------------------------------------------------------------------

// What PurchaseHistHeaderMatches answers of a header.
enum class HeaderMatch { kSkip, kStop, kTake };

// Indexes kColumnX, both heading rows, kColumnWidth and every layout array; kColumnCount sizes
// them all.
enum LineColumn {
  kItemCode, kItemType, kSaleDate, kUnits, kFraction, kUnitPrice, kTotalPrice, kDescription, kInvoice, kColumnCount
};
constexpr int kColumnX[kColumnCount] = {1, 18, 27, 36, 50, 60, 72, 84, 125};
constexpr const char* kHeading1[kColumnCount] = {"", "Item", "Sale", "Units", "Sales", "Price", "", "", "Invoice"};
constexpr const char* kHeading2[kColumnCount] = {"Item Code",   "Type",        "Date",
                                                 "Sold",        "Fraction",    "per Unit",
                                                 "Total Price", "Item Description", "Number"};
// Columns whose values stand at the right of their field.
constexpr int kColumnWidth[kColumnCount] = {0, 0, 0, 11, 9, 11, 11, 0, 0};

// One run owns the parameters, the open files, the report and the buffers that the detail columns
// point at. Copying is deleted because detail_ holds pointers into the object's own members.
class PurchaseHistoryRun {
 public:
  PurchaseHistoryRun() = default;
  PurchaseHistoryRun(const PurchaseHistoryRun&) = delete;
  PurchaseHistoryRun& operator=(const PurchaseHistoryRun&) = delete;

  int Run(const char* parameterText);

 private:
  bool Prepare(const char* parameterText);
  void PrintPurchaseHistory();
  void PurchaseHistCustomerName();
  // Reads headers from `op` to the next one to print: 0, kStatusEndOfFile
  // when there is none, or another status after the error box.
  int NextHeader(int op);
  HeaderMatch PurchaseHistHeaderMatches() const;
  // Prints the lines of the header just read: 0, or a status after the
  // error box.
  int PrintTransaction();
  static const char* PurchaseHistLineType(std::uint8_t lineKind);
  void PurchaseHistLinks();
  void PrintPurchaseHistLine();
  void PrintPurchaseHistHeading();
  void PrintTotal();
  void BuildLayouts();

  // Zero-filled until Prepare applies a preset; zero dates mean an open range.
  PurchaseHistParams params_{};
  std::string customerName_;
  records::TagBiPoHeader header_{};
  records::BiPoLine line_{};
  // Passed to every header read, so each kOpGetNext continues from the record the previous read
  // reached.
  char headerKey_[255] = {};
  // The sum of the rounded line amounts, rounded to 2 places again after each addition.
  double total_ = 0.0;
  // False until the first detail line prints. It decides when the first heading is written and
  // whether the report is kept or discarded.
  bool printed_ = false;

  // Released in the reverse order: the report, then the files.
  FileSet files_;
  // Borrowed from files_ once FileSetOpen succeeds; files_ keeps ownership of them.
  BtrvHandle headers_ = 0, lines_ = 0, customers_ = 0;
  TagRepInfo info_{};
  ReportRunGuard reportGuard_{&info_};

  // Each array has one more entry than there are columns, and that entry is left zero to close the
  // list.
  std::array<TagReportColumn, kColumnCount + 1> heading1_{};
  std::array<TagReportColumn, kColumnCount + 1> heading2_{};
  std::array<TagReportColumn, kColumnCount + 1> detail_{};

  // The values the detail line points at.
  char itemCode_[16] = {}, itemType_[9] = {}, description_[41] = {}, invoice_[12] = {};
  // The detail columns point at these members, so whatever PrintTransaction stores here is what
  // the next column write prints.
  std::int32_t saleDate_ = 0, fraction_ = 0;
  double units_ = 0.0, unitPrice_ = 0.0, totalPrice_ = 0.0;

  // Both links are rebuilt for each line by PurchaseHistLinks; these are only starting values.
  TagDrillDownInfo itemLink_ = MakeDrillDown(kDrillOpenScreen, kCommandProduct);
  TagDrillDownInfo invoiceLink_ = MakeDrillDown(kDrillOpenScreen, kCommandInvoice);
};

// Always returns 0. When Prepare refuses or the user cancels, nothing is printed.
int PurchaseHistoryRun::Run(const char* parameterText) {
  if (!Prepare(parameterText)) return 0;
  PrintPurchaseHistory();
  reportGuard_.Close();
  return 0;
}

// With blank parameter text, params_ stays zero-filled and the run goes on with no customer code
// and an open date range. When a preset gives neither date, the fiscal period is offered on the
// date screen, and Esc there ends the run.
bool PurchaseHistoryRun::Prepare(const char* parameterText) {
  if (parameterText == nullptr || StrIsBlank(parameterText)) return true;
  CPurchaseHistParamString parser;
  if (!ApplyReportPreset(&parser, parameterText, &params_)) return false;
  if (params_.dateFrom == 0 && params_.dateTo == 0) {
    PurchaseHistDefaultDates(&params_.dateFrom, &params_.dateTo);
    if (PurchaseHistDateScreen(&params_.dateFrom, &params_.dateTo) != 0) return false;
  }
  // A zero To date is left open and is not checked against From.
  if (params_.dateTo != 0 && params_.dateTo < params_.dateFrom) {
    RefuseReportRun(kMsgToBeforeFrom);
    return false;
  }
  return true;
}

void PurchaseHistoryRun::PrintPurchaseHistory() {
  if (FileSetOpen(&files_, records::kFileBillingHeaders | kFileModeReadOnly,
                  records::kFileBillingLines | kFileModeReadOnly, records::kFileCustomers | kFileModeReadOnly) !=
      kStatusOk)
    return;
  headers_ = files_.handle[0];
  lines_ = files_.handle[1];
  customers_ = files_.handle[2];
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(headers_, kHeaderByCustomer, -1);
  // If the customer is not found, customerName_ stays empty and the heading shows only the code.
  PurchaseHistCustomerName();

  // The destination and line width are set before ReportOpen, which uses them.
  if (SetReportDestination(params_.output, &info_) != 0) return;
  info_.lineWidth = kLineWidth;
  if (!ReportOpen(&info_, kRunTitle)) return;
  // The lambdas capture this, so they read params_ as it stands whenever they are called.
  OfferSavedRun(&info_, kMenuCustPurchaseHistory, nullptr,
                [this](CReportParamString* text) { return PurchaseHistWriteParams(params_, text); },
                [this] { return PurchaseHistSelectionWords(params_); });
  BuildLayouts();

  // The key: the customer code, then the first date.  NULs below every
  // character put the first of the customer's headers at or after the key.
  std::memset(headerKey_, 0, sizeof headerKey_);
  // strnlen caps the copy at 11 bytes even when the stored code has no terminator.
  std::memcpy(headerKey_, params_.customerCode, strnlen(params_.customerCode, kCustomerKeyWidth));
  std::memcpy(headerKey_ + kCustomerKeyWidth, &params_.dateFrom, sizeof params_.dateFrom);

  // If the first read reaches end of file, that is not an error: printed_ stays false and the run
  // reports that nothing was selected.
  int status = NextHeader(kOpGetGreaterOrEqual);
  bool failed = status != kStatusOk && status != kStatusEndOfFile;
  while (status == kStatusOk) {
    int lastKey = 0;
    // A user break returns at once, so no total is printed.
    if (ReportCheckUserBreak(&info_, &lastKey)) return;
    if (PrintTransaction() != kStatusOk) {
      failed = true;
      break;
    }
    status = NextHeader(kOpGetNext);
    if (status != kStatusOk && status != kStatusEndOfFile) failed = true;
  }
  // Any header or line error ends the report as incomplete, even after some lines have printed.
  if (failed) {
    EndIncompleteReport(&info_);
    return;
  }
  if (!printed_) {
    // Nothing worth keeping: no preview and no file.
    reportGuard_.Discard();
    CommandDone();
    MsgShow(kMsgNothingSelected, 1);
    return;
  }
  PrintTotal();
  ReportNewPage(&info_);
  CommandDone();
}

// Makes an exact read with the customer code padded with NULs, using the same key layout as the
// header key.
void PurchaseHistoryRun::PurchaseHistCustomerName() {
  records::CustVendRecord customer{};
  char key[255] = {};
  std::memcpy(key, params_.customerCode, strnlen(params_.customerCode, kCustomerKeyWidth));
  if (BtrvGetOp(kOpGetEqual, customers_, key, &customer, sizeof customer) == kStatusOk)
    customerName_ = TrimField(customer.name);
}

// Every read after the first uses kOpGetNext. A key-not-found status, as from kOpGetGreaterOrEqual
// past the last record, counts as end of file.
int PurchaseHistoryRun::NextHeader(int op) {
  for (;; op = kOpGetNext) {
    const int status = BtrvGetOp(op, headers_, headerKey_, &header_, sizeof header_);
    if (status == kStatusEndOfFile || status == kStatusKeyNotFound) return kStatusEndOfFile;
    if (status != kStatusOk) {
      MsgRecordError(status, 1, op, records::kFileBillingHeaders, 0);
      return status;
    }
    // kSkip reads on; kStop ends the customer's headers without an error.
    switch (PurchaseHistHeaderMatches()) {
      case HeaderMatch::kSkip: continue;
      case HeaderMatch::kStop: return kStatusEndOfFile;
      case HeaderMatch::kTake: return kStatusOk;
    }
  }
}

HeaderMatch PurchaseHistoryRun::PurchaseHistHeaderMatches() const {
  const records::TagBiPoHeader& h = header_;
  // The file is read by customer, then date: past the customer or the last
  // date nothing more lies in the range.
  if (oem::CompareText(TrimField(h.custVendCode), TrimField(params_.customerCode)) != 0) return HeaderMatch::kStop;
  // With dateTo 0 there is no upper bound, and only a change of customer stops the read.
  if (params_.dateTo != 0 && h.date > params_.dateTo) return HeaderMatch::kStop;
  // Earlier dates can only come first when the stored code is padded apart
  // from the key; they are passed over.
  if (h.date < params_.dateFrom) return HeaderMatch::kSkip;
  // Closed headers and headers typed other than 'I' or 'R' are passed over, but the read continues
  // past them.
  if (h.closedFlag == 'Y') return HeaderMatch::kSkip;
  if (h.typeLetter != 'I' && h.typeLetter != 'R') return HeaderMatch::kSkip;
  return HeaderMatch::kTake;
}

// Every line of the header goes through one walk. A read error is reported with the walk's current
// operation, and the status is returned so the run stops.
int PurchaseHistoryRun::PrintTransaction() {
  BiPoLineWalk walk(lines_, records::kFileBillingHeaders, header_);
  for (;;) {
    const int status = walk.Next(&line_);
    if (status == kStatusEndOfFile) return kStatusOk;
    if (status != kStatusOk) {
      MsgRecordError(status, 1, walk.Op(), records::kFileBillingLines, 0);
      return status;
    }
    const char* type = PurchaseHistLineType(line_.lineKind);
    // Lines of any other kind print nothing and add nothing to the total.
    if (type == nullptr) continue;

    // On a return, 2.5 units and an amount of 30.00 print as -2.5 and -30.00 and lower the total
    // by 30.00; the unit price keeps its sign.
    const double sign = header_.typeLetter == 'R' ? -1.0 : 1.0;
    const std::string code = line_.lineKind == records::BiPoLine::kCodeLine
                                 ? TrimText(line_.CodeOfKindFour())
                                 : TrimField(line_.item);
    // snprintf cuts each value to its buffer: 15 characters for the code, 8 for the type, 40 for
    // the description and 11 for the invoice.
    std::snprintf(itemCode_, sizeof itemCode_, "%s", code.c_str());
    std::snprintf(itemType_, sizeof itemType_, "%s", type);
    saleDate_ = header_.date;
    units_ = sign * line_.quantity;
    fraction_ = line_.salesFraction;
    unitPrice_ = line_.purchaseUnitCost;
    totalPrice_ = NumRound(sign * line_.amount, 2);
    std::snprintf(description_, sizeof description_, "%s", TrimField(line_.description).c_str());
    std::snprintf(invoice_, sizeof invoice_, "%s", TrimField(header_.transactionNumber).c_str());
    PurchaseHistLinks();
    PrintPurchaseHistLine();
    total_ = NumRound(total_ + totalPrice_, 2);
  }
}

// Kinds 1 to 3 all print as Product, and a null result tells PrintTransaction to skip the line.
const char* PurchaseHistoryRun::PurchaseHistLineType(std::uint8_t lineKind) {
  switch (lineKind) {
    case 1:
    case 2:
    case 3: return "Product";
    case records::BiPoLine::kCodeLine: return "Code";
    case records::BiPoLine::kServiceLine: return "Service";
    default: return nullptr;
  }
}

// Links are cleared for every line, so a parameter that fails to write leaves no link from the
// previous line. When the report has links turned off, nothing is linked.
void PurchaseHistoryRun::PurchaseHistLinks() {
  ClearLinks(detail_.data());
  if (!info_.links) return;
  const int itemCommand = line_.lineKind == records::BiPoLine::kCodeLine      ? kCommandBillingCode
                          : line_.lineKind == records::BiPoLine::kServiceLine ? kCommandService
                                                                              : kCommandProduct;
  itemLink_ = MakeDrillDown(kDrillOpenScreen, itemCommand);
  CReportParamString item(itemLink_.params, kLinkParamCapacity);
  if (item.WriteParam("cdno", itemCode_, true)) LinkColumns(detail_.data(), {kItemCode}, &itemLink_);
  invoiceLink_ = MakeDrillDown(kDrillOpenScreen, header_.typeLetter == 'R' ? kCommandReturn : kCommandInvoice);
  CReportParamString invoice(invoiceLink_.params, kLinkParamCapacity);
  if (invoice.WriteParam("tranno", invoice_, true)) LinkColumns(detail_.data(), {kInvoice}, &invoiceLink_);
}

// The heading is written before the first line, and before any line that finds the page full,
// after a new page.
void PurchaseHistoryRun::PrintPurchaseHistLine() {
  if (!printed_ || ReportPageFull(&info_, 1)) {
    if (printed_) ReportNewPage(&info_);
    PrintPurchaseHistHeading();
  }
  ReportWriteColumns(&info_, detail_.data(), 1);
  printed_ = true;
}

// The column layout and heading end are set only when columns are active. The caller's font is
// saved and restored around the heading.
void PurchaseHistoryRun::PrintPurchaseHistHeading() {
  if (ReportColumnsActive(&info_)) ReportSetColumnLayout(&info_, detail_.data(), 2);
  ReportPageStart(&info_, 0, 1);
  const TagRepFont font = info_.font;
  ReportSetFont(&info_, kFontTitle);
  ReportWriteText(&info_, kPageTitle, kReportCentred, 1);
  ReportSetFont(&info_, kFontHeading);
  char text[160];
  std::snprintf(text, sizeof text, "Customer: %s %s", TrimField(params_.customerCode).c_str(), customerName_.c_str());
  ReportWriteText(&info_, text, kReportCentred, 1);
  // A zero date prints as FIRST or LAST.
  char from[16] = "FIRST", to[16] = "LAST ";
  if (params_.dateFrom != 0) DateToText(from, params_.dateFrom);
  if (params_.dateTo != 0) DateToText(to, params_.dateTo);
  std::snprintf(text, sizeof text, "Date From: %s To %s", from, to);
  ReportWriteText(&info_, text, kReportCentred, 1);
  ReportSkipLines(&info_, 1);
  ReportSetFont(&info_, kFontColumnHeading);
  ReportWriteColumns(&info_, heading1_.data(), 1);
  ReportWriteColumns(&info_, heading2_.data(), 1);
  ReportWriteRule(&info_, detail_.data(), 1, '-');
  ReportSetFont(&info_, &font);
  if (ReportColumnsActive(&info_)) ReportSetHeadingEnd(&info_, info_.lineCount);
}

// Copies the detail layout, hides every column except the total price and points that column at
// total_. Two lines, the rule and the total, must fit on the page, or a new page with its heading
// comes first.
void PurchaseHistoryRun::PrintTotal() {
  std::array<TagReportColumn, kColumnCount + 1> totalLine = detail_;
  ClearLinks(totalLine.data());
  for (int i = 0; i < kColumnCount; ++i) totalLine[static_cast<std::size_t>(i)].hidden = i == kTotalPrice ? 0 : 1;
  totalLine[kTotalPrice].value = &total_;
  if (ReportPageFull(&info_, 2)) {
    ReportNewPage(&info_);
    PrintPurchaseHistHeading();
  }
  ReportWriteRule(&info_, totalLine.data(), 1, '-');
  ReportWriteText(&info_, "Total", kColumnX[kItemCode], 0);
  ReportWriteColumns(&info_, totalLine.data(), 1);
}

// Heading columns with a nonzero width in kColumnWidth align right. Detail columns point at this
// object's members, so this runs once per object and before any line is written.
void PurchaseHistoryRun::BuildLayouts() {
  for (int i = 0; i < kColumnCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::int32_t align = kColumnWidth[i] ? kAlignRight : kAlignLeft;
    heading1_[at] = MakeColumn(kColumnText, "%s", kColumnX[i], kHeading1[i], align, kColumnWidth[i]);
    heading2_[at] = MakeColumn(kColumnText, "%s", kColumnX[i], kHeading2[i], align, kColumnWidth[i]);
  }
  detail_[kItemCode] = MakeColumn(kColumnText, "%-16s", kColumnX[kItemCode], itemCode_);
  detail_[kItemType] = MakeColumn(kColumnText, "%-8s", kColumnX[kItemType], itemType_);
  detail_[kSaleDate] = MakeColumn(kColumnDate, "%-8s", kColumnX[kSaleDate], &saleDate_);
  detail_[kUnits] = MakeColumn(kColumnDouble, "%11.4f", kColumnX[kUnits], &units_);
  detail_[kFraction] = MakeColumn(kColumnLong, "%9d", kColumnX[kFraction], &fraction_);
  detail_[kUnitPrice] = MakeColumn(kColumnDouble, "%11.4f", kColumnX[kUnitPrice], &unitPrice_);
  detail_[kTotalPrice] = MakeColumn(kColumnAmount, "%11.2f", kColumnX[kTotalPrice], &totalPrice_);
  detail_[kDescription] = MakeColumn(kColumnText, "%-40s", kColumnX[kDescription], description_);
  detail_[kInvoice] = MakeColumn(kColumnText, "%-10s", kColumnX[kInvoice], invoice_);
}

}  // namespace

// On an allocation failure the run object is already destroyed, releasing its report and files,
// before message 1 is shown; the result is 0 either way.
int RunCustPurchaseHistory(const char* parameterText) {
  try {
    PurchaseHistoryRun run;
    return run.Run(parameterText);
  } catch (const std::bad_alloc&) {
    MsgShow(1, 1);
    return 0;
  }
}
