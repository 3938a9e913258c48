// The customer and vendor directory (commands 338 and 345) run through its
// entry, read back from the HTML file it writes (or from the transcript of
// a key script): every sort of the sample company with a range, the account
// lines, terms, addresses and alternate addresses, group subtotals that foot
// to the total, links, the saved run, and clean ends.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "listing_test_support.h"
#include "oemtext.h"
#include "qxabase/dictionary.h"
#include "records/masters.h"
#include "reports/arap/directory.h"
#include "qxtest/sample_company.h"

namespace listingtest {
namespace {

// Print columns of the account line.
constexpr int kNameX = 11, kPhoneX = 52, kDeptX = 67, kSalesX = 73, kTermsX = 80, kDiscX = 86, kDueX = 91,
              kTypeX = 100, kLimitX = 108, kBalanceX = 120;
// The count of the subtotal and total lines.
constexpr int kCountX = 32;

// Builds one account record for the fixture tables and is used for both the "customers" and the
// "vendors" tables. The defaults give a three-line address with a blank last line, one phone, G/L
// account 1200, open-item type, a 5000 credit limit and a 100 balance, so every test can report on
// a complete account. Keys in extra replace the default of the same name or add new ones.
Json Customer(const std::string& code, const std::string& name, Json extra = Json::object()) {
  Json r{{"code", code},
         {"name", name},
         {"addressLines", Json::array({"12 Harbour Road", "Lakeside, WA 98370", ""})},
         {"phone1", "(360) 5550100"},
         {"glAccount", "1200"},
         {"accountType", "O"},
         {"creditLimit", 5000},
         {"balance", 100}};
  // Copying key by key lets a caller override a single default, such as the balance, without
  // restating the others.
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  return r;
}

// Builds a terms record. Its code is what a customer's termsCode names, type is the letter the
// report's day columns depend on, and termsText is printed in the Terms column.
Json Terms(const std::string& code, const std::string& type, const std::string& text, int discountDays,
           int dueDays) {
  return Json{{"code", code}, {"type", type}, {"termsText", text}, {"discountDays", discountDays}, {"dueDays", dueDays}};
}

// Builds an alternate address of four lines: the caller's first line, a PO box, a city line that
// always holds "Kingsport", and a blank. The layout test relies on that city line to find the
// third line of each block.
Json AlternateAddress(const std::string& code, const std::string& first, const std::string& phone = "") {
  Json r{{"code", code}, {"addressLines", Json::array({first, "PO Box 410", "Kingsport, WA 98346", ""})}};
  // A phones list is added only when a phone is given, so an address can also be tested without
  // one.
  if (!phone.empty()) r["phones"] = Json::array({phone});
  return r;
}

// Converts a printed amount to whole cents. For example, "1234.50" gives 123450, and llround keeps
// 0.29 from truncating to 28. A cell with no leading number gives -1, so a blank balance never
// matches a real total of zero.
long long Cents(const std::string& cell) {
  double v = 0;
  if (std::sscanf(cell.c_str(), "%lf", &v) != 1) return -1;
  return std::llround(v * 100);
}

// Accepts a cell only when all of it is a number. Any trailing character is read by %c, which
// makes sscanf return 2, so "12.00x" or "Subtotal" is rejected. An empty cell is rejected before
// it is parsed.
bool IsNumber(const std::string& cell) {
  double v = 0;
  char rest = 0;
  return !cell.empty() && std::sscanf(cell.c_str(), "%lf%c", &v, &rest) == 1;
}

// An account line: its code from the first print column, its balance a number.
bool IsAccountLine(const HtmlReport& r, int i) {
  // A line counts as an account line only if it starts in the first print column and has a number
  // in the balance column. Subtotal and total lines start with a blank, and heading lines have no
  // numeric balance there.
  const std::string& l = r.lines[static_cast<std::size_t>(i)];
  return !l.empty() && l[0] != ' ' && IsNumber(r.Cell(i, kBalanceX, 12));
}

// Returns the account codes in the order the report prints them, taken from the first ten columns
// of each account line.
std::vector<std::string> AccountOrder(const HtmlReport& r) {
  std::vector<std::string> codes;
  for (int i = 0; i < static_cast<int>(r.lines.size()); ++i)
    if (IsAccountLine(r, i)) codes.push_back(r.Cell(i, 0, 10));
  return codes;
}

// The accounts of each group add up to its subtotal line (count and
// balance), and all accounts to the total line.  Returns the subtotals'
// captions in order.
std::vector<std::string> ExpectFoots(const HtmlReport& r, const std::string& totalCaption) {
  // Runs two counters at once, one per group and one for the whole report. Each subtotal line is
  // checked against the group counters and then resets them. The line whose caption equals
  // totalCaption is checked against the whole-report counters. For example, accounts of 1.00 and
  // 2.00 followed by "Subtotal X:" must show a count of 2 and 3.00.
  std::vector<std::string> groups;
  long long groupCount = 0, groupCents = 0, count = 0, cents = 0;
  bool total = false;
  for (int i = 0; i < static_cast<int>(r.lines.size()); ++i) {
    if (IsAccountLine(r, i)) {
      ++groupCount;
      ++count;
      const long long c = Cents(r.Cell(i, kBalanceX, 12));
      groupCents += c;
      cents += c;
      continue;
    }
    const std::string caption = r.Cell(i, 1, 30);
    // rfind with a start position of 0 tests only whether the caption begins with "Subtotal".
    if (caption.rfind("Subtotal", 0) == 0) {
      groups.push_back(caption);
      EXPECT_EQ(std::to_string(groupCount), r.Cell(i, kCountX, 6)) << caption;
      EXPECT_EQ(groupCents, Cents(r.Cell(i, kBalanceX, 12))) << caption;
      groupCount = groupCents = 0;
    }
    if (caption == totalCaption) {
      total = true;
      EXPECT_EQ(std::to_string(count), r.Cell(i, kCountX, 6)) << "accounts of the total";
      EXPECT_EQ(cents, Cents(r.Cell(i, kBalanceX, 12))) << "balance of the total";
    }
  }
  // Fails when no total line appears, so a report cut off before its total cannot pass just
  // because it has no lines to check.
  EXPECT_TRUE(total) << "no line \"" << totalCaption << "\"";
  return groups;
}

// Fixture for the directory tests. Its base is constructed with 338, the customer directory's
// command number.
class DirectoryTest : public ListingTest {
 protected:
  DirectoryTest() : ListingTest(338) {}

