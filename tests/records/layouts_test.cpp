// The record layouts' own rules: settings keys, period numbering, the header
// conventions (posted, deleted, journal-printed) and the in-memory widening
// of short codes.
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "btrvc.h"

#include "daynumber.h"
#include "records/amounts.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"
#include "records/transactions.h"

namespace records {
namespace {

// Four cases cover the rules: a missing leading zero is added, one already there is not doubled, a
// short name is padded with blanks to the key's fifteen bytes, and a long one is cut so that
// "0AVeryLongSettingsName" keeps only its first fifteen characters.
TEST(SettingsKey, IsTheNameAfterAZeroBlankPaddedToFifteen) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {
      {"Periods", "0Periods       "},
      {"0Periods", "0Periods       "},
      {"0Interface", "0Interface     "},
      {"0AVeryLongSettingsName", "0AVeryLongSetti"},
  };
  for (const Case& c : cases) {
    const SettingsKey key = MakeSettingsKey(c.name);
    // Building the string from the whole buffer, rather than up to a NUL, makes the trailing
    // blanks part of the comparison, so NUL padding here would fail.
    EXPECT_EQ(std::string(key.text, sizeof key.text), c.key) << c.name;
  }
}

TEST(SettingsKey, PicksTheLayoutWhetherPaddedWithBlanksOrNuls) {
  EXPECT_EQ(SettingsLayoutOf("0Periods       "), &kPeriodsLayout);
  // The explicit length keeps the seven NULs in the view; a view built from the literal alone
  // would stop at the first NUL and hold only "0Periods".
  EXPECT_EQ(SettingsLayoutOf(std::string_view("0Periods\0\0\0\0\0\0\0", 15)), &kPeriodsLayout);
  // A name with no padding at all also picks its layout.
  EXPECT_EQ(SettingsLayoutOf("0Statements"), &kStatementsLayout);
  EXPECT_EQ(SettingsLayoutOf("0SysPrefs      "), &kSysPrefsLayout);
  EXPECT_EQ(SettingsLayoutOf("0PostOptions   "), &kPostOptionsLayout);
  EXPECT_EQ(SettingsLayoutOf("0Nothing"), nullptr);
  EXPECT_EQ(SettingsLayoutOf("0periods"), nullptr);  // keys are read as stored
}

// Builds calendar-month periods for `year` and the year after it. Each year has thirteen slots, so
// month m of the second year lands at entry 13 + m - 1 (March of the next year is entry 15). With
// twelve periods, slots 12 and 25 stay zero.
PeriodsRecord YearOfMonths(int year, int periods) {
  PeriodsRecord r{};
  r.periodsPerYear = static_cast<std::int16_t>(periods);
  for (int y = 0; y < 2; ++y) {
    // The m <= 12 bound keeps the dates to calendar months, so asking for thirteen periods still
    // fills only twelve slots a year.
    for (int m = 1; m <= periods && m <= 12; ++m) {
      PeriodEntry& e = r.entries[y * 13 + m - 1];
      e.startDate = daynum::FromCivil(year + y, m, 1);
      e.endDate = daynum::FromCivil(year + y, m, daynum::DaysInMonth(year + y, m));
    }
  }
  return r;
}

// Valid periods run from 1 to twice the periods per year, and the second year always starts at
// slot 13. With 12 periods, period 13 maps to entry 13 and slot 12 is skipped; with 13 periods,
// period 13 takes entry 12. A count of 0 or 14 gives no period at all.
TEST(Periods, NumbersThisYearAndNextYear) {
  struct Case {
    int periodsPerYear;
    int period;
    int entry;  // -1: no such period
  } cases[] = {
      {12, 1, 0},   {12, 12, 11}, {12, 13, 13}, {12, 24, 24}, {12, 25, -1}, {12, 0, -1},
      {13, 13, 12}, {13, 14, 13}, {13, 26, 25}, {13, 27, -1}, {0, 1, -1},   {14, 1, -1},
  };
  for (const Case& c : cases) {
    PeriodsRecord r{};
    r.periodsPerYear = static_cast<std::int16_t>(c.periodsPerYear);
    EXPECT_EQ(r.EntryOfPeriod(c.period), c.entry) << c.periodsPerYear << "/" << c.period;
    // The inverse mapping is checked only where a slot exists, so a round trip from period to
    // entry and back must return the period.
    if (c.entry >= 0) {
      EXPECT_EQ(r.PeriodOfEntry(c.entry), c.period);
    }
  }
  PeriodsRecord twelve{};
  twelve.periodsPerYear = 12;
  EXPECT_EQ(twelve.PeriodOfEntry(12), -1);  // the 13th slot of a 12-period year holds nothing
  // Entry 25 is the unused thirteenth slot of next year.
  EXPECT_EQ(twelve.PeriodOfEntry(25), -1);
}

// A date's key is the start date of the entry whose range holds it, searched over both years of
// the record. A date outside both years, or a zero date, gives 0; here 2023-12-31 and 2026-01-01
// both give 0.
TEST(Periods, PeriodKeyIsTheFirstDayOfTheDatesPeriod) {
  const PeriodsRecord r = YearOfMonths(2024, 12);
  struct Case {
    std::int32_t date;
    std::int32_t key;
  } cases[] = {
      {daynum::FromCivil(2024, 2, 29), daynum::FromCivil(2024, 2, 1)},
      {daynum::FromCivil(2024, 1, 1), daynum::FromCivil(2024, 1, 1)},
      {daynum::FromCivil(2024, 12, 31), daynum::FromCivil(2024, 12, 1)},
      {daynum::FromCivil(2025, 3, 15), daynum::FromCivil(2025, 3, 1)},  // next year
      {daynum::FromCivil(2023, 12, 31), 0},                              // before this year
      {daynum::FromCivil(2026, 1, 1), 0},                                // after next year
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PeriodKeyOf(r, c.date), c.key) << c.date;
  // Keys grow with the date, so a journal's walk by key can stop at the first greater one.
  EXPECT_LT(PeriodKeyOf(r, daynum::FromCivil(2024, 11, 30)), PeriodKeyOf(r, daynum::FromCivil(2025, 1, 2)));
}

// The two readers take the flag differently. Posting counts 'N', 'n' and a zero byte as unposted,
// and purge counts 'Y', 'y' and the byte 1 as posted. A blank satisfies neither predicate.
TEST(PostedFlag, EachReadersRule) {
  struct Case {
    char flag;
    bool posting, purge;
  } cases[] = {
      {'N', true, false}, {'n', true, false}, {0, true, false}, {'Y', false, true},
      {'y', false, true}, {1, false, true},   {' ', false, false},
  };
  for (const Case& c : cases) {
    // The flag is printed as a number because 0 and 1 have no visible character.
    EXPECT_EQ(UnpostedForPosting(c.flag), c.posting) << int{c.flag};
    EXPECT_EQ(PostedForPurge(c.flag), c.purge) << int{c.flag};
  }
}

// A reference counts as deleted when it holds exactly "DELETED" in capitals, followed only by
// blanks or ended by a NUL, whatever comes after that NUL. Lower case, a longer word, a leading
// blank or an empty field do not count.
TEST(DeletedMarker, IsTheWholeTextDeleted) {
  struct Case {
    const char* bytes;
    std::size_t length;
    bool deleted;
  } cases[] = {
      {"DELETED", 7, true},     {"DELETED   ", 10, true}, {"DELETED\0xyz", 11, true},
      {"deleted", 7, false},    {"DELETEDX", 8, false},   {" DELETED", 8, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    TagGLHeader h{};
    // The explicit length copies the embedded NUL and "xyz" too, so the bytes after the terminator
    // are really there to be ignored.
    std::memcpy(h.reference, c.bytes, c.length);
    EXPECT_EQ(h.IsDeleted(), c.deleted) << c.bytes;
    // The generic view, placed through the G/L headers' traits, must reach the same answer as the
    // typed record.
    HeaderView view{*HeaderTraitsOf(kFileGLHeaders), ImageOf(h)};
    EXPECT_EQ(view.IsDeleted(), c.deleted) << c.bytes;
  }
}

// The traits table, the layouts and the dictionary's date keys describe the
// same bytes.
TEST(HeaderTraits, AgreeWithTheLayoutsAndTheDateKeys) {
  for (const HeaderTraits& t : kHeaderTraits) {
    SCOPED_TRACE(t.file);
    const FileDef* file = FindFile(t.file);
    ASSERT_NE(file, nullptr);
    const Layout& layout = *file->layout;
    // A field the layout lacks gives -1, so a trait of -1 matches a layout without that field.
    auto offsetOf = [&](const char* name) {
      const FieldDef* f = FindField(layout, name);
      return f ? static_cast<int>(f->offset) : -1;
    };
    EXPECT_EQ(offsetOf("postedFlag"), t.postedFlag);
    // Physical counts name this mark printedFlag; every other header names it journalPrinted.
    EXPECT_EQ(offsetOf(t.file == kFilePhysicalCounts ? "printedFlag" : "journalPrinted"), t.journalPrinted);
    // The deleted field, date, period key and date key are checked only when their trait is not
    // negative.
    if (t.deletedField >= 0) {
      EXPECT_EQ(offsetOf("reference"), t.deletedField);
      EXPECT_EQ(FindField(layout, "reference")->size, t.deletedWidth);
    }
    if (t.date >= 0) {
      EXPECT_EQ(offsetOf("date"), t.date);
    }
    if (t.periodKey >= 0) {
      EXPECT_EQ(offsetOf("periodKey"), t.periodKey);
    }
    if (t.dateKey >= 0) {
      // The date key's first segment must start at the date field and compare as an integer, so
      // records order by their day number.
      const KeyDef& key = file->keys[static_cast<std::size_t>(t.dateKey)];
      EXPECT_EQ(key.segments[0].offset, t.date);
      EXPECT_EQ(key.segments[0].type, kKeyTypeInteger);
    }
  }
}

TEST(HeaderView, ReadsTheConventionsOfEachLedger) {
  TagRecPayHeader ar{};
  ar.postedFlag = 'N';
  ar.date = 45000;
  ar.periodKey = 44990;
  ar.journalPrinted = 0;
  HeaderView arView{*HeaderTraitsOf(kFileReceivablesHeaders), ImageOf(ar)};
  EXPECT_EQ(arView.PostedFlag(), 'N');
  EXPECT_EQ(arView.Date(), 45000);
  EXPECT_EQ(arView.PeriodKey(), 44990);
  EXPECT_FALSE(arView.IsJournalPrinted());
  // Receivables store a number here: zero reads as unprinted, and a nonzero value such as 45001
  // reads as printed.
  ar.journalPrinted = 45001;
  EXPECT_TRUE((HeaderView{*HeaderTraitsOf(kFileReceivablesHeaders), ImageOf(ar)}.IsJournalPrinted()));

  TagBiPoHeader bill{};
  // Billing stores a letter instead, and lower-case 'n' reads as not printed.
  bill.journalPrinted = 'n';
  EXPECT_FALSE((HeaderView{*HeaderTraitsOf(kFileBillingHeaders), ImageOf(bill)}.IsJournalPrinted()));
  bill.journalPrinted = 'Y';
  EXPECT_TRUE((HeaderView{*HeaderTraitsOf(kFileBillingHeaders), ImageOf(bill)}.IsJournalPrinted()));
  // Billing has no "DELETED" reference; its closed flag keeps it from posting.
  EXPECT_FALSE((HeaderView{*HeaderTraitsOf(kFileBillingHeaders), ImageOf(bill)}.IsDeleted()));
  bill.postedFlag = 'N';
  // An unposted flag alone is not enough: a closed billing header is not unposted until its closed
  // flag is cleared.
  bill.closedFlag = 'Y';
  EXPECT_FALSE(bill.IsUnposted());
  bill.closedFlag = 0;
  EXPECT_TRUE(bill.IsUnposted());

  InventoryTransaction it{};
  HeaderView itView{*HeaderTraitsOf(kFileInventoryTransactions), ImageOf(it)};
  EXPECT_FALSE(itView.IsJournalPrinted());  // no journal marks it
  // Files without header traits, such as G/L accounts, get null.
  EXPECT_EQ(HeaderTraitsOf(kFileGLAccounts), nullptr);
}

TEST(AccountSegment, IsWidenedInMemoryOnlyAndTheStoredRecordKeepsItsNul) {
  CustVendRecord customer{};
  SetText(customer.department, "AB");
  // The returned segment is six characters, "AB" widened with four blanks, while the record's own
  // bytes 2 and 5 stay NUL.
  const auto segment = customer.AccountSegment();
  EXPECT_EQ(std::string(segment.data(), segment.size()), "AB    ");
  EXPECT_EQ(customer.department[2], '\0');
  EXPECT_EQ(customer.department[5], '\0');

  TagProduct product{};
  std::memcpy(product.department, "WSHOP", 5);  // five characters and the stored NUL
  const auto productSegment = product.AccountSegment();
  EXPECT_EQ(std::string(productSegment.data(), productSegment.size()), "WSHOP ");
  EXPECT_EQ(product.department[5], '\0');
}

TEST(Records, InterfaceAccountsStandElevenBytesApart) {
  InterfaceRecord r{};
  SetText(r.cashAccount, "1010");
  SetText(r.costOfGoodsAccount, "5100");
  SetText(r.salesAccount, "4100");
  SetText(r.salesReturnsAccount, "4200");
  SetText(r.freightAccount, "4400");
  // Account(i) reads the i-th of kAccountCount fields, so index 0 is cash, the last index is
  // freight, and the named indexes pick the others.
  EXPECT_STREQ(r.Account(0), "1010");
  EXPECT_STREQ(r.Account(InterfaceRecord::kCostOfGoodsIndex), "5100");
  EXPECT_STREQ(r.Account(InterfaceRecord::kSalesIndex), "4100");
  EXPECT_STREQ(r.Account(InterfaceRecord::kSalesReturnsIndex), "4200");
  EXPECT_STREQ(r.Account(InterfaceRecord::kAccountCount - 1), "4400");
}

TEST(Records, ACodeLineKeepsItsCodeTwoPlacesIntoTheItem) {
  BiPoLine line{};
  SetText(line.item, "  FRT");
  line.lineKind = BiPoLine::kCodeLine;
  EXPECT_EQ(line.CodeOfKindFour(), "FRT");
  // The code is read from byte 2 on, whatever bytes 0 and 1 hold; five characters written there
  // come back whole.
  std::memcpy(line.item + 2, "ABCDE", 5);
  EXPECT_EQ(line.CodeOfKindFour(), "ABCDE");
}

TEST(Records, CostingLetterChoosesTheCost) {
  TagProduct p{};
  p.lastCost = 1;
  p.standardCost = 2;
  p.averageCost = 3;
  // The three costs are distinct, so each result shows which field the letter picked.
  EXPECT_EQ(p.CostByMethod('L'), 1);
  EXPECT_EQ(p.CostByMethod('S'), 2);
  EXPECT_EQ(p.CostByMethod('A'), 3);
  EXPECT_EQ(p.CostByMethod('X'), 3);  // any other letter: the average cost
}

TEST(Records, FiscalYearFlagMovesPostingToSlotFour) {
  FiscalPeriodInfo info{};
  EXPECT_EQ(info.StatisticsSlot(), 2);
  info.yearFlag = 1;
  EXPECT_EQ(info.StatisticsSlot(), 4);
}

// Every number of a record is looked at, however its fields lie: an
// account's sixty amounts lie side by side, and a bad one anywhere among
// them (or beyond a record cut short: not there) is found and named.
TEST(UnsoundNumbers, AreFoundAnywhereInARecordAndNotPastItsEnd) {
  const FileDef* file = FindFile(kFileGLAccounts);
  ASSERT_NE(nullptr, file);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // These offsets let a case aim at one element: element i of an array lies at the array's offset
  // plus i * 8, the size of a double.
  constexpr std::size_t kPeriods = offsetof(GLAccount, periodAmounts);
  constexpr std::size_t kBudget = offsetof(GLAccount, budget);
  struct Case {
    const char* name;
    std::size_t at;      // where the bad number is written (none when found is null and value 0)
    double value;
    std::size_t length;  // of the image looked at (0: the whole record)
    const char* found;   // the field named, null: nothing found
  };
  // NaN, 1e300, 1e11 and -1e11 all count as unsound. The expected names show how array elements
  // are reported, with the field name and the index in brackets.
  const Case cases[] = {
      {"sound", 0, 0, 0, nullptr},
      {"the first amount", offsetof(GLAccount, beginningBalance), nan, 0, "beginningBalance"},
      {"beyond the bound", offsetof(GLAccount, currentBalance), 1e11, 0, "currentBalance"},
      {"below the bound", offsetof(GLAccount, secondAmount), -1e11, 0, "secondAmount"},
      {"first of an array", kPeriods, nan, 0, "periodAmounts[0]"},
      {"inside an array", kPeriods + 13 * 8, 1e300, 0, "periodAmounts[13]"},
      {"the last amount", kBudget + 12 * 8, nan, 0, "budget[12]"},
      {"the last amount, in a record cut before it", kBudget + 12 * 8, nan, kBudget + 12 * 8, nullptr},
      {"the amount before the cut", kBudget + 11 * 8, nan, kBudget + 12 * 8, "budget[11]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLAccount account{};
    // Every amount the cases don't write is set to an ordinary value, so only the written number
    // can be found.
    account.currentBalance = 1234.56;
    for (auto& p : account.periodAmounts) p = -99.5;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&account);
    // A value of 0 writes nothing and leaves the record sound.
    if (c.value != 0) std::memcpy(bytes + c.at, &c.value, sizeof c.value);
    // A length of 0 looks at the whole record. Otherwise the image stops at `length`: budget[12],
    // starting at kBudget + 96, lies past the cut and is not examined, while budget[11], ending
    // exactly at the cut, is.
    const std::span<const std::uint8_t> image(bytes, c.length != 0 ? c.length : sizeof account);
    UnsoundNumber unsound;
    const bool found = FindUnsoundNumber(*file, image, &unsound);
    EXPECT_EQ(c.found != nullptr, found);
    if (c.found != nullptr) {
      EXPECT_EQ(c.found, unsound.field);
    }
  }
}

}  // namespace
}  // namespace records
