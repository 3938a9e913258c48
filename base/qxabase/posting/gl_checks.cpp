// General-ledger posting's own steps: the pre-check of a transaction, and the
// check-register entry of a check transaction.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "posting_internal.h"
#include "qxabase/files.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/posting.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/transactions.h"

using namespace qxb::posting;
using records::GLLine;
using records::TagCheckRegister;
using records::TagGLHeader;

namespace {

constexpr int kMsgOutOfBalance = 1351;    // %1 debits, %2 credits, %3 journal, %4 transaction
constexpr int kMsgAccountMissing = 1355;  // %1 account, %2 journal, %3 transaction
constexpr int kMsgAccountSummary = 1447;  // %1 account, %2 journal, %3 transaction

// A record-manager failure in a step the user cannot skip: shown, and the
// run stops.
int StopOnError(TagPostWork* work) {
  MsgRecordErrorPost(kButtonsStopOnly, 1, work->status, work->operation, work->fileNo, 0);
  work->result = kPostStop;
  return kPostStop;
}

// The number a check carries: its transaction number when that is a whole
// number, else 0.
std::int32_t CheckNumberOf(const TagGLHeader& header) {
  std::string_view n = Trim(header.transactionNumber);
  n.remove_prefix(std::min(n.find_first_not_of(' '), n.size()));
  if (n.empty() || n.size() > 9 ||
      !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<std::int32_t>(std::strtol(std::string(n).c_str(), nullptr, 10));
}

}  // namespace

int GLPostCheck(BtrvHandle lines, BtrvHandle accounts, const TagGLHeader* header, TagPostWork* work) {
  return Guarded(work, records::kFileGLLines, kOpGetGreaterOrEqual, [&]() -> int {
    Clear(work);
    if (header == nullptr) return kPostGoOn;
    const HeaderTexts t = TextsOf(*header);
    const std::string tranKey = TransactionKey(*header);
    std::vector<GLLine> tranLines;
    if (ReadTransactionLines(lines, tranKey, &tranLines, work)) return StopOnError(work);
    // The accounts read here are the posting's, when it posts the header
    // the walk is on right after this check.
    RunState& r = Run();
    CheckedAccounts& checked = r.checkedAccounts;
    checked.valid = false;
    checked.accounts.clear();
    double debit = 0, credit = 0;
    // Comment lines are passed over, as the G/L journal prints them.
    KeepLedgerLines(accounts, &tranLines);
    for (const GLLine& l : tranLines) {
      records::GLAccount account{};
      const int status = PostReadAccount(1, accounts, l.account, &account, work);
      if (status == kStatusKeyNotFound) {
        work->result =
            MsgShowArgs(kMsgAccountMissing, 0x100, kButtonsStopSkip, 1, work->key, t.journal, t.number, 0);
        return work->result;
      }
      if (status != kStatusOk) return StopOnError(work);
      // Posting into a summary account would take it out of the trial
      // balance of the detail accounts.
      if (account.IsSummary()) {
        work->result =
            MsgShowArgs(kMsgAccountSummary, 0x100, kButtonsStopSkip, 1, work->key, t.journal, t.number, 0);
        return work->result;
      }
      std::uint32_t position = 0;
      if (BtrvPosition(kOpGetDirect, accounts, &position) == kStatusOk)
        checked.accounts.push_back({std::string(Trim(l.account)), position, account});
      (l.IsDebit() ? debit : credit) += l.amount;
    }
    work->status = 0;
    debit = NumRound(debit, 2);
    credit = NumRound(credit, 2);
    if (!NumEqual(debit, credit)) {
      work->result =
          MsgShowArgs(kMsgOutOfBalance, 0x100, kButtonsStopSkip, 1, debit, credit, t.journal, t.number, 0);
      return work->result;
    }
    if (r.walked.valid && r.walked.key == tranKey) {
      checked.handle = accounts;
      checked.key = tranKey;
      checked.valid = true;
    }
    return kPostGoOn;
  });
}

int GLPostCheckRegister(BtrvHandle /*headers*/, BtrvHandle sequences, std::int32_t periodEnd,
                        TagGLHeader* checkHeader, const TagGLHeader* header, TagPostWork* work) {
  return Guarded(work, records::kFileTranSequences, kOpUpdate, [&]() -> int {
    Clear(work);
    if (checkHeader == nullptr || header == nullptr) return kPostGoOn;
    *checkHeader = *header;
    if (periodEnd > 0 && checkHeader->date > periodEnd) checkHeader->date = periodEnd;

    const std::int32_t number = CheckNumberOf(*header);
    if (number <= 0 || sequences == 0) return kPostGoOn;
    std::string key(255, '\0');
    std::memcpy(key.data(), header->journalCode, sizeof header->journalCode);
    records::TranSequence seq{};
    int status = BtrvGetOp(kOpGetEqual, sequences, key.data(), &seq, sizeof seq);
    // A journal without a sequence hands out no numbers to protect.
    if (status == kStatusKeyNotFound) return kPostGoOn;
    if (status == kStatusOk && seq.lastNumber < number) {
      seq.lastNumber = number;
      status = BtrvWriteOp(kOpUpdate, sequences, nullptr, &seq, sizeof seq);
      if (status != kStatusOk) {
        Fail(work, records::kFileTranSequences, kOpUpdate, status);
        return StopOnError(work);
      }
    } else if (status != kStatusOk) {
      Fail(work, records::kFileTranSequences, kOpGetEqual, status);
      return StopOnError(work);
    }
    return kPostGoOn;
  });
}

int GLPostDetail(BtrvHandle lines, TagGLHeader* checkHeader, const TagGLHeader* header, TagPostWork* work,
                 BtrvHandle accounts) {
  return Guarded(work, records::kFileGLLines, kOpGetGreaterOrEqual, [&]() -> int {
    Clear(work);
    if (checkHeader == nullptr || header == nullptr) return kPostGoOn;
    std::vector<GLLine> tranLines;
    if (ReadTransactionLines(lines, TransactionKey(*header), &tranLines, work)) return StopOnError(work);
    if (accounts != 0) KeepLedgerLines(accounts, &tranLines);
    std::memset(checkHeader->holdText, 0, sizeof checkHeader->holdText);
    checkHeader->amount = 0.0;
    const auto bankLine =
        std::find_if(tranLines.begin(), tranLines.end(), [](const GLLine& l) { return !l.IsDebit(); });
    if (bankLine == tranLines.end()) return kPostGoOn;
    const std::string bank(Trim(bankLine->account));
    double amount = 0;
    for (const GLLine& l : tranLines) {
      std::string account(Trim(l.account));
      if (strcasecmp(account.c_str(), bank.c_str()) != 0) continue;
      amount += l.IsDebit() ? -l.amount : l.amount;
    }
    std::memcpy(checkHeader->holdText, bank.data(), std::min(bank.size(), sizeof checkHeader->holdText - 1));
    checkHeader->amount = NumRound(amount, 2);
    return kPostGoOn;
  });
}

// --- The check register ------------------------------------------------------------------------

CBaseCheckReg::~CBaseCheckReg() {
  // Closing on the way out: the status that brought us here is the one shown.
  if (handle_ != 0) (void)BtrvClose(handle_);
}

int CBaseCheckReg::Open() {
  if (handle_ != 0) return kStatusOk;
  return FileOpenByNumber(&handle_, records::kFileCheckRegister);
}

bool CBaseCheckReg::InsertReg(const TagCheckRegister* entry) {
  if (entry == nullptr) return (result_ = kStatusInvalidOperation) == 0;
  result_ = Open();
  if (result_ == kStatusOk) result_ = BtrvWriteOp(kOpInsert, handle_, nullptr, entry, sizeof *entry);
  return result_ == kStatusOk;
}

bool CBaseCheckReg::MarkFirst(const std::string& bank, std::int32_t checkNumber,
                              const std::function<bool(const TagCheckRegister&)>& fits) {
  try {
    result_ = Open();
    if (result_ != kStatusOk) return false;
    std::string key(255, '\0');
    std::memcpy(key.data(), bank.data(), bank.size());
    // A key the file always has: a bad handle fails the next read as well.
    if (BtrvGetKey(handle_) != 0) (void)BtrvSetKey(handle_, 0, -1);
    TagCheckRegister entry{};
    // Key 0 is the bank account, then the check number as text: with a bank
    // the walk stays within its entries, without one it reads them all.
    int status = BtrvGetOp(kOpGetGreaterOrEqual, handle_, key.data(), &entry, sizeof entry);
    while (status == kStatusOk) {
      if (!bank.empty() && strcasecmp(std::string(Trim(entry.bankAccount)).c_str(), bank.c_str()) != 0) break;
      std::string_view text = Trim(entry.checkNumber);
      text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
      if (fits(entry) && !text.empty() && std::strtol(std::string(text).c_str(), nullptr, 10) == checkNumber &&
          text.find_first_not_of("0123456789") == std::string_view::npos) {
        entry.state = 'Y';
        result_ = BtrvWriteOp(kOpUpdate, handle_, nullptr, &entry, sizeof entry);
        return result_ == kStatusOk;
      }
      status = BtrvGetOp(kOpGetNext, handle_, key.data(), &entry, sizeof entry);
    }
    result_ = status == kStatusOk || status == kStatusEndOfFile ? kStatusKeyNotFound : status;
    return false;
  } catch (...) {
    result_ = kStatusIoError;
    return false;
  }
}

namespace {

// Whether `entry` lies on `side`: 'D' a deposit, 'C' a check (neither a
// deposit nor void), 0 either.
bool OnSide(const TagCheckRegister& entry, char side) {
  const bool deposit = entry.entrySide == 'D';
  return side == 0 || (side == 'D' ? deposit : !deposit && entry.entrySide != 'V');
}

std::string TrimmedCode(const char* text) { return text ? std::string(Trim(text, strnlen(text, 11))) : ""; }

}  // namespace

bool CBaseCheckReg::Post(std::int32_t checkNumber, const char* bankAccount, char side) {
  return MarkFirst(TrimmedCode(bankAccount), checkNumber, [side](const TagCheckRegister& e) { return OnSide(e, side); });
}

bool CBaseCheckReg::PostOpen(std::int32_t checkNumber, const char* bankAccount, char side, const char* code) {
  const std::string bank = TrimmedCode(bankAccount), party = TrimmedCode(code);
  if (bank.empty() || checkNumber < 1 || side == 0) {
    result_ = kStatusKeyNotFound;
    return false;
  }
  return MarkFirst(bank, checkNumber, [&](const TagCheckRegister& e) {
    const std::string entryParty(Trim(e.code));
    return OnSide(e, side) && e.IsOpen() &&
           (entryParty.empty() || strcasecmp(entryParty.c_str(), party.c_str()) == 0);
  });
}

bool CBaseCheckReg::UpdateFromGLTran(const TagGLHeader* checkHeader) {
  try {
    result_ = kStatusOk;
    if (checkHeader == nullptr) return true;
    const std::string bank(Trim(checkHeader->holdText));
    if (bank.empty()) return true;
    result_ = Open();
    if (result_ != kStatusOk) return false;

    const HeaderTexts t = TextsOf(*checkHeader);
    TagCheckRegister entry{};
    records::SetText(entry.bankAccount, bank);
    // The register keeps eight characters of a check number: the number's last ones.
    std::string_view number(t.number);
    if (number.size() > sizeof entry.checkNumber - 1)
      number.remove_prefix(number.size() - (sizeof entry.checkNumber - 1));
    records::SetText(entry.checkNumber, number);

    records::SetText(entry.transactionNumber, std::string(t.journal) + " " + t.number);
    const std::string_view transaction = Trim(entry.transactionNumber);
    // Key 0 (bank account and check number) holds duplicates: a customer's
    // deposit, or another journal's check, may carry the same number.  The
    // check's own entry is the one this transaction registered; else an
    // open check of that number (printed before its payment was posted)
    // becomes it; else the check is entered anew.
    const std::size_t keyLength = sizeof entry.bankAccount + sizeof entry.checkNumber;
    const records::FileDef& file = *records::FindFile(records::kFileCheckRegister);
    const std::string sought = KeyPrefixImage(file, &entry, keyLength);
    std::string key(255, '\0');
    std::memcpy(key.data(), &entry, keyLength);
    // A key the file always has: a bad handle fails the next read as well.
    if (BtrvGetKey(handle_) != 0) (void)BtrvSetKey(handle_, 0, -1);
    TagCheckRegister stored{};
    bool openFound = false;
    unsigned char openPlace[4] = {};
    int op = kOpGetEqual;
    int status = BtrvGetOp(op, handle_, key.data(), &stored, sizeof stored);
    while (status == kStatusOk && KeyPrefixImage(file, &stored, keyLength) == sought) {
      const bool checkSide = stored.entrySide != 'D' && stored.entrySide != 'V';
      if (checkSide && Trim(stored.transactionNumber) == transaction) {
        // Registered by an earlier run: posted now.
        if (stored.state == 'Y') return true;
        stored.state = 'Y';
        result_ = BtrvWriteOp(kOpUpdate, handle_, nullptr, &stored, sizeof stored);
        return result_ == kStatusOk;
      }
      if (checkSide && stored.IsOpen() && !openFound) {
        // Without its place the open check could not be marked: entering
        // the check anew would register it twice.
        if (status = BtrvPosition(kOpGetDirect, handle_, openPlace); status != kStatusOk) break;
        openFound = true;
      }
      op = kOpGetNext;
      status = BtrvGetOp(op, handle_, key.data(), &stored, sizeof stored);
    }
    if (status != kStatusOk && status != kStatusKeyNotFound && status != kStatusEndOfFile) {
      result_ = status;
      return false;
    }
    if (openFound) {
      std::memcpy(&stored, openPlace, sizeof openPlace);
      result_ = BtrvGetOp(kOpGetDirect, handle_, key.data(), &stored, sizeof stored);
      if (result_ != kStatusOk) return false;
      stored.state = 'Y';
      result_ = BtrvWriteOp(kOpUpdate, handle_, nullptr, &stored, sizeof stored);
      return result_ == kStatusOk;
    }
    records::SetText(entry.code, t.journal);
    records::SetText(entry.name, Trim(checkHeader->reference));
    records::SetText(entry.reference, t.number);
    entry.status = 'O';
    entry.entrySide = 'C';
    entry.date = checkHeader->date;
    entry.amount = NumRound(checkHeader->amount, 2);
    entry.kind = 'G';
    entry.state = 'Y';
    result_ = BtrvWriteOp(kOpInsert, handle_, nullptr, &entry, sizeof entry);
    return result_ == kStatusOk;
  } catch (...) {
    result_ = kStatusIoError;
    return false;
  }
}
