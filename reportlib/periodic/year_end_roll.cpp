// Year-end roll: every statistics group of every customer, vendor, product
// and service moves one year on (the base library's roll of a group), the
// rest of each record written back as it was read.
//
// A command's whole roll is one record-manager transaction, and so is the
// note of it in the settings record "0StatRolls" (the fiscal year rolled and
// the day): a failure, a crash or a kill before the commit leaves every
// record as it was and no note, and the roll can simply be run again; after
// the commit the rolled records and the note stand together.  A roll of a
// ledger whose note names this fiscal year already asks first, naming the
// day of that roll, with No highlighted: a second roll moves last year's
// figures out of the records for good, so it is never made unseen (a
// command-only run without a Yes to it rolls nothing and is not done).
#include "periodic/year_end_roll.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "btrvc.h"
#include "periodic/periodic_frame.h"
#include "periodic/statistics_groups.h"
#include "qxabase/commands.h"
#include "qxabase/files.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "qxabase/settings.h"
#include "qxabase/status_box.h"
#include "qxabase/tables.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"

using periodic::Failure;

namespace {

constexpr int kMsgRollYear = 1503;    // roll the year's statistics?
constexpr int kMsgRollAgain = 1507;   // rolled already: %1 the year's first day, %2 the day of the roll
constexpr int kMsgYearEndDone = 1267;
constexpr int kStatusTitle = 530;     // "Year-End Statistics"
constexpr int kHelpCustVend = 381;
constexpr int kHelpInventory = 392;
constexpr char kRollsKey[] = "0StatRolls";  // the note of each ledger's last roll

// The status box: one line, the code of the record being rolled.
constexpr TagFormField kStatusLines[] = {
    {.number = 1, .row = 1, .column = 2, .mask = "%-15s"},
    {},
};
constexpr periodic::StatusBoxLayout kStatusBox{.title = kStatusTitle, .fields = kStatusLines};

// The ledger of "0StatRolls" a file's roll is noted under.
int LedgerOf(int fileNo) {
  return fileNo == records::kFileCustomers ? records::StatisticsRollsRecord::kCustomers
         : fileNo == records::kFileVendors ? records::StatisticsRollsRecord::kVendors
                                           : records::StatisticsRollsRecord::kInventory;
}

// The fiscal year a roll now belongs to: the first day of the year
// "0Periods" calls this year (0 for a company that keeps no periods).
std::int32_t ThisFiscalYear() {
  records::PeriodsRecord periods{};
  if (SettingsRecordRead(kSettingsRead, 0, sizeof periods, "0Periods", &periods) != kStatusOk) return 0;
  return periods.entries[0].startDate;
}

// Asks before the roll of `ledger` in fiscal year `year`: whether to roll
// it again when it was rolled already this year, else whether to roll it.
// False when the answer is no or the note cannot be read (after its error
// box).
bool AskToRoll(int helpId, int ledger, std::int32_t year) {
  records::StatisticsRollsRecord rolls{};
  const int status = SettingsRecordRead(kSettingsRead, 0, sizeof rolls, kRollsKey, &rolls);
  if (status != kStatusOk && status != kStatusKeyNotFound) return false;
  const records::StatisticsRoll& last = rolls.rolls[ledger];
  if (status == kStatusOk && last.rolledOn != 0 && last.yearFirstDay == year) {
    char first[16] = {}, on[16] = {};
    if (year != 0) DateToTextLong(first, year);
    DateToTextLong(on, last.rolledOn);
    return MsgShowArgs(kMsgRollAgain, 0, kButtonsYesNo, 2, first, on, nullptr) == 1;
  }
  return MsgAsk(kMsgRollYear, helpId, nullptr, nullptr, kCaptionQuestion) == 1;
}

// Notes in "0StatRolls", inside the roll's transaction, that `ledger` was
// rolled for fiscal year `year` today.  Returns the failing step.
Failure NoteRoll(BtrvHandle settings, int ledger, std::int32_t year) {
  records::StatisticsRollsRecord rolls{};
  const records::SettingsKey k = records::MakeSettingsKey(kRollsKey);
  char key[255] = {};
  std::memcpy(key, k.text, sizeof k.text);
  const int read = BtrvGetOp(kOpGetEqual + kLockBias, settings, key, &rolls, sizeof rolls);
  if (read != kStatusOk && read != kStatusKeyNotFound) return {read, kOpGetEqual, records::kFileSettings};
  const bool present = read == kStatusOk;
  if (!present) {
    rolls = {};
    std::memcpy(rolls.key, k.text, sizeof k.text);
  }
  rolls.rolls[ledger].yearFirstDay = year;
  rolls.rolls[ledger].rolledOn = DateToday();
  const int op = present ? kOpUpdate : kOpInsert;
  const int status = BtrvWriteOp(op, settings, key, &rolls, sizeof rolls);
  // Releasing locks on the way out: closing the handle releases them too.
  if (present) (void)BtrvUnlock(-1, settings);
  if (status != kStatusOk) return {status, op, records::kFileSettings};
  return {};
}

// The roll is committed: the command has done its work.
void ShowDone() {
  CommandDone();
  MsgAsk(kMsgYearEndDone, 0, nullptr, " Continue,F1 Help", kCaptionQuestion);
}

Failure RollFile(CDbTable* table, const periodic::StatisticsFile& groups, int* rolled);
void RollRecord(unsigned char* record, const periodic::StatisticsFile& groups);

}  // namespace

