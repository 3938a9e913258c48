// The product selection: defaults, criteria, the walk of the selected
// products and the groups of a grouping sort.  The screen is in
// product_selection_screen.cpp.
#include "reports/inventory/product_selection.h"

#include <cstring>
#include <string_view>

#include "oemtext.h"
#include "qxabase/commands.h"
#include "qxabase/dictionary.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/settings.h"
#include "qxabase/tables.h"
#include "ravadodo/text.h"
#include "records/dictionary.h"
#include "records/settings.h"
#include "report_frame.h"

namespace {

// The statistics slot of the current year: the units and dollars the
// criteria test (the slot the temporary indexes sort by, too).
constexpr int kCurrentYearSlot = 2;

// Matches the frame's 255-byte key buffer; every walk clears this much before its first read.
constexpr int kKeyBufferSize = 255;

// A view of a fixed field up to its terminator or its full width, whichever comes first.
template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Trailing blanks are dropped; leading blanks are kept.
template <std::size_t N>
std::string Trimmed(const char (&field)[N]) {
  std::string s(TextOf(field));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Units in the product's measure: stored units divided by the fraction (a
// fraction below 1 counts as 1, as everywhere quantities are shown).
double UnitsOf(double stored, int fraction) { return fraction > 1 ? stored / fraction : stored; }

// The text value of a text field of the product; false for another field.
bool TextValue(const records::TagProduct& p, int id, std::string_view* out) {
  // Only the six text fields give a value; dates and statistics are tested separately in
  // ProductFieldMatches.
  switch (id) {
    case kProdFieldNumber: *out = TextOf(p.number); return true;
    case kProdFieldDescription: *out = TextOf(p.description); return true;
    case kProdFieldDepartment: *out = TextOf(p.department); return true;
    case kProdFieldBin: *out = TextOf(p.bin); return true;
    case kProdFieldVendor: *out = TextOf(p.vendor); return true;
    case kProdFieldWarehouse: *out = TextOf(p.warehouse); return true;
    default: return false;
  }
}

// The two activity menus, the only ones that drop non-inventory products.
bool IsActivityReport(int menuId) { return menuId == kMenuProductActivity || menuId == kMenuActivityDetail; }

// Products of type 2 carry no stock: the activity reports leave them out
// unless the user keeps them.
bool DroppedAsNoInventory(const ProductReportParams& p) {
  // A product is dropped only in an activity report, only when the user did not keep non-inventory
  // products, and only for products of the non-inventory type.
  return IsActivityReport(p.menuId) && !p.includeNoInventory &&
         p.record->productType == records::TagProduct::kNonInventory;
}

// The reports that walk the products through the shared screen's criteria.
bool UsesSortIndex(int menuId) {
  // These menus sort through CreateProductSortIndex. The activity detail menu uses
  // SelectProductSortKey instead.
  return menuId == kMenuProductListing || menuId == kMenuPriceListing || menuId == kMenuProductActivity ||
         menuId == kMenuProductAlert || menuId == kMenuCountSheets;
}

}  // namespace

// --- Defaults and criteria ---------------------------------------------------------------

int InitProductRanges(int menuId, ProductReportParams* params) {
  // The three bindings are saved because the memset clears the whole struct; without restoring
  // them, later reads would write through null pointers.
  char* keyBuffer = params->keyBuffer;
  records::TagProduct* record = params->record;
  Window* window = params->window;
  std::memset(static_cast<void*>(params), 0, sizeof *params);
  params->keyBuffer = keyBuffer;
  params->record = record;
  params->window = window;
  params->menuId = menuId;
  params->fileId = records::kFileProducts;
  // The only nonzero default besides the menu and the file.
  params->decimalOrFraction = 1;
  if (UsesSortIndex(menuId)) {
    // Both criteria start on product number with open ends, which lets CreateProductSortIndex use
    // the file's key 0 and build no temporary index.
    SetProductRangeCriterion(params, &params->sortRange, records::kFileProducts, kProdFieldNumber, nullptr, nullptr);
    SetProductRangeCriterion(params, &params->rankRange, records::kFileProducts, kProdFieldNumber, nullptr, nullptr);
  } else if (menuId == kMenuActivityDetail) {
    SetProductRangeCriterion(params, &params->sortRange, records::kFileProducts, kProdFieldNumber, nullptr, nullptr);
    records::FiscalPeriodInfo period{};
    char first[16] = {}, last[16] = {};
    // The rank range of the activity detail defaults to the fiscal period containing today, and
    // the dates are filled only when that period is found.
    if (FiscalPeriodOfDate(kPeriodFillOnly, DateToday(), &period) == 0) {
      DateToText(first, period.startDate);
      DateToText(last, period.endDate);
    }
    SetProductRangeCriterion(params, &params->rankRange, records::kFileInventoryTransactions, kTranFieldDate, first,
                             last);
  }
  return 0;
}

// The parameters are not used. The caption and the kind come from the file and field, and the
// result is one of the range codes that callers test.
int SetProductRangeCriterion(const ProductReportParams*, RangeCriterion* criterion, int fileNo, int fieldId,
                             const char* fromText, const char* toText) {
  return RangeCriterionSet(criterion, fieldId, ProductFieldCaption(fileNo, fieldId), ProductFieldKind(fileNo, fieldId),
                           fromText, toText);
}

// The captions of remembered criteria are turned back into field ids. The rank field of the
// activity detail is looked up in the transactions file. A blank caption leaves that criterion as
// it is.
bool ResolveProductRanges(ProductReportParams* params) {
  struct Slot {
    RangeCriterion* range;
    const char* name;
    int fileNo;
  } slots[] = {
      {&params->sortRange, "sort", records::kFileProducts},
      {&params->rankRange, "rank",
       params->menuId == kMenuActivityDetail ? records::kFileInventoryTransactions : records::kFileProducts},
  };
  for (const Slot& s : slots) {
    if (StrIsBlank(s.range->caption)) continue;
    // A copy is needed because SetProductRangeCriterion rewrites the same criterion whose texts it
    // is given.
    const RangeCriterion entered = *s.range;
    const int id = ProductFieldIdByName(s.fileNo, entered.caption);
    if (id < 0) {
      ShowBadParameters(std::string("the ") + s.name + " field \"" + Trimmed(entered.caption) +
                        "\" is not a field of this report.");
      return false;
    }
    const int result = SetProductRangeCriterion(params, s.range, s.fileNo, id,
                                                entered.fromEmpty ? nullptr : entered.fromText,
                                                entered.toEmpty ? nullptr : entered.toText);
    // Each refusal shows its own message and stops the run before any file is opened.
    if (result == kRangeFromAfterTo) {
      RefuseReportRun(kMsgFromAfterTo);
      return false;
    }
    if (result == kRangeBadValue) {
      // A bad date gets the standard date message; any other bad value is named with its
      // criterion.
      if (ProductFieldKind(s.fileNo, id) == RangeKind::kDate) {
        RefuseReportRun(kMsgInvalidDate);
      } else {
        ShowBadParameters(std::string("the ") + s.name + " range of \"" + Trimmed(entered.caption) +
                          "\" holds a value that is not a number.");
      }
      return false;
    }
  }
  return true;
}

int SetProductReportDestination(const ProductReportParams* params, TagRepInfo* info) {
  return SetReportDestination(params->output, info);
}

// Trailing blanks are trimmed first, so only a blank inside the code is refused. For example, "AB
// D" gives the blank message, and in "ABCA" the second 'A' is first found at index 0 and gives the
// repeated message. A null or blank code is accepted with 0.
int CheckCostCode(const char* code) {
  if (code == nullptr || StrIsBlank(code)) return 0;
  std::string text(code);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A code encodes digits by position: each character stands for one digit,
  // so a blank or a character used twice would make a cost unreadable.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') return kMsgCostCodeBlank;
    if (text.find(text[i]) < i) return kMsgCostCodeRepeated;
  }
  return 0;
}

