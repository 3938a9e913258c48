// Record services of the posting runs: a master record stored back, the
// account interface checked, an account built from a segment, a stock
// activity record stored, and an open-invoice line of an account written.
#include <cstring>
#include <string>
#include <string_view>

#include "oemtext.h"
#include "posting_internal.h"
#include "qxabase/files.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/posting.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"

using namespace qxb::posting;

namespace {

// The message shown when an interface account's code is blank or names no account; %1 comes from
// kInterfaceAccountNames and %2 is the code, or "(none)" when it is blank.
constexpr int kMsgInterfaceAccountMissing = 1435;  // %1 which account, %2 its code
constexpr int kMsgInterfaceAccountSummary = 1437;  // %1 which account, %2 its code

// What each account of the interface is, by InterfaceRecord::Account's index.
constexpr const char* kInterfaceAccountNames[records::InterfaceRecord::kAccountCount] = {
    "cash",        "receivables",         "payables",         "inventory", "cost of goods",
    "sales",       "sales returns",       "finance charge",   "receivables discount",
    "payables discount", "closing",       "service component", "freight"};

// The journal code of the sequence activity records are numbered from.
constexpr char kActivityJournal[] = "IT";

// Trim with a null guard: a null text reads as empty, so a missing account or segment adds nothing
// to GLAccountWithSegment.
std::string_view TrimmedText(const char* text, std::size_t n) {
  if (text == nullptr) return {};
  std::size_t len = strnlen(text, n);
  while (len > 0 && text[len - 1] == ' ') --len;
  return std::string_view(text, len);
}

}  // namespace

// Rewrites the record the handle stands on, so the handle must already be positioned on it; the
// length comes from the file number. A null record writes nothing and fails with invalid
// operation.
int PostRecordStore(BtrvHandle handle, int fileNo, const void* record, TagPostWork* work) {
  return Guarded(work, fileNo, kOpUpdate, [&]() -> int {
    Clear(work);
    if (record == nullptr) return Fail(work, fileNo, kOpUpdate, kStatusInvalidOperation);
    const int status = BtrvWriteOp(kOpUpdate, handle, nullptr, record, FileRecordLength(fileNo));
    return status == kStatusOk ? kStatusOk : Fail(work, fileNo, kOpUpdate, status);
  });
}

// Joins the trimmed account code and segment and cuts the result to 10 characters in an 11-byte
// NUL-padded `out`. For example, "1000" and "01" give "100001", while "123456789" and "AB" give
// "123456789A". A null `out` is returned as it is.
char* GLAccountWithSegment(char* out, const char* account, const char* segment) {
  if (out == nullptr) return out;
  std::string joined(TrimmedText(account, 11));
  joined += TrimmedText(segment, 6);
  if (joined.size() > 10) joined.resize(10);
  std::memset(out, 0, 11);
  std::memcpy(out, joined.data(), joined.size());
  return out;
}

// Checks the listed interface accounts in order and stops at the first one that fails. Indices
// outside the interface are skipped. `account` (or a scratch record) is left holding the last
// account read.
int PostLedgersCheck(int /*mode*/, BtrvHandle accounts, records::GLAccount* account,
                     const records::InterfaceRecord* iface, TagPostWork* work,
                     std::initializer_list<int> interfaceAccounts) {
  return Guarded(work, records::kFileGLAccounts, kOpGetEqual, [&]() -> int {
    Clear(work);
    records::GLAccount scratch{};
    records::GLAccount* record = account ? account : &scratch;
    if (iface == nullptr) return Fail(work, records::kFileSettings, kOpGetEqual, kStatusInvalidOperation);
    for (const int index : interfaceAccounts) {
      if (index < 0 || index >= records::InterfaceRecord::kAccountCount) continue;
      const std::string code(TrimmedText(iface->Account(index), 11));
      const char* name = kInterfaceAccountNames[index];
      // A blank code is reported as not found without reading the chart.
      int status = code.empty() ? kStatusKeyNotFound : PostReadAccount(1, accounts, code.c_str(), record, work);
      // A summary account cannot take postings, so finding one counts as a failure.
      if (status == kStatusOk && record->IsSummary()) status = kPostStatusSummaryAccount;
      if (status == kStatusOk) continue;
      SetKey(work, code);
      Fail(work, records::kFileGLAccounts, kOpGetEqual, status);
      work->result = kPostStop;
      const std::string shown = code.empty() ? "(none)" : code;
      // End of file is treated like a missing key, because a get-equal past the last key means the
      // code is not in the chart.
      if (status == kStatusKeyNotFound || status == kStatusEndOfFile)
        MsgShowArgs(kMsgInterfaceAccountMissing, 0, kButtonsStop, 1, name, shown.c_str(), 0);
      else if (status == kPostStatusSummaryAccount)
        MsgShowArgs(kMsgInterfaceAccountSummary, 0, kButtonsStop, 1, name, shown.c_str(), 0);
      else
        MsgRecordErrorPost(kButtonsStopOnly, 1, status, kOpGetEqual, records::kFileGLAccounts, 0);
      return status;
    }
    return kStatusOk;
  });
}

