// Year-end roll of the statistics (commands 369, 374 and 384), driven by key
// scripts over companies built by the fixture loader: every group of every
// customer, vendor, product and service moves one year on, slot by slot,
// and nothing else of the records changes; the question is asked once; a
// refusal or a record-manager failure leaves every record as it was; the
// roll is noted with the fiscal year it rolled, and a second roll of that
// year asks first, naming the day of the last one.
//
// A group's slots: 0 the year before last, 1 last year, 2 this year, 3 the
// forecast, 4 what was already posted to next year.  The roll makes them
// {1, 2, 4, 3, 0}: the forecast stays, the new year starts with what was
// posted to it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "btrvc.h"
#include "fixture/company.h"
#include "periodic/year_end_roll.h"
#include "qxabase/app_block.h"
#include "qxabase/settings.h"
#include "qxtest/company_test.h"
#include "qxtest/killed_run.h"
#include "qxtest/transcript.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"

namespace {

using fixture::Json;
using Image = std::vector<std::uint8_t>;

constexpr int kCustomers = records::kFileCustomers;
constexpr int kVendors = records::kFileVendors;
constexpr int kProducts = records::kFileProducts;
constexpr int kServices = records::kFileServices;

constexpr int kMsgRoll = 1503;
constexpr int kMsgRollAgain = 1507;
constexpr int kMsgDone = 1267;

// Five values of a group that make every slot's move visible: slot s holds
// base + s + 1.
Json Group(double base) {
  Json g = Json::array();
  for (int s = 0; s < 5; ++s) g.push_back(base + s + 1);
  return g;
}

// The group of `before` after the roll.
std::vector<double> Rolled(const std::vector<double>& before) {
  return {before[1], before[2], before[4], before[3], 0.0};
}

template <class T>
std::vector<double> GroupAt(const Image& r, std::size_t offset) {
  std::vector<double> g;
  for (int s = 0; s < 5; ++s) {
    T v{};
    std::memcpy(&v, r.data() + offset + s * sizeof(T), sizeof v);
    g.push_back(static_cast<double>(v));
  }
  return g;
}

// The statistics groups of a file, by offset and kind.
struct GroupAtOffset {
  std::size_t offset;
  bool int32;
};
struct MasterFile {
  const char* name;       // the fixture's file name
  int fileNo;
  const char* codeField;  // the record's key field
  int unnamedOffset;      // 4 bytes that no field names
  std::vector<std::pair<const char*, GroupAtOffset>> groups;
};

const MasterFile kCustomerFile{"customers", kCustomers, "code", 30,
                               {{"invoiceCounts", {190, true}},
                                {"otherCounts", {210, true}},
                                {"grossAmounts", {230, false}},
                                {"costOfGoods", {270, false}},
                                {"payments", {310, false}}}};
const MasterFile kVendorFile{"vendors", kVendors, "code", 30, kCustomerFile.groups};
const MasterFile kProductFile{"products", kProducts, "number", 46,
                              {{"purchaseUnits", {370, false}},
                               {"salesUnits", {410, false}},
                               {"purchaseDollars", {450, false}},
                               {"salesDollars", {490, false}},
                               {"costOfSales", {530, false}},
                               {"grossProfit", {570, false}}}};
const MasterFile kServiceFile{"services", kServices, "code", 107,
                              {{"salesDollars", {115, false}}, {"salesUnits", {155, false}}}};

class YearEndRollTest : public qxtest::CompanyTest {
 protected:
  // Three records of `file`, each group with values of its own, and bytes
  // no field names set, so that a roll that touches more than the groups
  // shows.
  void AddRecords(const MasterFile& file) {
    for (int i = 0; i < 3; ++i) {
      Json r{{file.codeField, std::string(file.name).substr(0, 4) + std::to_string(i + 1)}};
      double base = 100.0 * (i + 1);
      for (const auto& [field, at] : file.groups) {
        r[field] = Group(base);
        base += 10.0;
      }
      r["raw"] = {{std::to_string(file.unnamedOffset), "5150c0de"}};
      Add(file.name, r);
    }
  }

