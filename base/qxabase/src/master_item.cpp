// Master items and their sub-items.
#include "qxabase/master_item.h"

#include <cstring>
#include <string_view>

#include "oemtext.h"
#include "qxabase/tables.h"
#include "ravadodo.h"
#include "records/dictionary.h"

namespace {

// Collects the products that belong to a range of master items and sums them into one consolidated
// product record. QueryMasterItems walks the member file by key from the from code, stopping at
// the first member past the to code, and reads each member's product by its number into subitems_.
// ConsolidateSubitems then totals their quantities and value into consolidated_, whose average
// cost and balance the two getters report. GetFirstProd and GetNextProd walk subitems_ through the
// shared cursor next_, which a new query resets. Queries read the member and product handles from
// files_ at the kMembers and kProducts positions, so TableOpen must have succeeded first.
enum FileIndex { kItems, kMembers, kProducts };

// A code in key form: blank-padded to `width`.
void PutKey(char* key, const char* text, std::size_t width) {
  // The whole width is blanked first, so a short or null text leaves trailing blanks; at most
  // width bytes are copied and no terminator is written, e.g. "A1" at width 4 gives "A1  ".
  std::memset(key, ' ', width);
  if (text) std::memcpy(key, text, strnlen(text, width));
}

}  // namespace

int CMasterItem::TableOpen() {
  return FileSetOpen(&files_, records::kFileMasterItems, records::kFileMasterItemMembers, records::kFileProducts);
}

// Remembers which operation and file failed and passes the status through, so callers can write
// return Fail(...).
int CMasterItem::Fail(int status, int op, int file) {
  failedOp_ = op;
  failedFile_ = file;
  return status;
}

int CMasterItem::QueryMasterItems(const char* fromCode, const char* toCode) {
  // Earlier results and the cursor are cleared first, so a failed or empty query leaves no stale
  // products for GetFirstProd.
  subitems_.clear();
  next_ = 0;
  const BtrvHandle members = files_.handle[kMembers], products = files_.handle[kProducts];
  // A missing handle is reported as a failed read of the member file, before any key is set.
  if (members == 0 || products == 0) return Fail(kStatusFileNotOpen, kOpGetGreaterOrEqual, records::kFileMasterItemMembers);
  BtrvKeyScope memberKey(members);
  BtrvKeyScope productKey(products);
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(members, 0, -1);
  // A key the file always has: a bad handle fails the next read as well.
  (void)BtrvSetKey(products, 0, -1);
  records::MasterItemMember member{};
  char key[255] = {};
  // The first member at or after the from code, its products from the lowest.
  PutKey(key, fromCode, sizeof member.masterItem);
  PutKey(key + sizeof member.masterItem, nullptr, sizeof member.productNumber);
  int op = kOpGetGreaterOrEqual;
  for (;;) {
    // The first pass seeks greater-or-equal on the built key; every later pass reads the next
    // member from the position that read left.
    const int status = BtrvGetOp(op, members, key, &member, sizeof member);
    // Running off the end, or finding no member at or after the from code, ends the query
    // successfully with whatever products were gathered.
    if (status == kStatusEndOfFile || status == kStatusKeyNotFound) return kStatusOk;
    if (status != kStatusOk) return Fail(status, op, records::kFileMasterItemMembers);
    op = kOpGetNext;
    // Members come in code order, so the first one past toCode ends the scan; a null toCode runs
    // to the end of the file.
    if (toCode && oem::CompareText(records::Trimmed(member.masterItem), std::string_view(toCode)) > 0)
      return kStatusOk;
    records::TagProduct product{};
    char productKeyBuffer[255] = {};
    // The member's product number becomes a blank-padded key of the same width for an equal read
    // in the product file.
    PutKey(productKeyBuffer, member.productNumber, sizeof member.productNumber);
    const int read =
        RecordRead(records::kFileProducts, kOpGetEqual, products, productKeyBuffer, &product, sizeof product);
    if (read == kStatusKeyNotFound) continue;  // a member whose product is gone
    if (read != kStatusOk) return Fail(read, kOpGetEqual, records::kFileProducts);
    subitems_.push_back(product);
  }
}

void CMasterItem::ConsolidateSubitems() {
  // Reset first so an empty query leaves a zeroed record and GetProductAvg returns 0.
  consolidated_ = records::TagProduct{};
  if (subitems_.empty()) return;
  // Fields that are not summed, such as the code and purchaseUnitFactor, come from the first
  // product.
  consolidated_ = subitems_.front();
  double onHand = 0, committed = 0, available = 0, value = 0;
  for (const records::TagProduct& p : subitems_) {
    onHand += p.quantityOnHand;
    committed += p.secondQuantityOnHand;
    available += p.quantityAvailable;
    value += p.valueOnHand;
  }
  consolidated_.quantityOnHand = onHand;
  consolidated_.secondQuantityOnHand = committed;
  consolidated_.quantityAvailable = available;
  // The value is rounded to 2 places before the average is taken, and averageCost is set last
  // because GetProductAvg reads the totals just stored.
  consolidated_.valueOnHand = NumRound(value, 2);
  consolidated_.averageCost = GetProductAvg();
}

const records::TagProduct* CMasterItem::GetFirstProd() {
  next_ = 0;
  return GetNextProd();
}

const records::TagProduct* CMasterItem::GetNextProd() {
  // Returns null past the end; the returned pointers point into subitems_, so they must not be
  // kept across a new query, which clears it.
  if (next_ >= subitems_.size()) return nullptr;
  return &subitems_[next_++];
}

double CMasterItem::GetProductAvg() const {
  const double onHand = consolidated_.quantityOnHand;
  // Zero on hand gives 0 rather than a division by zero.
  if (NumIsZero(onHand)) return 0;
  // A factor of zero or less counts as 1; e.g. value 120, on hand 24, factor 12 gives 120 / (24 /
  // 12) = 60.
  const int fraction = consolidated_.purchaseUnitFactor > 0 ? consolidated_.purchaseUnitFactor : 1;
  return NumRound(consolidated_.valueOnHand / (onHand / fraction), 4);
}

// The balance is the consolidated value on hand, rounded again to 2 places.
double CMasterItem::GetProductCurBal() const { return NumRound(consolidated_.valueOnHand, 2); }
