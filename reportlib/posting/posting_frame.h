// The posting frame: the options screen that every posting command shows
// before it posts.  The screen holds the posting date, the fiscal period of
// that date and the delete-after-posting choice; F9 leaves for Backup/Restore
// (command 602) and comes back to the screen with the date kept; F10 runs the
// unit's posting run; Esc leaves with nothing posted.
//
// A unit describes its screen in a PostingScreen (its form definition, its
// files, its ledger and its run) and calls RunPostingScreen.  Its run (the
// F10 handler) finds everything the screen holds in the PostingFrame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "entry_date.h"
#include "qxabase.h"
#include "qxabase/posting.h"
#include "ravadodo.h"
#include "records/masters.h"
#include "records/settings.h"
#include "records/transactions.h"

namespace posting {

// ORed into a file number of a screen's file list: the file is opened with
// the posting open mode (shared, 0x100, when the system setting says so,
// else exclusive, 0x400).  Other modes in the list are kept as given.
inline constexpr int kPostingMode = 0x800;

struct PostingFrame;

// The unit's posting run (F10).  Returns 1 to leave the screen (after the
// run, whatever came of it), 0x20 to stay on it.
using PostingRun = int (*)(PostingFrame* frame);

// What a unit makes ready once its files are open and before the screen
// runs (an object over its open files).  Non-zero: the screen is not shown
// (the unit has said why); everything opened is closed again.
using PostingPrepare = int (*)(PostingFrame* frame);

struct PostingScreen {
  int formNumber;        // form definition (data/forms/form-NNN.txt): field 1 the
                         // posting date, field 2 the period, `deleteField` the choice
  const char* reportId;  // "RSGLPost"
  int ledger;            // kLedgerGeneral, ...: the ledger of the posting options
  int deleteField;       // the delete-after-posting field ("No,Yes")
  const int* files;      // the file set, ended by 0 (kPostingMode marks)
  PostingRun run;
  PostingPrepare prepare;  // may be null
  // The screen starts on the pending posting period of billing and
  // purchasing (FiscalPeriodInfo::pendingDate) when there is one and
  // today lies in another period.
  bool startsOnPendingPeriod = false;
};

// What the screen holds while it runs.
struct PostingFrame {
  const PostingScreen* screen = nullptr;
  Form form{};
  Window window{};
  FileSet files;
  records::FiscalPeriodInfo period{};  // of the posting date shown
  EntryDateField date;                 // the posting date's check (field 1)
  void* unit = nullptr;                // the unit's own state

  // The handle of file `fileNo` of the set (0 when the set has none).
  BtrvHandle Handle(int fileNo) const { return files.HandleOf(fileNo); }
};

// Runs the options screen of `screen` until F9, F10 or Esc leaves it.  The
// files are open while it runs and closed on every way out; a file that
// another program holds (another posting of the company) is waited for a
// few seconds before it is reported.  Returns 0 (also when the form, the
// files or the window could not be had: the cause has been shown).
int RunPostingScreen(const PostingScreen& screen, void* unit);

// The posting date shown, checked again as the run starts: a valid date in
// an open period (EntryDateField; the period record is filled for it).
// Returns the day number, or 0 after the cause was shown (the cursor goes to
// the date).
std::int32_t PostingDateChecked(PostingFrame* frame);

// A posting run that found nothing to post says so, naming the posting date
// and the period PostingDateChecked took last: no unposted transaction is
// dated up to that date in that period (message kMsgNothingToPost); like
// any command that finds nothing to do, the run did its work (CommandDone).
inline constexpr int kMsgNothingToPost = 196;
void ShowNothingToPost();

// What a posting walk asks of a postable transaction before it posts it,
// as the ledger's options say.  When unprinted journals are to be confirmed
// (`confirmUnprinted`) and the transaction's journal was never printed
// (`journalPrinted` 0), `askUnprinted()` shows the question and returns the
// answer: kPostStop stops the run, any other answer leaves the transaction
// unposted, and no check is made.  Otherwise, when transactions are checked
// first (`checkFirst`), `check()` returns kPostStop, kPostSkip or anything
// else to post.  Returns kPostStop, kPostSkip or kPostGoOn.
template <class AskUnprinted, class Check>
int CheckBeforePosting(bool confirmUnprinted, std::int32_t journalPrinted, AskUnprinted askUnprinted,
                       bool checkFirst, Check check) {
  if (confirmUnprinted && journalPrinted == 0) return askUnprinted() == kPostStop ? kPostStop : kPostSkip;
  if (!checkFirst) return kPostGoOn;
  const int result = check();
  return result == kPostStop || result == kPostSkip ? result : kPostGoOn;
}

// --- The walk of a posting run ----------------------------------------------------------
//
// A run that walks its headers with PostTranRead shares these steps of the
// walk; its own work on each transaction lies between them.

// The first read of the walk: 0 when a header is in hand.  Otherwise
// "nothing to post" (ShowNothingToPost) is shown when the walk is empty (9 or 4),
// the record-manager error for any other status (a conflict, an I/O error:
// the user is told, not left guessing); the status is returned.
inline int FirstHeaderRead(int status, const TagPostWork& work, int headerFileNo) {
  if (status == kStatusOk) return status;
  if (status == kStatusEndOfFile || status == kStatusKeyNotFound)
    ShowNothingToPost();
  else
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, work.operation, headerFileNo, 0);
  return status;
}
inline bool NothingToPost(int status) { return status == kStatusEndOfFile || status == kStatusKeyNotFound; }

