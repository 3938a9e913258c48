// General-ledger posting: the transactions of file 27 dated in the fiscal
// period of the posting date are walked in date order (key 1); each unposted
// one that is not held is checked (when the ledger's option says so),
// posted into the accounts, entered in the check register when it is a
// check, and marked posted or deleted.  The summary counts the held ones it
// left unposted.  Each transaction is posted as one unit
// (qxabase/posting.h): a stop or a crash never leaves one half posted.
#include "posting/gl_posting.h"

#include <cstring>

#include "posting/posting_frame.h"
#include "posting/posting_walk.h"
#include "qxabase.h"
#include "qxabase/posting.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/transactions.h"

namespace {

using posting::kPostingMode;
using posting::PostingFrame;
using records::TagGLHeader;

constexpr int kFormGLPost = 86;
constexpr int kDeleteField = 3;
constexpr int kFiles[] = {records::kFileGLHeaders | kPostingMode,  // walked in date order
                          records::kFileGLLines | kPostingMode, records::kFileTranSequences,
                          records::kFileGLAccounts | kPostingMode, 0};
constexpr int kDateKey = 1;

constexpr int kTitleGLPost = 510;
constexpr int kMsgSummary = 511;      // %1 posted, %2 debits, %3 credits
constexpr int kMsgSummaryHeld = 512;  // ... and %4 held transactions left unposted
constexpr int kMsgOnlyHeld = 516;     // %1 held transactions left unposted, nothing else to post
constexpr int kMsgNotPrinted = 1349;  // %1 journal, %2 transaction

// The status box: the journal code and the number of the transaction in hand.
constexpr TagFormField kStatusLines[] = {
    {.number = 1, .row = 1, .column = 16, .mask = "%-7s"},
    {.number = 2, .row = 2, .column = 16, .mask = "%-10s"},
    {},
};

int PostGLTransactionLoop(PostingFrame* frame);

constexpr posting::PostingScreen kScreen = {
    kFormGLPost, "RSGLPost", kLedgerGeneral, kDeleteField, kFiles, PostGLTransactionLoop, nullptr};

}  // namespace

int RunGLPost() { return posting::RunPostingScreen(kScreen, nullptr); }

namespace {

struct Files {
  BtrvHandle headers, lines, sequences, accounts;
};

enum class Step { kGoOn, kStop };

// The journal code and number as texts for the status box and the messages.
struct Shown {
  char journal[8] = {};
  char number[12] = {};
};
Shown ShownOf(const TagGLHeader& h);
Step RegisterCheck(const Files& f, const records::FiscalPeriodInfo& period, TagGLHeader* header,
                   TagPostWork* work);
Step Mark(const Files& f, bool deleteAfter, TagGLHeader* header, TagPostWork* work);

// The general ledger's own steps of the posting walk.
struct GLSteps : posting::WalkStepsBase {
  PostingFrame* frame;
  const records::FiscalPeriodInfo& period;
  Files f;
  bool deleteAfter, checkFirst, confirmUnprinted;
  TagPostWork work{};
  TagGLHeader header{};
  Shown shown;
  double debitTotal = 0, creditTotal = 0;
  long held = 0;

  explicit GLSteps(PostingFrame* fr)
      : frame(fr),
        period(fr->period),
        f{fr->Handle(records::kFileGLHeaders), fr->Handle(records::kFileGLLines),
          fr->Handle(records::kFileTranSequences), fr->Handle(records::kFileGLAccounts)},
        deleteAfter(records::IsYes(FormYesNoGet(&fr->form, kDeleteField))),
        checkFirst(LedgerCheckFlag(kLedgerGeneral) != 0),
        confirmUnprinted(LedgerConfirmFlag(kLedgerGeneral) != 0) {}

