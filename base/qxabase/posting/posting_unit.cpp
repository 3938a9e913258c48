// The posting run and its units: the state one run keeps, the record-manager
// transaction of each posted transaction, and the helpers the other posting
// sources share.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "../src/posting_group.h"
#include "posting_internal.h"
#include "qxabase/commands.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/posting.h"

namespace qxb::posting {

namespace {

// A run's units are committed in groups of at most this many, kept open at
// most this long (bench/posting measures both): a kill takes back at most
// the last group, and another program waits for the company's write lock at
// most this long before it is let in.
constexpr int kGroupUnits = 2000;
constexpr int kGroupMillis = 300;

// A group commit that failed before the user was waited for
// (BeforeUserWaits): the run learns of it at its next commit, and the
// summary lines of the lost units are gone with them.
int TakeGroupFailure() {
  PostingGroup& g = RunGroup();
  const int status = g.failure;
  g.failure = 0;
  if (status != kStatusOk) ForgetSummaryLines();
  return status;
}

}  // namespace

RunState& Run() {
  static RunState state;
  return state;
}

void SetSummaryLine(const SummaryLineKey& key, std::optional<std::uint32_t> position) {
  RunState& r = Run();
  const auto found = r.summaryLines.find(key);
  if (r.unitOpen)
    r.summaryUndo.emplace_back(key, found == r.summaryLines.end() ? std::nullopt : std::optional(found->second));
  if (position)
    r.summaryLines[key] = *position;
  else if (found != r.summaryLines.end())
    r.summaryLines.erase(found);
}

void ForgetSummaryLines() {
  RunState& r = Run();
  r.summaryLines.clear();
  r.summaryUndo.clear();
}

int UnitBegin() {
  RunState& r = Run();
  if (r.unitOpen) return kStatusOk;
  const int status = BtrvTransaction(kOpBeginTransaction);
  if (status == kStatusOk) {
    r.unitOpen = r.unitOwned = true;
    return kStatusOk;
  }
  if (status == kStatusTransactionActive) {
    // The caller opened a transaction itself: the unit is part of it and
    // ends with it.
    r.unitOpen = true;
    r.unitOwned = false;
    return kStatusOk;
  }
  return status;
}

int UnitCommit() {
  RunState& r = Run();
  if (!r.unitOpen) return kStatusOk;
  r.unitOpen = false;
  r.summaryUndo.clear();
  if (!r.unitOwned) return kStatusOk;
  r.unitOwned = false;
  // After a group was lost the unit is not kept either: the run stops.
  int status = TakeGroupFailure();
  if (status == kStatusOk) status = BtrvTransaction(kOpEndTransaction);
  if (status != kStatusOk) {
    // Nothing of the unit may stay open (the commit may have left it so).
    // Aborting after a failure: the first error is the one shown.
    (void)BtrvTransaction(kOpAbortTransaction);
    ForgetSummaryLines();
  }
  return status;
}

void UnitAbandon() {
  RunState& r = Run();
  if (!r.unitOpen) return;
  r.unitOpen = false;
  // Aborting after a failure: the first error is the one shown.
  if (r.unitOwned) (void)BtrvTransaction(kOpAbortTransaction);
  r.unitOwned = false;
  // The summary lines the abandoned unit wrote are gone and those it merged
  // into hold what they held before it: the places are put back as they
  // were, newest change first, so that the next unit merges into the lines
  // of the committed ones as if this one had never run.  (A place is still
  // checked before use.)
  for (auto it = r.summaryUndo.rbegin(); it != r.summaryUndo.rend(); ++it) {
    if (it->second)
      r.summaryLines[it->first] = *it->second;
    else
      r.summaryLines.erase(it->first);
  }
  r.summaryUndo.clear();
}

int GroupCommit() {
  if (const int status = TakeGroupFailure()) return status;
  if (!RunGroup().on) return kStatusOk;
  const int status = BtrvGroupCommit();
  if (status != kStatusOk) ForgetSummaryLines();
  return status;
}

int GroupEnd() {
  UnitAbandon();
  int status = TakeGroupFailure();
  if (PostingGroup& g = RunGroup(); g.on) {
    g.on = false;
    const int committed = BtrvGroupEnd();
    if (status == kStatusOk) status = committed;
  }
  return status;
}

ServiceUnit::~ServiceUnit() {
  if (own_) UnitAbandon();
}

int ServiceUnit::Begin() {
  if (Run().unitOpen) return kStatusOk;
  const int status = UnitBegin();
  own_ = status == kStatusOk;
  return status;
}

int ServiceUnit::Commit() {
  if (!own_) return kStatusOk;
  own_ = false;
  return UnitCommit();
}

int Fail(TagPostWork* work, int fileNo, int operation, int status) {
  if (work != nullptr) {
    work->fileNo = fileNo;
    work->operation = operation;
    work->status = status;
  }
  return status;
}

void Clear(TagPostWork* work) {
  if (work == nullptr) return;
  work->status = 0;
  work->result = kPostGoOn;
}

void SetKey(TagPostWork* work, std::string_view text) {
  if (work == nullptr) return;
  std::memset(work->key, 0, sizeof work->key);
  std::memcpy(work->key, text.data(), std::min(text.size(), sizeof work->key - 1));
}

std::string_view Trim(const char* field, std::size_t n) {
  std::size_t len = strnlen(field, n);
  while (len > 0 && field[len - 1] == ' ') --len;
  return std::string_view(field, len);
}

std::string TransactionKey(const records::TagGLHeader& header) {
  std::string key;
  SetTransactionKey(header, &key);
  return key;
}

void SetTransactionKey(const records::TagGLHeader& header, std::string* key) {
  key->assign(header.journalCode, sizeof header.journalCode);
  key->append(header.transactionNumber, sizeof header.transactionNumber);
}

bool IsTransactionKey(const std::string& key, const records::TagGLHeader& header) {
  constexpr std::size_t kJournal = sizeof header.journalCode;
  return key.size() == kJournal + sizeof header.transactionNumber &&
         std::memcmp(key.data(), header.journalCode, kJournal) == 0 &&
         std::memcmp(key.data() + kJournal, header.transactionNumber, sizeof header.transactionNumber) == 0;
}

namespace {
// Whether two key segments of `n` bytes hold the same text.  Segments
// compare as blank-padded text: a NUL and what follows it read as blanks.
bool SameKeyText(const char* a, const char* b, std::size_t n) {
  if (std::memcmp(a, b, n) == 0) return true;
  bool aEnded = false, bEnded = false;
  for (std::size_t i = 0; i < n; ++i) {
    aEnded = aEnded || a[i] == '\0';
    bEnded = bEnded || b[i] == '\0';
    if ((aEnded ? ' ' : a[i]) != (bEnded ? ' ' : b[i])) return false;
  }
  return true;
}
}  // namespace

bool SameTransaction(const records::GLLine& line, const std::string& key) {
  if (key.size() < 18) return false;
  return SameKeyText(line.journalCode, key.data(), 7) && SameKeyText(line.transactionNumber, key.data() + 7, 11);
}

HeaderTexts TextsOf(const records::TagGLHeader& header) {
  HeaderTexts t{};
  const std::string_view j = Trim(header.journalCode);
  const std::string_view n = Trim(header.transactionNumber);
  std::memcpy(t.journal, j.data(), j.size());
  // Numbers are stored right-aligned; the messages show them without the blanks.
  const std::size_t lead = std::min(n.find_first_not_of(' '), n.size());
  std::memcpy(t.number, n.data() + lead, n.size() - lead);
  return t;
}

KeyLookup::KeyLookup(BtrvHandle handle) : handle_(handle), savedKey_(BtrvGetKey(handle)) {
  placeStatus_ = BtrvPosition(kOpGetDirect, handle_, position_);
  hadPlace_ = placeStatus_ == kStatusOk;
}

KeyLookup::~KeyLookup() { Restore(); }

int KeyLookup::Find(const std::string& key, void* record, unsigned length) {
  // A place that could not be kept (other than none at all, 8) would leave
  // the caller's walk on the record found here: the lookup is refused.
  if (placeStatus_ != kStatusOk && placeStatus_ != kStatusInvalidPositioning) return placeStatus_;
  // A key the file always has: a bad handle fails the next read as well.
  if (BtrvGetKey(handle_) != 0) (void)BtrvSetKey(handle_, 0, -1);
  std::string buffer = key;
  buffer.resize(255, '\0');
  return BtrvGetOp(kOpGetEqual, handle_, buffer.data(), record, length);
}

void KeyLookup::Restore() {
  if (restored_) return;
  restored_ = true;
  // Putting the caller's key back: it was valid when taken, and a bad handle fails the next read.
  if (savedKey_ >= 0 && BtrvGetKey(handle_) != savedKey_) (void)BtrvSetKey(handle_, savedKey_, -1);
  // The place is gone when the record it named was deleted meanwhile; the
  // walk then goes on from the record just used, as the record manager does.
  // A destructor has no way to report; that is the only loss a place taken
  // just now on this handle can meet.
  if (hadPlace_) (void)BtrvPosition(0, handle_, position_);
}

bool IsWalkedHeader(BtrvHandle handle, const records::TagGLHeader& header) {
  const WalkedHeader& w = Run().walked;
  if (!w.valid || w.handle != handle || w.fileNo != records::kFileGLHeaders) return false;
  if (!IsTransactionKey(w.key, header)) return false;
  unsigned char place[4];
  if (BtrvPosition(kOpGetDirect, handle, place) != kStatusOk) return false;
  std::uint32_t position = 0;
  std::memcpy(&position, place, 4);
  return position == w.position;
}

bool IsWalkedPlace(BtrvHandle handle, int fileNo) {
  const WalkedHeader& w = Run().walked;
  if (!w.valid || w.handle != handle || w.fileNo != fileNo) return false;
  unsigned char place[4];
  if (BtrvPosition(kOpGetDirect, handle, place) != kStatusOk) return false;
  std::uint32_t position = 0;
  std::memcpy(&position, place, 4);
  return position == w.position;
}

}  // namespace qxb::posting