// --- Sort order ------------------------------------------------------------------------

int CreateProductSortIndex(ProductReportParams* params) {
  // indexBuilt is cleared first so a failed build leaves nothing for ProductRunEnd to drop.
  const int sort = params->sortRange.fieldId, rank = params->rankRange.fieldId;
  params->indexBuilt = 0;
  // When both fields are product number, key 0 already gives that order; indexBuilt stays 0 and
  // nothing is dropped later.
  if (sort == kProdFieldNumber && rank == kProdFieldNumber) {
    // A key the file always has: a bad handle fails the next read as well.
    (void)BtrvSetKey(params->fileHandle, 0, -1);
    return kStatusOk;  // the file's own key 0
  }
  // The temporary index orders by the sort field and then by the rank field.
  const int status = TempIndexCreate(params->fileId, params->fileHandle, sort, rank, -1);
  if (status == kStatusOk) params->indexBuilt = 1;
  return status;
}

// The sort field is mapped to one of the product file's keys. Bin has no key of its own, so it
// gets a temporary index on bin alone. Any other field is refused with an invalid-key status.
int SelectProductSortKey(ProductReportParams* params) {
  params->indexBuilt = 0;
  int key = -1;
  switch (params->sortRange.fieldId) {
    case kProdFieldNumber: key = 0; break;
    case kProdFieldDescription: key = 1; break;
    case kProdFieldVendor: key = 3; break;
    case kProdFieldDepartment: key = 4; break;
    case kProdFieldWarehouse: key = 6; break;
    case kProdFieldBin: {
      const int status = TempIndexCreate(params->fileId, params->fileHandle, kProdFieldBin, -1, -1);
      if (status == kStatusOk) params->indexBuilt = 1;
      return status;
    }
    default: return kStatusInvalidKeyNumber;
  }
  return BtrvSetKey(params->fileHandle, key, -1);
}