  posting::WalkSetup Setup() {
    // A key the file always has, on a handle the frame just opened: a bad
    // handle fails the walk's first read as well.
    (void)BtrvSetKey(f.headers, kDateKey, -1);
    return {records::kFileGLHeaders, f.headers, &header, &period, &work, deleteAfter, confirmUnprinted, checkFirst};
  }
  void Show() {
    shown = ShownOf(header);
    StatusBoxRecord(-1, shown.journal, shown.number, 0);
  }
  std::int32_t Date() const { return header.date; }
  // A held transaction is left exactly as it is; the summary counts it.
  bool PassedOver() {
    if (!header.IsOnHold()) return false;
    held += records::UnpostedForPosting(header.postedFlag) && !header.IsDeleted();
    return true;
  }
  bool Postable() const { return records::UnpostedForPosting(header.postedFlag) && !header.IsDeleted(); }
  std::int32_t JournalPrinted() const { return header.journalPrinted; }
  int AskUnprinted() {
    return MsgShowArgs(kMsgNotPrinted, 0x100, kButtonsStopSkip, 1, shown.journal, shown.number, 0);
  }
  int Check() { return GLPostCheck(f.lines, f.accounts, &header, &work); }
  posting::WalkStep Post() {
    double debit = 0, credit = 0;
    PostGLBatch(f.headers, f.lines, f.accounts, &debit, &credit, &period, &header, &work, 0);
    if (work.status != kStatusOk) {
      PostOutOfBalance(debit, credit, &header, &work);
      return posting::WalkStep::kStop;
    }
    debitTotal += debit;
    creditTotal += credit;
    if (header.IsCheck() && RegisterCheck(f, period, &header, &work) == Step::kStop) return posting::WalkStep::kStop;
    return posting::WalkStep::kGoOn;
  }
  bool Mark() { return ::Mark(f, deleteAfter, &header, &work) != Step::kStop; }
  // The walk came to its end: every transaction was posted or passed over
  // as the user chose.
  void Summary(const posting::WalkCounts& c, bool) {
    if (c.considered == 0 && held != 0)
      MsgShowArgs(kMsgOnlyHeld, 0, 0, 1, held, 0);
    else if (c.considered == 0)
      posting::ShowNothingToPost();
    else if (c.posted != 0 && held != 0)
      PostSummaryLeft(kMsgSummaryHeld, c.posted, debitTotal, creditTotal, held);
    else if (c.posted != 0)
      PostSummary(kMsgSummary, 0, c.posted, debitTotal, creditTotal);
  }
};

// F10: the posting run.  Returns 1 (the screen is left), or 0x20 when the
// posting date is refused.
int PostGLTransactionLoop(PostingFrame* frame) {
  if (posting::PostingDateChecked(frame) == 0) return 0x20;
  GLSteps steps(frame);
  return posting::PostingWalk(
      steps, {kTitleGLPost, 54, kStatusLines, static_cast<int>(sizeof kStatusLines), "Journal", "Transaction"});
}

Shown ShownOf(const TagGLHeader& h) {
  Shown s;
  std::memcpy(s.journal, h.journalCode, sizeof h.journalCode);
  StrTrim(4, s.journal);
  std::memcpy(s.number, h.transactionNumber, sizeof h.transactionNumber);
  StrTrim(5, s.number);
  return s;
}

// Enters a check transaction in the check register.  The walk's handle of
// file 27 keeps its key and place: the next header read is the one after
// this one.
Step RegisterCheck(const Files& f, const records::FiscalPeriodInfo& period, TagGLHeader* header,
                   TagPostWork* work) {
  TagGLHeader check{};
  CBaseCheckReg reg;
  if (GLPostCheckRegister(f.headers, f.sequences, period.endDate, &check, header, work) == kPostStop)
    return Step::kStop;
  if (GLPostDetail(f.lines, &check, header, work, f.accounts) == kPostStop) return Step::kStop;
  const int savedKey = BtrvGetKey(f.headers);
  unsigned char place[4];
  int status = BtrvPosition(kOpGetDirect, f.headers, place);
  if (status != kStatusOk) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpGetDirect, records::kFileGLHeaders, 0);
    return Step::kStop;
  }
  const bool registered = reg.UpdateFromGLTran(&check);
  // The walk goes on from this place and marks this header: a place not put
  // back stops the run rather than mark or walk from another record.
  status = BtrvSetKey(f.headers, savedKey, -1);
  if (status == kStatusOk) status = BtrvPosition(0, f.headers, place);
  // A check that could not be registered is not posted either.
  if (!registered) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, reg.GetResult(), kOpInsert, records::kFileCheckRegister, 0);
    return Step::kStop;
  }
  if (status != kStatusOk) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpGetDirect, records::kFileGLHeaders, 0);
    return Step::kStop;
  }
  return Step::kGoOn;
}

// Marks a handled header posted, or deletes it with its lines.
Step Mark(const Files& f, bool deleteAfter, TagGLHeader* header, TagPostWork* work) {
  header->postedFlag = 'Y';
  if (deleteAfter) {
    if (PostGLTranRemove(kOpDelete, f.headers, f.lines, header, work) != 0) {
      MsgRecordErrorPost(kButtonsStopOnly, 1, work->status, work->operation, work->fileNo, 0);
      return Step::kStop;
    }
    return Step::kGoOn;
  }
  const int status = BtrvWriteOp(kOpUpdate, f.headers, nullptr, header, sizeof *header);
  if (status != kStatusOk) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpUpdate, records::kFileGLHeaders, 0);
    return Step::kStop;
  }
  return Step::kGoOn;
}

}  // namespace
