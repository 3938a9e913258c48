// Range criteria: the ends as entered, the from <= to check and the tests of
// each kind, with the walk's past-the-end flag.
#include <gtest/gtest.h>

#include <string>

#include "cv_params.h"
#include "range_criteria.h"
#include "ravadodo.h"

namespace {

// Builds a criterion on field id 1 captioned "Field" from the given kind and ends; the status of
// RangeCriterionSet reaches the caller only when a result pointer is passed, so callers that only
// need the criterion pass none.
RangeCriterion Criterion(RangeKind kind, const char* from, const char* to, int* result = nullptr) {
  RangeCriterion c{};
  const int r = RangeCriterionSet(&c, 1, "Field", kind, from, to);
  if (result) *result = r;
  return c;
}

TEST(RangeCriterionSet, TellsAFromAfterItsToByTheFieldsKind) {
  // Pins today's date so the date ends are read against the same day whenever the test runs.
  DateSetToday(DateMake(2025, 3, 31));
  const struct {
    RangeKind kind;
    const char* from;
    const char* to;
    int expected;
  } cases[] = {
      {RangeKind::kText, "A", "C", kRangeOk},
      {RangeKind::kText, "C", "A", kRangeFromAfterTo},
      // One text rule everywhere: letter case and trailing blanks do not count.
      {RangeKind::kText, "a", "B", kRangeOk},
      {RangeKind::kText, "b", "A", kRangeFromAfterTo},
      {RangeKind::kText, "SMITH", "smith   ", kRangeOk},
      {RangeKind::kText, "Z", nullptr, kRangeOk},
      {RangeKind::kDate, "03/01/25", "02/01/25", kRangeFromAfterTo},
      {RangeKind::kDate, "02/01/25", "03/01/25", kRangeOk},
      {RangeKind::kDate, "02/30/25", nullptr, kRangeBadValue},
      {RangeKind::kAmount, "100.50", "100.5", kRangeOk},
      {RangeKind::kAmount, "500", "100", kRangeFromAfterTo},
      {RangeKind::kAmount, "12abc", nullptr, kRangeBadValue},
      {RangeKind::kCount, "7", "3", kRangeFromAfterTo},
      {RangeKind::kCount, " 3 ", "7", kRangeOk},
      {RangeKind::kCount, "3.5", "7", kRangeBadValue},
  };
  // Each case's criterion is discarded and only the status is checked; for example "100.50" and
  // "100.5" are the same amount, so from <= to holds and the status is kRangeOk, while "3.5" is no
  // whole count and gives kRangeBadValue.
  for (const auto& c : cases) {
    int result = -1;
    Criterion(c.kind, c.from, c.to, &result);
    EXPECT_EQ(c.expected, result) << (c.from ? c.from : "(open)") << " .. " << (c.to ? c.to : "(open)");
  }
}

TEST(RangeCriterionSet, KeepsTheEndsAsEnteredAndMarksOpenOnes) {
  int result = -1;
  // A to end of only blanks counts as open, so toEmpty is 1, while the from end keeps its
  // apostrophe as typed.
  const RangeCriterion c = Criterion(RangeKind::kText, "O'Brien", "   ", &result);
  EXPECT_EQ(kRangeOk, result);
  EXPECT_STREQ("O'Brien", c.fromText);
  EXPECT_EQ(0, c.fromEmpty);
  EXPECT_EQ(1, c.toEmpty);
  // The caption is the "Field" that Criterion passes in.
  EXPECT_STREQ("Field", c.caption);
  // A text longer than the field holds is cut at its 40 characters.
  const std::string longText(60, 'x');
  // No result pointer here; only the cut text of the from end is checked.
  const RangeCriterion cut = Criterion(RangeKind::kText, longText.c_str(), nullptr);
  EXPECT_EQ(std::string(40, 'x'), cut.fromText);
}

TEST(RangeMatch, TextsCompareWithoutCaseAndStopPastTheEnd) {
  const RangeCriterion c = Criterion(RangeKind::kText, "A", "C");
  const struct {
    const char* value;
    bool match;
    int pastEnd;
  } cases[] = {{"b", true, 0}, {"Bz", true, 0}, {"C   ", true, 0}, {"c", true, 0}, {"D", false, 1}, {"", false, 0}};
  // Lowercase "b" and "c" lie between "A" and "C" because case is ignored, and "C   " matches
  // because trailing blanks do not count; "D" is above the to, so pastEnd becomes 1 and a walk in
  // that order can stop, while "" is below the from and leaves pastEnd at 0.
  for (const auto& v : cases) {
    int pastEnd = -1;
    EXPECT_EQ(v.match, RangeMatchText(c, v.value, &pastEnd)) << v.value;
    EXPECT_EQ(v.pastEnd, pastEnd) << v.value;
  }
}

TEST(RangeMatch, OpenEndsPassEveryValueOfEveryKind) {
  int pastEnd = -1;
  // Null ends and blank ends ("" and " ") both leave a side open, so even a zero date, a large
  // negative amount or a negative count passes.
  EXPECT_TRUE(RangeMatchText(Criterion(RangeKind::kText, nullptr, nullptr), "anything", &pastEnd));
  EXPECT_TRUE(RangeMatchDate(Criterion(RangeKind::kDate, "", " "), 0, &pastEnd));
  EXPECT_TRUE(RangeMatchAmount(Criterion(RangeKind::kAmount, nullptr, nullptr), -1e9, &pastEnd));
  EXPECT_TRUE(RangeMatchCount(Criterion(RangeKind::kCount, nullptr, nullptr), -5, &pastEnd));
  // Only the flag of the last call is checked; none of these open-ended matches sets it.
  EXPECT_EQ(0, pastEnd);
}

TEST(RangeMatch, DatesUpToAndIncludingTheToEnd) {
  const RangeCriterion c = Criterion(RangeKind::kDate, nullptr, "03/15/25");
  int pastEnd = -1;
  // The to end is inclusive: March 15 passes, and March 16 fails and sets pastEnd.
  EXPECT_TRUE(RangeMatchDate(c, DateMake(2020, 1, 1), &pastEnd));
  EXPECT_TRUE(RangeMatchDate(c, DateMake(2025, 3, 15), &pastEnd));
  EXPECT_FALSE(RangeMatchDate(c, DateMake(2025, 3, 16), &pastEnd));
  EXPECT_EQ(1, pastEnd);
}

TEST(RangeMatch, AnAmountRangeWithEqualEndsPassesExactlyThatAmount) {
  const RangeCriterion c = Criterion(RangeKind::kAmount, "250.10", "250.10");
  int pastEnd = -1;
  // Both ends are 250.10, so a value passes only if it rounds to those cents; 250.11 and 250.09
  // are a cent either side and fail.
  EXPECT_TRUE(RangeMatchAmount(c, 250.1, &pastEnd));
  EXPECT_TRUE(RangeMatchAmount(c, 250.1000001, &pastEnd)) << "compared at cents";
  EXPECT_FALSE(RangeMatchAmount(c, 250.11, &pastEnd));
  EXPECT_FALSE(RangeMatchAmount(c, 250.09, &pastEnd));
  EXPECT_EQ(0, pastEnd) << "amounts never end the walk";
}

TEST(RangeMatch, ACountBelowItsFromIsNoMatchAndOneAboveItsToIsPastTheEnd) {
  const RangeCriterion c = Criterion(RangeKind::kCount, "2", "5");
  int pastEnd = -1;
  // A value below the from fails without pastEnd, since later values in ascending order may still
  // match; only a value above the to, such as 6 against 5, sets pastEnd to 1.
  EXPECT_FALSE(RangeMatchCount(c, 1, &pastEnd));
  EXPECT_EQ(0, pastEnd);
  EXPECT_TRUE(RangeMatchCount(c, 2, &pastEnd));
  EXPECT_TRUE(RangeMatchCount(c, 5, &pastEnd));
  EXPECT_FALSE(RangeMatchCount(c, 6, &pastEnd));
  EXPECT_EQ(1, pastEnd);
}

// --- The customer/vendor fields ----------------------------------------------------------

TEST(CustVendFields, CaptionsFollowTheReportAndUnknownIdsNeverMatch) {
  CustVendReportParams customers{}, vendors{};
  // The menu id picks customer or vendor captions: field 19 reads as the sales date for an aging
  // run and as the purchase date for a vendor directory run.
  customers.menuId = kMenuCustomerAging;
  vendors.menuId = kMenuVendorDirectory;
  EXPECT_STREQ("Last Sales Date", CustVendFieldCaption(&customers, 19));
  EXPECT_STREQ("Last Purchase Date", CustVendFieldCaption(&vendors, 19));
  EXPECT_STREQ("undefined", CustVendFieldCaption(&customers, 99));
  // Name lookups are per side and exact; a name that side lacks, or one in another case, gives -1.
  EXPECT_EQ(53, CustFieldIdByName("Customer Name"));
  EXPECT_EQ(40, VendFieldIdByName("Purchase Dollars"));
  EXPECT_EQ(-1, VendFieldIdByName("Billing Group")) << "vendors rank by no billing group";
  EXPECT_EQ(-1, CustFieldIdByName("customer name")) << "captions compare exactly";

  RangeCriterion unknown{};
  // Setting a criterion on the unknown id -1 still succeeds and takes the caption "undefined", yet
  // such a criterion matches no record.
  EXPECT_EQ(kRangeOk, SetRangeCriterion(&customers, &unknown, -1, nullptr, nullptr));
  EXPECT_STREQ("undefined", unknown.caption);
  records::CustVendRecord record{};
  int pastEnd = -1;
  EXPECT_FALSE(CustVendFieldMatches(&pastEnd, &record, &unknown));
}

TEST(CustVendFields, EachFieldIsTestedWhereTheRecordKeepsIt) {
  CustVendReportParams p{};
  p.menuId = kMenuCustomerAging;
  // One record holds a value in each field the cases test; the count case "4" to "4" can only
  // match through invoiceCounts[2], the one nonzero entry.
  records::CustVendRecord r{};
  records::SetText(r.name, "O'Brien Hardware");
  records::SetText(r.zipCode, "98101");
  r.balance = 125.0;
  r.invoiceCounts[2] = 4;
  r.lastPaymentDate = DateMake(2025, 2, 1);
  const struct {
    int id;
    const char* from;
    const char* to;
    bool match;
  } cases[] = {
      {kCvFieldName, "o'b", "o'c", true},   {kCvFieldName, "P", nullptr, false},
      {kCvFieldZipCode, "98100", "98199", true},
      // As the screen's picture "ccccc-cccc" gives them: with the dash.
      {kCvFieldZipCode, "98101-", "98101-", true}, {kCvFieldZipCode, "98101-0000", nullptr, false},
      {kCvFieldZipCode, "98100-", "98101-", true},
      {kCvFieldBalance, "100", "200", true}, {kCvFieldBalance, "126", nullptr, false},
      {kCvFieldInvoiceCount, "4", "4", true}, {kCvFieldLastPaymentDate, "01/01/25", "01/31/25", false},
  };
  // Traced: a balance of 125 lies in 100..200 but below a from of 126; a payment on February 1 is
  // outside January; a from of "98101-0000" lies above the plain zip "98101", so that case fails.
  for (const auto& c : cases) {
    RangeCriterion criterion{};
    ASSERT_EQ(kRangeOk, SetRangeCriterion(&p, &criterion, c.id, c.from, c.to));
    int pastEnd = -1;
    EXPECT_EQ(c.match, CustVendFieldMatches(&pastEnd, &r, &criterion)) << c.id;
  }
}

// The directory and the aging take a zip kept with its extension, with the
// dash or without it, into the ranges that hold it; a walk in the zips'
// order stops only once the first five characters lie beyond the "to".
TEST(CustVendFields, ZipCodesWithTheirExtensionsLieInTheRangesThatHoldThem) {
  CustVendReportParams p{};
  p.menuId = kMenuCustomerDirectory;
  const struct {
    const char* zip;
    const char* from;
    const char* to;
    bool match;
    int pastEnd;
  } cases[] = {
      {"98370-1234", "98370-1000", "98370-2000", true, 0},
      {"983701234", "98370-1000", "98370-2000", true, 0},
      {"98370-2500", "98370-1000", "98370-2000", false, 0},
      {"98370-0999", "98370-1000", "98370-2000", false, 0},
      {"98380-0001", "98370-", "98380-", true, 0},
      {"983800001", "98370", "98380", true, 0},
      {"98380", "98370-", "98380-", true, 0},
      {"98381", "98370-", "98380-", false, 1},
      {"98370", "98370-0001", nullptr, false, 0},
      {"98370-0001", nullptr, "98370-", true, 0},
      // A from end longer than its to end: the range holds the to end's extensions.
      {"98370-1234", "98370-0001", "98370", true, 0},
      {"983701234", "98370-0001", "98370-", true, 0},
      {"98370", "98370-0001", "98370", false, 0},
  };
  for (const auto& c : cases) {
    records::CustVendRecord r{};
    // Each case gets a fresh record holding only its zip.
    records::SetText(r.zipCode, c.zip);
    RangeCriterion criterion{};
    ASSERT_EQ(kRangeOk, SetRangeCriterion(&p, &criterion, kCvFieldZipCode, c.from, c.to));
    int pastEnd = -1;
    // Traced: "98381" is beyond the to "98380-", whose end is the five digits 98380, so it fails
    // with pastEnd 1; "98370-0999" lies below the from "98370-1000" and fails with pastEnd 0; a
    // plain "98370" lies below the from "98370-0001" and fails even with a to of "98370".
    EXPECT_EQ(c.match, CustVendFieldMatches(&pastEnd, &r, &criterion)) << c.zip << " in " << (c.from ? c.from : "")
                                                                          << " to " << (c.to ? c.to : "");
    EXPECT_EQ(c.pastEnd, pastEnd) << c.zip;
  }
}

// A zip range is refused only when no zip can lie in it.
TEST(CustVendFields, AZipRangeIsRefusedOnlyWhenItHoldsNoZip) {
  CustVendReportParams p{};
  p.menuId = kMenuCustomerDirectory;
  const struct {
    const char* from;
    const char* to;
    int result;
  } cases[] = {
      {"98370-0001", "98370", kRangeOk},   {"98370-0001", "98370-", kRangeOk},
      {"98371-0001", "98370", kRangeFromAfterTo}, {"98380", "98370-9999", kRangeFromAfterTo},
      {"98370", "98370-0001", kRangeOk},
  };
  for (const auto& c : cases) {
    RangeCriterion criterion{};
    // "98371-0001" to "98370" is refused because its first five digits already lie beyond the to,
    // while "98370-0001" to "98370" holds the extensions of 98370 and is accepted.
    EXPECT_EQ(c.result, SetRangeCriterion(&p, &criterion, kCvFieldZipCode, c.from, c.to)) << c.from << " to " << c.to;
  }
}

TEST(ZipRangeEnd, IsTheDigitsOfTheMaskWithoutItsDash) {
  // The mask's dash is dropped, so a dash with nothing after it yields the five digits; an inner
  // blank such as the one in "V6B 3K9" is kept, trailing blanks are not, and null gives an empty
  // string.
  EXPECT_EQ("98370", ZipRangeEnd("98370-"));
  EXPECT_EQ("983701234", ZipRangeEnd("98370-1234"));
  EXPECT_EQ("98370", ZipRangeEnd("98370"));
  EXPECT_EQ("V6B 3K9", ZipRangeEnd("V6B 3-K9  "));
  EXPECT_EQ("", ZipRangeEnd(nullptr));
}

}  // namespace
