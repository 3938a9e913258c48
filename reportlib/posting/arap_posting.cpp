// Receivables and payables posting: the transactions of file 7 (receivables)
// or 4 (payables) dated in the fiscal period of the posting date are walked
// in date order (key 2); each unposted one is checked (when the ledger's
// option says so), its open invoice is marked posted, its customer or vendor
// takes its amount, its detail lines go to the general ledger, and it is
// marked posted or deleted.
//
// Before a transaction writes anything, every figure it will leave is worked
// out (CheckRecPayTran): its customer's or vendor's, each account's, and in summary
// posting the run's summed G/L lines.  A transaction that would take one
// beyond the money bound (records/amounts.h), that books into a summary
// account or that has no distribution line is asked about (Stop or Skip) and
// nothing of it is written.
//
// The general ledger takes the lines in one of two ways.  Batch (the usual
// way): every transaction of the run adds its lines to one G/L transaction
// of the run (journal "AR" or "AP", numbered from the journal's sequence,
// dated the posting date), in detail or summed per account; each line is
// posted into its account with the transaction it belongs to.  On line
// (CBaseGL::IsOnLine): each transaction gets a G/L transaction of its own,
// posted at once.
//
// Each transaction is posted as one unit (qxabase/posting.h): its mark, its
// open invoice, its customer or vendor, its G/L lines and account amounts,
// the checks it names and the sequence number it draws are committed
// together.  A stop keeps what was posted before it (with its share of the
// batch G/L transaction, which is therefore never taken back); a kill leaves
// the books as after the last completed transaction; a rerun finds the
// posted ones marked.  A transaction is handed to the time-billing link only
// once its unit is committed.
#include "posting/arap_posting.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journals/journal_frame.h"
#include "posting/posting_frame.h"
#include "posting/posting_walk.h"
#include "qxabase.h"
#include "qxabase/account_figures.h"
#include "qxabase/online_gl.h"
#include "qxabase/open_invoices.h"
#include "qxabase/posting.h"
#include "qxabase/tables.h"
#include "qxabase/recpay_posting.h"
#include "qxabase/time_link.h"
#include "ravadodo.h"
#include "records/amounts.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/transactions.h"

namespace {

using posting::kPostingMode;
using posting::PostingFrame;
using posting::ShownText;
using records::CustVendRecord;
using records::GLLine;
using records::RecPayDetail;
using records::TagGLHeader;
using records::TagOpenInvoice;
using records::TagRecPayHeader;

// What tells the two ledgers apart.
struct Ledger {
  bool receivables;
  int module;           // ModulesAvailable
  int ledger;           // kLedgerReceivables / kLedgerPayables: posting options, time link
  int headerFile, detailFile, openInvoiceFile, oiHeaderFile, custVendFile;
  int statusTitle;
  const char* code;         // the detail lines' ledger code and the G/L journal code
  const char* summaryText;  // the description of summed G/L lines
  const char* label;        // names the ledger in messages
  int msgCustVendMissing;   // %1 code, %2 label, %3 transaction
  int msgOpenInvoiceMissing;  // %1 label, %2 transaction
};

constexpr Ledger kReceivables = {true,
                                 1,
                                 kLedgerReceivables,
                                 records::kFileReceivablesHeaders,
                                 records::kFileReceivablesDetails,
                                 records::kFileReceivablesOpenInvoices,
                                 records::kFileReceivablesOpenInvoiceHeaders,
                                 records::kFileCustomers,
                                 520,
                                 "AR",
                                 "Summary AR Post",
                                 "Accounts Receivable :",
                                 1343,
                                 1347};
constexpr Ledger kPayables = {false,
                              2,
                              kLedgerPayables,
                              records::kFilePayablesHeaders,
                              records::kFilePayablesDetails,
                              records::kFilePayablesOpenInvoices,
                              records::kFilePayablesOpenInvoiceHeaders,
                              records::kFileVendors,
                              521,
                              "AP",
                              "Summary AP Post",
                              "Accounts Payable    :",
                              1345,
                              1427};

constexpr int kExclusive = kFileModeExclusive;
constexpr int kReceivableFiles[] = {records::kFileGLHeaders | kExclusive,
                                    records::kFileGLLines | kPostingMode,
                                    records::kFileTranSequences,
                                    records::kFileReceivablesHeaders | kExclusive,  // walked in date order
                                    records::kFileReceivablesDetails | kPostingMode,
                                    records::kFileReceivablesOpenInvoices | kExclusive,
                                    records::kFileReceivablesOpenInvoiceHeaders | kExclusive,
                                    records::kFileCustomers | kExclusive,
                                    records::kFileGLAccounts | kPostingMode,
                                    0};
constexpr int kPayableFiles[] = {records::kFileGLHeaders | kExclusive,
                                 records::kFileGLLines | kPostingMode,
                                 records::kFileTranSequences,
                                 records::kFilePayablesHeaders | kExclusive,
                                 records::kFilePayablesDetails | kPostingMode,
                                 records::kFilePayablesOpenInvoices | kExclusive,
                                 records::kFilePayablesOpenInvoiceHeaders | kExclusive,
                                 records::kFileVendors | kExclusive,
                                 records::kFileGLAccounts | kPostingMode,
                                 0};

constexpr int kFormArApPost = 87;
constexpr int kReferenceField = 3;
constexpr int kDeleteField = 4;
constexpr int kDateKey = 2;          // headers in date order
constexpr int kGLLineKey = 1;        // G/L lines in the order postings number them
constexpr int kItemNumberKey = 3;    // open invoices by item number

constexpr int kMsgSummary = 511;          // %1 posted, %2 debits, %3 credits
constexpr int kMsgNotPrinted = 1375;      // %1 label, %2 transaction
constexpr int kMsgAccountMissing = 1377;  // %1 account, %2 label, %3 transaction
constexpr int kMsgOutOfBalance = 1379;    // %1 debits, %2 credits, %3 label, %4 transaction
constexpr int kMsgNotPosted = 1813;       // %1 label, %2 transaction
constexpr int kMsgNotReadBack = 1815;     // %1 label, %2 transaction
constexpr int kMsgSummaryAccount = 1487;  // %1 account, %2 label, %3 transaction
constexpr int kMsgBeyondBound = 1489;     // %1 label, %2 transaction, %3 which figure, %4 what it would be
constexpr int kMsgNoLines = 1491;         // %1 label, %2 transaction
constexpr int kMsgCashOnControl = 1509;   // %1 label, %2 transaction, %3 account, %4 customer or vendor
constexpr int kTextLinkNotReady = 42;

// The status box: the transaction in hand.
constexpr TagFormField kStatusLines[] = {
    {.number = 1, .row = 1, .column = 16, .mask = "%-10s"},
    {},
};

// What the screen and its run share for the command.
struct ArApUnit {
  const Ledger* ledger;
  std::optional<QxOIHeader> oiHeader;  // lives while the files are open
  records::InterfaceRecord iface{};    // its receivables and payables accounts
  bool screenShown = false;
  bool linkInUse = false;  // the time-billing link is connected and takes transactions
};

int PrepareOpenInvoices(PostingFrame* frame);
int PostRecPayBatch(PostingFrame* frame);

constexpr posting::PostingScreen kReceivablesScreen = {
    kFormArApPost, "RSARPost", kLedgerReceivables, kDeleteField, kReceivableFiles, PostRecPayBatch,
    PrepareOpenInvoices};
constexpr posting::PostingScreen kPayablesScreen = {
    kFormArApPost, "RSAPPost", kLedgerPayables, kDeleteField, kPayableFiles, PostRecPayBatch,
    PrepareOpenInvoices};

bool ConnectTimeLink();
void ReportTimeLinkError();

}  // namespace