  std::vector<Image> Records(int fileNo) { return Snapshot({fileNo}).files[fileNo]; }

  // Every record of `after` is `before` with each group rolled: the slots
  // checked one by one, then every other byte compared.
  void ExpectRolled(const MasterFile& file, const std::vector<Image>& before, const std::vector<Image>& after,
                    int times = 1) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(std::string(file.name) + " record " + std::to_string(i + 1));
      Image expected = before[i];
      for (const auto& [field, at] : file.groups) {
        std::vector<double> want = at.int32 ? GroupAt<std::int32_t>(before[i], at.offset)
                                            : GroupAt<double>(before[i], at.offset);
        for (int t = 0; t < times; ++t) want = Rolled(want);
        const std::vector<double> got = at.int32 ? GroupAt<std::int32_t>(after[i], at.offset)
                                                 : GroupAt<double>(after[i], at.offset);
        EXPECT_EQ(got, want) << field;
        const std::size_t width = at.int32 ? 4 : 8;
        std::memcpy(expected.data() + at.offset, after[i].data() + at.offset, 5 * width);
      }
      EXPECT_EQ(after[i], expected) << "bytes outside the groups changed";
    }
  }

  qxtest::CompanyTest::Run RunCustVend(const std::string& keys, int fileNo) {
    SharedAppBlockGet()->currentCommand = fileNo == kCustomers ? 369 : 374;
    return RunScripted(keys, [&] { return RunCustVendYearEnd(fileNo); });
  }
  qxtest::CompanyTest::Run RunInventory(const std::string& keys) {
    SharedAppBlockGet()->currentCommand = 384;
    return RunScripted(keys, [&] { return RunInventoryYearEnd(); });
  }
  // Command 369, 374 or 384 run as the main loop runs it: `notDone` tells
  // whether a command-only run would exit 4.
  qxtest::CompanyTest::Run RunRoll(int command, const std::string& keys) {
    return RunCommand(command, keys, [command] {
      return command == 384 ? RunInventoryYearEnd() : RunCustVendYearEnd(command == 369 ? kCustomers : kVendors);
    });
  }
  // The note of the rolls ("0StatRolls"); a zeroed record when there is none.
  records::StatisticsRollsRecord Rolls() {
    records::StatisticsRollsRecord r{};
    (void)SettingsRecordRead(kSettingsRead, 0, sizeof r, "0StatRolls", &r);  // none stored leaves the zeroed record
    return r;
  }
};

// The fiscal year 2025 in twelve periods, January to December.
Json Periods2025() {
  Json entries = Json::array();
  for (int m = 1; m <= 12; ++m) {
    char start[16], end[16];
    std::snprintf(start, sizeof start, "2025-%02d-01", m);
    std::snprintf(end, sizeof end, "2025-%02d-%02d", m, m == 2 ? 28 : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31);
    entries.push_back({{"status", "O"}, {"label", "P" + std::to_string(m)}, {"startDate", start}, {"endDate", end}});
  }
  return {{"key", "0Periods"}, {"periodsPerYear", 12}, {"nextOpenPeriod", 1}, {"entries", entries}};
}

// --- Customers and vendors ------------------------------------------------------------

TEST_F(YearEndRollTest, CustomersAndVendorsRollEveryGroupOnce) {
  for (const MasterFile* file : {&kCustomerFile, &kVendorFile}) {
    SCOPED_TRACE(file->name);
    AddRecords(kCustomerFile);
    AddRecords(kVendorFile);
    WriteCompany();
    const std::vector<Image> customers = Records(kCustomers);
    const std::vector<Image> vendors = Records(kVendors);

    const auto run = RunCustVend("Enter Enter", file->fileNo);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << run.transcript;
    EXPECT_NE(run.transcript.find("Year-End Statistics"), std::string::npos) << "the status box";
    ExpectRolled(*file, file->fileNo == kCustomers ? customers : vendors, Records(file->fileNo));
    // The other ledger is not touched.
    const int other = file->fileNo == kCustomers ? kVendors : kCustomers;
    EXPECT_EQ(Records(other), other == kCustomers ? customers : vendors);
    Fixture() = Json{{"files", Json::object()}};
  }
}