  // Sends params through RunToFile, which calls the directory entry with the chosen command and
  // returns the HTML file it writes. An optional Run collects the result, messages and transcript,
  // and keys feeds a key script to the run.
  HtmlReport RunReport(int command, const std::string& params, Run* run = nullptr, const std::string& keys = "") {
    return RunToFile(params, [command](const char* text) { return RunCustVendDirectory(command, text); }, run, keys);
  }

  // The sample company in place of the fixture.
  fixture::CompanyImage LoadSampleCompany() {
    // Builds the sample company for today's date and writes it as the company's files, so the
    // report reads the same records the test inspects.
    const fixture::CompanyImage image = qxtest::SampleCompany(Today());
    WriteImage(image);
    return image;
  }
};

// --- The sample company ---------------------------------------------------------------------

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  // Turns a fixed-width record field into a string: it stops at the first NUL or at the field's
  // size, and trailing blanks are removed.
  std::string s(field, strnlen(field, N));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One parameterised sort. It holds the command, the caption passed as sortfld and expected after
// "Sorted by: ", the record field the sort orders by, and whether that sort prints subtotals.
struct SortCase {
  int command;
  const char* caption;
  std::string (*value)(const records::CustVendRecord&);
  bool grouped;
};

// Six sorts for each command. Code and name sorts print no subtotals; the other sorts do.
const SortCase kSortCases[] = {
    {338, "Customer Code", [](const records::CustVendRecord& r) { return Text(r.code); }, false},
    {338, "Customer Name", [](const records::CustVendRecord& r) { return Text(r.name); }, false},
    {338, "G/L Department", [](const records::CustVendRecord& r) { return Text(r.department); }, true},
    {338, "Salesperson", [](const records::CustVendRecord& r) { return Text(r.salesperson); }, true},
    {338, "Zip Code", [](const records::CustVendRecord& r) { return Text(r.zipCode); }, true},
    {338, "Account", [](const records::CustVendRecord& r) { return Text(r.glAccount); }, true},
    {345, "Vendor Code", [](const records::CustVendRecord& r) { return Text(r.code); }, false},
    {345, "Vendor Name", [](const records::CustVendRecord& r) { return Text(r.name); }, false},
    {345, "Territory", [](const records::CustVendRecord& r) { return Text(r.territory); }, true},
    {345, "Vendor Type", [](const records::CustVendRecord& r) { return Text(r.vendorType); }, true},
    {345, "Zip Code", [](const records::CustVendRecord& r) { return Text(r.zipCode); }, true},
    {345, "Account", [](const records::CustVendRecord& r) { return Text(r.glAccount); }, true},
};

// Gives test names and failure output a readable form of the parameter, such as "345 by
// Territory".
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.command << " by " << c.caption; }

// Parameterised form of the fixture, with one instance per entry of kSortCases.
class SampleSorts : public DirectoryTest, public ::testing::WithParamInterface<SortCase> {};

// Works out independently which accounts the report should list and in what order, then compares
// that with the printed codes, the sort caption and the subtotals.
TEST_P(SampleSorts, EverySortListsItsRangeInOrderWithGroupsThatFoot) {
  const SortCase& c = GetParam();
  const fixture::CompanyImage image = LoadSampleCompany();
  // Customers come from the customer file and vendors from the vendor file. Both are read into the
  // same record layout.
  const int file = c.command == 338 ? records::kFileCustomers : records::kFileVendors;
  std::vector<records::CustVendRecord> accounts;
  // Each stored record is copied into a zero-filled CustVendRecord. At most sizeof the record is
  // copied, so a shorter record leaves its tail zero and a longer one cannot overrun.
  for (const auto& bytes : image.files.at(file)) {
    records::CustVendRecord r{};
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    accounts.push_back(r);
  }
  // A range that excludes values at both ends needs several accounts, so a sample company smaller
  // than this stops the test.
  ASSERT_GE(accounts.size(), 3u);
  // The range: from the second value to the one before the last, when the
  // company holds enough different ones; else open.
  std::vector<std::string> values;
  // The distinct sort values are collected and ordered with the same text comparison used for the
  // expected order below, so equal values fall together before duplicates are removed.
  for (const auto& r : accounts) values.push_back(c.value(r));
  auto less = [](const std::string& a, const std::string& b) { return oem::CompareText(a, b) < 0; };
  std::sort(values.begin(), values.end(), less);
  values.erase(std::unique(values.begin(), values.end(),
                           [](const std::string& a, const std::string& b) { return oem::CompareText(a, b) == 0; }),
               values.end());
  std::string from, to;
  // With at least four distinct values, the range runs from the second to the second to last. For
  // example, A B C D E gives "from B to D", which drops both ends. With fewer, both bounds stay
  // empty and the range stays open.
  if (values.size() >= 4) {
    from = values[1];
    to = values[values.size() - 2];
  }
  std::vector<const records::CustVendRecord*> expected;
  for (const auto& r : accounts) {
    const std::string v = c.value(r);
    // An empty from marks an open range, so every account is kept. Otherwise an account is kept
    // only if its value lies within the two bounds, inclusive.
    if (!from.empty() && (oem::CompareText(v, from) < 0 || oem::CompareText(v, to) > 0)) continue;
    expected.push_back(&r);
  }
  // Accounts are ordered by the sort value, and ties are broken by account code. The codes are
  // what the report's order is compared against.
  std::stable_sort(expected.begin(), expected.end(), [&](const auto* a, const auto* b) {
    const int byValue = oem::CompareText(c.value(*a), c.value(*b));
    return byValue != 0 ? byValue < 0 : oem::CompareText(Text(a->code), Text(b->code)) < 0;
  });
  std::vector<std::string> expectedCodes;
  for (const auto* r : expected) expectedCodes.push_back(Text(r->code));

  // Doubles every single quote so a value can sit inside a quoted parameter; for example, O'Brien
  // becomes O''Brien. After each insertion the original quote sits one place later, so the next
  // search starts two places on.
  auto quoted = [](std::string s) {
    for (std::size_t at = s.find('\''); at != std::string::npos; at = s.find('\'', at + 2)) s.insert(at, "'");
    return s;
  };
  const std::string params = std::string("input='default' sortfld='") + c.caption + "' sortfrom='" + quoted(from) +
                             "' sortto='" + quoted(to) + "'";
  Run run;
  const HtmlReport r = RunReport(c.command, params, &run);
  // An empty report here would mean the range excluded everything, which the bounds chosen above
  // are meant to avoid. The params and transcript are printed to help diagnose it.
  ASSERT_FALSE(r.Empty()) << params << "\n" << run.transcript;
  EXPECT_TRUE(run.messages.empty()) << run.transcript;
  EXPECT_EQ(expectedCodes, AccountOrder(r)) << params;
  EXPECT_TRUE(r.Contains(std::string("Sorted by: ") + c.caption));
  const std::vector<std::string> groups = ExpectFoots(r, c.command == 338 ? "Total Customers:" : "Total Vendors:");
  // Since the expected accounts are already sorted, each run of equal values is one group, and
  // each group must get exactly one subtotal.
  if (c.grouped) {
    std::vector<std::string> distinct;
    for (const auto* a : expected)
      if (distinct.empty() || oem::CompareText(distinct.back(), c.value(*a)) != 0) distinct.push_back(c.value(*a));
    EXPECT_EQ(distinct.size(), groups.size()) << "one subtotal per group";
  } else {
    EXPECT_TRUE(groups.empty()) << "codes and names give no groups";
  }
}

// Test names keep only letters and digits, with everything else turned into underscores. For
// example, "338 G/L Department" becomes "338_G_L_Department".
INSTANTIATE_TEST_SUITE_P(Directory, SampleSorts, ::testing::ValuesIn(kSortCases), [](const auto& info) {
  std::string n = std::to_string(info.param.command) + "_" + info.param.caption;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// --- Account lines ------------------------------------------------------------------------

TEST_F(DirectoryTest, AnAccountShowsItsTermsAddressPhonesAndContact) {
  // The terms record's code is the one the customer below names, so the Terms, Disc. and Due
  // columns come from that record.
  Add("terms", Terms("2N30", "N", "2%", 10, 30));
  // The first address line is blank, so the test can check that the report skips it and starts the
  // address at "12 Harbour Road".
  Add("customers", Customer("C100", "Acme Supply",
                            Json{{"termsCode", "2N30"},
                                 {"department", "EAST"},
                                 {"salesperson", "JM"},
                                 {"addressLines", Json::array({"", "12 Harbour Road", "Lakeside, WA 98370"})},
                                 {"phone2", "(360) 5550101"},
                                 {"fax", "(360) 5550199"},
                                 {"contact", "Dana Whitfield"},
                                 {"creditLimit", 7500},
                                 {"balance", 1234.5}}));
  // The default run lists every customer, sorted by code.
  const HtmlReport r = RunReport(338, "input='default'");
  // FindLine gives the index of the first line holding the code, or a negative value, which the
  // assertion rejects.
  const int i = FindLine(r, "C100");
  ASSERT_GE(i, 0);
  EXPECT_EQ("Acme Supply", r.Cell(i, kNameX, 40));
  EXPECT_EQ("(360) 5550100", r.Cell(i, kPhoneX, 14));
  EXPECT_EQ("EAST", r.Cell(i, kDeptX, 5));
  EXPECT_EQ("JM", r.Cell(i, kSalesX, 5));
  EXPECT_EQ("2%", r.Cell(i, kTermsX, 4));
  EXPECT_EQ("10", r.Cell(i, kDiscX, 4));
  EXPECT_EQ("30", r.Cell(i, kDueX, 8));
  EXPECT_EQ("Open", r.Cell(i, kTypeX, 7));
  EXPECT_EQ("7500.00", r.Cell(i, kLimitX, 11));
  EXPECT_EQ("1234.50", r.Cell(i, kBalanceX, 12));
  // Under it: the G/L account with the address (its blank line left out)
  // and the second phone; the fax; the contact.
  EXPECT_EQ("1200", r.Cell(i + 1, 0, 10));
  // The second line of the account block pairs the first printed address line with the second
  // phone.
  EXPECT_EQ("12 Harbour Road", r.Cell(i + 1, kNameX, 40));
  EXPECT_EQ("(360) 5550101", r.Cell(i + 1, kPhoneX, 14));
  // The third line pairs the second address line with the fax number.
  EXPECT_EQ("Lakeside, WA 98370", r.Cell(i + 2, kNameX, 40));
  EXPECT_EQ("(360) 5550199", r.Cell(i + 2, kPhoneX, 14));
  EXPECT_EQ("Dana Whitfield", r.Cell(i + 3, kNameX, 40));
  // A blank line closes each account block, which is why the account block ends at i + 4.
  EXPECT_EQ("", r.lines[static_cast<std::size_t>(i + 4)]) << "an empty line after the account";
  EXPECT_TRUE(r.Contains("Customer Directory"));
  EXPECT_GE(FindLine(r, "Account", "Name/Contact/Address"), 0) << "the column headings";
}

// Each caption of the three heading rows stands over its column, a blank
// between it and the next.
TEST_F(DirectoryTest, EveryHeadingStandsApartOverItsColumn) {
  // One customer is enough for the headings to print.
  Add("customers", Customer("C100", "Acme Supply", Json::object()));
  const HtmlReport r = RunReport(338, "input='default'");
  // This is the third heading row. The two rows above it hold the upper parts of the stacked
  // captions.
  const int row3 = FindLine(r, "Account", "Name/Contact/Address");
  ASSERT_GE(row3, 1) << r.html;
  const struct {
    int row;
    int x;
    int width;
    const char* caption;
  } cases[] = {
      {row3 - 2, kTermsX, 5, "Terms"}, {row3 - 1, kDeptX, 5, "Dept."}, {row3 - 1, kSalesX, 6, "Sales"},
      {row3, kDeptX, 5, "Tax"},        {row3, kSalesX, 6, "Person"},   {row3, kTermsX, 5, "Disc."},
      {row3, kDiscX, 4, "Days"},       {row3, kDueX, 8, "Due Days"},  {row3, kTypeX, 7, "Type"},
  };
  for (const auto& c : cases) {
    const std::string& line = r.lines[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(c.caption, r.Cell(c.row, c.x, c.width)) << line;
    // The character just before each caption must be a blank, so a caption cannot run into the one
    // before it. Column 0, or a column beyond the end of the line, has nothing before it and
    // counts as a blank.
    EXPECT_EQ(' ', c.x > 0 && static_cast<std::size_t>(c.x) <= line.size() ? line[static_cast<std::size_t>(c.x) - 1] : ' ')
        << c.caption << " runs into what stands before it: " << line;
  }
}

// Ninety-nine days is shown as "Last" only under terms of type D; under type N it is shown as the
// number. An account whose terms code has no record shows both day columns blank.
TEST_F(DirectoryTest, TermsDaysOfNinetyNineShowLastOnlyUnderDayTerms) {
  const struct {
    const char* code;
    Json terms;  // null: no terms record on file
    const char* discount;
    const char* due;
  } cases[] = {
      {"C100", Terms("EOM", "D", "", 99, 99), "Last", "Last"},
      {"C200", Terms("N99", "N", "", 99, 99), "99", "99"},
      {"C300", Terms("D10", "D", "1%", 10, 99), "10", "Last"},
      {"C400", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // C400 names the terms code "GONE", for which no record is added.
    const std::string terms = c.terms.is_null() ? std::string("GONE") : c.terms["code"].get<std::string>();
    if (!c.terms.is_null()) Add("terms", c.terms);
    Add("customers", Customer(c.code, std::string("Customer ") + c.code, Json{{"termsCode", terms}}));
  }
  const HtmlReport r = RunReport(338, "input='default'");
  for (const auto& c : cases) {
    const int i = FindLine(r, c.code);
    ASSERT_GE(i, 0) << c.code;
    // Each discount-days cell is checked against the case's expected text. C300 shows that the two
    // day columns are judged separately: 10 stays a number while 99 becomes "Last".
    EXPECT_EQ(c.discount, r.Cell(i, kDiscX, 4)) << c.code;
    EXPECT_EQ(c.due, r.Cell(i, kDueX, 8)) << c.code;
  }
}

TEST_F(DirectoryTest, TheAccountTypeIsTheOneTheLedgerKeeps) {
  // An account typed neither balance forward nor cash is kept as an
  // open-item account, whatever letter it holds.
  const std::pair<const char*, const char*> cases[] = {
      {"O", "Open"}, {"B", "Bal Fwd"}, {"C", "Cash"}, {"", "Open"}, {"X", "Open"}};
  // The same counter regenerates the codes C1 to C5 when the results are read, so each case is
  // matched to its own account.
  int n = 0;
  for (const auto& [type, text] : cases)
    Add("customers", Customer("C" + std::to_string(++n), "Customer", Json{{"accountType", type}}));
  const HtmlReport r = RunReport(338, "input='default'");
  n = 0;
  for (const auto& [type, text] : cases) {
    const std::string code = "C" + std::to_string(++n);
    EXPECT_EQ(text, r.Cell(FindLine(r, code), kTypeX, 7)) << "type '" << type << "'";
  }
}

// --- Groups ------------------------------------------------------------------------------------

TEST_F(DirectoryTest, AVendorDirectoryByTerritoryHasASubtotalPerTerritory) {
  // The vendor records are built with Customer.
  const struct {
    const char* code;
    const char* territory;
    double balance;
  } vendors[] = {{"V100", "NORTH", 100}, {"V200", "south", 250.25}, {"V300", "NORTH", 50}, {"V400", "WEST", 10},
                 {"V500", "SOUTH", 4.75}, {"V600", "", 1}};
  for (const auto& v : vendors)
    Add("vendors", Customer(v.code, std::string("Vendor ") + v.code,
                            Json{{"territory", v.territory}, {"balance", v.balance}}));
  // Territory is a vendor sort field, so it is run under command 345.
  const HtmlReport r = RunReport(345, "input='default' sortfld='Territory'");
  ASSERT_FALSE(r.Empty());
  EXPECT_TRUE(r.Contains("Vendor Directory"));
  EXPECT_GE(FindLine(r, "Account", "Type"), 0);
  // Territories compare without regard to case: "south" and "SOUTH" are one.
  EXPECT_EQ((std::vector<std::string>{"V600", "V100", "V300", "V200", "V500", "V400"}), AccountOrder(r));
  const std::vector<std::string> groups = ExpectFoots(r, "Total Vendors:");
  // The empty territory is captioned "(none)". The shared south group is captioned "south", the
  // spelling of its first account, V200.
  EXPECT_EQ((std::vector<std::string>{"Subtotal (none):", "Subtotal NORTH:", "Subtotal south:", "Subtotal WEST:"}),
            groups);
  const int total = FindLine(r, "Total Vendors:");
  EXPECT_EQ("6", r.Cell(total, kCountX, 6));
  // The balances add up to 100 + 250.25 + 50 + 10 + 4.75 + 1 = 416.00.
  EXPECT_EQ("416.00", r.Cell(total, kBalanceX, 12));
}

// C200's balance of 900 is outside the rank limit of 100, so AR keeps only C100. JM and KT must
// still get their own subtotals, and ExpectFoots checks that each subtotal covers only the
// accounts above it.
TEST_F(DirectoryTest, ARankRangeThatLeavesAGroupEmptyNeverMergesItIntoTheNext) {
  Add("customers", Customer("C100", "One", Json{{"salesperson", "AR"}, {"balance", 10}}));
  Add("customers", Customer("C200", "Two", Json{{"salesperson", "AR"}, {"balance", 900}}));
  Add("customers", Customer("C300", "Three", Json{{"salesperson", "JM"}, {"balance", 20}}));
  Add("customers", Customer("C400", "Four", Json{{"salesperson", "KT"}, {"balance", 30}}));
  const HtmlReport r = RunReport(338, "input='default' sortfld='Salesperson' rankfld='Current Balance' rankto='100'");
  EXPECT_EQ((std::vector<std::string>{"C100", "C300", "C400"}), AccountOrder(r));
  EXPECT_EQ((std::vector<std::string>{"Subtotal AR:", "Subtotal JM:", "Subtotal KT:"}),
            ExpectFoots(r, "Total Customers:"));
}

// A nine-digit zip is shown as five digits, a dash and four digits. A five-digit zip is shown as
// it is.
TEST_F(DirectoryTest, ZipCodesOfNineDigitsShowTheirTwoParts) {
  Add("customers", Customer("C100", "One", Json{{"zipCode", "983701234"}}));
  Add("customers", Customer("C200", "Two", Json{{"zipCode", "98371"}}));
  const HtmlReport r = RunReport(338, "input='default' sortfld='Zip Code'");
  EXPECT_EQ((std::vector<std::string>{"Subtotal 98370-1234:", "Subtotal 98371:"}), ExpectFoots(r, "Total Customers:"));
}

// A zip kept with its dash or without it is one zip: one subtotal.
TEST_F(DirectoryTest, AZipKeptWithOrWithoutItsDashHasOneSubtotal) {
  // The balances are powers of two, so each group's subtotal shows which accounts it contains.
  // 98370 must total 12 (C300 and C400), and 98370-1234 must total 3 (C100 and C200).
  Add("customers", Customer("C100", "One", Json{{"zipCode", "98370-1234"}, {"balance", 1}}));
  Add("customers", Customer("C200", "Two", Json{{"zipCode", "983701234"}, {"balance", 2}}));
  Add("customers", Customer("C300", "Three", Json{{"zipCode", "98370-"}, {"balance", 4}}));
  Add("customers", Customer("C400", "Four", Json{{"zipCode", "98370"}, {"balance", 8}}));
  const HtmlReport r = RunReport(338, "input='default' sortfld='Zip Code'");
  // ExpectFoots ties each subtotal to the accounts above it.
  EXPECT_EQ((std::vector<std::string>{"Subtotal 98370:", "Subtotal 98370-1234:"}), ExpectFoots(r, "Total Customers:"));
}

// --- Alternate addresses ------------------------------------------------------------------

TEST_F(DirectoryTest, AlternateAddressesFollowTheirAccountAndNeverSplitOverAPage) {
  // Enough accounts with three alternate addresses each to fill pages.
  for (int n = 10; n < 40; ++n) {
    // Thirty accounts, C10 to C39, with three alternate addresses each, produce several pages.
    // Each phone ends in its account number, so the phone beside an address shows which account it
    // belongs to.
    const std::string code = "C" + std::to_string(n);
    Add("customers", Customer(code, "Customer " + code));
    for (const char* place : {"Receiving dock", "Billing office", "Warehouse"})
      Add("customer_addresses", AlternateAddress(code, std::string(place) + " " + code, "(360) 5550" + std::to_string(n)));
  }
  // This address has code C10 in the vendor address table. The customer directory must not print
  // it.
  Add("vendor_addresses", AlternateAddress("C10", "A vendor's address, not a customer's"));
  const HtmlReport r = RunReport(338, "input='default'");
  ASSERT_FALSE(r.Empty());
  EXPECT_FALSE(r.Contains("not a customer's"));
  // Each account's own three, after its lines and before the next account.
  for (int n = 10; n < 40; ++n) {
    const std::string code = "C" + std::to_string(n);
    const int account = FindLine(r, code, "Customer " + code);
    // An account's block runs up to the line of the next account. The last account's block runs to
    // the end of the report.
    const int next = n + 1 < 40 ? FindLine(r, "C" + std::to_string(n + 1), "Customer") : static_cast<int>(r.lines.size());
    ASSERT_GE(account, 0) << code;
    for (const char* place : {"Receiving dock", "Billing office", "Warehouse"}) {
      const int line = FindLine(r, std::string(place) + " " + code);
      // Every alternate address must fall between its own account line and the next account line.
      EXPECT_TRUE(line > account && line < next) << place << " of " << code;
    }
    const int dock = FindLine(r, std::string("Receiving dock ") + code);
    // The phone stands in the phone column of the address's first line.
    EXPECT_EQ("(360) 5550" + std::to_string(n), r.Cell(dock, kPhoneX, 14)) << "the phone beside the first line";
  }
  // Every page starts with the heading, and each alternate address stands
  // whole on one page: its caption, its lines, then an empty line.
  const auto pages = Pages(r);
  // More than two pages are needed so that page breaks really fall among the addresses.
  ASSERT_GT(pages.size(), 2u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto& lines = pages[p];
    // The first non-empty line of every page must be the report title, so each page starts with a
    // heading.
    const auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
    ASSERT_NE(title, lines.end());
    EXPECT_NE(std::string::npos, title->find("Customer Directory")) << "page " << p + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("Alternate Address") == std::string::npos) continue;
      // An address block spans five lines: the caption, three address lines ending with Kingsport,
      // then a blank. It must fit before the page ends.
      ASSERT_LT(i + 4, lines.size()) << "an alternate address split at the end of page " << p + 1;
      EXPECT_NE(std::string::npos, lines[i + 3].find("Kingsport")) << "page " << p + 1;
      EXPECT_EQ("", lines[i + 4]) << "page " << p + 1;
    }
  }
}

// --- Links and the saved run -----------------------------------------------------------------

TEST_F(DirectoryTest, AccountsLinkToTheirScreensHistoryAgingAndAccount) {
  // The two accounts have different G/L accounts, so the link on the second line can be matched to
  // the right one.
  Add("customers", Customer("C100", "Acme Supply", Json{{"glAccount", "1210"}}));
  Add("vendors", Customer("V100", "Cedar Mills", Json{{"glAccount", "2010"}}));
  struct Expected {
    int command, kind;
    const char* params;
  };
  const struct {
    int menu;
    const char* code;
    // The three links on the account line are compared in order with their command, kind and
    // params. A vendor's first two links both lead to command 122, while a customer's lead to 121
    // and 329.
    std::vector<Expected> account;  // code, name, balance
    Expected gl;
  } cases[] = {
      {338, "C100",
       {{121, 1, "cdno='C100'"}, {329, 2, "cdno='C100'"}, {337, 2, "input='default' cvbeg='C100' cvend='C100'"}},
       {120, 1, "cdno='1210'"}},
      {345, "V100",
       {{122, 1, "cdno='V100'"}, {122, 1, "cdno='V100'"}, {344, 2, "input='default' cvbeg='V100' cvend='V100'"}},
       {120, 1, "cdno='2010'"}},
  };
  // Each menu runs on the same company data, so each directory lists only its own table's account.
  for (const auto& c : cases) {
    const HtmlReport r = RunReport(c.menu, "input='default'");
    const int i = FindLine(r, c.code);
    const std::vector<HtmlReport::Link> links = r.LinksOn(i);
    ASSERT_EQ(c.account.size(), links.size()) << c.code;
    for (std::size_t k = 0; k < links.size(); ++k) {
      EXPECT_EQ(c.account[k].command, links[k].command) << c.code << " link " << k;
      EXPECT_EQ(c.account[k].kind, links[k].kind) << c.code << " link " << k;
      EXPECT_EQ(c.account[k].params, links[k].params) << c.code << " link " << k;
    }
    // The G/L link is on the line below the account, where the G/L account is printed, and it
    // leads to command 120 for that account.
    const std::vector<HtmlReport::Link> gl = r.LinksOn(i + 1);
    ASSERT_EQ(1u, gl.size()) << c.code;
    EXPECT_EQ(c.gl.command, gl[0].command);
    EXPECT_EQ(c.gl.params, gl[0].params);
    // The saved run carries the command of the directory that was run.
    EXPECT_EQ(c.menu, r.savedRun.command);
  }
}

TEST_F(DirectoryTest, TheSavedRunRunsTheReportAgainIdentically) {
  // The names with apostrophes test quoting, and the lower-case name tests how the range compares
  // text.
  const std::pair<const char*, const char*> names[] = {
      {"C100", "Zephyr Tools"}, {"C200", "O'Brien Hardware"}, {"C300", "baker & sons"}, {"C400", "O'Connor Paints"}};
  for (const auto& [code, name] : names) Add("customers", Customer(code, name, Json{{"salesperson", "JM"}}));
  // Every account has the default balance of 100, so rankfrom 50 keeps them all. Zephyr Tools
  // sorts after the upper bound and is dropped.
  const std::string params =
      "input='default' sortfld='Customer Name' sortfrom='b' sortto='O''Connor Paints' rankfld='Current Balance' "
      "rankfrom='50'";
  const HtmlReport html = RunReport(338, params);
  EXPECT_EQ(338, html.savedRun.command);
  EXPECT_EQ(2, html.savedRun.kind);
  // In the saved run, input becomes 'usersel', the doubled quote is kept, and the empty rankto is
  // written out, so every range is spelled out.
  EXPECT_EQ("input='usersel' sortfld='Customer Name' sortfrom='b' sortto='O''Connor Paints' "
            "rankfld='Current Balance' rankfrom='50' rankto=''",
            html.savedRun.params);

  // The preview's "Run again" (F6) runs the saved run through the command
  // routing, as a user does; both reports go to the transcript.
  const Run run = RunScripted("F6 Esc Esc", [&] { return RunCustVendDirectory(338, params.c_str()); });
  const std::vector<std::string> reports = PreviewedReports(run.transcript, "Customer/Vendor Directory");
  ASSERT_EQ(2u, reports.size()) << run.transcript;
  // Both previews must be identical, which shows the saved run reproduces the first report
  // exactly.
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_NE(std::string::npos, reports[0].find("O'Connor Paints"));
  EXPECT_EQ(std::string::npos, reports[0].find("Zephyr"));
}

// --- The screen ---------------------------------------------------------------------------------

TEST_F(DirectoryTest, TheScreenAsksOnlyForTheRangesAndRemembersThemPerReport) {
  // Only Birch Traders sorts between "B" and "P", which makes it possible to tell that the range
  // was applied.
  Add("customers", Customer("C100", "Acme Supply"));
  Add("customers", Customer("C200", "Birch Traders"));
  Add("customers", Customer("C300", "Quarry Inc"));
  // Sort by name (Space on field 1), names from "B" to "P", run, close the preview.
  const Run run = RunScripted("Space Down \"B\" Down \"P\" F10 Esc",
                              [&] { return RunCustVendDirectory(338, nullptr); });
  EXPECT_TRUE(run.messages.empty()) << run.transcript;
  EXPECT_NE(std::string::npos, run.transcript.find("Birch Traders"));
  EXPECT_EQ(std::string::npos, run.transcript.find("Acme Supply")) << "the name range was applied";
  EXPECT_EQ(std::string::npos, run.transcript.find("Aging")) << "the directory asks nothing of aging";
  // Its window keeps its 13 rows: no room is kept for fields it does not show.
  std::istringstream screen(run.transcript.substr(0, run.transcript.find("--- end of screen ---")));
  int top = -1, bottom = -1, row = 0;
  for (std::string line; std::getline(screen, line); ++row) {
    // top is the first row with a top-left box corner, and bottom is the last row with a
    // bottom-left corner. The window's height counts both rows.
    if (top < 0 && line.find("\u250c") != std::string::npos) top = row;
    if (line.find("\u2514") != std::string::npos) bottom = row;
  }
  EXPECT_EQ(13, bottom - top + 1) << run.transcript;

  // A second run with no parameters opens the screen with the sort chosen last time. Esc leaves
  // without printing.
  const Run again = RunScripted("Esc", [&] { return RunCustVendDirectory(338, nullptr); });
  EXPECT_NE(std::string::npos, again.transcript.find("Sort by Customer Name")) << again.transcript;
  EXPECT_EQ(std::string::npos, again.transcript.find("preview:")) << "Esc runs no report";
  // The vendor directory keeps its own setting, so it still opens sorted by vendor code after the
  // customer run.
  const Run vendors = RunScripted("Esc", [&] { return RunCustVendDirectory(345, nullptr); });
  EXPECT_NE(std::string::npos, vendors.transcript.find("Sort by Vendor Code")) << vendors.transcript;
}

// --- Clean ends ------------------------------------------------------------------------------------

// No temporary index is left on any handle, and the company's files are
// closed: a record file that a handle holds cannot be renamed.
void ExpectEverythingReleased() {
  // Handles 1 to 511 are checked, and -1 from TempIndexKey means the handle holds no temporary
  // index.
  for (BtrvHandle h = 1; h < 512; ++h) EXPECT_EQ(-1, TempIndexKey(h)) << "an index is left on handle " << h;
  ExpectFilesClosed({records::kFileCustomers, records::kFileCustomerAddresses, records::kFileTerms,
                     records::kFileSalespersons});
}

// Creates thirty customers, C100 to C129, with balances of 100 to 129. Odd numbers get salesperson
// AR and even numbers get JM, giving two groups.
void AddNamedCustomers(qxtest::CompanyTest* t) {
  for (int n = 100; n < 130; ++n)
    t->Add("customers", Customer("C" + std::to_string(n), "Customer " + std::to_string(n),
                                 Json{{"salesperson", n % 2 ? "AR" : "JM"}, {"balance", n}}));
}

// Each way of selecting nothing must show message 197 exactly once and write no report.
TEST_F(DirectoryTest, NothingSelectedIsToldOnceAndWritesNoFile) {
  AddNamedCustomers(this);
  const char* cases[] = {
      "input='default' sortfld='Customer Code' sortfrom='D'",               // past every code
      "input='default' rankfld='Current Balance' rankfrom='5000'",          // every account read, none kept
      "input='default' sortfld='Salesperson' sortfrom='ZZ' sortto='ZZZ'",  // through the sort index
  };
  for (const char* params : cases) {
    Run run;
    const HtmlReport r = RunReport(338, params, &run);
    EXPECT_TRUE(r.Empty()) << params;
    // Comparing the message list as a whole also catches the message being shown twice.
    EXPECT_EQ(std::vector<int>{197}, run.messages) << params;
  }
  // Checked once after all three runs, so no run may leave an index or an open file behind.
  ExpectEverythingReleased();
}

// The Break key stops the run partway. What was printed is delivered with a stop note but without
// a total, and the run still returns 0.
TEST_F(DirectoryTest, AUserBreakEndsTheRunCleanly) {
  AddNamedCustomers(this);
  Run run;
  const HtmlReport r = RunReport(338, "input='default' sortfld='Salesperson'", &run, "Break");
  EXPECT_EQ(0, run.result);
  ASSERT_FALSE(r.Empty()) << "what was printed is delivered";
  EXPECT_TRUE(r.Contains("Report stopped by the user"));
  EXPECT_FALSE(r.Contains("Total Customers:"));
  ExpectEverythingReleased();
}

// Each spec makes the record manager fail while one named file is being read. The error box must
// name that file, no report is written, and everything must still be released.
TEST_F(DirectoryTest, ARecordManagerErrorEndsTheRunCleanly) {
  AddNamedCustomers(this);
  const struct {
    const char* spec;
    const char* file;  // named by the error box
  } cases[] = {{"fail=6:customers:4:2", "customers"}, {"fail=9:customer_addresses:3:2", "customer_addresses"}};
  for (const auto& c : cases) {
    // A spec the switch rejects would leave the case without its failure, so the test stops there.
    ASSERT_EQ(0, BtrvTestSwitch(c.spec));
    Run run;
    const HtmlReport r = RunReport(338, "input='default' sortfld='Salesperson'", &run);
    (void)BtrvTestSwitch("");  // an empty spec is always taken
    EXPECT_EQ(0, run.result) << c.spec;
    EXPECT_TRUE(r.Empty()) << c.spec << ": no file that looks like a finished report";
    EXPECT_NE(std::string::npos, run.transcript.find(c.file)) << run.transcript;
    ExpectEverythingReleased();
  }
}

// In the preview, a failure shows what was printed up to that point, marked incomplete. No total
// is printed for the shortened walk.
TEST_F(DirectoryTest, ARecordManagerErrorInThePreviewShowsWhatWasPrintedAsIncomplete) {
  AddNamedCustomers(this);
  ASSERT_EQ(0, BtrvTestSwitch("fail=6:customers:4:2"));
  const Run run = RunScripted("Esc", [] { return RunCustVendDirectory(338, "input='default' sortfld='Salesperson'"); });
  (void)BtrvTestSwitch("");  // an empty spec is always taken
  const std::vector<std::string> reports = PreviewedReports(run.transcript, "Customer/Vendor Directory");
  ASSERT_EQ(1u, reports.size()) << run.transcript;
  EXPECT_NE(std::string::npos, reports[0].find("*** The report is incomplete")) << reports[0];
  EXPECT_EQ(std::string::npos, reports[0].find("Total Customers:")) << "no total of a walk cut short";
  ExpectEverythingReleased();
}

// Parameters that cannot be read give message 2001 and produce nothing. This includes an unknown
// sort field, a vendor-only field on the customer directory, an unknown key and a date that does
// not exist. A range whose start lies after its end gives message 205 instead.
TEST_F(DirectoryTest, AParameterStringThatCannotBeReadRunsNothing) {
  AddNamedCustomers(this);
  const struct {
    const char* params;
    int message;
  } cases[] = {
      {"input='default' sortfld='Shoe Size'", 2001},
      {"input='default' sortfld='Territory'", 2001},  // a vendor field
      {"input='screen' colour='red'", 2001},
      {"input='default' rankfld='Last Sales Date' rankfrom='02/30/25'", 2001},
      {"input='default' sortfrom='Z' sortto='A'", 205},
  };
  // Each case must give exactly its one message and no report file.
  for (const auto& c : cases) {
    Run run;
    const HtmlReport r = RunReport(338, c.params, &run);
    EXPECT_TRUE(r.Empty()) << c.params;
    EXPECT_EQ(std::vector<int>{c.message}, run.messages) << c.params;
  }
}

}  // namespace
}  // namespace listingtest