int RunArApPost(int receivables) {
  const Ledger& ledger = receivables ? kReceivables : kPayables;
  TimeLinkInit();
  if (!ModulesAvailable(0, ledger.module)) return 0;
  if (!receivables && TimeLinkReady() == 0) return 0;
  // The form is checked before the link is connected for nothing.
  FormDef def;
  if (FormDefLoad(&def, kFormArApPost) != 0) return 0;

  ArApUnit unit{&ledger, std::nullopt};
  // A company without the record names no control account of its own.
  if (const int status = SettingsRecordRead(kSettingsRead, 0, sizeof unit.iface, "0Interface", &unit.iface);
      status != kStatusOk && status != kStatusKeyNotFound)
    return 0;
  if (TimeLinkActive()) {
    if (!ConnectTimeLink()) return 0;
    // A link that another program holds was let go: the run posts without it.
    unit.linkInUse = TimeLinkBusy() == 0;
    if (!unit.linkInUse) {
      TimeLinkEnd(1, 0);
      TimeLinkRelease();
    } else if (TimeLinkLogin(TimeLinkWindowArg(AppGetMainWindow())) == 0 || TimeLinkCheck() != 0) {
      ReportTimeLinkError();
      TimeLinkEnd(1, 0);
      TimeLinkRelease();
      return 0;
    } else if (TimeLinkPrepare() == 0) {
      char text[100] = "";
      TextLoad(kTextLinkNotReady, sizeof text, text);
      std::vector<std::string> lines;
      for (const char* p = text;;) {
        const char* end = std::strchr(p, '\n');
        lines.emplace_back(p, end ? end - p : std::strlen(p));
        if (!end) break;
        p = end + 1;
      }
      std::vector<const char*> list;
      for (const std::string& l : lines) list.push_back(l.c_str());
      list.push_back(nullptr);
      MsgTextShow(list.data(), static_cast<int>(lines.size()), static_cast<int>(std::strlen(text)), 1,
                  kCaptionError);
      TimeLinkEnd(1, 0);
      TimeLinkRelease();
      return 0;
    }
  }

  posting::RunPostingScreen(receivables ? kReceivablesScreen : kPayablesScreen, &unit);
  unit.oiHeader.reset();
  if (unit.linkInUse) {
    TimeLinkEnd(1, unit.screenShown ? 1 : 0);
    TimeLinkFlush();
    TimeLinkRelease();
  }
  return 0;
}

namespace {

// Connects the time-billing link to the company's data.  False after the
// cause was shown.
bool ConnectTimeLink() {
  if (TimeLinkConnect(1, GetDataFolder(), LinkArgGet()) == 0) return true;
  ReportTimeLinkError();
  TimeLinkRelease();
  return false;
}

// Once the files are open: the open-invoice headers are kept in step by an
// object over them.  Non-zero: the screen is not shown.
int PrepareOpenInvoices(PostingFrame* frame) {
  ArApUnit& unit = *static_cast<ArApUnit*>(frame->unit);
  const Ledger& l = *unit.ledger;
  unit.oiHeader.emplace(l.oiHeaderFile, frame->Handle(l.oiHeaderFile), frame->Handle(l.openInvoiceFile));
  if (!unit.oiHeader->Init()) {
    MsgRecordError(unit.oiHeader->GetResultError(), 1, kErrorOpOpen, l.oiHeaderFile);
    return 1;
  }
  unit.screenShown = true;
  return 0;
}

// How a step of the walk ended.
enum class Step {
  kGoOn,      // the transaction was posted
  kStop,      // the run stops (the cause was shown); the transaction stays as it was
  kSkip,      // the transaction stays unposted and unmarked; the walk goes on
  kEndWalk,   // on line: the transaction's G/L transaction was refused; the run ends out of balance
};

// What the examination of the transaction in hand read, handed to its
// posting right after so that nothing is read twice: the customer or
// vendor and the open invoice as read and the places they were read from
// (taken only while their handles are still on those places), the
// transaction's detail lines, and whether every account its lines book
// into was found.
struct Examined {
  std::string tran;  // the transaction examined, as shown; empty: nothing
  bool custVendFound = false, openInvoiceFound = false, detailsRead = false, accountsFound = false;
  std::uint32_t custVendAt = 0, openInvoiceAt = 0;
  CustVendRecord custVend{};
  TagOpenInvoice openInvoice{};
  std::vector<RecPayDetail> details;
};

// One run of F10: the screen's options, the files and the running totals.
struct Run {
  Run(PostingFrame* f, std::int32_t date, CBaseGL* gl)
      : frame(f), unit(*static_cast<ArApUnit*>(f->unit)), l(*unit.ledger), period(f->period),
        postingDate(date), onLine(gl) {}

