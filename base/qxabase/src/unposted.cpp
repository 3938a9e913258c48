// Unposted transactions per ledger and the list that shows them.
#include "qxabase/unposted.h"

#include <cstdio>
#include <string>

#include "internal.h"
#include "posting_group.h"
#include "qxabase/messages.h"
#include "ravadodo.h"
#include "records/dictionary.h"

namespace {
// Text number of the list's heading; when TextGet finds no text, the English heading below is used
// instead.
constexpr int kTextListHeading = 1971;
constexpr int kTextListCaption = 1972;
}  // namespace

// Every call adds to the count, but only a positive date can move the date range; a first_ of 0
// means no date is held yet. For example, dates 5, 0 and then 3 give a count of 3, first 3 and
// last 5.
void CUnpostTransCount::AddUnpostTrans(std::int32_t date) {
  ++count_;
  if (date <= 0) return;
  if (first_ == 0 || date < first_) first_ = date;
  if (date > last_) last_ = date;
}

// Turns the header file number of a ledger into the name shown in the list; any other number gives
// the plain word "Ledger".
const char* LedgerName(int ledgerFileNo) {
  switch (ledgerFileNo) {
    case records::kFileGLHeaders: return "General Ledger";
    case records::kFileReceivablesHeaders: return "Receivables";
    case records::kFilePayablesHeaders: return "Payables";
    case records::kFileCashHeaders: return "Cash";
    case records::kFileBillingHeaders: return "Billing";
    case records::kFilePurchasingHeaders: return "Purchasing";
    case records::kFileAssemblyHeaders: return "Assembly";
    case records::kFileInventoryTransactions: return "Inventory";
    case records::kFilePhysicalCounts: return "Physical Inventory";
    default: return "Ledger";
  }
}

// Builds one text with the heading and one line for each ledger that has unposted transactions.
// Null entries and ledgers without transactions are skipped. Returns the number of ledgers listed.
int UnpostedListShowList(const std::vector<const CUnpostTransCount*>& counters) {
  std::string text = TextGet(kTextListHeading);
  if (text.empty()) text = "Unposted transactions:";
  int listed = 0;
  for (const CUnpostTransCount* c : counters) {
    if (c == nullptr || !c->UnpostedTransactionsExists()) continue;
    char line[128];
    char first[16] = "", last[16] = "";
    DateToText(first, c->FirstDate());
    DateToText(last, c->LastDate());
    std::string dates = first;
    // When both ends of the range are the same, one date is shown instead of a range.
    if (c->LastDate() != c->FirstDate()) dates += std::string(" - ") + last;
    std::snprintf(line, sizeof line, "\n  %-20s %6ld   %s", LedgerName(c->GetLedgerID()), c->Count(), dates.c_str());
    text += line;
    ++listed;
  }
  // When no ledger qualifies, no box is shown and 0 is returned.
  if (listed == 0) return 0;
  std::string caption = TextGet(kTextListCaption);
  if (caption.empty()) caption = "Unposted Transactions";
  // What a posting run has ended is on disk before the list waits.
  qxb::BeforeUserWaits();
  // The box waits for the user's answer before the count is returned.
  MsgBoxAsk(text.c_str(), caption.c_str(), " Ok ", 1);
  return listed;
}
