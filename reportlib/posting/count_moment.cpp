/*
 * Keeps the count moment as the "COUNT" record of the transaction-number file and sums the stock
 * moved since it. Each call first reads a journal's record by an equal-key lookup on its
 * blank-padded code. A missing record counts as no number or no moment rather than as a failure.
 * Writing updates the record it finds, or inserts one when none was found.
 */
#include "posting/count_moment.h"

#include <cstdlib>
#include <cstring>

#include "records/record_image.h"
#include "records/transactions.h"

namespace posting {

namespace {

constexpr char kActivityJournal[] = "IT";

// The key of a journal's record in the transaction-number file: its code,
// blank-padded to the field.
std::string Key(const char* journal) {
  // The zero-filled 255-byte buffer has its first journalCode-sized bytes blanked, then the code
  // is copied over them. So "IT" becomes 'I','T', blanks to the field's width, then zeros.
  std::string key(255, '\0');
  std::memset(key.data(), ' ', sizeof records::TranSequence{}.journalCode);
  std::memcpy(key.data(), journal, std::strlen(journal));
  return key;
}

int ReadSequence(BtrvHandle sequences, const char* journal, records::TranSequence* record) {
  std::string key = Key(journal);
  return BtrvGetOp(kOpGetEqual, sequences, key.data(), record, sizeof *record);
}

}  // namespace

int ActivityNumberNow(BtrvHandle sequences, std::int32_t* number) {
  records::TranSequence record{};
  const int status = ReadSequence(sequences, kActivityJournal, &record);
  *number = status == kStatusOk ? record.lastNumber : 0;
  // A missing "IT" record means no activity number was ever drawn: it reports 0 with an OK status.
  return status == kStatusKeyNotFound ? kStatusOk : status;
}

int ReadCountMoment(BtrvHandle sequences, std::optional<std::int32_t>* moment) {
  records::TranSequence record{};
  const int status = ReadSequence(sequences, kCountMomentJournal, &record);
  moment->reset();
  if (status == kStatusOk) *moment = record.lastNumber;
  return status == kStatusKeyNotFound ? kStatusOk : status;
}

int WriteCountMoment(BtrvHandle sequences, std::int32_t moment) {
  records::TranSequence record{};
  int status = ReadSequence(sequences, kCountMomentJournal, &record);
  if (status != kStatusOk && status != kStatusKeyNotFound) return status;
  // A record that was not found is inserted, so it needs its journal code set first.
  const int op = status == kStatusOk ? kOpUpdate : kOpInsert;
  if (op == kOpInsert) records::SetPadded(record.journalCode, kCountMomentJournal);
  record.lastNumber = moment;
  return BtrvWriteOp(op, sequences, nullptr, &record, sizeof record);
}

int DropCountMoment(BtrvHandle sequences) {
  records::TranSequence record{};
  const int status = ReadSequence(sequences, kCountMomentJournal, &record);
  if (status == kStatusKeyNotFound) return kStatusOk;
  if (status != kStatusOk) return status;
  return BtrvWriteOp(kOpDelete, sequences, nullptr, nullptr, 0);
}

int MovementsSince(BtrvHandle activity, std::int32_t moment, std::int32_t now,
                   std::map<std::string, double>* moved) {
  moved->clear();
  // An empty or reversed range leaves the map empty.
  if (now <= moment) return kStatusOk;
  char key[255] = {};
  records::InventoryTransaction a{};
  int status = BtrvGetOp(kOpGetFirst, activity, key, &a, sizeof a);
  for (; status == kStatusOk; status = BtrvGetOp(kOpGetNext, activity, key, &a, sizeof a)) {
    if (a.postedFlag != 'Y' || a.IsEntered()) continue;
    // The number field has no terminator of its own; the buffer one byte longer, zero-filled,
    // gives strtol one.
    char digits[sizeof a.transactionNumber + 1] = {};
    std::memcpy(digits, a.transactionNumber, sizeof a.transactionNumber);
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    // Numbers that do not parse are skipped. With moment 100 and now 105, only 101 through 105
    // count.
    if (end == digits || number <= moment || number > now) continue;
    (*moved)[std::string(records::Trimmed(a.productCode))] += a.quantity;
  }
  // End of file ends the scan normally.
  return status == kStatusEndOfFile || status == kStatusKeyNotFound ? kStatusOk : status;
}

}  // namespace posting