// Rolling the same year twice is the user's to choose: the second roll,
// confirmed, rolls again.
TEST_F(YearEndRollTest, RunningTwiceRollsTwiceWhenTheSecondIsConfirmed) {
  AddRecords(kCustomerFile);
  WriteCompany();
  const std::vector<Image> before = Records(kCustomers);
  RunCustVend("Enter Enter", kCustomers);
  const auto second = RunCustVend(R"("Y" Enter)", kCustomers);
  EXPECT_EQ(second.messages, (std::vector<int>{kMsgRollAgain, kMsgDone})) << second.transcript;
  ExpectRolled(kCustomerFile, before, Records(kCustomers), 2);
}

// A roll is noted with the fiscal year it rolled and the day, in the same
// transaction as the roll: a run ended after its commit (its last message
// never answered, as when it is killed there) is not rolled again unseen.
// The rerun asks first, naming the day of the roll, No highlighted; a
// command-only run without a Yes rolls nothing and is not done.  Each
// ledger has its own note.
TEST_F(YearEndRollTest, ASecondRollOfTheYearAsksFirstNamingTheDayOfTheLast) {
  const struct {
    int command;
    const MasterFile* file;
    int ledger;
  } ledgers[] = {
      {369, &kCustomerFile, records::StatisticsRollsRecord::kCustomers},
      {374, &kVendorFile, records::StatisticsRollsRecord::kVendors},
      {384, &kProductFile, records::StatisticsRollsRecord::kInventory},
  };
  const struct {
    const char* name;
    const char* keys;  // the rerun's
    bool again;        // rolled a second time
  } reruns[] = {
      {"Enter takes No", "Enter", false},
      {"No", R"("N")", false},
      {"Esc", "Esc", false},
      {"no key to answer (command-only)", "", false},
      {"Yes", R"("Y" Enter)", true},
  };
  for (const auto& l : ledgers) {
    for (const auto& r : reruns) {
      SCOPED_TRACE(std::to_string(l.command) + ": " + r.name);
      Fixture() = Json{{"files", Json::object()}};
      Add("settings", Periods2025());
      AddRecords(*l.file);
      WriteCompany();
      const std::vector<Image> before = Records(l.file->fileNo);

      // The first roll's done message is left unanswered.
      const auto first = RunRoll(l.command, "Enter");
      EXPECT_EQ(first.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << first.transcript;
      ExpectRolled(*l.file, before, Records(l.file->fileNo));
      const records::StatisticsRollsRecord noted = Rolls();
      EXPECT_EQ(DateMake(2025, 1, 1), noted.rolls[l.ledger].yearFirstDay);
      EXPECT_EQ(DateMake(2025, 3, 15), noted.rolls[l.ledger].rolledOn);
      for (int other = 0; other < 3; ++other) {
        if (other != l.ledger) {
          EXPECT_EQ(0, noted.rolls[other].rolledOn) << "ledger " << other;
        }
      }

      const auto rerun = RunRoll(l.command, r.keys);
      const std::vector<int> asked =
          r.again ? std::vector<int>{kMsgRollAgain, kMsgDone} : std::vector<int>{kMsgRollAgain};
      EXPECT_EQ(rerun.messages, asked) << rerun.transcript;
      const std::string shown = qxtest::Flat(rerun.transcript);
      EXPECT_NE(shown.find("beginning 01/01/2025 were rolled already, on 03/15/2025"), std::string::npos) << shown;
      EXPECT_EQ(!r.again, rerun.notDone);
      ExpectRolled(*l.file, before, Records(l.file->fileNo), r.again ? 2 : 1);
    }
  }
}

// A roll killed at any moment leaves either nothing rolled and no note, or
// every record rolled and the note of it; the rerun, on the keys a
// scheduled job would give it (Enter, Enter), ends with every record rolled
// exactly once: a roll that saved its work is asked about, and Enter is No.
TEST_F(YearEndRollTest, ARollKilledAtAnyMomentIsNeverRolledTwiceByItsRerun) {
  Add("settings", Periods2025());
  for (int i = 0; i < 400; ++i)
    Add("customers", Json{{"code", "K" + std::to_string(1000 + i)}, {"payments", Group(10.0 * i)}});
  WriteCompany();
  const Json company = Fixture();
  const std::vector<Image> before = Records(kCustomers);
  auto runChild = [&](long killAfter) {
    return qxtest::RunKilledChild(369, "Enter Enter", File("child.txt"), killAfter,
                                  [] { RunCustVendYearEnd(kCustomers); });
  };
  const qxtest::ChildRun whole = runChild(-1);
  ASSERT_FALSE(whole.killed);
  ExpectRolled(kCustomerFile, before, Records(kCustomers));

  const int killed = qxtest::KillAtRandomMoments(8, whole.micros, [&] { LoadFixture(company); }, runChild, [&] {
    const bool noted = Rolls().rolls[records::StatisticsRollsRecord::kCustomers].rolledOn != 0;
    const std::vector<Image> left = Records(kCustomers);
    if (noted) {
      ExpectRolled(kCustomerFile, before, left);
    } else {
      EXPECT_EQ(left, before) << "records rolled without the note of the roll";
    }
    const auto rerun = RunCustVend("Enter Enter", kCustomers);
    const std::vector<int> asked = noted ? std::vector<int>{kMsgRollAgain} : std::vector<int>{kMsgRoll, kMsgDone};
    EXPECT_EQ(rerun.messages, asked) << rerun.transcript;
    ExpectRolled(kCustomerFile, before, Records(kCustomers));
  });
  EXPECT_GT(killed, 0) << "at least one kill fell inside a run";
}

// Only a roll of this fiscal year is asked about again: a note of last
// year's roll, or of another ledger's, asks the plain question.
TEST_F(YearEndRollTest, ARollNotedForAnotherYearOrLedgerAsksThePlainQuestion) {
  Add("settings", Periods2025());
  Add("settings", Json{{"key", "0StatRolls"},
                       {"rolls",
                        {{{"yearFirstDay", "2024-01-01"}, {"rolledOn", "2024-12-30"}},
                         {{"yearFirstDay", "2025-01-01"}, {"rolledOn", "2025-03-01"}},
                         {{"yearFirstDay", "2024-01-01"}, {"rolledOn", "2024-12-30"}}}}});
  AddRecords(kCustomerFile);
  WriteCompany();
  const std::vector<Image> before = Records(kCustomers);
  const auto run = RunRoll(369, "Enter Enter");
  EXPECT_EQ(run.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << run.transcript;
  EXPECT_FALSE(run.notDone);
  ExpectRolled(kCustomerFile, before, Records(kCustomers));
  const records::StatisticsRollsRecord noted = Rolls();
  EXPECT_EQ(DateMake(2025, 1, 1), noted.rolls[0].yearFirstDay);
  EXPECT_EQ(DateMake(2025, 3, 15), noted.rolls[0].rolledOn);
  EXPECT_EQ(DateMake(2025, 3, 1), noted.rolls[1].rolledOn) << "the vendors' note stands";
  EXPECT_EQ(DateMake(2024, 12, 30), noted.rolls[2].rolledOn) << "the inventory's note stands";
}

struct RefusalCase {
  const char* name;
  const char* keys;
};
const RefusalCase kRefusals[] = {
    {"No", R"("N")"},
    {"Esc", "Esc"},
    {"the second button", "Right Enter"},
};

TEST_F(YearEndRollTest, AnsweringNoChangesNothing) {
  AddRecords(kCustomerFile);
  AddRecords(kProductFile);
  AddRecords(kServiceFile);
  WriteCompany();
  const fixture::CompanyImage before = Snapshot({kCustomers, kProducts, kServices});
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    const auto customers = RunCustVend(c.keys, kCustomers);
    EXPECT_EQ(customers.messages, std::vector<int>{kMsgRoll}) << customers.transcript;
    const auto inventory = RunInventory(c.keys);
    EXPECT_EQ(inventory.result, 0);
    EXPECT_EQ(inventory.messages, std::vector<int>{kMsgRoll}) << inventory.transcript;
    EXPECT_EQ(Snapshot({kCustomers, kProducts, kServices}).files, before.files);
  }
}

// --- Products and services ------------------------------------------------------------

TEST_F(YearEndRollTest, InventoryRollsProductsThenServices) {
  AddRecords(kProductFile);
  AddRecords(kServiceFile);
  AddRecords(kCustomerFile);
  WriteCompany();
  const std::vector<Image> products = Records(kProducts);
  const std::vector<Image> services = Records(kServices);
  const std::vector<Image> customers = Records(kCustomers);

  const auto run = RunInventory("Enter Enter");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << run.transcript;
  ExpectRolled(kProductFile, products, Records(kProducts));
  ExpectRolled(kServiceFile, services, Records(kServices));
  EXPECT_EQ(Records(kCustomers), customers);
}

TEST_F(YearEndRollTest, AnEmptyFileRollsNothingAndSaysDone) {
  const auto customers = RunCustVend("Enter Enter", kCustomers);
  EXPECT_EQ(customers.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << customers.transcript;
  const auto inventory = RunInventory("Enter Enter");
  EXPECT_EQ(inventory.result, 0);
  EXPECT_EQ(inventory.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << inventory.transcript;
  // Nothing was rolled, so nothing is noted: the company is as it was.
  for (const records::StatisticsRoll& r : Rolls().rolls) EXPECT_EQ(0, r.rolledOn);
}

// --- Failures -----------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  int command;          // 369 customers, 384 inventory
  const char* failure;  // BtrvTestSwitch
  const char* shown;    // in the error box
  int result;           // of the inventory entry
};

// Whatever step fails, the whole command's roll is undone: a roll left half
// done could not be told apart from one never made, and a rerun would roll
// the records already rolled again.
const FailureCase kFailures[] = {
    {"rewriting the second customer", 369, "fail=3:customers:2:84", "Error 84:", 0},
    {"reading the next customer", 369, "fail=6:customers:2:2", "Error 2:", 0},
    {"rewriting the last product: services are not touched", 384, "fail=3:products:3:80", "Error 80:", 80},
    {"reading the next product", 384, "fail=6:products:1:2", "Error 2:", 2},
    {"rewriting a service: the products are undone too", 384, "fail=3:services:2:84", "Error 84:", 0},
    {"opening the services", 384, "fail=0:services:1:85", "Error 85:", 0},
    {"committing the roll", 384, "fail=20:*:1:2", "Error 2:", 0},
    {"noting the customers' roll", 369, "fail=2:settings:1:84", "Error 84:", 0},
    {"noting the inventory's roll", 384, "fail=2:settings:1:84", "Error 84:", 0},
};

TEST_F(YearEndRollTest, AFailureLeavesEveryRecordAsItWas) {
  AddRecords(kCustomerFile);
  AddRecords(kProductFile);
  AddRecords(kServiceFile);
  WriteCompany();
  const fixture::CompanyImage before = Snapshot({kCustomers, kProducts, kServices});
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(BtrvTestSwitch(c.failure), 0);
    const auto run = c.command == 369 ? RunCustVend("Enter Enter Enter", kCustomers)
                                      : RunInventory("Enter Enter Enter");
    (void)BtrvTestSwitch("");  // an empty spec is always taken
    EXPECT_EQ(run.messages, std::vector<int>{kMsgRoll}) << run.transcript;
    EXPECT_NE(qxtest::Flat(run.transcript).find(c.shown), std::string::npos) << run.transcript;
    if (c.command == 384) {
      EXPECT_EQ(run.result, c.result);
    }
    EXPECT_EQ(Snapshot({kCustomers, kProducts, kServices}).files, before.files);
    EXPECT_EQ(Rolls().rolls[c.command == 369 ? 0 : 2].rolledOn, 0) << "a roll undone is not noted";
  }
  // The roll then runs whole.
  const auto run = RunInventory("Enter Enter");
  EXPECT_EQ(run.messages, (std::vector<int>{kMsgRoll, kMsgDone})) << run.transcript;
  ExpectRolled(kProductFile, before.files.at(kProducts), Records(kProducts));
  ExpectRolled(kServiceFile, before.files.at(kServices), Records(kServices));
}

}  // namespace
