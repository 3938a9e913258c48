// The posting walk: the one loop of every posting that walks its headers
// in date order with PostTranRead.  The walk reads the first header (and
// says "nothing to post" or the failure when there is none), opens the
// status box, and for each header of the period shows it, asks about an
// unprinted journal or checks it (CheckBeforePosting), posts it, marks it
// and commits its unit (MarkAndCommit), and at the end of a walk that was
// not stopped has the posting show its summary.  A posting gives only what
// is its own, as the members of a `Steps` class:
//
//   WalkSetup Setup();                    its header file, handle, record, period, work
//   int Begin();                          after the first read: 0 walks, else the run's result
//   void NothingRead(int status);         the first read found no header (told already)
//   void Show();                          the status box line of the header in hand
//   std::int32_t Date();                  the header's date (the walk ends past the period)
//   bool PassedOver();                    left as it is, neither posted nor marked
//   bool Postable();                      unposted: asked, checked and posted
//   std::int32_t JournalPrinted();        0 when its journal was never printed
//   int AskUnprinted();                   the question (kPostStop stops, else skip)
//   int Check();                          kPostStop, kPostSkip or anything else to post
//   WalkStep Post();                      posts it (kSkip: nothing it wrote stays)
//   bool BeforeMark(bool postable);       true: its unit goes to disk with its group
//   bool Mark();                          marks it posted or deletes it (false: told, stop)
//   void Committed(bool postable, bool onDisk);  after its unit was committed
//   void Summary(const WalkCounts&, bool endedEarly);  the run's last words
//
// A stop leaves the transaction in hand as it was; every unit committed
// before it stays.
#pragma once

#include <cstdint>

#include "posting/posting_frame.h"
#include "qxabase.h"
#include "qxabase/posting.h"
#include "ravadodo.h"

namespace posting {

// What a posting's own step of one transaction came to.  kEndWalk: the
// transaction was posted, and the walk ends after it without its mark (the
// posting says why in its summary).
enum class WalkStep { kGoOn, kSkip, kStop, kEndWalk };

// The posting's files and records the walk reads with, and its options.
struct WalkSetup {
  int headerFile = 0;
  BtrvHandle headers{};
  void* header = nullptr;
  const records::FiscalPeriodInfo* period = nullptr;
  TagPostWork* work = nullptr;
  bool deleteAfter = false;
  bool confirmUnprinted = false;  // the ledger asks about unprinted journals
  bool checkFirst = false;        // the ledger checks a transaction before posting it
};

// The status box of the walk (PostingStatusBox).
struct WalkBox {
  int title = 0;
  int width = 0;
  const TagFormField* lines = nullptr;
  int size = 0;
  const char* label = nullptr;
  const char* secondLabel = nullptr;
};

// The transactions the walk took for posting and those it posted.
struct WalkCounts {
  long considered = 0;
  long posted = 0;
};

// Walks the headers of a run already started (PostRunStart, with its
// RunEnd), for a posting that has things of its own to tell before its
// first read.  Returns the run's result (1: the screen is left).
template <class Steps>
int WalkHeaders(Steps& steps, const WalkBox& boxSpec) {
  const WalkSetup s = steps.Setup();
  const int deleteFlag = s.deleteAfter ? 'Y' : 'N';
  char key[255] = {};
  int status =
      PostTranRead(deleteFlag, kOpGetGreaterOrEqual, s.headers, s.headerFile, key, s.header, s.period, s.work);
  if (FirstHeaderRead(status, *s.work, s.headerFile) != kStatusOk) {
    steps.NothingRead(status);
    return 1;
  }
  if (const int left = steps.Begin(); left != 0) return left;

  PostingStatusBox box(boxSpec.title, boxSpec.width, boxSpec.lines, boxSpec.size, boxSpec.label,
                       boxSpec.secondLabel);
  WalkCounts counts;
  bool stopped = false, endedEarly = false;
  auto next = [&] {
    status = PostTranRead(deleteFlag, kOpGetNext, s.headers, s.headerFile, key, s.header, s.period, s.work);
  };
  while (status == kStatusOk) {
    steps.Show();
    const std::int32_t date = steps.Date();
    if (date < s.period->startDate || date > s.period->endDate) break;
    if (steps.PassedOver()) {
      next();
      continue;
    }
    // Posted already, or deleted in entry: marked (or removed) again, not counted.
    const bool postable = steps.Postable();
    if (postable) {
      ++counts.considered;
      const int before = CheckBeforePosting(
          s.confirmUnprinted, steps.JournalPrinted(), [&] { return steps.AskUnprinted(); }, s.checkFirst,
          [&] { return steps.Check(); });
      if (before == kPostStop) {
        stopped = true;
        break;
      }
      if (before == kPostSkip) {
        // Nothing the transaction wrote so far may stay.
        PostUnitAbandon();
        next();
        continue;
      }
      const WalkStep step = steps.Post();
      if (step == WalkStep::kStop) {
        stopped = true;
        break;
      }
      if (step == WalkStep::kSkip) {
        // Nothing the transaction wrote so far may stay.
        PostUnitAbandon();
        next();
        continue;
      }
      ++counts.posted;
      if (step == WalkStep::kEndWalk) {
        endedEarly = true;
        break;
      }
    }
    const bool onDisk = steps.BeforeMark(postable);
    if (!MarkAndCommit([&] { return steps.Mark(); }, s.work, s.headerFile, onDisk)) {
      stopped = true;
      break;
    }
    steps.Committed(postable, onDisk);
    next();
  }
  if (!stopped && !endedEarly && WalkReadFailed(status, *s.work)) stopped = true;
  if (stopped) {
    // The transaction in hand is left as it was.
    PostUnitAbandon();
    return 1;
  }
  if (!endedEarly) CommandDone();
  steps.Summary(counts, endedEarly);
  return 1;
}

// Starts a run and walks its headers.
template <class Steps>
int PostingWalk(Steps& steps, const WalkBox& boxSpec) {
  PostRunStart();
  RunEnd runEnd;
  return WalkHeaders(steps, boxSpec);
}

// The steps most postings leave as they are.
struct WalkStepsBase {
  int Begin() { return 0; }
  void NothingRead(int) {}
  bool PassedOver() { return false; }
  int AskUnprinted() { return kPostSkip; }
  int Check() { return kPostGoOn; }
  bool BeforeMark(bool) { return false; }
  void Committed(bool, bool) {}
};

}  // namespace posting