int RunCustVendYearEnd(int fileNo) {
  if (fileNo != records::kFileCustomers && fileNo != records::kFileVendors) return 0;
  const std::int32_t year = ThisFiscalYear();
  if (!AskToRoll(kHelpCustVend, LedgerOf(fileNo), year)) return 0;

  CDbTblActiveCustVend table;
  if (const int status = table.Open(fileNo, 0, 0); status != kStatusOk) {
    Failure{status, kErrorOpOpen, fileNo}.Show();
    return 0;
  }
  FileSet settings;
  if (FileSetOpen(&settings, records::kFileSettings) != 0) {
    table.Close();
    return 0;
  }
  periodic::StatusBoxGuard box(kStatusBox);
  BtrvTransactionScope transaction;
  Failure failure;
  if (const int status = transaction.Begin(); status != kStatusOk) {
    failure = {status, kOpBeginTransaction, fileNo};
  } else {
    int rolled = 0;
    failure = RollFile(&table, *periodic::StatisticsFileOf(fileNo), &rolled);
    // A ledger without records has nothing a second roll could lose: the
    // roll writes nothing at all.
    if (!failure.Failed() && rolled > 0)
      failure = NoteRoll(settings.HandleOf(records::kFileSettings), LedgerOf(fileNo), year);
    if (!failure.Failed()) {
      if (const int status = transaction.Commit(); status != kStatusOk)
        failure = {status, kOpEndTransaction, fileNo};
    }
  }
  box.Close();
  if (failure.Failed()) {
    failure.Show();
  } else {
    ShowDone();
  }
  table.Close();
  return 0;
}

int RunInventoryYearEnd() {
  const std::int32_t year = ThisFiscalYear();
  if (!AskToRoll(kHelpInventory, LedgerOf(records::kFileProducts), year)) return 0;

  FileSet files;
  if (FileSetOpen(&files, records::kFileProducts, records::kFileSettings) != 0) return 0;
  CDbTblActiveProd products(files.HandleOf(records::kFileProducts), records::kFileProducts);
  periodic::StatusBoxGuard box(kStatusBox);
  BtrvTransactionScope transaction;
  if (const int status = transaction.Begin(); status != kStatusOk) {
    box.Close();
    Failure{status, kOpBeginTransaction, records::kFileProducts}.Show();
    return status;
  }

  // Services are rolled only after every product was: a failure among the
  // products leaves the services alone (and the transaction, the products).
  int rolled = 0;
  Failure failure = RollFile(&products, *periodic::StatisticsFileOf(records::kFileProducts), &rolled);
  if (failure.Failed()) {
    box.Close();
    failure.Show();
    return failure.status;
  }

  const int mode = periodic::PostingOpenMode();
  CDbTblActiveServ services;
  if (const int status = services.Open(records::kFileServices, mode, 0); status != kStatusOk) {
    failure = {status, kErrorOpOpen, records::kFileServices};
  } else {
    failure = RollFile(&services, *periodic::StatisticsFileOf(records::kFileServices), &rolled);
    services.Close();
  }
  if (!failure.Failed() && rolled > 0)
    failure = NoteRoll(files.HandleOf(records::kFileSettings), LedgerOf(records::kFileProducts), year);
  if (!failure.Failed()) {
    if (const int status = transaction.Commit(); status != kStatusOk)
      failure = {status, kOpEndTransaction, records::kFileServices};
  }
  box.Close();
  if (failure.Failed()) {
    failure.Show();
    return 0;
  }
  ShowDone();
  return 0;
}

namespace {

// Rolls and rewrites every record of `table`, first to last, counting them
// in *rolled.  Returns the failing step (none at the end of the file).
Failure RollFile(CDbTable* table, const periodic::StatisticsFile& groups, int* rolled) {
  std::vector<unsigned char> record(groups.recordLength);
  char key[255] = {};
  int op = kOpGetFirst;
  int status = table->Read(op, key, record.data(), groups.recordLength);
  while (status == kStatusOk) {
    // The record's code starts it (NUL-ended when shorter than its field).
    char code[16] = {};
    std::memcpy(code, record.data(), groups.codeLength);
    StatusBoxRecord(0, code);
    RollRecord(record.data(), groups);
    status = table->Modify(kOpUpdate, record.data(), groups.recordLength);
    if (status != kStatusOk) return {status, kOpUpdate, groups.fileNo};
    ++*rolled;
    AppIdle();
    op = kOpGetNext;
    status = table->Read(op, key, record.data(), groups.recordLength);
  }
  if (status != kStatusEndOfFile) return {status, op, groups.fileNo};
  return {};
}

// Rolls each group of the record in place.  The groups stand at odd offsets
// of a packed record, so each is rolled in an aligned copy.
void RollRecord(unsigned char* record, const periodic::StatisticsFile& groups) {
  for (const periodic::StatisticsGroup& g : groups.groups) {
    if (g.IsCount()) {
      std::int32_t group[records::kStatisticsSlots];
      std::memcpy(group, record + g.offset, sizeof group);
      YearEndPairClose(group);
      std::memcpy(record + g.offset, group, sizeof group);
    } else {
      double group[records::kStatisticsSlots];
      std::memcpy(group, record + g.offset, sizeof group);
      YearEndBlockClose(group);
      std::memcpy(record + g.offset, group, sizeof group);
    }
  }
}

}  // namespace
