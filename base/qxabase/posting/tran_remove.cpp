// Removal services: a transaction taken out with its lines (cash, assembly),
// a serial-numbered unit with its movements, and the check register's old
// entries.  They remove the records and nothing else: what a posted
// transaction did to the books stays done.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "oemtext.h"
#include "posting_internal.h"
#include "qxabase/cash_services.h"
#include "qxabase/files.h"
#include "qxabase/posting.h"
#include "qxabase/purge_services.h"
#include "records/dictionary.h"

using namespace qxb::posting;

// Builds the n-byte image that prefix comparisons use. In each string segment of key 0 within
// those bytes, a NUL becomes a blank, and a no-case segment is uppercased. All other bytes stay as
// they are. In a no-case segment, "ab" followed by a NUL becomes "AB ".
std::string qxb::posting::KeyPrefixImage(const records::FileDef& file, const void* record, std::size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(record);
  std::string image(reinterpret_cast<const char*>(bytes), n);
  for (const records::KeySegment& s : file.keys[0].Segments()) {
    // A segment running past `n` is cut at `n`, so the image never reads beyond the prefix.
    for (std::size_t i = s.offset; i < std::size_t{s.offset} + s.length && i < n; ++i) {
      if (s.type != kKeyTypeString) continue;
      unsigned char c = bytes[i] == 0 ? ' ' : bytes[i];
      if (s.noCase) c = oem::ToUpper(c);
      image[i] = static_cast<char>(c);
    }
  }
  return image;
}

// Deletes every record whose first `n` bytes match the owner's, walking key 0 from the first
// record at or after the owner's bytes.
int RelatedRecordsRemove(BtrvHandle handle, int fileNo, const void* owner, std::size_t n, TagPostWork* work) {
  const records::FileDef& file = *records::FindFile(fileNo);
  const std::string want = KeyPrefixImage(file, owner, n);
  std::vector<unsigned char> record(file.recordLength);
  char key[255] = {};
  std::memcpy(key, owner, n);
  BtrvKeyScope keyScope(handle);
  // A key the file always has: a bad handle fails the next read as well.
  if (BtrvGetKey(handle) != 0) (void)BtrvSetKey(handle, 0, -1);
  int op = kOpGetGreaterOrEqual;
  int status = BtrvGetOp(op, handle, key, record.data(), file.recordLength);
  // Images are compared, not raw bytes, so a case difference or a NUL-versus-blank difference does
  // not end the walk early.
  while (status == kStatusOk && KeyPrefixImage(file, record.data(), n) == want) {
    op = kOpDelete;
    status = BtrvWriteOp(kOpDelete, handle, nullptr, nullptr, 0);
    if (status != kStatusOk) break;
    // The walk goes on from the record just deleted.
    op = kOpGetNext;
    status = BtrvGetOp(op, handle, key, record.data(), file.recordLength);
  }
  // End of file is the normal end of the walk. Any other failure reports `op`, the step that
  // failed.
  if (status != kStatusOk && status != kStatusEndOfFile) return Fail(work, fileNo, op, status);
  return kStatusOk;
}

// Deletes the one record whose first `n` bytes match `record`. If the handle's current record
// already matches, it is deleted where it stands.
int KeyedRecordRemove(BtrvHandle handle, int fileNo, const void* record, std::size_t n, TagPostWork* work) {
  const records::FileDef& file = *records::FindFile(fileNo);
  std::vector<unsigned char> current(file.recordLength);
  unsigned char place[4] = {};
  if (BtrvPosition(kOpGetDirect, handle, place) == kStatusOk) {
    std::memcpy(current.data(), place, sizeof place);
    char key[255] = {};
    if (BtrvGetOp(kOpGetDirect, handle, key, current.data(), file.recordLength) == kStatusOk &&
        KeyPrefixImage(file, current.data(), n) == KeyPrefixImage(file, record, n)) {
      const int status = BtrvWriteOp(kOpDelete, handle, nullptr, nullptr, 0);
      return status == kStatusOk ? kStatusOk : Fail(work, fileNo, kOpDelete, status);
    }
  }
  // Reached when the position cannot be read or the current record differs. A keyed lookup then
  // makes the matching record current before the delete.
  KeyLookup lookup(handle);
  int status = lookup.Find(std::string(static_cast<const char*>(record), n), current.data(),
                           static_cast<unsigned>(current.size()));
  if (status != kStatusOk) return Fail(work, fileNo, kOpGetEqual, status);
  status = BtrvWriteOp(kOpDelete, handle, nullptr, nullptr, 0);
  return status == kStatusOk ? kStatusOk : Fail(work, fileNo, kOpDelete, status);
}

