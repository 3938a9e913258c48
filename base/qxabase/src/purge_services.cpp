// The AutoComplete entries and the quotes' tables.
#include "qxabase/purge_services.h"

#include "qxabase/files.h"
#include "records/dictionary.h"
#include "records/support.h"

bool AutoComplete::Purge() {
  purged_ = 0;
  BtrvHandle h = 0;
  result_ = FileOpenByNumber(&h, records::kFileAutoComplete);
  if (result_ != kStatusOk) return false;
  long removed = 0;
  {
    BtrvTransactionScope transaction;
    result_ = transaction.Begin();
    char key[255] = {};
    records::AutoCompleteEntry entry{};
    int status = result_;
    while (status == kStatusOk) {
      status = BtrvGetOp(kOpGetFirst, h, key, &entry, sizeof entry);
      if (status == kStatusOk) status = BtrvWriteOp(kOpDelete, h, nullptr, nullptr, 0);
      if (status == kStatusOk) ++removed;
    }
    if (result_ == kStatusOk) result_ = status == kStatusEndOfFile ? transaction.Commit() : status;
  }
  // Closing on the way out: the status that brought us here is the one shown.
  (void)BtrvClose(h);
  if (result_ == kStatusOk) purged_ = removed;
  return result_ == kStatusOk;
}

namespace ns_BASEQUOTES {

CBaseQuotes::~CBaseQuotes() { TableClose(); }

bool CBaseQuotes::TableOpen() {
  TableClose();
  result_ = FileOpenByNumber(&headers_, records::kFileQuoteHeaders);
  if (result_ == kStatusOk) result_ = FileOpenByNumber(&lines_, records::kFileQuoteLines);
  if (result_ != kStatusOk) TableClose();
  return result_ == kStatusOk;
}

void CBaseQuotes::TableClose() {
  // Closing on the way out: the status that brought us here is the one shown.
  if (headers_ != 0) (void)BtrvClose(headers_);
  // Closing on the way out: the status that brought us here is the one shown.
  if (lines_ != 0) (void)BtrvClose(lines_);
  headers_ = lines_ = 0;
}

}  // namespace ns_BASEQUOTES
