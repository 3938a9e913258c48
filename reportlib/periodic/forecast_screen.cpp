// What the forecast screens share: the file and order choices and the
// From/To pair of the order.
#include "periodic/forecast_screen.h"

#include <string>

#include "qxabase/commands.h"
#include "qxabase/form_helpers.h"
#include "qxabase/messages.h"
#include "records/dictionary.h"

namespace forecast {
namespace {

// Shown by StartOrRefuse when the range holds no record.
constexpr int kMsgNothingInRange = 197;

// The order lists: block 370 products (entry 0) and services (1), block 369
// customers (0) and vendors (1).
constexpr int kInventoryOrders = 370;
constexpr int kCustVendOrders = 369;

// The open From/To pair gets kStateNormal; every other range field gets kStateOutOfUse.
constexpr int kStateNormal = 0;
constexpr int kStateOutOfUse = 2;

}  // namespace

// Services and vendors take entry 1 of their block, and products and customers take entry 0. The
// \x01 prefix matches the other choice lists. When the load fails, orderChoices_ keeps its old
// text.
bool ForecastScreen::LoadOrders() {
  const bool inventory = fileNo_ == records::kFileProducts || fileNo_ == records::kFileServices;
  const int entry = fileNo_ == records::kFileServices || fileNo_ == records::kFileVendors ? 1 : 0;
  const char* texts[2] = {};
  if (ScreenTextLoad(inventory ? kInventoryOrders : kCustVendOrders, texts, 2) != 0) return false;
  orderChoices_ = std::string("\x01") + texts[entry];
  ScreenTextFree(texts);
  return true;
}

// Loop stops at the zero-numbered end field. From and To alternate: a field with the same parity
// as firstRangeField is a From. For inventory (5 to 12) the Froms are 5, 7, 9 and 11; for
// customers and vendors (4 to 9) they are 4, 6 and 8. The order field points into orderChoices_,
// so this screen must outlive the form.
void ForecastScreen::HookFields(std::vector<TagFormField>* table) const {
  const bool fromIsOdd = fields_.firstRangeField % 2 == 1;
  for (TagFormField& f : *table) {
    const int n = f.number;
    if (n == 0) break;
    if (n == fields_.kindField) f.exitCallback = OnKindLeft;
    if (n == fields_.orderField) {
      f.exitCallback = OnOrderLeft;
      f.choices = orderChoices_.c_str();
    }
    if (n >= fields_.firstRangeField && n <= fields_.lastRangeField) {
      f.exitCallback = (n % 2 == 1) == fromIsOdd ? RangeFieldEnter : RangeFieldExit;
      f.entryCallback = RangeFieldFocus;
    }
  }
}

void ForecastScreen::Begin(Form* form) { OpenPair(form); }

int ForecastScreen::Order(Form* form) const { return FieldGetChoice(form, fields_.orderField); }

std::string ForecastScreen::From(Form* form) const {
  return FieldText(form, fields_.pairOf(fileNo_, Order(form)));
}

// To is always the field right after the order's From.
std::string ForecastScreen::To(Form* form) const {
  return FieldText(form, fields_.pairOf(fileNo_, Order(form)) + 1);
}

// Every range field is closed, and then only the current order's pair is opened: with inventory
// order 3, pairOf gives 9, so only fields 9 and 10 stay in use.
void ForecastScreen::OpenPair(Form* form) const {
  for (int f = fields_.firstRangeField; f <= fields_.lastRangeField; ++f) FieldSetAccess(form, f, kStateOutOfUse);
  const int pair = fields_.pairOf(fileNo_, Order(form));
  FieldSetAccess(form, pair, kStateNormal);
  FieldSetAccess(form, pair + 1, kStateNormal);
  // The open ends show what they mean before the user comes to them.
  RangeFieldEnter(form, pair);
  RangeFieldExit(form, pair + 1);
}

// Choice 2 means services; any other choice means products. The order list is reloaded only when
// the file actually changes.
int ForecastScreen::OnKindLeft(Form* form, int field) {
  ForecastScreen* screen = Of(form);
  const int file = FieldGetChoice(form, field) == 2 ? records::kFileServices : records::kFileProducts;
  if (file != screen->fileNo_) {
    screen->fileNo_ = file;
    // A list that cannot be read keeps the one shown (the reason was told).
    if (screen->LoadOrders()) FieldSetChoices(form, screen->fields_.orderField, screen->orderChoices());
    FieldRedraw(form, screen->fields_.orderField);
  }
  screen->OpenPair(form);
  return 0x40;
}

int ForecastScreen::OnOrderLeft(Form* form, int) {
  Of(form)->OpenPair(form);
  return 0x40;
}

// Returns 0 only when the first record is in the buffer and the caller may walk. For an empty
// range the command is marked done before the message appears. After a read failure the error has
// already been shown.
int StartOrRefuse(ForecastRange* range, void* record) {
  switch (range->Start(record)) {
    case kRangeFirst: return 0;
    case kRangeIndexFailed: return 0x20;
    case kRangeEmpty: CommandDone(); MsgShow(kMsgNothingInRange); return 1;
    case kRangeReadFailed: return 1;
  }
  return 1;
}

}  // namespace forecast