  PostingFrame* frame;
  ArApUnit& unit;
  const Ledger& l;
  const records::FiscalPeriodInfo& period;
  std::int32_t postingDate;
  CBaseGL* onLine;  // null: the batch path

  BtrvHandle glHeaders = 0, glLines = 0, sequences = 0, headers = 0, details = 0, openInvoices = 0,
             custVend = 0, accounts = 0;
  bool deleteAfter = false, checkFirst = false, confirmUnprinted = false, inDetail = false;
  char reference[11] = {};

  TagPostWork work{};
  TagRecPayHeader header{};
  TagOpenInvoice openInvoice{};
  CustVendRecord custVendRecord{};
  TagGLHeader glHeader{};
  bool glHeaderMade = false;
  int debitCounter = 1, creditCounter = 10000;
  double debitTotal = 0, creditTotal = 0;
  double refusedDebit = 0, refusedCredit = 0;  // on line: the G/L transaction refused
  // Summary posting sums the run's G/L lines per account and side: what
  // those lines hold so far, and what the transaction in hand adds to them
  // once it is posted (by the account in capitals, as PostGLLine sums them).
  std::map<std::pair<std::string, char>, double> summedLines, addsToSummedLines;
  std::string tran;  // the transaction number as shown
  std::string custVendCode;
  Examined examined;
};

int Walk(Run& r);
Step PostBatchTransaction(Run& r);
Step PostOnLineTransaction(Run& r);
Step UpdateOpenInvoice(Run& r);
Step UpdateCustVend(Run& r);
Step Mark(Run& r);
int CheckRecPayTran(Run& r);
std::string AccountInCapitals(const char (&account)[11]);
bool IsControlAccount(const Run& r, const CustVendRecord& custVend, const char (&account)[11]);
// The account is one the ledger keeps its customers' or vendors' balances
// in: the account's own, or the account interface's for the ledger.
bool IsControlAccount(const Run& r, const CustVendRecord& custVend, const char (&account)[11]) {
  const std::string code = AccountInCapitals(account);
  if (!code.empty() && code == AccountInCapitals(custVend.glAccount)) return true;
  const records::InterfaceRecord& iface = r.unit.iface;
  return !code.empty() && code == AccountInCapitals(r.l.receivables ? iface.receivablesAccount : iface.payablesAccount);
}

bool FigureBeyondBound(const Run& r, const CustVendRecord* custVend, const TagOpenInvoice& openInvoice,
                       const AccountFigures& accounts, std::string* what, double* figure);
int PostRecPayDistribution(Run& r);
int ReadDetails(const Run& r, std::vector<RecPayDetail>* details);
bool StillOn(BtrvHandle handle, bool found, std::uint32_t at);
std::uint32_t PlaceOf(BtrvHandle handle);
int UpdateCustVendFromTran(BtrvHandle handle, int fileNo, const records::FiscalPeriodInfo* period,
                           const TagOpenInvoice* openInvoice, CustVendRecord* record, TagPostWork* work);
void TakeIntoCustVend(CustVendRecord* record, const TagOpenInvoice* openInvoice, bool customer, int slot);
void BuildRecPayGLHeader(const char* reference, int ledger, std::int32_t date, TagGLHeader* glHeader);
int TimeLinkWriteRecord(int ledger, const TagRecPayHeader* header);

// F10: the posting run.  Returns 1 (the screen is left), or 0x20 when the
// posting date is refused.
int PostRecPayOnLine(PostingFrame* frame, std::int32_t postingDate, CBaseGL& gl) {
  Run r(frame, postingDate, &gl);
  return Walk(r);
}

int PostRecPayBatch(PostingFrame* frame) {
  const std::int32_t postingDate = posting::PostingDateChecked(frame);
  if (postingDate == 0) return 0x20;
  CBaseGL gl;
  if (gl.IsOnLine()) return PostRecPayOnLine(frame, postingDate, gl);
  Run r(frame, postingDate, nullptr);
  return Walk(r);
}

// The ledger's own steps of the posting walk.
struct ArApSteps : posting::WalkStepsBase {
  Run& r;
  explicit ArApSteps(Run& run) : r(run) {}

