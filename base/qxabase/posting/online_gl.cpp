// The general ledger on line: the G/L transaction of one receivables or
// payables transaction, written as the transaction is posted.
#include "qxabase/online_gl.h"


#include <cstring>
#include <string>
#include <utility>

#include "posting_internal.h"
#include "qxabase/bipo_lines.h"
#include "qxabase/bipo_posting.h"
#include "qxabase/files.h"
#include "qxabase/posting.h"
#include "qxabase/settings.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"

using namespace qxb::posting;
using records::GLLine;
using records::RecPayDetail;
using records::TagBiPoHeader;
using records::TagGLHeader;
using records::TagRecPayHeader;

// The detail record is copied byte for byte into a G/L line further down, so both must have the
// same size.
static_assert(sizeof(GLLine) == sizeof(RecPayDetail), "a detail line is handed on as a G/L line");
// SysFlagGet(kSysFlagGLOnLine) and the glOnLine field must name the same byte of the preferences
// record.
static_assert(offsetof(records::SysPrefsRecord, glOnLine) ==
              records::SysPrefsRecord::kFlagsOffset + kSysFlagGLOnLine);

namespace {

// Ledger 1 is receivables; payables passes 2.
constexpr int kReceivables = 1;

// Opens only a handle still at 0, so repeated Open calls reuse the files already open.
int OpenOwn(int fileNo, BtrvHandle* handle) {
  if (*handle != 0) return kStatusOk;
  return FileOpenByNumber(handle, fileNo);
}

}  // namespace

// Every handle this object opened is closed once, and those never opened stay 0 and are skipped.
CBaseGL::~CBaseGL() {
  for (BtrvHandle h : {glHeaders_, glLines_, sequences_, accounts_, details_[0], details_[1], biPoLines_[0],
                       biPoLines_[1], codes_[0], codes_[1], parties_[0], parties_[1], products_, services_,
                       taxCodes_})
    // Closing on the way out: the status that brought us here is the one shown.
    if (h != 0) (void)BtrvClose(h);
}

bool CBaseGL::IsOnLine() const { return SysFlagGet(kSysFlagGLOnLine) != 0; }

void CBaseGL::SetPostRef(const char* reference) {
  // Takes at most sizeof reference_ - 1 characters, and a null gives empty text; WriteHeader
  // copies this reference into each header.
  records::SetText(reference_, reference ? std::string_view(reference, strnlen(reference, sizeof reference_ - 1)) : "");
}

// Stops at the first file that fails to open; the ones already opened stay open until the
// destructor.
int CBaseGL::Open() {
  for (auto [fileNo, handle] : {std::pair{records::kFileGLHeaders, &glHeaders_},
                                std::pair{records::kFileGLLines, &glLines_},
                                std::pair{records::kFileTranSequences, &sequences_},
                                std::pair{records::kFileGLAccounts, &accounts_}}) {
    if (const int status = OpenOwn(fileNo, handle); status != kStatusOk) return status;
  }
  return kStatusOk;
}

// The transaction number comes from the sequence file before the header is inserted into
// glHeaders_, so Open must have succeeded first.
int CBaseGL::WriteHeader(const char* journal, std::int32_t date, TagGLHeader* gl, TagPostWork* work) {
  *gl = TagGLHeader{};
  records::SetPadded(gl->journalCode, journal);
  if (const int status = GLTranHeaderCreate(sequences_, gl->transactionNumber, gl, work); status != kStatusOk)
    return status;
  gl->date = date;
  std::memcpy(gl->reference, reference_, sizeof reference_);
  gl->postedFlag = 'N';
  gl->sourceFlag = 'N';
  gl->checkFlag = 'N';
  gl->journalPrinted = date;
  if (const int status = GLTranDetailCreate(glHeaders_, gl, work); status != kStatusOk) return status;
  // key_ keeps the key of the header just written.
  key_ = TransactionKey(*gl);
  return kStatusOk;
}

bool CBaseGL::UpdateFromArTran(const TagRecPayHeader* header) { return UpdateFromTran(kReceivables, header); }
bool CBaseGL::UpdateFromApTran(const TagRecPayHeader* header) { return UpdateFromTran(2, header); }

