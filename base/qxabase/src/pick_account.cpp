// Pick lists of G/L accounts over the caller's handle.
#include "qxabase/pick_account.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "code_pick_list.h"
#include "records/masters.h"

namespace {

// Shows a pick list of G/L accounts through the shared code pick list, one row per account with
// code, name, kind and a Detail or Summary type. PickCode1050 sets up the list and runs it on the
// caller's open handle. PickAccount runs it into a local record, then copies that record out and
// writes the chosen code, trimmed and NUL-terminated, back into the caller's code buffer. Kinds 1
// to 5 have names; any other kind shows blank.
const char* KindName(std::uint8_t kind) {
  switch (kind) {
    case 1: return "Asset";
    case 2: return "Liability";
    case 3: return "Equity";
    case 4: return "Income";
    case 5: return "Expense";
    default: return "";
  }
}

void AccountRow(const void* record, char* line, int lineSize) {
  const auto& a = *static_cast<const records::GLAccount*>(record);
  std::snprintf(line, static_cast<std::size_t>(lineSize), "%-10s  %-30.30s  %-9s  %s",
                std::string(records::Trimmed(a.code)).c_str(), std::string(records::Trimmed(a.name)).c_str(),
                KindName(a.kind), a.IsSummary() ? "Summary" : "Detail");
}

}  // namespace

int PickCode1050(const char* text, int, BtrvHandle accounts, void* record, int top, int left, int rows, int cols,
                 int, int) {
  qxb::CodePickList list;
  list.title = " Accounts ";
  list.heading = "Account     Name                            Kind       Type";
  list.codeSize = sizeof records::GLAccount::code;
  list.recordLength = sizeof(records::GLAccount);
  list.blankPaddedKey = false;  // a typed account code is sought NUL-padded
  // A typed start text is limited to one less than the code field.
  list.startTextMax = sizeof records::GLAccount::code - 1;
  list.formatRow = AccountRow;
  return qxb::RunCodePickList(list, accounts, text, top, left, rows, cols, record) ? 1 : 0;
}

int PickAccount(char* code, BtrvHandle accounts, void* record, int top, int left, int rows, int cols, int) {
  records::GLAccount chosen{};
  // On a declined pick neither the record nor the code buffer is touched.
  if (!PickCode1050(code, 0, accounts, &chosen, top, left, rows, cols)) return 0;
  if (record) std::memcpy(record, &chosen, sizeof chosen);
  if (code) {
    const std::string_view c = records::Trimmed(chosen.code);
    // The code buffer is both the start text and the result, so it must hold the trimmed code plus
    // its terminator.
    std::memcpy(code, c.data(), c.size());
    code[c.size()] = '\0';
  }
  return 1;
}