  posting::WalkSetup Setup() {
    const Ledger& l = r.l;
    // Keys the files always have, on handles the frame just opened: a bad
    // handle fails its first read as well.
    (void)BtrvSetKey(r.glLines, kGLLineKey, -1);
    (void)BtrvSetKey(r.details, 0, -1);
    (void)BtrvSetKey(r.headers, kDateKey, -1);
    (void)BtrvSetKey(r.openInvoices, kItemNumberKey, -1);
    // Every transaction is examined before it writes anything; the
    // ledger's check option says how much the examination asks about.
    return {l.headerFile, r.headers, &r.header, &r.period, &r.work, r.deleteAfter, r.confirmUnprinted, true};
  }
  void Show() {
    r.tran = ShownText(r.header.transactionNumber);
    r.custVendCode = ShownText(r.header.custVendCode);
    StatusBoxRecord(-1, r.tran.c_str(), 0);
  }
  std::int32_t Date() const { return r.header.date; }
  bool Postable() const { return records::UnpostedForPosting(r.header.postedFlag) && !r.header.IsDeleted(); }
  std::int32_t JournalPrinted() const { return r.header.journalPrinted; }
  int AskUnprinted() { return MsgShowArgs(kMsgNotPrinted, 0x110, kButtonsStopSkip, 1, r.l.label, r.tran.c_str(), 0); }
  int Check() { return CheckRecPayTran(r); }
  posting::WalkStep Post() {
    switch (r.onLine ? PostOnLineTransaction(r) : PostBatchTransaction(r)) {
      case Step::kStop: return posting::WalkStep::kStop;
      case Step::kSkip: return posting::WalkStep::kSkip;
      case Step::kEndWalk: return posting::WalkStep::kEndWalk;
      case Step::kGoOn: break;
    }
    return posting::WalkStep::kGoOn;
  }
  // The transaction is complete: it is on disk before the time-billing
  // link hears of it, so that the link never takes a transaction the books
  // lost.
  bool BeforeMark(bool postable) { return postable && r.unit.linkInUse && TimeLinkPost() == 0; }
  bool Mark() { return ::Mark(r) != Step::kStop; }
  void Committed(bool postable, bool tellLink) {
    if (postable)
      for (const auto& [line, amount] : r.addsToSummedLines)
        r.summedLines[line] = NumRound(r.summedLines[line] + amount, 2);
    if (tellLink) TimeLinkWriteRecord(r.l.ledger, &r.header);
  }
  void Summary(const posting::WalkCounts& c, bool outOfBalance) {
    if (c.considered == 0)
      posting::ShowNothingToPost();
    else if (c.posted != 0 && outOfBalance)
      PostOutOfBalance(r.refusedDebit, r.refusedCredit, &r.glHeader, &r.work);
    else if (c.posted != 0)
      PostSummary(kMsgSummary, 0, c.posted, r.debitTotal, r.creditTotal);
  }
};

int Walk(Run& r) {
  const Ledger& l = r.l;
  const PostingFrame& f = *r.frame;
  r.glHeaders = f.Handle(records::kFileGLHeaders);
  r.glLines = f.Handle(records::kFileGLLines);
  r.sequences = f.Handle(records::kFileTranSequences);
  r.headers = f.Handle(l.headerFile);
  r.details = f.Handle(l.detailFile);
  r.openInvoices = f.Handle(l.openInvoiceFile);
  r.custVend = f.Handle(l.custVendFile);
  r.accounts = f.Handle(records::kFileGLAccounts);
  FieldGetText(&r.frame->form, kReferenceField, r.reference, sizeof r.reference);
  StrTrim(5, r.reference);
  r.deleteAfter = records::IsYes(FormYesNoGet(&r.frame->form, kDeleteField));
  r.checkFirst = LedgerCheckFlag(l.ledger) != 0;
  r.confirmUnprinted = LedgerConfirmFlag(l.ledger) != 0;
  r.inDetail = PostOption557(l.ledger) != 0;

  ArApSteps steps(r);
  return posting::PostingWalk(steps, {l.statusTitle, 50, kStatusLines, static_cast<int>(sizeof kStatusLines),
                                      "Transaction"});
}

// Batch: the run's G/L transaction is made with the first transaction
// posted; then the open invoice, the customer or vendor and the lines.
Step PostBatchTransaction(Run& r) {
  if (!r.glHeaderMade) {
    BuildRecPayGLHeader(r.reference, r.l.ledger, r.postingDate, &r.glHeader);
    int status = GLTranHeaderCreate(r.sequences, r.glHeader.transactionNumber, &r.glHeader, &r.work);
    if (status == kStatusOk) status = GLTranDetailCreate(r.glHeaders, &r.glHeader, &r.work);
    if (status != kStatusOk) {
      MsgRecordErrorPost(kButtonsStopOnly, 1, r.work.status, r.work.operation, r.work.fileNo, 0);
      return Step::kStop;
    }
    r.glHeaderMade = true;
  }
  if (UpdateOpenInvoice(r) == Step::kStop) return Step::kStop;
  if (UpdateCustVend(r) == Step::kStop) return Step::kStop;
  if (PostRecPayDistribution(r) == kPostStop) return Step::kStop;
  return Step::kGoOn;
}

// On line: the transaction's own G/L transaction, then the open invoice and
// the customer or vendor, then the G/L transaction posted into the accounts.
Step PostOnLineTransaction(Run& r) {
  CBaseGL& gl = *r.onLine;
  gl.SetPostRef(r.reference);
  // A G/L transaction that cannot be written, or read back once written,
  // is asked about: skipped, nothing of it stays.
  int failed = 0;
  if (!(r.l.receivables ? gl.UpdateFromArTran(&r.header) : gl.UpdateFromApTran(&r.header)))
    failed = kMsgNotPosted;
  else if (!gl.ReadGLHeader(gl.GetTranKey(), &r.glHeader))
    failed = kMsgNotReadBack;
  if (failed != 0)
    return MsgShowArgs(failed, 0x12A, kButtonsStopSkip, 1, r.l.label, r.tran.c_str(), 0) == kPostStop ? Step::kStop
                                                                                                : Step::kSkip;
  if (UpdateOpenInvoice(r) == Step::kStop) return Step::kStop;
  if (UpdateCustVend(r) == Step::kStop) return Step::kStop;
  double debit = 0, credit = 0;
  PostGLBatch(r.glHeaders, r.glLines, r.accounts, &debit, &credit, &r.period, &r.glHeader, &r.work, 0);
  if (r.work.status != kStatusOk) {
    // Told with the transaction's own figures, not the run's.
    r.refusedDebit = debit;
    r.refusedCredit = credit;
    return Step::kEndWalk;
  }
  r.debitTotal = NumRound(r.debitTotal + debit, 2);
  r.creditTotal = NumRound(r.creditTotal + credit, 2);
  return Step::kGoOn;
}

// The open invoice the transaction applies to is marked posted.  A missing
// one stops the run: the transaction cannot be posted without it.
Step UpdateOpenInvoice(Run& r) {
  const Ledger& l = r.l;
  const Examined& ex = r.examined;
  int status = kStatusOk;
  // On line, the G/L side has had its turn since the examination: the
  // open invoice is read anew.
  if (r.onLine == nullptr && ex.tran == r.tran && StillOn(r.openInvoices, ex.openInvoiceFound, ex.openInvoiceAt))
    r.openInvoice = ex.openInvoice;
  else
    status = OpenInvoiceRead(r.openInvoices, l.openInvoiceFile, r.header.openItemNumber, &r.openInvoice, &r.work,
                             nullptr, 0);
  if (status == kStatusOk)
    status = OpenInvoiceUpdate(r.openInvoices, l.openInvoiceFile, &r.openInvoice, &r.work, &*r.unit.oiHeader, 1);
  if (status == kStatusOk) return Step::kGoOn;
  if (status == kStatusEndOfFile || status == kStatusKeyNotFound)
    MsgShowArgs(l.msgOpenInvoiceMissing, 0x114, kButtonsStop, 1, l.label, r.tran.c_str(), 0);
  else
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, r.work.operation, r.work.fileNo, 0);
  return Step::kStop;
}