bool CBaseGL::UpdateFromTran(int ledger, const TagRecPayHeader* header) {
  try {
    result_ = kStatusOk;
    // `(result_ = x) == kStatusOk` stores the status and returns false for any nonzero one; every
    // early exit below uses this form.
    if (header == nullptr) return (result_ = kStatusInvalidOperation) == kStatusOk;
    const bool receivables = ledger == kReceivables;
    // Slot 0 holds the receivables detail file and slot 1 the payables one.
    BtrvHandle& details = details_[receivables ? 0 : 1];
    int status = Open();
    if (status == kStatusOk)
      status = OpenOwn(receivables ? records::kFileReceivablesDetails : records::kFilePayablesDetails, &details);
    if (status != kStatusOk) return (result_ = status) == kStatusOk;

    const char* journal = receivables ? "AR" : "AP";
    TagPostWork work{};
    TagGLHeader gl{};
    // On failure, the status reported is the one left in `work`, not the call's return.
    if (WriteHeader(journal, header->date, &gl, &work) != kStatusOk) return (result_ = work.status) == kStatusOk;

    // The detail lines of the transaction follow each other in key 0: the
    // ledger code blank-padded to 7 and the transaction number.
    std::string key(255, '\0');
    // Builds the key as the two-letter ledger code, blanks up to 7 bytes, then the transaction
    // number at offset 7, for example "AR" followed by five blanks and the number.
    std::memset(key.data(), ' ', 7);
    std::memcpy(key.data(), journal, 2);
    std::memcpy(key.data() + 7, header->transactionNumber, sizeof header->transactionNumber);
    // A key the file always has: a bad handle fails the next read as well.
    if (BtrvGetKey(details) != 0) (void)BtrvSetKey(details, 0, -1);
    CBaseCheckReg checks;
    // Debit and credit lines get separate counters, handed by pointer to PostGLLine for every line
    // of this transaction.
    int debitCounter = 1, creditCounter = 10000;
    RecPayDetail detail{};
    // Starts at the first detail at or after the key; the loop ends once the ledger code or the
    // trimmed transaction number differs.
    status = BtrvGetOp(kOpGetGreaterOrEqual, details, key.data(), &detail, sizeof detail);
    while (status == kStatusOk && records::Trimmed(detail.ledgerCode) == journal &&
           records::Trimmed(detail.transactionNumber) == records::Trimmed(header->transactionNumber)) {
      // Lines on comment codes are left out of the G/L, but their check is still handled below.
      if (!IsCommentCode(accounts_, detail.account)) {
        GLLine line{};
        // Only the journal code, transaction number and date of the new G/L header replace what
        // the detail carried.
        std::memcpy(&line, &detail, sizeof line);
        std::memcpy(line.journalCode, gl.journalCode, sizeof line.journalCode);
        std::memcpy(line.transactionNumber, gl.transactionNumber, sizeof line.transactionNumber);
        line.date = gl.date;
        if (PostGLLine(0, glLines_, &debitCounter, &creditCounter, &line, &work) != kStatusOk)
          return (result_ = work.status) == kStatusOk;
      }
      // A check of the transaction is posted in the register; one the
      // register does not hold leaves nothing to mark.  Only the payment's
      // own open entry counts (its line's bank, its side, its customer or
      // vendor), as in the batch posting.
      if (detail.checkNumber > 0 &&
          !checks.PostOpen(detail.checkNumber, detail.account, detail.IsDebit() ? 'D' : 'C', header->custVendCode) &&
          checks.GetResult() != kStatusKeyNotFound)
        return (result_ = checks.GetResult()) == kStatusOk;
      status = BtrvGetOp(kOpGetNext, details, key.data(), &detail, sizeof detail);
    }
    // End of file or a record of another transaction ends the walk normally; any other status
    // fails.
    if (status != kStatusOk && status != kStatusEndOfFile) return (result_ = status) == kStatusOk;
    return true;
  } catch (...) {
    // Any exception is reported as kStatusIoError.
    result_ = kStatusIoError;
    return false;
  }
}

bool CBaseGL::ReadGLHeader(const char* key, TagGLHeader* header) {
  try {
    result_ = kStatusOk;
    // The number of a key may end in its NUL: the key is its 18 bytes.
    if (key == nullptr || header == nullptr || *key == '\0') return (result_ = kStatusKeyNotFound) == kStatusOk;
    if (const int status = Open(); status != kStatusOk) return (result_ = status) == kStatusOk;
    KeyLookup lookup(glHeaders_);
    // Exactly 18 bytes are taken from `key`, so the caller's buffer must hold that many.
    result_ = lookup.Find(std::string(key, 18), header, sizeof *header);
    return result_ == kStatusOk;
  } catch (...) {
    result_ = kStatusIoError;
    return false;
  }
}

// --- Billing and purchasing ------------------------------------------------------------------

int CBaseGL::OpenBiPo(bool purchasing) {
  // Slot 0 is billing and slot 1 is purchasing, for the lines, codes and customer or vendor
  // handles; products, services and tax codes are shared.
  const int i = purchasing ? 1 : 0;
  for (auto [fileNo, handle] :
       {std::pair{purchasing ? records::kFilePurchasingLines : records::kFileBillingLines, &biPoLines_[i]},
        std::pair{purchasing ? records::kFilePurchasingCodes : records::kFileBillingCodes, &codes_[i]},
        std::pair{purchasing ? records::kFileVendors : records::kFileCustomers, &parties_[i]},
        std::pair{records::kFileProducts, &products_}, std::pair{records::kFileServices, &services_},
        std::pair{records::kFileTaxCodes, &taxCodes_}}) {
    if (const int status = OpenOwn(fileNo, handle); status != kStatusOk) return status;
  }
  // The G/L files are opened last, after all the billing or purchasing files.
  return Open();
}

