// Physical-inventory count entry (command 391) on the company of
// fixtures/count_entry_company.json, driven by key scripts: what the grid
// writes to the count file, what it refuses, the unposted transactions that
// keep it closed, emptying the file, and the counts carried through the
// journal and the posting.
#include "posting/physical_inventory_count.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "journals/physical_inventory_journal.h"
#include "posting/physical_inventory_posting.h"
#include "posting_test_support.h"

namespace {

using records::PhysicalCount;

class CountEntryTest : public posttest::PostingTest {
 protected:
  fixture::Json Company() {
    return ReadFixture(std::string(QX_GL_POSTING_FIXTURES) + "/count_entry_company.json");
  }

  std::string Enter(const std::string& keys) {
    Start(keys);
    SharedAppBlockGet()->currentCommand = 391;
    EXPECT_EQ(0, RunPhysicalInventoryEntry());
    return Transcript();
  }

  // The count file: each product's counted quantity and printed flag.
  struct Count {
    double quantity;
    char printed;
    bool operator==(const Count& o) const { return quantity == o.quantity && printed == o.printed; }
  };
  std::map<std::string, Count> Counts() {
    std::map<std::string, Count> out;
    for (const PhysicalCount& c : All<PhysicalCount>(records::kFilePhysicalCounts))
      out[std::string(records::Trimmed(c.productCode))] = {c.countedQuantity, c.printedFlag};
    return out;
  }
};

const std::map<std::string, double> kLoaded = {{"BOLT-10", 5}, {"PIPE-2", 12345.6789}};

// An entered inventory adjustment of BOLT-10 (source 'T') with its posted
// flag and second source.
fixture::Json Adjustment(const char* posted, const char* secondSource) {
  return {{"productCode", "BOLT-10"}, {"transactionNumber", "T1"}, {"kind", "1"}, {"source", "T"},
          {"reference", "Found"}, {"glAccount", "5200"}, {"postedFlag", posted}, {"unitDivisor", 1},
          {"salesUnitFactor", 1}, {"quantity", 2}, {"extendedAmount", 20.0}, {"secondSource", secondSource}};
}

// On the blank row at the bottom of the grid: a product, Enter, a quantity
// to add, Enter (the row is written and a new blank row offered).
std::string Row(const std::string& product, const std::string& added) {
  return "\"" + product + "\" Enter \"" + added + "\" Enter ";
}

TEST_F(CountEntryTest, EnteredCountsAddToWhatIsOnFile) {
  LoadCompany(Company());
  const std::string t = Enter(Row("BOLT-10", "3") + Row("PIPE-2", "0.0001") + Row("nut-12", "2 6/12") + "F10");
  const auto counts = Counts();
  ASSERT_EQ(3u, counts.size()) << t;
  EXPECT_EQ(8, counts.at("BOLT-10").quantity);
  // The sum of two doubles, not a figure read back from the screen.
  EXPECT_EQ(12345.6789 + 0.0001, counts.at("PIPE-2").quantity);
  EXPECT_DOUBLE_EQ(12345.679, counts.at("PIPE-2").quantity);
  // Two dozen and a half are thirty nuts; the grid shows them as the
  // journal prints them.
  EXPECT_EQ(30, counts.at("NUT-12").quantity);
  EXPECT_EQ('N', counts.at("NUT-12").printed);
  // The listed count of BOLT-10 shows its new total; NUT-12 is listed below.
  const std::string end = t.substr(t.rfind("form end"));
  EXPECT_NE(std::string::npos, end.find("BOLT-10       Hex bolt 10mm                 8.0000                    8.0000"))
      << end;
  EXPECT_NE(std::string::npos, end.find("NUT-12        Hex nut, dozen                2 6/12                    2 6/12"))
      << end;
  // Loaded again, each count shows its total.
  const std::string again = Enter("F10");
  EXPECT_NE(std::string::npos, again.find("NUT-12        Hex nut, dozen                2 6/12")) << again;
  EXPECT_NE(std::string::npos, again.find("12345.6790")) << again;
}

// Each refusal shows its message and keeps the row open; nothing is written.
TEST_F(CountEntryTest, RefusedEntriesWriteNothing) {
  struct Case {
    const char* name;
    const char* keys;
    int message;
  };
  const Case cases[] = {
      {"no such product", "\"BOLT-99\" Enter", 279},
      {"a non-inventory product", "\"SVC-FIT\" Enter", 283},
      {"a blank code", "Enter", 21},
      {"not a quantity", "\"BOLT-10\" Enter \"1/2/3\" Enter", 345},
      {"a total below zero", "\"BOLT-10\" Enter \"-6\" Enter", 249},
      // Beyond the largest figure the books hold: the count itself, or the
      // value of 4,999,999,995 bolts found at 3.00 each, as posting would
      // value them.
      {"a total beyond the bound", "\"BOLT-10\" Enter \"99999999999\" Enter", 253},
      {"a found quantity valued beyond the bound", "\"BOLT-10\" Enter \"5000000000\" Enter", 254},
      {"a listed count changed", "Up \"X\" Enter", 277},
      {"a look-up on a listed count", "Up F5", 281},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCompany(Company());
    const auto before = Counts();
    // The message read; Esc, then Yes: the count entry is left.
    const std::string t = Enter(std::string(c.keys) + " Enter Esc Enter");
    EXPECT_NE(std::string::npos, t.find("Leave the count entry?")) << t;
    EXPECT_NE(std::string::npos, t.find("message number: " + std::to_string(c.message) + "\n")) << t;
    EXPECT_EQ(before, Counts());
  }
}

// Billing, purchasing or assembly work, or an entered adjustment, still to
// post keeps the grid closed.
TEST_F(CountEntryTest, UnpostedTransactionsKeepTheCountClosed) {
  struct Case {
    const char* name;
    const char* file;
    fixture::Json header;
    bool closed;
    const char* listed = "";  // the ledger the list names
  };
  const Case cases[] = {
      {"a billing invoice", "billing_headers", {{"transactionNumber", "I1"}, {"typeLetter", "I"}, {"postedFlag", "N"}}, true, "Billing"},
      {"a billing invoice flagged n", "billing_headers", {{"transactionNumber", "I1"}, {"typeLetter", "I"}, {"postedFlag", "n"}}, true, "Billing"},
      {"a purchase without a flag", "purchasing_headers", {{"transactionNumber", "P1"}, {"typeLetter", "I"}}, true, "Purchasing"},
      {"an assembly", "assembly_headers", {{"transactionNumber", "A1"}, {"reference", "Build"}, {"postedFlag", "N"}}, true, "Assembly"},
      {"an assembly without a flag", "assembly_headers", {{"transactionNumber", "A1"}, {"reference", "Build"}}, true, "Assembly"},
      {"a deleted assembly", "assembly_headers", {{"transactionNumber", "A1"}, {"reference", "DELETED"}, {"postedFlag", "N"}}, false},
      {"a posted invoice", "billing_headers", {{"transactionNumber", "I1"}, {"typeLetter", "I"}, {"postedFlag", "Y"}}, false},
      {"a purchase order", "purchasing_headers", {{"transactionNumber", "P1"}, {"typeLetter", "O"}, {"postedFlag", "N"}}, false},
      {"an entered adjustment", "inventory_transactions", Adjustment("N", " "), true, "Inventory"},
      {"a posted adjustment", "inventory_transactions", Adjustment("Y", " "), false},
      {"an adjustment kept from posting", "inventory_transactions", Adjustment("N", "D"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Json company = Company();
    fixture::Json header = c.header;
    header["date"] = "2025-03-10";
    company["files"][c.file] = fixture::Json::array({header});
    LoadCompany(company);
    const std::string t = Enter("F10");
    EXPECT_EQ(c.closed, t.find("message number: 193\n") != std::string::npos) << t;
    if (c.closed) {
      EXPECT_NE(std::string::npos, t.find(std::string("  ") + c.listed + " ")) << t;
    }
    EXPECT_EQ(!c.closed, t.find("form start: Physical Inventory Count Entry") != std::string::npos) << t;
  }
}

TEST_F(CountEntryTest, F6EmptiesTheCountFileWhollyOrNotAtAll) {
  struct Case {
    const char* name;
    const char* keys;
    const char* failure;  // BtrvTestSwitch
    bool emptied;
    int message;  // shown, or 0
  };
  const Case cases[] = {
      {"answered Yes", "F6 Enter F10", "", true, 0},
      {"answered No", "F6 Right Enter F10", "", false, 0},
      // The first open is the grid's own; the second, exclusive, finds
      // another program holding the file.
      {"the file held elsewhere", "F6 Enter F10", "fail=0:physical_counts:2:85", false, 555},
      {"a delete failing", "F6 Enter Enter F10", "fail=4:physical_counts:2:84", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCompany(Company());
    ASSERT_EQ(0, BtrvTestSwitch(c.failure));
    const std::string t = Enter(c.keys);
    (void)BtrvTestSwitch("");  // an empty spec is always taken
    EXPECT_EQ(c.emptied ? 0u : 2u, Counts().size()) << t;
    if (c.message) {
      EXPECT_NE(std::string::npos, t.find("message number: " + std::to_string(c.message) + "\n")) << t;
    }
    // The grid is emptied with the file.
    if (c.emptied) {
      EXPECT_EQ(std::string::npos, t.find("BOLT-10       Hex bolt", t.rfind("form end"))) << t;
    }
  }
}

TEST_F(CountEntryTest, AFailedWriteKeepsTheRowForCorrection) {
  LoadCompany(Company());
  const auto before = Counts();
  ASSERT_EQ(0, BtrvTestSwitch("fail=2:physical_counts:1:84"));
  const std::string t = Enter(Row("NUT-12", "1") + "Enter Esc Enter");
  (void)BtrvTestSwitch("");  // an empty spec is always taken
  EXPECT_NE(std::string::npos, t.find("message number: 1053")) << t;
  EXPECT_NE(std::string::npos, t.find("84")) << t;
  EXPECT_EQ(before, Counts());
  // Tried again, the row is written.
  Enter(Row("NUT-12", "1") + "F10");
  EXPECT_EQ(12, Counts().at("NUT-12").quantity);
}

TEST_F(CountEntryTest, TodayInNoFiscalPeriodIsSaid) {
  LoadCompany(Company());
  Start("");
  DateSetToday(DateMake(2027, 6, 1));
  SharedAppBlockGet()->currentCommand = 391;
  EXPECT_EQ(0, RunPhysicalInventoryEntry());
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("06/01/2027")) << t;
  EXPECT_EQ(std::string::npos, t.find("form start")) << t;
}

// Counts entered in the grid are printed and posted as the same counts
// loaded from a fixture: the same products and the same G/L entry.
TEST_F(CountEntryTest, EnteredCountsPostAsLoadedOnes) {
  auto post = [&](bool entered) {
    fixture::Json company = Company();
    company["files"]["physical_counts"] = fixture::Json::array();
    if (!entered) {
      company["files"]["physical_counts"] = fixture::Json::array({
          {{"productCode", "BOLT-10"}, {"printedFlag", "N"}, {"countedQuantity", 8}},
          {{"productCode", "NUT-12"}, {"printedFlag", "N"}, {"countedQuantity", 42}},
      });
    }
    LoadCompany(company);
    if (entered) Enter(Row("BOLT-10", "8") + Row("NUT-12", "3 6") + "F10");
    Start("");
    SharedAppBlockGet()->currentCommand = 307;
    RunPhysicalInventoryJournal();
    Transcript();
    Start("F10 Enter");
    SharedAppBlockGet()->currentCommand = 327;
    RunPhysicalInventoryPost();
    const std::string t = Transcript();
    std::map<std::string, std::vector<double>> books;
    for (const records::TagProduct& p : All<records::TagProduct>(records::kFileProducts))
      books[p.number] = {p.quantityOnHand, p.valueOnHand};
    for (const records::GLAccount& a : All<records::GLAccount>(records::kFileGLAccounts))
      books[a.code] = {a.currentBalance};
    EXPECT_NE(std::string::npos, t.find("transactions posted")) << t;
    EXPECT_TRUE(Counts().empty());
    return books;
  };
  const auto loaded = post(false);
  EXPECT_EQ(loaded, post(true));
  EXPECT_EQ(42, loaded.at("NUT-12")[0]);
}

// The counts' moment (the last stock-activity number when the counts on file
// were true) as counts are written: the first count takes the present, a
// later one moves it while no other counted product has moved since, and
// F6 drops it with the counts.
TEST_F(CountEntryTest, EachCountKeepsTheCountsMomentTrue) {
  struct Case {
    const char* name;
    bool pipesCounted;        // a count of PIPE-2 on file before
    int moment;               // the moment on file before, 0 none
    const char* movedAfter;   // the product of activity 6, after the moment
    const char* keys;
    int expected;             // the moment afterwards, 0 none
  };
  const Case cases[] = {
      {"the first count takes the present", false, 0, "", "F10", 7},
      {"a count while nothing counted moved", true, 5, "BOLT-10", "F10", 7},
      {"a counted product moved: the moment stays", true, 5, "PIPE-2", "F10", 5},
      {"counts without a moment keep none", true, 0, "", "F10", 0},
      {"F6 drops it with the counts", true, 5, "", "F6 Enter F10", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Json company = Company();
    auto& counts = company["files"]["physical_counts"];
    fixture::Json kept = fixture::Json::array();
    for (const auto& count : counts)
      if (c.pipesCounted && count["productCode"] == "PIPE-2") kept.push_back(count);
    counts = kept;
    auto& numbers = company["files"]["transaction_numbers"];
    numbers.push_back({{"journalCode", "IT"}, {"lastNumber", 7}});
    if (c.moment) numbers.push_back({{"journalCode", "COUNT"}, {"lastNumber", c.moment}});
    if (*c.movedAfter)
      company["files"]["inventory_transactions"].push_back(
          {{"productCode", c.movedAfter}, {"transactionNumber", "         6"}, {"activityFlag", "P"}, {"kind", "1"},
           {"source", "M"}, {"secondSource", "I"}, {"quantity", 4}, {"postedFlag", "Y"}});
    LoadCompany(company);
    const bool f6 = std::string(c.keys).rfind("F6", 0) == 0;
    const std::string t = Enter((f6 ? std::string() : Row("BOLT-10", "3")) + c.keys);
    int moment = 0;
    for (const auto& n : All<records::TranSequence>(records::kFileTranSequences))
      if (records::Trimmed(n.journalCode) == std::string_view("COUNT")) moment = n.lastNumber;
    EXPECT_EQ(c.expected, moment) << t;
    // The grid lists the new count on a row of its own, the counts on file
    // as they were.
    if (!f6) {
      const std::string end = t.substr(t.rfind("form end"));
      EXPECT_NE(std::string::npos, end.find("BOLT-10       Hex bolt 10mm                 3.0000")) << end;
    }
  }
}

}  // namespace