// The customer or vendor takes the open invoice's amount.  A missing one
// stops the run.
Step UpdateCustVend(Run& r) {
  const Ledger& l = r.l;
  const Examined& ex = r.examined;
  int status = kStatusOk;
  if (r.onLine == nullptr && ex.tran == r.tran && StillOn(r.custVend, ex.custVendFound, ex.custVendAt))
    r.custVendRecord = ex.custVend;
  else
    status = PostReadRecordWork(r.custVend, l.custVendFile, r.custVendCode.c_str(), &r.custVendRecord, &r.work);
  if (status == kStatusOk)
    status = UpdateCustVendFromTran(r.custVend, l.custVendFile, &r.period, &r.openInvoice, &r.custVendRecord,
                                    &r.work);
  if (status == kStatusOk) return Step::kGoOn;
  if (status == kStatusEndOfFile || status == kStatusKeyNotFound)
    MsgShowArgs(l.msgCustVendMissing, 0x111, kButtonsStop, 1, r.custVendCode.c_str(), l.label, r.tran.c_str(), 0);
  else
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, r.work.operation, r.work.fileNo, 0);
  return Step::kStop;
}

// Marks a handled header posted, or deletes it with its detail lines.
Step Mark(Run& r) {
  r.header.postedFlag = 'Y';
  if (r.deleteAfter) {
    if (PostRecPayTranRemove(kOpDelete, r.headers, r.details, r.openInvoices, r.l.headerFile, &r.header, &r.work,
                             &*r.unit.oiHeader) != kStatusOk) {
      MsgRecordErrorPost(kButtonsStopOnly, 1, r.work.status, r.work.operation, r.work.fileNo, 0);
      return Step::kStop;
    }
    return Step::kGoOn;
  }
  const int status = BtrvWriteOp(kOpUpdate, r.headers, nullptr, &r.header, sizeof r.header);
  if (status != kStatusOk) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpUpdate, r.l.headerFile, 0);
    return Step::kStop;
  }
  return Step::kGoOn;
}

// The key of a transaction's detail lines: the ledger code blank-padded to
// 7, then the transaction number.
void DetailKey(const Ledger& l, const TagRecPayHeader& header, char (&key)[255]) {
  std::memset(key, 0, sizeof key);
  std::memset(key, ' ', 7);
  std::memcpy(key, l.code, std::strlen(l.code));
  std::memcpy(key + 7, header.transactionNumber, sizeof header.transactionNumber);
}

bool OfTransaction(const Ledger& l, const RecPayDetail& detail, const TagRecPayHeader& header) {
  return records::Trimmed(detail.ledgerCode) == l.code &&
         records::Trimmed(detail.transactionNumber) == records::Trimmed(header.transactionNumber);
}

