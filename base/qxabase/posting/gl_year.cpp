// The year close's general-ledger services: the year's total of an account
// kind and a posting straight into an account's period.
#include "qxabase/gl_year.h"

#include <algorithm>
#include <cstring>

#include "ravadodo.h"
#include "records/masters.h"
#include "records/settings.h"

namespace {

// Rounds to two decimals, so every total and posted amount here is kept in whole cents.
double Cents(double value) { return NumRound(value, 2); }

}  // namespace

// The outputs are zeroed before anything is read, so a caller sees 0 whenever the scan fails, and
// only non-summary accounts of `kind` add to either sum.
int GLKindYearTotal(int kind, BtrvHandle accounts, int lastEntry, int periods, double* total, double* second) {
  if (total) *total = 0;
  if (second) *second = 0;
  // Sums the first `entries` periods. For example, lastEntry 11 with periods 13 gives min(12, 13)
  // = 12, and lastEntry -1 gives 0, so both totals stay 0.
  const int entries = std::clamp(std::min(lastEntry + 1, periods), 0, records::PeriodsRecord::kMaxPeriodsPerYear);
  BtrvKeyScope keeper(accounts);
  int status = BtrvSetKey(accounts, 0, -1);
  if (status != kStatusOk) return status;
  double year = 0, next = 0;
  char key[255] = {};
  records::GLAccount a{};
  int op = kOpGetFirst;
  for (status = BtrvGetOp(op, accounts, key, &a, sizeof a); status == kStatusOk;
       status = BtrvGetOp(op, accounts, key, &a, sizeof a)) {
    op = kOpGetNext;
    if (a.kind != kind || a.IsSummary()) continue;
    for (int i = 0; i < entries; ++i) {
      year += a.periodAmounts[i];
      // The matching periods of the following year sit from kNextYearFirstEntry on, so `second`
      // sums the same number of periods there.
      next += a.periodAmounts[records::PeriodsRecord::kNextYearFirstEntry + i];
    }
  }
  // End of file is the walk's normal end; any other status is returned and the outputs keep their
  // zeros.
  if (status != kStatusEndOfFile) return status;
  if (total) *total = Cents(year);
  if (second) *second = Cents(next);
  return kStatusOk;
}

int GLPostToPeriod(BtrvHandle accounts, const char* code, char side, int, int entry, double amount) {
  // Only entries 0 to 25 are accepted; anything else returns 1 before any file is touched.
  if (entry < 0 || entry >= 26) return 1;
  BtrvKeyScope keeper(accounts);
  int status = BtrvSetKey(accounts, 0, -1);
  if (status != kStatusOk) return status;
  char key[255] = {};
  if (code != nullptr) {
    std::size_t n = strnlen(code, sizeof records::GLAccount::code - 1);
    while (n > 0 && code[n - 1] == ' ') --n;
    std::memcpy(key, code, n);
  }
  records::GLAccount a{};
  status = BtrvGetOp(kOpGetEqual, accounts, key, &a, sizeof a);
  if (status != kStatusOk) return status;
  // A debit to a debit-balance account, or a credit to a credit-balance one, raises it. For
  // example, side 'C' with 50 on a debit-balance account gives move -50.
  const bool raises = (side == 'D') == a.IsDebitBalanceKind();
  const double move = Cents(raises ? amount : -amount);
  a.currentBalance = Cents(a.currentBalance + move);
  a.periodAmounts[entry] = Cents(a.periodAmounts[entry] + move);
  // The update rewrites the record that the GetEqual read made current.
  return BtrvWriteOp(kOpUpdate, accounts, key, &a, sizeof a);
}