// The end of a transaction the run has handled: `mark()` marks it posted or
// deletes it (false after telling why it could not), and its unit is
// committed (a failed commit is told: nothing of the unit is kept), and with
// `onDisk` its group too, for a run that tells something outside the books
// next.  False: the run stops.
template <class Mark>
bool MarkAndCommit(Mark mark, TagPostWork* work, int headerFileNo, bool onDisk = false) {
  if (!mark()) return false;
  int committed = PostUnitCommit(work);
  if (committed == kStatusOk && onDisk) committed = PostGroupCommit(work);
  if (committed != kStatusOk) {
    MsgRecordErrorPost(kButtonsStopOnly, 1, committed, work->operation, headerFileNo, 0);
    return false;
  }
  return true;
}

// After the walk: a read that failed in the middle of it (or the commit of
// the unit before it) ends the run as a stop, not as its end.  True after
// telling it.
inline bool WalkReadFailed(int status, const TagPostWork& work) {
  if (status == kStatusOk || status == kStatusEndOfFile) return false;
  MsgRecordErrorPost(kButtonsStopOnly, 1, status, work.operation, work.fileNo, 0);
  return true;
}

// Ends a posting run's command work on every way out (CommandFinish): a
// posting unit still open is abandoned, so the transaction in hand is left
// as it was.
struct RunEnd {
  RunEnd() = default;
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;
  ~RunEnd() { CommandFinish(); }
};

// A stored code or number as messages and status boxes show it: up to its
// NUL, without the blanks around it (numbers are stored right-aligned).
inline std::string ShownText(const char* field, std::size_t width) {
  std::string s(field, strnlen(field, width));
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
template <std::size_t N>
std::string ShownText(const char (&field)[N]) {
  return ShownText(field, N);
}

// --- Products a posting moves ------------------------------------------------------------

// A product's quantity after a posting added to it, kept to four decimals
// (PostStockQuantity, qxabase/posting.h).
inline double StockQuantity(double quantity) { return PostStockQuantity(quantity); }

// A product's committed quantity (offset 346: promised to customers on
// orders not yet invoiced) after a sale of `quantity` delivered against it:
// lowered by the quantity, never below zero, and left as it is by a sale of
// no or a negative quantity (that delivers nothing).  No other posting moves
// it: see docs/architecture.md, "the committed quantity".
double ReleasedCommitment(double committed, double quantity);

// `value`, a zero of either sign stored as +0.0: a figure that is nothing is
// never kept (nor printed) as "-0.00".
inline double PlainZero(double value) { return value == 0 ? 0.0 : value; }

// Sets the product's average cost (per its unit divisor, to 4 decimals) to
// its value on hand over its quantity on hand, as a posting that moved them
// leaves it.  A product whose quantity is zero at cents or below, or whose
// value is below zero, keeps its average, so that the next stock-out is
// still priced at it (never at a negative cost).
void SetAverageCost(records::TagProduct* product);

// --- Figures the books cannot hold ------------------------------------------------------

// The question a posting asks about a transaction that would leave a figure
// beyond the largest amount the books hold (records/amounts.h): message
// 1489, "`kind` transaction `transaction` would take `what` to `value`",
// Skip or Stop.  Returns kPostStop or kPostSkip.  A posting that asks it
// keeps nothing of the transaction (its unit is abandoned on either
// answer): stored, the figure would make its record damaged for every
// command after it.
int AskBeyondBound(int format, const char* kind, const std::string& transaction, const std::string& what,
                   double value);

// The first number of `record` (`size` bytes of a record of file `fileNo`)
// that the books cannot hold, named for AskBeyondBound ("the valueOnHand of "
// + `whose`) in *what, with its value.  False when every number is sound,
// or the file has no layout to look through.
bool UnsoundFigureOf(int fileNo, const void* record, std::size_t size, const std::string& whose, std::string* what,
                     double* value);

// What `lines`, posted into their accounts in period entry `entry`, would
// leave there (AccountFigures): the first balance or period amount beyond
// the bound, named ("the balance of account 1300") in *what with its value.
// False when every figure can be held; an account that cannot be read is
// left for the posting of its line to meet.
bool AccountFigureBeyondBound(BtrvHandle accounts, int entry, const std::vector<records::GLLine>& lines,
                              TagPostWork* work, std::string* what, double* value);

// The progress box of a posting run: text `title`, `width` columns, the
// unit's status lines (`lines`, `size` bytes) labelled `label` (and
// `secondLabel` on the second row, when given); closed on every way out.
class PostingStatusBox {
 public:
  PostingStatusBox(int title, int width, const TagFormField* lines, int size, const char* label,
                   const char* secondLabel = nullptr) {
    StatusBoxOpen(5, -1, -1, 3, width, 0);
    StatusBoxTitle(title);
    StatusBoxFields(lines, size);
    StatusBoxShow(0);
    StatusBoxLabel(1, label);
    if (secondLabel != nullptr) StatusBoxLabel(2, secondLabel);
  }
  ~PostingStatusBox() { StatusBoxClose(); }
  PostingStatusBox(const PostingStatusBox&) = delete;
  PostingStatusBox& operator=(const PostingStatusBox&) = delete;
};

}  // namespace posting
