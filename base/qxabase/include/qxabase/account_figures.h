// What a transaction's lines will leave in the G/L accounts they book to,
// worked out before anything is written.  A posting adds each line it is
// about to post (AccountFigures::Add); the object reads each account once,
// keeps one change per account in the account's natural sign (kinds 1, 5
// and 7 are debit-balance accounts), and gives the balance and period
// amount each account would be left with.  A posting that finds a figure
// beyond the money bound (records/amounts.h), or a summary account, refuses
// the transaction before it writes any of it: a figure the books cannot hold
// is never stored, and nothing of the transaction is half kept.  Write
// stores the figures, refusing an account changed since it was read.
//
// Reading an account makes it the current record of the accounts handle
// (PostReadAccount).  An account read just before (Known) is not read again;
// Write still refuses it when it changed since.  Everything runs on the UI
// thread; nothing here throws but std::bad_alloc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "btrvc.h"
#include "qxabase/posting.h"
#include "records/masters.h"
#include "records/transactions.h"

class AccountFigures {
 public:
  // One account the lines book to.
  struct Figure {
    std::string code;          // as the first line naming it gives it, trimmed
    double change = 0;         // what the lines add, in the account's natural sign
    double balance = 0;        // the current balance they leave, at cents
    double periodAmount = 0;   // the amount of the period they leave, at cents
    std::uint32_t position = 0;  // where the account is stored (get direct)
    records::GLAccount read{};   // the account as the figures were worked out from it
  };

  // `accounts`: the open account file (1); `entry`: the period entry the
  // lines are posted into (records::FiscalPeriodInfo::entryIndex, 0-25).
  AccountFigures(BtrvHandle accounts, int entry) : accounts_(accounts), entry_(entry) {
    // Room for the few accounts a transaction books to, made once.
    figures_.reserve(4);
  }

  // An account just read by `code` (trimmed), stored at `position`: Add
  // takes it as read instead of reading the account again.  The code and
  // the account are used where they are, and must stay until the last Add.
  // Beyond the first few, accounts made known are read all the same.
  void Known(std::string_view code, std::uint32_t position, const records::GLAccount* account) {
    if (knownCount_ < known_.size()) known_[knownCount_++] = {code, position, account};
  }

  // Adds `line` to its account: its amount, at cents, on its side (a
  // negative amount counts on the other side).  Returns 0; the status of
  // reading the account (4 when it is not on file), the work record filled
  // as PostReadAccount leaves it; kPostStatusSummaryAccount for a summary
  // account ('G'), which takes no postings; or kPostStatusNoPeriod when the
  // entry names no period.  A line refused adds nothing.
  int Add(const records::GLLine& line, TagPostWork* work);

  // The accounts added to, in the order the lines first named them.
  const std::vector<Figure>& Figures() const { return figures_; }

  // The first account left with a balance or period amount beyond the money
  // bound (or not a number), with the words for that figure in `*which`
  // ("balance", "period amount") and the figure in `*value` (either may be
  // null); null when every figure can be held.
  const Figure* FirstBeyondBound(const char** which, double* value = nullptr) const;

  // Writes each figure into its account, read again by its position: its
  // balance and the amount of the period.  An account that is no longer as
  // Add read it (another program changed it since) is refused with 80, as
  // the record manager refuses a record changed since it was read: its
  // figures were worked out from what it held then.  Returns 0, or the
  // status, the work record naming the account and the step.
  int Write(TagPostWork* work) const;

 private:
  BtrvHandle accounts_;
  int entry_;
  std::vector<Figure> figures_;
  struct KnownAccount {
    std::string_view code;
    std::uint32_t position = 0;
    const records::GLAccount* account = nullptr;
  };
  std::array<KnownAccount, 8> known_{};
  std::size_t knownCount_ = 0;
};
