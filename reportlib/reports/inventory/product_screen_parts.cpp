// Pieces the product selection screens share.
#include "reports/inventory/product_screen_parts.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "qxabase/app_block.h"
#include "qxabase/messages.h"
#include "qxabase/report.h"
#include "reports/inventory/product_params.h"
#include "reports/inventory/product_selection.h"

namespace {

// The screens' remembered-parameter class.
class ScreenMru final : public CQxRepMRUParam {};

// strnlen keeps the read inside a fixed field that has no terminator; trailing blanks are then
// dropped.
template <std::size_t N>
std::string Trimmed(const char (&field)[N]) {
  std::string s(field, strnlen(field, N));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// The trimmed text of a text field of the product; any other field id yields an empty string.
std::string ProductFieldText(const records::TagProduct& p, int fieldId) {
  switch (fieldId) {
    case kProdFieldNumber: return Trimmed(p.number);
    case kProdFieldDescription: return Trimmed(p.description);
    case kProdFieldDepartment: return Trimmed(p.department);
    case kProdFieldBin: return Trimmed(p.bin);
    case kProdFieldVendor: return Trimmed(p.vendor);
    case kProdFieldWarehouse: return Trimmed(p.warehouse);
    default: return "";
  }
}

// A pair of 0 means the form has no fields for this criterion, so both ends are open. A typed read
// returning 1 also counts an end as open, and only an end that is not open has its text fetched.
// On a refused range the message is shown, focus goes to the from field, and 0x80 is returned;
// otherwise 0.
int ReadRangePair(Form* form, const ProductReportParams* params, RangeCriterion* range, int fileNo, int id,
                  int pair) {
  char from[256] = {}, to[256] = {};
  const bool fromOpen = pair == 0 || FieldGetTyped(form, pair, 0, from) == 1;
  const bool toOpen = pair == 0 || FieldGetTyped(form, pair + 1, 0, to) == 1;
  if (!fromOpen) FieldGetText(form, pair, from, sizeof from);
  if (!toOpen) FieldGetText(form, pair + 1, to, sizeof to);
  const int result =
      SetProductRangeCriterion(params, range, fileNo, id, fromOpen ? nullptr : from, toOpen ? nullptr : to);
  if (result == kRangeOk) return 0;
  MsgShow(RangeResultMessage(result, ProductFieldKind(fileNo, id)), 1);
  FieldSetFocus(form, pair);
  return 0x80;
}

// When start is false, the backed-up parameters are restored. When start is true, they are backed
// up, and the remembered values are loaded only if a key is given and the preferences keep them.
void ScreenMemoryHook(ScreenMemory* memory, Form* form, const char* key, const TAG_REPORT_MRU_FIELD* fields,
                      bool start) {
  if (!start) {
    if (memory->collection) memory->collection->RestoreAll();
    return;
  }
  if (memory->collection) memory->collection->BackupAll();
  if (key == nullptr || !CQxRepMRUParam::IsSysPrefsSaveRepMRUParams()) return;
  // The previous remembered object is freed before it is replaced. If the allocation fails, mru
  // stays null and the screen keeps its values.
  delete memory->mru;
  memory->mru = new (std::nothrow) ScreenMru;
  if (memory->mru == nullptr) return;
  memory->mru->Initialize(SharedAppBlockGet()->userName, key, fields);
  // The loaded values reach the form only when every field loaded.
  if (memory->mru->LoadAllFields()) memory->mru->StructToScreen(form);
}

// FormEnd runs only when Create began the form. The choice texts and remembered objects are freed
// in every case.
SelectionScreen::~SelectionScreen() {
  if (begun_) FormEnd(&form);
  for (char* c : choices) MemFree(c);
  CQxBaseRepParam::ReportDefAndMRUFree(memory.copy, memory.collection, memory.mru);
}

// The field list is copied from the loaded definition, so Create can work on it.
bool SelectionScreen::Load(int number) {
  if (FormDefLoad(&def, number) != 0) return false;
  fields = def.fields;
  return true;
}

// begun_ is set before the fields are created, so the destructor ends the form even when field
// creation fails.
bool SelectionScreen::Create() {
  FormBegin(&form);
  begun_ = true;
  if (!FormFieldsCreate(&form, fields.data(), 1)) return false;
  FormDefUse(&form, &def);
  return true;
}

// The form takes the caller's context and start hook, and Shift+F9, F5 and F10 are bound to the
// given handlers. The form runs through the remembered-parameter path, and its refusal is reported
// as 27, the same as Esc.
int SelectionScreen::Run(Window* window, void* context, FormStartHook start, FormKeyHandler defaults,
                         FormKeyHandler lookUp, FormKeyHandler accept, int records) {
  form.context = context;
  form.startHook = start;
  form.eventHook = FormStandardHook;
  if (window) {
    std::snprintf(form.reportId, sizeof form.reportId, "%s", window->reportId);
    FormAttachWindow(window, &form, 1);
  }
  FormSetup(&form, 1, -1);
  FormOnKey(&form, kKeyShiftF9, defaults, "Defaults");
  FormOnKey(&form, kKeyF5, lookUp, "Look up");
  FormOnKey(&form, kKeyF10, accept, "Run");
  if (!CQxBaseRepParam::RunRemembered(memory.copy, memory.collection, memory.mru, &form, records)) return 27;
  return 0;
}