// The examination of a transaction before anything of it is written.
// Whatever the ledger's check option, a line booked into a summary account,
// a transaction without a distribution line and one that would leave a
// figure beyond the money bound are asked about.  With the option on (the
// pre-check) the customer or vendor, the open invoice and every line's
// account must be on file and the lines must balance; with it off those
// problems are met while the transaction is posted, which stops the run.
// Each problem is shown; the answer 1 stops the run; a transaction with a
// problem is skipped.  Returns the work result.
int CheckRecPayTran(Run& r) {
  const Ledger& l = r.l;
  const bool preCheck = r.checkFirst;
  TagPostWork& work = r.work;
  work = TagPostWork{};
  r.addsToSummedLines.clear();
  bool problem = false;
  auto stop = [&] {
    work.result = kPostStop;
    return kPostStop;
  };

  // Nothing is handed on until it is read.
  Examined& ex = r.examined;
  ex.tran = r.tran;
  ex.custVendFound = ex.openInvoiceFound = ex.detailsRead = ex.accountsFound = false;
  ex.details.clear();
  const CustVendRecord& custVend = ex.custVend;
  int status = PostReadRecordWork(r.custVend, l.custVendFile, r.custVendCode.c_str(), &ex.custVend, &work);
  const bool custVendFound = status == kStatusOk;
  ex.custVendAt = PlaceOf(r.custVend);
  ex.custVendFound = custVendFound && ex.custVendAt != 0;
  if (!custVendFound && preCheck) {
    problem = true;
    const int answer =
        status == kStatusKeyNotFound || status == kStatusEndOfFile
            ? MsgShowArgs(l.msgCustVendMissing, 0x111, kButtonsStopSkip, 1, r.custVendCode.c_str(), l.label, r.tran.c_str(), 0)
            : MsgRecordErrorPost(kButtonsStopOnly, 1, status, work.operation, l.custVendFile, 0);
    if (answer == kPostStop) return stop();
  }
  const TagOpenInvoice& openInvoice = ex.openInvoice;
  status = OpenInvoiceRead(r.openInvoices, l.openInvoiceFile, r.header.openItemNumber, &ex.openInvoice, &work);
  const bool openInvoiceFound = status == kStatusOk;
  ex.openInvoiceAt = PlaceOf(r.openInvoices);
  ex.openInvoiceFound = openInvoiceFound && ex.openInvoiceAt != 0;
  if (!openInvoiceFound && preCheck) {
    problem = true;
    const int answer = status == kStatusKeyNotFound || status == kStatusEndOfFile
                           ? MsgShowArgs(l.msgOpenInvoiceMissing, 0x114, kButtonsStopSkip, 1, l.label, r.tran.c_str(), 0)
                           : MsgRecordErrorPost(kButtonsStopOnly, 1, status, work.operation, l.openInvoiceFile, 0);
    if (answer == kPostStop) return stop();
  }

  double debit = 0, credit = 0;
  bool lineSeen = false;
  std::string cashOnControl;  // a control account a cash account's line books
  AccountFigures accounts(r.accounts, r.period.entryIndex);
  const bool summed = r.onLine == nullptr && !r.inDetail;
  ex.accountsFound = true;
  status = ReadDetails(r, &ex.details);
  if (status != kStatusOk) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpGetNext, l.detailFile, 0);
    return stop();
  }
  ex.detailsRead = true;
  for (const RecPayDetail& detail : ex.details) {
    // A comment line carries nothing into the ledger.
    if (const std::optional<GLLine> booked = journals::LedgerLineOf(detail, r.accounts)) {
      const GLLine& line = *booked;
      if (summed) {
        double& adds = r.addsToSummedLines[{AccountInCapitals(line.account), line.IsDebit() ? 'D' : 'C'}];
        adds = NumRound(adds + line.amount, 2);
      }
      lineSeen = true;
      const std::string code = ShownText(detail.account);
      if (custVendFound && custVend.IsCash() && cashOnControl.empty() && IsControlAccount(r, custVend, line.account))
        cashOnControl = code;
      const int read = accounts.Add(line, &work);
      if (read == kStatusOk || read == kPostStatusSummaryAccount) (line.IsDebit() ? debit : credit) += line.amount;
      else ex.accountsFound = false;
      if (read == kPostStatusSummaryAccount) {
        problem = true;
        if (MsgShowArgs(kMsgSummaryAccount, 0x112, kButtonsStopSkip, 1, code.c_str(), l.label, r.tran.c_str(), 0) ==
            kPostStop)
          return stop();
      } else if (read != kStatusOk && preCheck) {
        // Without the pre-check, posting the line meets it and stops.
        problem = true;
        const int answer = read == kStatusKeyNotFound || read == kStatusEndOfFile
                               ? MsgShowArgs(kMsgAccountMissing, 0x112, kButtonsStopSkip, 1, code.c_str(), l.label, r.tran.c_str(), 0)
                               : MsgRecordErrorPost(kButtonsStopOnly, 1, read, kOpGetEqual,
                                                    records::kFileGLAccounts, 0);
        if (answer == kPostStop) return stop();
      }
    }
  }
  debit = NumRound(debit, 2);
  credit = NumRound(credit, 2);
  if (preCheck && !NumEqual(debit, credit)) {
    problem = true;
    if (MsgShowArgs(kMsgOutOfBalance, 0x113, kButtonsStopSkip, 1, debit, credit, l.label, r.tran.c_str(), 0) ==
        kPostStop)
      return stop();
  }
  // Posted, it would move the customer or vendor and the open invoice with
  // nothing in the general ledger.
  if (!lineSeen) {
    problem = true;
    if (MsgShowArgs(kMsgNoLines, 0x116, kButtonsStopSkip, 1, l.label, r.tran.c_str(), 0) == kPostStop) return stop();
  }
  // A cash account keeps no balance: posted, the line would move the control
  // account and leave the customers' or vendors' balances short of it.
  if (!cashOnControl.empty()) {
    problem = true;
    if (MsgShowArgs(kMsgCashOnControl, 0x116, kButtonsStopSkip, 1, l.label, r.tran.c_str(), cashOnControl.c_str(),
                    r.custVendCode.c_str(), 0) == kPostStop)
      return stop();
  }
  std::string what;
  double figure = 0;
  if (!problem && FigureBeyondBound(r, custVendFound && openInvoiceFound ? &custVend : nullptr, openInvoice, accounts,
                                    &what, &figure)) {
    problem = true;
    if (MsgShowArgs(kMsgBeyondBound, 0x115, kButtonsStopSkip, 1, l.label, r.tran.c_str(), what.c_str(), figure, 0) ==
        kPostStop)
      return stop();
  }
  work.status = kStatusOk;
  work.result = problem ? kPostSkip : kPostGoOn;
  return work.result;
}