using namespace qxb::posting;

namespace {

// Ends what a run left: its open unit abandoned, the units it ended
// committed; a commit that failed is shown (nobody has been told yet).
void EndRun() {
  const int status = GroupEnd();
  RunState& r = Run();
  // Closing on the way out: the status that brought us here is the one shown.
  if (r.activitySequences != 0) (void)BtrvClose(r.activitySequences);
  r.activitySequences = 0;
  r.openInvoiceHandle = 0;
  r.openInvoiceFileNo = 0;
  r.nextAsked = false;
  r.walked = WalkedHeader{};
  r.walkedLines = WalkedLines{};
  r.checkedAccounts = CheckedAccounts{};
  ForgetSummaryLines();
  r.sequenceOf.clear();
  r.accountAt.clear();
  if (status == kStatusOk) return;
  try {
    MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpEndTransaction, 0, 0);
  } catch (...) {
    // Telling failed; the books are as the failed commit left them.
  }
}

}  // namespace

void PostRunStart() {
  EndRun();
  qxb::RunGroup().on = true;
  // Grouping on always answers 0.
  (void)BtrvGroupBegin(kGroupUnits, kGroupMillis);
}

bool PostTranNext() {
  RunState& r = Run();
  if (r.nextAsked) return false;
  r.nextAsked = true;
  return true;
}

int CommandFinish() {
  EndRun();
  SettingsRefresh(0, 0);
  return 0;
}

int PostingEnter(int) {
  PostRunStart();
  return 0;
}

void PostingLeave() { EndRun(); }

int PostUnitBegin(TagPostWork* work) {
  const int status = UnitBegin();
  if (status != kStatusOk) Fail(work, 0, kOpBeginTransaction, status);
  return status;
}

int PostUnitCommit(TagPostWork* work) {
  const int status = UnitCommit();
  if (status != kStatusOk) Fail(work, 0, kOpEndTransaction, status);
  return status;
}

void PostUnitAbandon() { UnitAbandon(); }

int PostGroupCommit(TagPostWork* work) {
  const int status = GroupCommit();
  if (status != kStatusOk) Fail(work, 0, kOpEndTransaction, status);
  return status;
}
