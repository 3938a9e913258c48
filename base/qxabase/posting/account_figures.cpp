// What a transaction's lines will leave in the G/L accounts, worked out
// before the transaction writes anything.
#include "qxabase/account_figures.h"

#include <algorithm>
#include <cstring>

#include "posting_internal.h"
#include "qxabase/tables.h"
#include "ravadodo.h"
#include "records/amounts.h"
#include "records/masters.h"

using namespace qxb::posting;

// Finds the account among the first knownCount_ entries of known_ by trimmed code, or else reads
// it and takes its record position, then adds the line's signed change to that account's figure.
int AccountFigures::Add(const records::GLLine& line, TagPostWork* work) {
  // entry_ indexes periodAmounts, so outside 0 to 25 there is no period to post to.
  if (entry_ < 0 || entry_ >= 26) return Fail(work, 0, 0, kPostStatusNoPeriod);
  const std::string_view code = Trim(line.account);
  const records::GLAccount* read = nullptr;
  std::uint32_t position = 0;
  records::GLAccount account{};
  const auto end = known_.begin() + static_cast<std::ptrdiff_t>(knownCount_);
  const auto known = std::find_if(known_.begin(), end, [&](const KnownAccount& k) { return k.code == code; });
  if (known != end) {
    read = known->account;
    position = known->position;
  } else {
    int status = PostReadAccount(0, accounts_, line.account, &account, work);
    if (status != kStatusOk) return status;
    // The position identifies the account's figure and lets Write read the same record back
    // directly.
    if (status = BtrvPosition(kOpGetDirect, accounts_, &position); status != kStatusOk)
      return Fail(work, records::kFileGLAccounts, kOpGetDirect, status);
    read = &account;
  }
  if (read->IsSummary()) {
    SetKey(work, code);
    return Fail(work, records::kFileGLAccounts, kOpGetEqual, kPostStatusSummaryAccount);
  }

  bool debit = line.IsDebit();
  double amount = NumRound(line.amount, 2);
  // A negative amount posts as its positive on the other side: a debit of -50 becomes a credit of
  // 50.
  if (amount < 0) {
    debit = !debit;
    amount = -amount;
  }
  // The change is positive when the side matches the balance kind: a credit of 50 adds 50 to a
  // credit-balance account and takes 50 off a debit-balance one.
  const double change = debit == read->IsDebitBalanceKind() ? amount : -amount;
  auto figure = std::find_if(figures_.begin(), figures_.end(), [&](const Figure& f) { return f.position == position; });
  // An account's first line seeds its figure with the balance and period amount as read, and keeps
  // a copy of the record for Write's check.
  if (figure == figures_.end()) {
    figures_.push_back(
        {std::string(code), 0, read->currentBalance, read->periodAmounts[entry_], position, *read});
    figure = figures_.end() - 1;
  }
  // Each line moves the account as posting it will: rounded to cents at
  // every step.
  figure->change = NumRound(figure->change + change, 2);
  figure->balance = NumRound(figure->balance + change, 2);
  figure->periodAmount = NumRound(figure->periodAmount + change, 2);
  return kStatusOk;
}

const AccountFigures::Figure* AccountFigures::FirstBeyondBound(const char** which, double* value) const {
  for (const Figure& f : figures_) {
    // The balance is checked first and named when both are out of bound; which and value may be
    // null.
    const bool balance = !records::IsSoundAmount(f.balance);
    if (!balance && records::IsSoundAmount(f.periodAmount)) continue;
    if (which != nullptr) *which = balance ? "balance" : "period amount";
    if (value != nullptr) *value = balance ? f.balance : f.periodAmount;
    return &f;
  }
  return nullptr;
}

int AccountFigures::Write(TagPostWork* work) const {
  for (const Figure& f : figures_) {
    records::GLAccount account{};
    // Get-direct takes the position from the first four bytes of the data buffer.
    std::memcpy(&account, &f.position, 4);
    int status = RecordRead(records::kFileGLAccounts, kOpGetDirect, accounts_, nullptr, &account, sizeof account);
    // A record that differs from the copy taken in Add was changed since, so nothing is written
    // over it.
    if (status == kStatusOk && std::memcmp(&account, &f.read, sizeof account) != 0) status = kStatusConflict;
    if (status != kStatusOk) {
      SetKey(work, f.code);
      return Fail(work, records::kFileGLAccounts, kOpGetDirect, status);
    }
    account.currentBalance = f.balance;
    account.periodAmounts[entry_] = f.periodAmount;
    status = BtrvWriteOp(kOpUpdate, accounts_, nullptr, &account, sizeof account);
    if (status != kStatusOk) {
      SetKey(work, f.code);
      return Fail(work, records::kFileGLAccounts, kOpUpdate, status);
    }
  }
  return kStatusOk;
}
