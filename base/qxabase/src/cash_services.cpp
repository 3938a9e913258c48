// Cash transactions: the control account of an application, checks to print.
#include "qxabase/cash_services.h"

#include <cstring>
#include <string_view>

#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "records/dictionary.h"
#include "records/masters.h"

int CashJournalLineTest(char* account, const records::CashHeader* header, BtrvHandle custVendFile) {
  if (account == nullptr) return 0;
  account[0] = '\0';
  if (header == nullptr || custVendFile == 0 || records::IsBlank(header->paidToCode)) return 0;
  const int fileNo = header->distribution == 'R' ? records::kFileCustomers : records::kFileVendors;

  // The caller may be walking this file: its key and place are put back.
  // Without a current record (8) there is no place to keep; a place that
  // could not be kept otherwise would leave the walk on the party read
  // here, so nothing is read.
  const int keptKey = BtrvGetKey(custVendFile);
  std::uint32_t position = 0;
  const int placeStatus = BtrvPosition(kOpGetDirect, custVendFile, &position);
  if (placeStatus != kStatusOk && placeStatus != kStatusInvalidPositioning) {
    MsgRecordError(placeStatus, 1, kOpGetPosition, fileNo, 0);
    return 0;
  }
  const bool placed = placeStatus == kStatusOk;
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(custVendFile, 0, -1);
  char key[255] = {};
  std::memcpy(key, header->paidToCode, sizeof header->paidToCode);
  records::CustVendRecord party{};
  const int status = BtrvGetOp(kOpGetEqual, custVendFile, key, &party, sizeof party);
  // Putting the caller's key back: it was valid when taken, and a bad handle fails the next read.
  if (keptKey >= 0) (void)BtrvSetKey(custVendFile, keptKey, -1);
  // Putting the caller's place back: taken just now on this handle, it is lost only
  // with its record, and the reads made meanwhile delete nothing.
  if (placed) (void)BtrvPosition(0, custVendFile, &position);

  if (status != kStatusOk) {
    if (status != kStatusKeyNotFound) MsgRecordError(status, 1, kOpGetEqual, fileNo, 0);
    return 0;
  }
  const std::string_view own = records::Trimmed(party.glAccount);
  if (own.empty()) return 0;
  std::memcpy(account, own.data(), own.size());
  account[own.size()] = '\0';
  return 1;
}

int CashTranTest(const records::CashHeader* header) {
  if (header == nullptr) return 0;
  return header->typeLetter == 'C' && header->side != 'R' && header->checkPrinted == 0 && !header->IsDeleted();
}
