// The range walk of the forecasts and the temporary index of its order.
#include "periodic/forecast_range.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "qxabase/dictionary.h"
#include "qxabase/files.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/tables.h"
#include "records/dictionary.h"
#include "records/masters.h"

namespace forecast {
namespace {

using records::CustVendRecord;
using records::ServiceRecord;
using records::TagProduct;

// The order's offset and length come from the record struct itself, so they follow its layout;
// only the dictionary number and the range width are written by hand.
#define QX_ORDER(Rec, member, kind, width) \
  ForecastOrder { offsetof(Rec, member), sizeof(Rec::member), kind, width }

// The second sort field of every index: the code, so that records of one
// department (vendor, bin, ...) follow in code order.
constexpr int kCodeField = 1;

// The field dictionary's numbers of the order fields.
constexpr ForecastOrder kProductOrders[] = {
    QX_ORDER(TagProduct, number, 0, 14),
    QX_ORDER(TagProduct, department, 8, 5),
    QX_ORDER(TagProduct, vendor, 10, 10),
    QX_ORDER(TagProduct, bin, 5, 8),
};
constexpr ForecastOrder kServiceOrders[] = {
    QX_ORDER(ServiceRecord, code, 0, 14),
    QX_ORDER(ServiceRecord, department, 3, 5),
};
constexpr ForecastOrder kCustomerOrders[] = {
    QX_ORDER(CustVendRecord, code, 0, 10),
    QX_ORDER(CustVendRecord, department, 6, 5),
    QX_ORDER(CustVendRecord, salesperson, 7, 5),
};
constexpr ForecastOrder kVendorOrders[] = {
    QX_ORDER(CustVendRecord, code, 0, 10),
    QX_ORDER(CustVendRecord, vendorType, 9, 5),
    QX_ORDER(CustVendRecord, territory, 8, 5),
};
#undef QX_ORDER

// These pin the offsets of the non-code order fields: a change to a record struct that moves one
// of them stops the build instead of letting the walk test some other bytes.
static_assert(kProductOrders[1].offset == 85 && kProductOrders[2].offset == 102 && kProductOrders[3].offset == 58);
static_assert(kServiceOrders[1].offset == 46);
static_assert(kCustomerOrders[1].offset == 40 && kCustomerOrders[2].offset == 46);
static_assert(kVendorOrders[1].offset == 58 && kVendorOrders[2].offset == 52);

// The first `width` characters of `text`, or all of it when shorter; a negative width gives an
// empty string (width 5 cuts "ABCDEFG" to "ABCDE").
std::string Cut(std::string_view text, int width) {
  return std::string(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
}

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const ForecastOrder> ForecastOrdersOf(int fileNo) {
  switch (fileNo) {
    case records::kFileProducts: return kProductOrders;
    case records::kFileServices: return kServiceOrders;
    case records::kFileCustomers: return kCustomerOrders;
    case records::kFileVendors: return kVendorOrders;
    default: return {};
  }
}

// An order outside 1 to the file's count falls back to the code order: order 0, or order 4 of
// services (which have two), gives orders[0].
const ForecastOrder& ForecastOrderOf(int fileNo, int order) {
  const std::span<const ForecastOrder> orders = ForecastOrdersOf(fileNo);
  if (orders.empty()) return kProductOrders[0];
  if (order < 1 || order > static_cast<int>(orders.size())) return orders[0];
  return orders[static_cast<std::size_t>(order - 1)];
}

// The code orders have indexKind 0; they only make key 0 current, and no temporary index is built.
int CreateForecastSortIndex(int order, int fileNo, BtrvHandle handle) {
  const ForecastOrder& o = ForecastOrderOf(fileNo, order);
  if (o.indexKind == 0) return BtrvSetKey(handle, 0, -1);
  return TempIndexCreate(fileNo, handle, o.indexKind, kCodeField, -1);
}

// From and To are cut to the order's width before they become the criterion. A non-blank From is
// also the first key; copying at most 254 bytes keeps key_ NUL-ended.
ForecastRange::ForecastRange(int fileNo, BtrvHandle handle, int order, std::string_view from, std::string_view to)
    : fileNo_(fileNo), handle_(handle), orderNumber_(order), order_(&ForecastOrderOf(fileNo, order)) {
  const std::string f = Cut(from, order_->width);
  const std::string t = Cut(to, order_->width);
  RangeCriterionSet(&range_, order_->indexKind, "", RangeKind::kText, f.c_str(), t.c_str());
  if (!range_.fromEmpty) std::memcpy(key_, f.data(), std::min(f.size(), sizeof key_ - 1));
}

// indexMade_ is cleared whether or not the drop succeeded, so the destructor never drops a second
// time.
void ForecastRange::DropIndex() {
  // The sort index dies with the handle's close as well: a failed drop loses nothing.
  if (indexMade_) (void)TempIndexDrop(fileNo_, handle_);
  indexMade_ = false;
}

// indexMade_ is set only for a non-code order and only after its index exists, so DropIndex
// removes nothing it did not make. A false first step with failed_ still clear means no record
// lies in the range.
RangeStart ForecastRange::Start(void* record) {
  if (CreateForecastSortIndex(orderNumber_, fileNo_, handle_) != kStatusOk) return kRangeIndexFailed;
  indexMade_ = order_->indexKind != 0;
  if (Step(range_.fromEmpty ? kOpGetFirst : kOpGetGreaterOrEqual, record)) return kRangeFirst;
  return failed_ ? kRangeReadFailed : kRangeEmpty;
}

bool ForecastRange::Next(void* record) { return Step(kOpGetNext, record); }

bool ForecastRange::Step(int op, void* record) {
  // Through the amounts check: a damaged record ends the walk as a read
  // error does, so that no forecast or total is made of it.
  const int status = RecordRead(fileNo_, op, handle_, key_, record, FileRecordLength(fileNo_));
  // End of file ends the walk quietly. Key-not-found ends it quietly only on the first read, where
  // From lies past every key; during GetNext it counts as a read error.
  if (status == kStatusEndOfFile || (status == kStatusKeyNotFound && op != kOpGetNext)) return false;
  if (status != kStatusOk) {
    MsgRecordError(status, 1, op, fileNo_, 0);
    failed_ = true;
    return false;
  }
  // The walk ends at the first record outside the range: the records follow the order field, so
  // the ones after it lie outside as well.
  return Contains(record);
}

// The field is read up to its first NUL or its stored length, whichever comes first, so a field
// that fills its whole width needs no terminator.
bool ForecastRange::Contains(const void* record) const {
  const char* field = static_cast<const char*>(record) + order_->offset;
  int pastEnd = 0;
  return RangeMatchText(range_, std::string_view(field, strnlen(field, order_->length)), &pastEnd);
}

}  // namespace forecast