// --- The walk ----------------------------------------------------------------------------

int ReadFirstSelectedProduct(ProductReportParams* params) {
  // A first product that fails the criteria without lying past the end is still returned as Ok,
  // because PrintProducts tests it again. Only a product past the sort range's end turns into
  // kFirstPastEnd.
  CDbTblActiveProd table(params->fileHandle, params->fileId);
  std::memset(params->keyBuffer, 0, kKeyBufferSize);
  const int status = table.Read(kOpGetFirst, params->keyBuffer, params->record, sizeof *params->record);
  if (status == kStatusOk) {
    int pastEnd = 0;
    ProductPassesSelection(params, &pastEnd);
    return pastEnd ? kFirstPastEnd : kStatusOk;
  }
  // An empty file is not reported here; ProductRunStart shows "nothing selected" for it instead.
  if (status == kStatusEndOfFile || status == kStatusKeyNotFound) return status;
  MsgRecordError(status, 1, kOpGetFirst, params->fileId, 0);
  return status;
}

// The read starts at the from end of the sort range instead of the first record, so products
// before it are never read.
int SeekFirstSelectedProduct(ProductReportParams* params) {
  CDbTblActiveProd table(params->fileHandle, params->fileId);
  std::memset(params->keyBuffer, 0, kKeyBufferSize);
  const RangeCriterion& sort = params->sortRange;
  if (!sort.fromEmpty) {
    // The from end in the key's form: blank-padded to the key's width.
    int width = 0;
    switch (sort.fieldId) {
      case kProdFieldNumber: width = sizeof params->record->number; break;
      case kProdFieldDescription: width = sizeof params->record->description; break;
      case kProdFieldBin: width = sizeof params->record->bin; break;
      case kProdFieldDepartment: width = sizeof params->record->department; break;
      case kProdFieldVendor: width = sizeof params->record->vendor; break;
      case kProdFieldWarehouse: width = sizeof params->record->warehouse; break;
      default: break;
    }
    // For a field n wide, the first n bytes of the key are blanks, overlaid by up to n bytes of
    // the from text. This puts the key in the stored form of a blank-padded field.
    if (width > 0) {
      std::memset(params->keyBuffer, ' ', static_cast<std::size_t>(width));
      std::memcpy(params->keyBuffer, sort.fromText, strnlen(sort.fromText, static_cast<std::size_t>(width)));
    }
  }
  int status = table.Read(kOpGetGreaterOrEqual, params->keyBuffer, params->record, sizeof *params->record);
  if (status == kStatusOk) {
    int pastEnd = 0;
    // Only the sort range is tested here. Landing beyond its to end counts as end of file, so
    // ProductRunStart reports "nothing selected".
    ProductPassesSortRange(params, &pastEnd);
    if (pastEnd) status = kStatusEndOfFile;
    return status;
  }
  if (status != kStatusEndOfFile && status != kStatusKeyNotFound)
    MsgRecordError(status, 1, kOpGetGreaterOrEqual, params->fileId, 0);
  return status;
}