// The account of a G/L line as summary posting sums it: trimmed, in
// capitals.
std::string AccountInCapitals(const char (&account)[11]) {
  std::string code = ShownText(account);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

// The first figure the transaction would leave beyond the money bound:
// its customer's or vendor's (`custVend` as read, null when it or the open
// invoice is not on file), an account's, or one of the run's summed G/L
// lines.  True with the figure named in words in *what and its value in
// *figure.
bool FigureBeyondBound(const Run& r, const CustVendRecord* custVend, const TagOpenInvoice& openInvoice,
                       const AccountFigures& accounts, std::string* what, double* figure) {
  if (custVend != nullptr) {
    const bool customer = r.l.custVendFile == records::kFileCustomers;
    const int slot = r.period.StatisticsSlot();
    CustVendRecord after = *custVend;
    TakeIntoCustVend(&after, &openInvoice, customer, slot);
    const struct {
      double value;
      const char* words;
    } figures[] = {
        {after.balance, "balance"},
        {after.periodDebits, "debits of the period"},
        {after.periodCredits, "credits of the period"},
        {after.grossAmounts[slot], "invoice amounts of the year"},
        {after.payments[slot], "payments of the year"},
        {after.lastInvoiceAmount, "latest invoice amount"},
        {after.lastPaymentAmount, "latest payment amount"},
    };
    for (const auto& f : figures) {
      if (records::IsSoundAmount(f.value)) continue;
      *what = std::string("the ") + f.words + " of " + (customer ? "customer " : "vendor ") + r.custVendCode;
      *figure = f.value;
      return true;
    }
  }
  const char* which = nullptr;
  if (const AccountFigures::Figure* f = accounts.FirstBeyondBound(&which, figure)) {
    *what = std::string("the ") + which + " of account " + f->code;
    return true;
  }
  for (const auto& [line, amount] : r.addsToSummedLines) {
    const auto held = r.summedLines.find(line);
    const double total = NumRound((held == r.summedLines.end() ? 0.0 : held->second) + amount, 2);
    if (records::IsSoundAmount(total)) continue;
    *what = std::string("the run's G/L ") + (line.second == 'D' ? "debit" : "credit") + " line of account " + line.first;
    *figure = total;
    return true;
  }
  return false;
}

// Batch: one G/L line per detail line into the run's G/L transaction, each
// posted into its account; the checks the lines name are posted in the
// check register.  A line whose account is a comment code describes the
// transaction and carries nothing into the ledger: no G/L line, no account,
// no total (as the on-line path and the journal leave it out).  The run's totals must still balance
// afterwards.  Returns the work result (2: the transaction has no line).
int PostRecPayDistribution(Run& r) {
  const Ledger& l = r.l;
  TagPostWork& work = r.work;
  work = TagPostWork{};
  auto stop = [&] {
    work.result = kPostStop;
    return kPostStop;
  };
  CBaseCheckReg checks;
  bool lineSeen = false;
  double debit = 0, credit = 0;  // of this transaction
  // The lines (and accounts) the examination read just now, unless it read
  // another transaction.
  const Examined& ex = r.examined;
  const bool examined = ex.tran == r.tran && ex.detailsRead;
  std::vector<RecPayDetail> readNow;
  if (!examined) {
    if (const int status = ReadDetails(r, &readNow); status != kStatusOk) {
      MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpGetNext, l.detailFile, 0);
      return stop();
    }
  }
  for (const RecPayDetail& detail : examined ? ex.details : readNow) {
    lineSeen = true;
    const std::optional<GLLine> booked = journals::LedgerLineOf(detail, r.accounts);
    if (booked && !(examined && ex.accountsFound)) {
      records::GLAccount account{};
      if (const int status = PostReadAccount(0, r.accounts, detail.account, &account, &work); status != kStatusOk) {
        const std::string code = ShownText(detail.account);
        if (status == kStatusKeyNotFound || status == kStatusEndOfFile)
          MsgShowArgs(kMsgAccountMissing, 0x112, kButtonsStop, 1, code.c_str(), l.label, r.tran.c_str(), 0);
        else
          MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpGetEqual, records::kFileGLAccounts, 0);
        return stop();
      }
    }
    // The register holds the checks written outside the ledger; a check it
    // does not hold leaves nothing to mark.  Only this payment's own entry
    // is marked: open, of the bank of the line that names the check, on its
    // side (a credited bank pays a check, a debited one takes a deposit), of
    // this customer or vendor; another bank's check or another's payment of
    // that number stays as it is.
    if (detail.checkNumber > 0 &&
        !checks.PostOpen(detail.checkNumber, detail.account, detail.IsDebit() ? 'D' : 'C', r.header.custVendCode) &&
        checks.GetResult() != kStatusKeyNotFound) {
      MsgRecordErrorPost(kButtonsStopOnly, 1, checks.GetResult(), kOpUpdate, records::kFileCheckRegister, 0);
      return stop();
    }
    if (booked) {
      GLLine line = *booked;
      std::memcpy(line.journalCode, r.glHeader.journalCode, sizeof line.journalCode);
      std::memcpy(line.transactionNumber, r.glHeader.transactionNumber, sizeof line.transactionNumber);
      line.date = r.glHeader.date;
      const GLLine posted = line;  // PostGLLine hands back the summed line in summary mode
      if (!r.inDetail) records::SetText(line.description, l.summaryText);
      if (PostGLLine(r.inDetail ? 0 : 1, r.glLines, &r.debitCounter, &r.creditCounter, &line, &work) != kStatusOk ||
          PostGLLineToAccount(r.accounts, &posted, &r.period, &work) != kStatusOk) {
        MsgRecordErrorPost(kButtonsStopOnly, 1, work.status, work.operation, work.fileNo, 0);
        return stop();
      }
      (posted.IsDebit() ? debit : credit) += posted.amount;
    }
  }
  r.debitTotal = NumRound(r.debitTotal + debit, 2);
  r.creditTotal = NumRound(r.creditTotal + credit, 2);
  if (!NumEqual(r.debitTotal, r.creditTotal)) {
    // The run was in balance before this transaction: it is told with its own figures.
    MsgShowArgs(kMsgOutOfBalance, 0x113, kButtonsStop, 1, NumRound(debit, 2), NumRound(credit, 2), l.label,
                r.tran.c_str(), 0);
    return stop();
  }
  work.result = lineSeen ? kPostGoOn : kPostSkip;
  return work.result;
}

// The transaction's detail lines, in key order, into *details.  Returns
// the status of the read that failed, else kStatusOk.
int ReadDetails(const Run& r, std::vector<RecPayDetail>* details) {
  details->clear();
  char key[255];
  DetailKey(r.l, r.header, key);
  RecPayDetail detail{};
  int status = RecordRead(r.l.detailFile, kOpGetGreaterOrEqual, r.details, key, &detail, sizeof detail);
  while (status == kStatusOk && OfTransaction(r.l, detail, r.header)) {
    details->push_back(detail);
    status = RecordRead(r.l.detailFile, kOpGetNext, r.details, key, &detail, sizeof detail);
  }
  return status == kStatusEndOfFile ? kStatusOk : status;
}