namespace {

// A transaction whose lines begin with its header's key 0 (the header's
// first `n` bytes): the lines, then the header, as one unit.
int RemoveWithLines(BtrvHandle headers, int headerFileNo, BtrvHandle lines, int lineFileNo, const void* header,
                    std::size_t n, TagPostWork* work) {
  // The lines are deleted first, then the header, inside one unit that is committed only when both
  // succeed.
  return Guarded(work, headerFileNo, kOpDelete, [&]() -> int {
    Clear(work);
    if (header == nullptr) return Fail(work, headerFileNo, kOpDelete, kStatusInvalidOperation);
    SetKey(work, Trim(static_cast<const char*>(header), n));
    ServiceUnit unit;
    if (const int status = unit.Begin(); status != kStatusOk) return Fail(work, 0, kOpBeginTransaction, status);
    // The helpers have already reported their own failure, so their status is returned as it is.
    if (const int status = RelatedRecordsRemove(lines, lineFileNo, header, n, work); status != kStatusOk) return status;
    if (const int status = KeyedRecordRemove(headers, headerFileNo, header, n, work); status != kStatusOk) return status;
    if (const int status = unit.Commit(); status != kStatusOk)
      return Fail(work, headerFileNo, kOpEndTransaction, status);
    return kStatusOk;
  });
}

}  // namespace

int PostAssemblyTranRemove(int /*mode*/, BtrvHandle headers, BtrvHandle components,
                           const records::AssemblyHeader* header, TagPostWork* work) {
  // The header's key 0 is taken to be its leading transaction-number bytes, and lines sharing that
  // prefix go with it.
  return RemoveWithLines(headers, records::kFileAssemblyHeaders, components, records::kFileAssemblyComponents, header,
                         sizeof header->transactionNumber, work);
}

int OpenInvoiceRemove(int /*mode*/, BtrvHandle headers, BtrvHandle lines, BtrvHandle /*openInvoices*/,
                      int /*reserved*/, const records::CashHeader* header, records::CashLine* /*line*/,
                      void* /*spare*/, TagPostWork* work) {
  // The cash key spans the journal code and the transaction number together. A line must match
  // both to be removed with the header.
  constexpr std::size_t kTransactionKey = sizeof header->journalCode + sizeof header->transactionNumber;
  return RemoveWithLines(headers, records::kFileCashHeaders, lines, records::kFileCashLines, header, kTransactionKey,
                         work);
}

// Unlike the other removals, this opens no unit. The movements are deleted before the serial
// record, with failures recorded in a local work area.
int SerialRecordRemove(BtrvHandle serials, BtrvHandle movements, const records::SerialNumber* record, void* /*work*/,
                       void* /*spare*/, int /*reserved*/) {
  // A null record returns the status directly, since no work area exists yet to record it.
  if (record == nullptr) return kStatusInvalidOperation;
  constexpr std::size_t kUnitKey = sizeof record->productCode + sizeof record->serialNumber;
  TagPostWork work;
  if (const int status = RelatedRecordsRemove(movements, records::kFileSerialMovements, record, kUnitKey, &work);
      status != kStatusOk)
    return status;
  return KeyedRecordRemove(serials, records::kFileSerialNumbers, record, kUnitKey, &work);
}

// Deletes the closed entries of one bank account dated on or before `through`. It counts them in
// purged_, keeps the status in result_, and returns true only on success.
bool CBaseCheckReg::Purge(std::int32_t through, const char* bankAccount) {
  purged_ = 0;
  TagPostWork work;
  result_ = Guarded(&work, records::kFileCheckRegister, kOpDelete, [&]() -> int {
    if (const int status = Open(); status != kStatusOk) return status;
    // The bank account is trimmed and read up to 11 characters; a null account becomes empty text.
    const std::string bank(bankAccount ? Trim(bankAccount, strnlen(bankAccount, 11)) : std::string_view());
    char key[255] = {};
    std::memcpy(key, bank.data(), bank.size());
    BtrvKeyScope keyScope(handle_);
    // A key the file always has: a bad handle fails the next read as well.
    if (BtrvGetKey(handle_) != 0) (void)BtrvSetKey(handle_, 0, -1);
    records::TagCheckRegister entry{};
    int status = BtrvGetOp(kOpGetGreaterOrEqual, handle_, key, &entry, sizeof entry);
    // The walk covers only the entries whose trimmed bank account compares equal to the requested
    // one, in key order.
    while (status == kStatusOk && oem::CompareText(std::string(Trim(entry.bankAccount)), bank) == 0) {
      // Open entries and entries after `through` are passed over and kept; the date bound is
      // inclusive.
      if (entry.date <= through && !entry.IsOpen()) {
        // Each deletion commits in its own unit. A later failure leaves the deletions before it in
        // place, and they stay counted.
        ServiceUnit unit;
        if (status = unit.Begin(); status != kStatusOk) return status;
        if (status = BtrvWriteOp(kOpDelete, handle_, nullptr, nullptr, 0); status != kStatusOk) return status;
        if (status = unit.Commit(); status != kStatusOk) return status;
        ++purged_;
      }
      status = BtrvGetOp(kOpGetNext, handle_, key, &entry, sizeof entry);
    }
    // Running off the end of the file counts as success.
    return status == kStatusEndOfFile ? kStatusOk : status;
  });
  return result_ == kStatusOk;
}