// Any failure drops the index before returning. Menus outside both groups neither sort nor read,
// and they return Ok with the record untouched.
int ProductRunStart(ProductReportParams* params) {
  const int menuId = params->menuId;
  int status = kStatusOk;
  if (UsesSortIndex(menuId)) {
    status = CreateProductSortIndex(params);
  } else if (menuId == kMenuActivityDetail) {
    status = SelectProductSortKey(params);
  }
  if (status != kStatusOk) {
    ProductRunEnd(params);
    return status;
  }
  if (UsesSortIndex(menuId)) {
    status = ReadFirstSelectedProduct(params);
  } else if (menuId == kMenuActivityDetail) {
    status = SeekFirstSelectedProduct(params);
  }
  if (status == kStatusOk) return status;
  ProductRunEnd(params);
  // Nothing lies in the selection, however the walk found it: an empty file,
  // or a first product already past the end of the sort range.
  if (status == kStatusEndOfFile || status == kStatusKeyNotFound || status == kFirstPastEnd) {
    CommandDone();
    MsgShow(kMsgNothingSelected, 1);
  }
  return status;
}

// Only end of file passes without a message; every other failure is reported here with its
// operation.
int ReadNextSelectedProduct(ProductReportParams* params) {
  CDbTblActiveProd table(params->fileHandle, params->fileId);
  const int status = table.Read(kOpGetNext, params->keyBuffer, params->record, sizeof *params->record);
  if (status != kStatusOk && status != kStatusEndOfFile) MsgRecordError(status, 1, kOpGetNext, params->fileId, 0);
  return status;
}

// indexBuilt is cleared, so a second call drops nothing.
void ProductRunEnd(ProductReportParams* params) {
  // The sort index dies with the handle's close as well: a failed drop loses nothing.
  if (params->indexBuilt) (void)TempIndexDrop(params->fileId, params->fileHandle);
  params->indexBuilt = 0;
}

// --- Tests ------------------------------------------------------------------------------

bool ProductFieldMatches(const records::TagProduct& p, const RangeCriterion& c, int* pastEnd) {
  *pastEnd = 0;
  std::string_view text;
  // Text fields are matched first; the switch below handles dates and current-year statistics.
  if (TextValue(p, c.fieldId, &text)) return RangeMatchText(c, text, pastEnd);
  switch (c.fieldId) {
    case kProdFieldLastSaleDate: return RangeMatchDate(c, p.lastSaleDate, pastEnd);
    case kProdFieldLastPurchaseDate: return RangeMatchDate(c, p.lastPurchaseDate, pastEnd);
    case kProdFieldSalesUnits:
      // Unit statistics are compared in the product's own measure. For example, 24 stored units
      // with a factor of 12 are tested as 2.
      return RangeMatchAmount(c, UnitsOf(p.salesUnits[kCurrentYearSlot], p.salesUnitFactor), pastEnd);
    case kProdFieldPurchaseUnits:
      return RangeMatchAmount(c, UnitsOf(p.purchaseUnits[kCurrentYearSlot], p.purchaseUnitFactor), pastEnd);
    case kProdFieldSalesDollars: return RangeMatchAmount(c, p.salesDollars[kCurrentYearSlot], pastEnd);
    case kProdFieldPurchaseDollars: return RangeMatchAmount(c, p.purchaseDollars[kCurrentYearSlot], pastEnd);
    // A field that is not known never matches, so every product is refused.
    default: return false;
  }
}

// Only the sort range can end the walk. The rank range is not in walk order, so its past-end flag
// is ignored. The activity detail's rank is on transactions and is not tested against the product.
bool ProductPassesSelection(const ProductReportParams* params, int* pastEnd) {
  if (!ProductFieldMatches(*params->record, params->sortRange, pastEnd)) return false;
  if (params->menuId != kMenuActivityDetail) {
    int ignored = 0;
    if (!ProductFieldMatches(*params->record, params->rankRange, &ignored)) return false;
  }
  return !DroppedAsNoInventory(*params);
}

// The products of other menus are tested on the sort range alone.
bool ProductPassesSortRange(const ProductReportParams* params, int* pastEnd) {
  if (!ProductFieldMatches(*params->record, params->sortRange, pastEnd)) return false;
  return params->menuId != kMenuActivityDetail || !DroppedAsNoInventory(*params);
}

// --- The warehouse reports' walk -------------------------------------------------------