// The place `handle` is on, 0 when it is on none.
std::uint32_t PlaceOf(BtrvHandle handle) {
  unsigned char place[4];
  if (BtrvPosition(kOpGetDirect, handle, place) != kStatusOk) return 0;
  std::uint32_t at = 0;
  std::memcpy(&at, place, sizeof place);
  return at;
}

// True when a record was `found` at place `at` and `handle` is still on it:
// a rewrite through the handle rewrites that record.
bool StillOn(BtrvHandle handle, bool found, std::uint32_t at) { return found && PlaceOf(handle) == at; }

// The customer or vendor takes what the open invoice adds to or takes from
// its balance (TakeIntoCustVend), and is rewritten.  Returns the status of
// the rewrite, also left in the work record.
int UpdateCustVendFromTran(BtrvHandle handle, int fileNo, const records::FiscalPeriodInfo* period,
                           const TagOpenInvoice* openInvoice, CustVendRecord* record, TagPostWork* work) {
  *work = TagPostWork{};
  work->fileNo = fileNo;
  work->operation = kOpUpdate;
  TakeIntoCustVend(record, openInvoice, fileNo == records::kFileCustomers, period->StatisticsSlot());
  work->status = BtrvWriteOp(kOpUpdate, handle, nullptr, record, sizeof *record);
  return work->status;
}

// What the open invoice does to a customer's (`customer`) or vendor's
// record: its period figures, its balance and the statistics of `slot`.  A
// cash account (type 'C') keeps no balance: only its statistics move.
void TakeIntoCustVend(CustVendRecord* record, const TagOpenInvoice* openInvoice, bool customer, int slot) {
  const double amount = NumRound(openInvoice->amount, 2);
  auto add = [](records::F64& field, double value) { field = NumRound(field + value, 2); };

  switch (openInvoice->lineType) {
    case 'I':
      record->invoiceCounts[slot] += 1;
      add(record->grossAmounts[slot], amount);
      break;
    case 'P':
      add(record->payments[slot], amount);
      break;
    default: break;
  }
  if (!record->IsCash()) {
    // A customer's charges are debits, a vendor's purchases credits.
    records::F64& charges = customer ? record->periodDebits : record->periodCredits;
    records::F64& reductions = customer ? record->periodCredits : record->periodDebits;
    switch (openInvoice->lineType) {
      case 'I':
        add(charges, amount);
        add(record->balance, amount);
        if (record->lastInvoiceDate <= openInvoice->invoiceDate) {
          record->lastInvoiceDate = openInvoice->invoiceDate;
          record->lastInvoiceAmount = amount;
        }
        break;
      case 'C':
        add(record->periodCredits, amount);
        add(record->balance, customer ? -amount : amount);
        break;
      case 'D':
        add(record->periodDebits, amount);
        add(record->balance, customer ? amount : -amount);
        break;
      case 'F':
        // A finance charge adds to what the account owes, like an invoice.
        add(charges, amount);
        add(record->balance, amount);
        break;
      case 'P': {
        // A payment, with the discount taken, reduces what the account owes.
        const double paid = NumRound(amount + openInvoice->discount, 2);
        add(reductions, paid);
        add(record->balance, -paid);
        if (record->lastPaymentDate <= openInvoice->invoiceDate) {
          record->lastPaymentDate = openInvoice->invoiceDate;
          record->lastPaymentAmount = amount;
        }
        break;
      }
      default: break;
    }
  }
}

// The run's G/L transaction, dated the posting date.  It is written posted:
// each transaction posts its lines into the accounts as it adds them.
void BuildRecPayGLHeader(const char* reference, int ledger, std::int32_t date, TagGLHeader* glHeader) {
  *glHeader = TagGLHeader{};
  records::SetPadded(glHeader->journalCode, ledger == kLedgerReceivables ? "AR" : "AP");
  records::SetText(glHeader->reference, std::string_view(reference, strnlen(reference, 10)));
  glHeader->date = date;
  glHeader->journalPrinted = date;
  glHeader->postedFlag = 'Y';
  glHeader->sourceFlag = 'N';
  glHeader->checkFlag = 'N';
}

// Hands a posted transaction to the time-billing link.  A failure is shown;
// the posting goes on.  Returns the link's status.
int TimeLinkWriteRecord(int ledger, const TagRecPayHeader* header) {
  void* context = TimeLinkRecordOpen();
  void* entry = TimeLinkRecordNew();
  char buffer[256] = {};
  int status = TimeLinkFieldSetInt(ledger, 5, header, 0);
  if (status == kStatusOk) status = TimeLinkFieldSet(12, context, buffer);
  while (status == kStatusOk) {
    status = *static_cast<const char*>(entry) == 'E' ? TimeLinkRecordKey(entry) : TimeLinkRecordRef(entry);
    if (status != kStatusOk) {
      ReportTimeLinkError();
      return status;
    }
    status = TimeLinkFieldSet(6, context, buffer);
  }
  if (status == kStatusEndOfFile) {
    // A transaction the link could not save is not lost in silence.
    status = TimeLinkRecordClose(1, 4, 0, TimeLinkRecordSave(context));
    if (status != kStatusOk) ReportTimeLinkError();
  }
  return status;
}

// Shows the time-billing link's last error, when it has one.
void ReportTimeLinkError() {
  char buffer[1024] = {};
  TimeLinkErrorText(buffer, sizeof buffer);
  StrTrim(5, buffer);
  if (StrIsBlank(buffer)) return;
  const std::string text = std::string(" Chronvale Database Error : ") + buffer;
  const std::string first = text.substr(0, text.find('\n'));
  const char* lines[] = {first.c_str(), nullptr};
  MsgTextShow(lines, 1, static_cast<int>(text.size()), 0x410, kCaptionError);
}

}  // namespace