// Rounds to 4 places. A result that compares equal to zero, such as -0.00001, which rounds to -0,
// is returned as +0.0 so that no negative zero is stored.
double PostStockQuantity(double quantity) {
  const double rounded = NumRound(quantity, 4);
  return rounded == 0 ? 0.0 : rounded;  // never -0
}

// Numbers the activity record from the "IT" sequence, marks it posted and inserts it. The
// product's on-hand figures are changed in memory only.
int PostAmountLine(BtrvHandle activity, records::TagProduct* product, int /*reserved*/,
                   records::InventoryTransaction* record, TagPostWork* work) {
  return Guarded(work, records::kFileInventoryTransactions, kOpInsert, [&]() -> int {
    if (work) Clear(work);
    if (record == nullptr)
      return Fail(work, records::kFileInventoryTransactions, kOpInsert, kStatusInvalidOperation);
    RunState& r = Run();
    // The sequences file is opened once per run and kept in the run state until the run ends.
    if (r.activitySequences == 0) {
      if (const int status = FileOpenByNumber(&r.activitySequences, records::kFileTranSequences);
          status != kStatusOk) {
        // The handle is cleared after a failed open so that the next call tries to open the file
        // again.
        r.activitySequences = 0;
        return Fail(work, records::kFileTranSequences, kOpGetEqual, status);
      }
    }
    // The buffer has 11 bytes so the number can be NUL-ended; only the record field's size is
    // copied.
    char number[11] = {};
    if (const int status = NextTranNumber(kOpUpdate, r.activitySequences, kActivityJournal, number);
        status != kStatusOk)
      return Fail(work, records::kFileTranSequences, kOpUpdate, status);
    std::memcpy(record->transactionNumber, number, sizeof record->transactionNumber);
    record->postedFlag = 'Y';
    if (const int status = BtrvWriteOp(kOpInsert, activity, nullptr, record, sizeof *record); status != kStatusOk)
      return Fail(work, records::kFileInventoryTransactions, kOpInsert, status);
    // Only sources 'M' and 'R' add to stock, and only for a product that carries stock.
    const bool purchase = record->source == 'M' || record->source == 'R';
    if (purchase && product != nullptr && product->CarriesStock()) {
      product->quantityOnHand = PostStockQuantity(product->quantityOnHand + record->quantity);
      product->valueOnHand = NumRound(product->valueOnHand + record->extendedAmount, 2);
    }
    return kStatusOk;
  });
}

// Writes an open-invoice line through `handle`, or through the handle OpenInvoiceRead used when
// `handle` is 0. Only insert and update are accepted.
int RecordWriteOp(int op, BtrvHandle handle, records::TagOpenInvoice* line, const records::CustVendRecord* account,
                  const records::TagBiPoHeader* /*header*/, TagPostWork* work) {
  const RunState& r = Run();
  const BtrvHandle through = handle != 0 ? handle : r.openInvoiceHandle;
  // The file number is known only for the handle OpenInvoiceRead used; through any other handle
  // the failure fields get file 0.
  const int fileNo = through == r.openInvoiceHandle ? r.openInvoiceFileNo : 0;
  return Guarded(work, fileNo, op, [&]() -> int {
    Clear(work);
    if (line == nullptr || account == nullptr || through == 0 || (op != kOpInsert && op != kOpUpdate))
      return Fail(work, fileNo, op, kStatusInvalidOperation);
    SetKey(work, Trim(line->code));
    // A line is written into its own account only.
    if (oem::CompareText(std::string(Trim(line->code)), std::string(Trim(account->code))) != 0)
      return Fail(work, fileNo, op, kStatusInvalidOperation);
    const int status = BtrvWriteOp(op, through, nullptr, line, sizeof *line);
    return status == kStatusOk ? kStatusOk : Fail(work, fileNo, op, status);
  });
}