namespace {

// The two fields that the warehouse sort moves to second place.
bool IsCodeOrDescription(int id) { return id == kProdFieldNumber || id == kProdFieldDescription; }

// Master items have no warehouse field, so a criterion on warehouse, or on any field not listed,
// never matches.
bool MasterItemFieldMatches(const records::TagMasterItem& item, const RangeCriterion& c, int* pastEnd) {
  *pastEnd = 0;
  switch (c.fieldId) {
    case kProdFieldNumber: return RangeMatchText(c, TextOf(item.code), pastEnd);
    case kProdFieldDescription: return RangeMatchText(c, TextOf(item.description), pastEnd);
    case kProdFieldBin: return RangeMatchText(c, TextOf(item.bin), pastEnd);
    case kProdFieldDepartment: return RangeMatchText(c, TextOf(item.department), pastEnd);
    case kProdFieldVendor: return RangeMatchText(c, TextOf(item.vendor), pastEnd);
    default: return false;
  }
}

// Trades the ends and fields of two criteria; each keeps its caption.
void TradeCriteria(RangeCriterion* a, RangeCriterion* b) {
  // The whole criteria are swapped, and then each slot's caption is copied back. The field ids and
  // ends move while the captions stay in place.
  const RangeCriterion oldA = *a, oldB = *b;
  *a = oldB;
  *b = oldA;
  std::memcpy(a->caption, oldA.caption, sizeof a->caption);
  std::memcpy(b->caption, oldB.caption, sizeof b->caption);
}

}  // namespace

int CreateWarehouseSortIndex(ProductReportParams* params) {
  // A code or description sort with any other rank is swapped, so the index orders by the other
  // field first.
  if (IsCodeOrDescription(params->sortRange.fieldId) && !IsCodeOrDescription(params->rankRange.fieldId))
    TradeCriteria(&params->sortRange, &params->rankRange);
  // Then the index of the two, as the product reports make it.
  return CreateProductSortIndex(params);
}

int ReadFirstSelectedWarehouseItem(ProductReportParams* params, records::TagMasterItem* item) {
  std::memset(params->keyBuffer, 0, kKeyBufferSize);
  // Unlike the product walk, the record is read straight into the caller's item.
  const int status = BtrvGetOp(kOpGetFirst, params->fileHandle, params->keyBuffer, item, sizeof *item);
  if (status == kStatusOk) {
    int pastEnd = 0;
    WarehouseItemPassesSelection(params, *item, &pastEnd);
    return pastEnd ? kFirstPastEnd : kStatusOk;
  }
  if (status != kStatusEndOfFile && status != kStatusKeyNotFound)
    MsgRecordError(status, 1, kOpGetFirst, params->fileId, 0);
  return status;
}

bool WarehouseItemPassesSelection(const ProductReportParams* params, const records::TagMasterItem& item,
                                  int* pastEnd) {
  // As with products, only the sort range decides the end of the walk.
  if (!MasterItemFieldMatches(item, params->sortRange, pastEnd)) return false;
  int ignored = 0;
  return MasterItemFieldMatches(item, params->rankRange, &ignored);
}

// --- Groups -------------------------------------------------------------------------------

ProductGroups::ProductGroups(int sortFieldId)
    : field_(sortFieldId),
      grouping_(sortFieldId == kProdFieldBin || sortFieldId == kProdFieldDepartment ||
                sortFieldId == kProdFieldVendor || sortFieldId == kProdFieldWarehouse) {}

// Under a sort that does not group, and for the first product of a group, there is never a change.
// Values are compared with oem::CompareText.
bool ProductGroups::Changes(const records::TagProduct& product) const {
  return grouping_ && count_ > 0 && oem::CompareText(ValueOf(field_, product), value_) != 0;
}

void ProductGroups::Add(const records::TagProduct& product) {
  if (!grouping_) return;
  // The group's value comes from its first product; later products only raise the count.
  if (count_ == 0) value_ = ValueOf(field_, product);
  ++count_;
}

// Trimmed, so values that differ only in trailing blanks fall into one group; any non-grouping
// field gives an empty value.
std::string ProductGroups::ValueOf(int sortFieldId, const records::TagProduct& p) {
  switch (sortFieldId) {
    case kProdFieldBin: return Trimmed(p.bin);
    case kProdFieldDepartment: return Trimmed(p.department);
    case kProdFieldVendor: return Trimmed(p.vendor);
    case kProdFieldWarehouse: return Trimmed(p.warehouse);
    default: return {};
  }
}