bool CBaseGL::UpdateFromBiTran(const TagBiPoHeader* header) { return UpdateFromBiPoTran(false, header); }
bool CBaseGL::UpdateFromPoTran(const TagBiPoHeader* header) { return UpdateFromBiPoTran(true, header); }

bool CBaseGL::UpdateFromBiPoTran(bool purchasing, const TagBiPoHeader* header) {
  try {
    result_ = kStatusOk;
    if (header == nullptr) return (result_ = kStatusInvalidOperation) == kStatusOk;
    const int kind = BiPoKindOf(purchasing, header->typeLetter);
    // A transaction kind that is not posted is refused before any file is opened.
    if (kind == kBiPoNotPosted) return (result_ = kStatusInvalidOperation) == kStatusOk;
    if (const int status = OpenBiPo(purchasing); status != kStatusOk) return (result_ = status) == kStatusOk;
    const int i = purchasing ? 1 : 0;
    auto fail = [this](int status) { return (result_ = status) == kStatusOk; };

    records::InterfaceRecord iface{};
    // The "0Interface" settings record must be readable; BiPoLedgerLines is built from it.
    if (const int status = SettingsRecordRead(kSettingsRead, 0, sizeof iface, "0Interface", &iface);
        status != kStatusOk)
      return fail(status);
    TagPostWork work{};
    const std::string partyCode(Trim(header->custVendCode));
    records::CustVendRecord party{};
    const int partyFile = purchasing ? records::kFileVendors : records::kFileCustomers;
    int status = PostReadRecordWork(parties_[i], partyFile, partyCode.c_str(), &party, &work);
    // A missing customer or vendor is allowed: Begin then gets a null party.
    if (status != kStatusOk && status != kStatusKeyNotFound) return fail(status);
    BiPoLedgerLines ledger(purchasing, iface);
    ledger.Begin(kind, *header, status == kStatusOk ? &party : nullptr);

    BiPoLineWalk walk(biPoLines_[i], purchasing ? records::kFilePurchasingHeaders : records::kFileBillingHeaders,
                      *header);
    records::BiPoLine line{};
    // Next returns end of file when the transaction has no more lines; any other failure stops the
    // run below.
    while ((status = walk.Next(&line)) == kStatusOk) {
      const std::string item(Trim(line.item));
      if (line.IsProductLine()) {
        records::TagProduct product{};
        if (int s = PostReadRecordWork(products_, records::kFileProducts, item.c_str(), &product, &work)) return fail(s);
        // Billing passes the line's extended cost, while purchasing passes 0.0.
        ledger.ProductLine(line, purchasing ? 0.0 : static_cast<double>(line.extendedCost), product);
      } else if (line.lineKind == records::BiPoLine::kServiceLine) {
        records::ServiceRecord service{};
        if (int s = PostReadRecordWork(services_, records::kFileServices, item.c_str(), &service, &work)) return fail(s);
        ledger.ServiceLine(line, service.AccountSegment().data());
      } else if (line.lineKind == records::BiPoLine::kCodeLine) {
        records::PricedCode code{};
        const std::string codeText(line.CodeOfKindFour());
        const int codeFile = purchasing ? records::kFilePurchasingCodes : records::kFileBillingCodes;
        if (int s = PostReadRecordWork(codes_[i], codeFile, codeText.c_str(), &code, &work)) return fail(s);
        ledger.CodeLine(line, code.glAccount);
      }
    }
    if (status != kStatusEndOfFile) return fail(status);
    // A tax code is read only when the header carries tax.
    if (!NumIsZero(header->tax)) {
      records::TaxCode tax{};
      const std::string taxCode(Trim(header->taxCode));
      if (int s = PostReadRecordWork(taxCodes_, records::kFileTaxCodes, taxCode.c_str(), &tax, &work)) return fail(s);
      ledger.Tax(&tax);
    }
    // Payment and freight, then the summary, are added after all item lines and tax.
    ledger.PaymentAndFreight();
    ledger.Summary();

    TagGLHeader gl{};
    // The G/L header is written only after every record has been read and the lines built, so a
    // failed read leaves no G/L transaction.
    if (WriteHeader(purchasing ? "PO" : "BI", header->date, &gl, &work) != kStatusOk) return fail(work.status);
    // Credits here start at 1000, not at the 10000 of receivables and payables.
    int debitCounter = 1, creditCounter = 1000;
    // Each line is a copy, so the stamped journal, number and date do not change ledger.Lines().
    for (GLLine l : ledger.Lines()) {
      std::memcpy(l.journalCode, gl.journalCode, sizeof l.journalCode);
      std::memcpy(l.transactionNumber, gl.transactionNumber, sizeof l.transactionNumber);
      l.date = gl.date;
      if (PostGLLine(1, glLines_, &debitCounter, &creditCounter, &l, &work) != kStatusOk) return fail(work.status);
    }
    return true;
  } catch (...) {
    result_ = kStatusIoError;
    return false;
  }
}
