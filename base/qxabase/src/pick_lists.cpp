// Pick lists of customers, vendors and salespeople over the caller's handle.
#include "qxabase/pick_lists.h"

#include <cstddef>
#include <cstring>

#include "code_pick_list.h"
#include "records/masters.h"

namespace {

// Customers and vendors share one record layout, CustVendRecord, so both lists take the code
// width, the name's offset and width and the record length from it. The caller's `record` buffer
// goes straight to RunCodePickList, and its true or false result becomes 1 or 0.
int PickCustVend(const char* title, const char* heading, const char* text, BtrvHandle handle, void* record,
                 int top, int left, int rows, int cols) {
  qxb::CodePickList list;
  list.title = title;
  list.heading = heading;
  list.codeSize = sizeof records::CustVendRecord::code;
  list.nameOffset = offsetof(records::CustVendRecord, name);
  list.nameSize = sizeof records::CustVendRecord::name;
  list.recordLength = sizeof(records::CustVendRecord);
  return qxb::RunCodePickList(list, handle, text, top, left, rows, cols, record) ? 1 : 0;
}

}  // namespace

// The unnamed int parameters are ignored; PickCustomer and PickVendor differ only in the title
// they pass.
int PickCustomer(const char* text, int, BtrvHandle customers, void* record, int top, int left, int rows,
                 int cols, int, int) {
  return PickCustVend(" Customers ", "Code        Name", text, customers, record, top, left, rows, cols);
}

int PickVendor(const char* text, int, BtrvHandle vendors, void* record, int top, int left, int rows, int cols,
               int, int) {
  return PickCustVend(" Vendors ", "Code        Name", text, vendors, record, top, left, rows, cols);
}

// The list shown is of salespeople, read through the `salespeople` handle. The choice lands in a
// local Salesperson, and only its leading bytes are copied into the customer record in `record`.
int PickCustomerByKey(const char* text, int, BtrvHandle salespeople, void* record, int top, int left, int rows,
                      int cols, int) {
  // A null record returns 0 before any list is shown, because the choice is copied into it.
  if (record == nullptr) return 0;
  qxb::CodePickList list;
  list.title = " Salespeople ";
  list.heading = "Code   Name";
  list.codeSize = sizeof records::Salesperson::code;
  list.nameOffset = offsetof(records::Salesperson, name);
  list.nameSize = sizeof records::Salesperson::name;
  list.recordLength = sizeof(records::Salesperson);
  // The pick list fills a whole Salesperson here, not the caller's buffer, whose layout is
  // CustVendRecord.
  records::Salesperson chosen{};
  if (!qxb::RunCodePickList(list, salespeople, text, top, left, rows, cols, &chosen)) return 0;
  auto* customer = static_cast<records::CustVendRecord*>(record);
  // Copies as many leading bytes of the chosen Salesperson as the customer's salesperson field
  // holds. Every other field of the customer is left as it was.
  std::memcpy(customer->salesperson, &chosen, sizeof customer->salesperson);
  return 1;
}
