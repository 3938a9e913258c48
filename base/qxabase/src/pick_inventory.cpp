// The pick lists of inventory transactions and master items.
#include "qxabase/pick_inventory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "qxabase/file_list.h"
#include "ravadodo.h"
#include "records/masters.h"
#include "records/transactions.h"

namespace {

// Pick lists for inventory transactions and master items over FileList, each with a row formatter
// and a seek-key builder that turns typed text into the key bytes the file is searched on. The
// transaction list offers two orders, by transaction number and by item and date, with
// kKeyTransactionNumber and kKeyItemDate as their key numbers; master items use key 0. On a choice
// the record is copied to the caller's buffer, which must hold the whole record; a null buffer
// returns 0 without showing any list.
constexpr int kKeyTransactionNumber = 3;
constexpr int kKeyItemDate = 1;

std::string Text(const char* field, std::size_t n) {
  // Reads at most n bytes and needs no terminator; blanks are trimmed from both ends.
  std::string_view v(field, strnlen(field, n));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return std::string(v);
}

std::string MasterItemRow(const void* record) {
  const auto* r = static_cast<const records::TagMasterItem*>(record);
  char line[80];
  std::snprintf(line, sizeof line, "%-10.10s %-30.30s", Text(r->code, sizeof r->code).c_str(),
                Text(r->description, sizeof r->description).c_str());
  return line;
}

// Master item codes are keyed blank-padded.
void MasterItemSeekKey(int, const char* text, char* buffer) {
  char typed[64] = {};
  // Typed text longer than 63 characters is cut off.
  std::snprintf(typed, sizeof typed, "%s", text ? text : "");
  StrPad(typed, sizeof records::TagMasterItem::code);
  // Only the code width is copied, with no terminator, since the key is exactly that field.
  std::memcpy(buffer, typed, sizeof records::TagMasterItem::code);
}

}  // namespace

std::string InventoryTransactionRow(const void* record) {
  const auto* r = static_cast<const records::InventoryTransaction*>(record);
  char date[16] = {};
  char line[120];
  std::snprintf(line, sizeof line, "%-10.10s %-8s %-14.14s %-10.10s",
                Text(r->transactionNumber, sizeof r->transactionNumber).c_str(),
                r->date ? DateToText(date, r->date) : "", Text(r->productCode, sizeof r->productCode).c_str(),
                Text(r->reference, sizeof r->reference).c_str());
  return line;
}

void InventoryTransactionSeekKey(int key, const char* text, char* buffer) {
  char typed[64] = {};
  std::snprintf(typed, sizeof typed, "%s", text ? text : "");
  if (key == kKeyTransactionNumber) {
    // Transaction numbers are kept right-justified in 10.
    constexpr std::size_t width = sizeof records::InventoryTransaction::transactionNumber;
    StrTrim(5, typed);
    // The number is justified within one less than the field width and then padded to the full
    // width before being copied as the key.
    StrJustify(typed, static_cast<int>(width - 1));
    StrPad(typed, static_cast<int>(width));
    std::memcpy(buffer, typed, width);
  } else {
    constexpr std::size_t width = sizeof records::InventoryTransaction::productCode;
    StrPad(typed, static_cast<int>(width));
    std::memcpy(buffer, typed, width);
    // The date part of the key gets the lowest int32 value, so a seek finds the first entry for
    // the typed product whatever its date.
    const std::int32_t lowest = INT32_MIN;
    std::memcpy(buffer + width, &lowest, sizeof lowest);
  }
}

int PickCode1161(const char* text, int, BtrvHandle transactions, void* record, int top, int left, int rows,
                 int cols) {
  if (record == nullptr) return 0;
  records::InventoryTransaction chosen{};
  // The list fills the local record, so the caller's buffer is written only when a row is picked.
  FileList list{transactions, &chosen, sizeof chosen, {kKeyTransactionNumber, kKeyItemDate},
                InventoryTransactionRow, InventoryTransactionSeekKey};
  if (!RunFileList(list, " Inventory Transactions ", kInventoryTransactionHeading, text, top, left, rows, cols))
    return 0;
  std::memcpy(record, &chosen, sizeof chosen);
  return 1;
}

int PickMasterItem(const char* text, int, BtrvHandle masterItems, void* record, int top, int left, int rows,
                   int cols) {
  if (record == nullptr) return 0;
  records::TagMasterItem chosen{};
  // Both key slots are 0, so the master items offer a single order.
  FileList list{masterItems, &chosen, sizeof chosen, {0, 0}, MasterItemRow, MasterItemSeekKey};
  if (!RunFileList(list, "Master Items", "Code       Description", text, top, left, rows, cols)) return 0;
  std::memcpy(record, &chosen, sizeof chosen);
  return 1;
}
