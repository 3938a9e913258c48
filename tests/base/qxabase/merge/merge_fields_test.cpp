// The fields of a text line: the template language's tokens, the kinds a
// merge may print, the placements of the invoice number and the item date,
// the message of a field that cannot be merged, and the values the fields
// take.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qxabase.h"
#include "qxtest/company_test.h"
#include "qxtest/transcript.h"

namespace {

// Holds the parts of a MergeField that the tests compare. The defaulted == lets whole vectors be
// compared, and the << operator prints a mismatch as {kind/id @position wwidth align eerror}.
struct Found {
  int kind, id, position, length;
  char align;
  int error;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{" << f.kind << "/" << f.id << " @" << f.position << " w" << f.length << " " << f.align << " e"
             << f.error << "}";
}

class MergeFieldsTest : public qxtest::CompanyTest {
 protected:
  void SetUp() override {
    qxtest::CompanyTest::SetUp();
    // The field table is reset in every SetUp, before Start.
    MergeFieldTableReset();
    Start("");
  }
  void TearDown() override {
    Finish();
    qxtest::CompanyTest::TearDown();
  }

  // The fields of `line` in a merge of the kinds given, and the line after it.
  std::vector<Found> Fields(const std::string& text, std::vector<int> kinds, std::string* after = nullptr,
                            std::vector<int> placed = {}) {
    MergeRun run;
    EXPECT_TRUE(MergeBegin(&run, "test.txt"));
    // The kind list handed to MergeSourcesOpenList ends with -1. `kinds` is taken by value, so
    // appending the -1 leaves the caller's list unchanged.
    kinds.push_back(-1);
    EXPECT_EQ(0, MergeSourcesOpenList(&run, 1, kinds.data()));
    // Positions are registered before the scan begins, so the invoice number and date tokens found
    // at these positions are reported as fields.
    for (int p : placed) FormLayoutTokenPos(&run, p, text.c_str());
    // MergeFieldNext blanks tokens in the buffer it is given, so the line is copied into a
    // writable, null-terminated vector; `after` reads the blanked result from it.
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    std::vector<Found> found;
    MergeField f;
    while (MergeFieldNext(&run, kMergeFill, line.data(), &f))
      found.push_back({f.kind, f.id, f.position, f.length, f.align, f.error});
    if (after) *after = line.data();
    MergeEnd(&run);
    return found;
  }
};

// A statement may merge kinds 1, 2, 4, 9 and 10, while a letter may merge only 1 and 4. Fields of
// kinds 2 and 9 in a letter are therefore flagged.
const std::vector<int> kStatements = {1, 2, 4, 9, 10};
const std::vector<int> kLetters = {1, 4};

TEST_F(MergeFieldsTest, TokensNameAFieldItsWidthAndItsAlignment) {
  struct Case {
    const char* line;
    std::vector<Found> fields;
  };
  // In "  {AMOUNT:10R} {BALANCE}", the amount token starts at 2 with width 10, aligned R.
  // {BALANCE} starts at 15, after twelve token characters and a space, and takes its own width 12
  // and alignment N. A width of 0 or 300, or letters after the colon, make a bad token.
  const Case cases[] = {
      {"{NAME}", {{1, 21, 0, 40, 'L', 0}}},
      {"Dear {name},", {{1, 21, 5, 40, 'L', 0}}},  // names in any case
      {"  {AMOUNT:10R} {BALANCE}", {{9, 4, 2, 10, 'R', 0}, {4, 22, 15, 12, 'N', 0}}},
      {"{CODE:12}{ZIP:C}", {{1, 20, 0, 12, 'L', 0}, {1, 28, 9, 10, 'C', 0}}},
      {"{ NAME} {1} 50% {", {}},  // a "{" without a letter after it is text
      {"{NOSUCH}", {{0, 0, 0, 0, 'L', kMergeErrorUnknown}}},
      {"{NAME", {{0, 0, 0, 0, 'L', kMergeErrorBadToken}}},
      {"{NAME:0}", {{0, 0, 0, 0, 'L', kMergeErrorBadToken}}},
      {"{NAME:abc}", {{0, 0, 0, 0, 'L', kMergeErrorBadToken}}},
      {"{NAME:300}", {{0, 0, 0, 0, 'L', kMergeErrorBadToken}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fields, Fields(c.line, kStatements)) << c.line;
  std::string after;
  // Each token becomes as many spaces as it had characters. {NAME} has six, so eight spaces
  // separate To and at.
  Fields("To {NAME} at {CODE}.", kLetters, &after);
  EXPECT_EQ("To        at       .", after) << "every token is blanked where it stood";
}

TEST_F(MergeFieldsTest, ALetterCannotPrintTheStatementsFields) {
  // Both fields are still found with their kind, id and width, but are marked kMergeErrorNotHere
  // because kinds 9 and 2 are not letter kinds.
  EXPECT_EQ((std::vector<Found>{{9, 4, 0, 12, 'N', kMergeErrorNotHere}, {2, 1, 9, 40, 'L', kMergeErrorNotHere}}),
            Fields("{AMOUNT} {COMPANY}", kLetters));
}

TEST_F(MergeFieldsTest, TheInvoiceNumberAndDatePrintWhereTheyArePlaced) {
  const std::string line = "{DS} {INV_NO} paid: {INV_NO} {AMOUNT}";
  // With no positions placed, neither {DS} nor {INV_NO} comes back; only {AMOUNT}, at 29, does.
  EXPECT_EQ((std::vector<Found>{{9, 4, 29, 12, 'N', 0}}), Fields(line, kStatements)) << "nothing placed";
  int first = 0, second = 0, date = 0;
  ASSERT_EQ(1, FormLayoutTokenFind("{INV_NO", line.c_str(), &first));
  // FormLayoutTokenFind searches from the position it is given. Starting one past the first hit
  // (5) therefore finds the second {INV_NO} at 20, and {ds} matches {DS} at 0 regardless of case.
  second = first + 1;
  ASSERT_EQ(1, FormLayoutTokenFind("{INV_NO", line.c_str(), &second));
  ASSERT_EQ(1, FormLayoutTokenFind("{ds", line.c_str(), &date));
  EXPECT_EQ(5, first);
  EXPECT_EQ(20, second);
  EXPECT_EQ(0, date);
  // Only placed tokens are reported: {DS} at 0 as id 2, and the second {INV_NO} at 20 as id 3. The
  // first {INV_NO}, at 5, was not placed and is still skipped.
  EXPECT_EQ((std::vector<Found>{{9, 2, 0, 8, 'L', 0}, {9, 3, 20, 10, 'L', 0}, {9, 4, 29, 12, 'N', 0}}),
            Fields(line, kStatements, nullptr, {date, second}));
}

TEST_F(MergeFieldsTest, AFieldInErrorIsShownOncePerLineWithItsTextAndLine) {
  MergeRun run;
  ASSERT_TRUE(MergeBegin(&run, "statement.txt"));
  MergeLineEnd(&run, 1, kMergeErrorUnknown, 7, 0, "{BALANSE}");
  // Repeating the same field on the same line adds no message, so the three calls yield two
  // messages, 2621 and 2622.
  MergeLineEnd(&run, 1, kMergeErrorUnknown, 7, 0, "{BALANSE}");
  MergeLineEnd(&run, 1, kMergeErrorNotHere, 9, 0, "{AMOUNT}");
  // Finish ends the run so that its transcript can be read, and Start("") opens another for
  // TearDown.
  const std::string t = qxtest::Flat(Finish());
  EXPECT_EQ((std::vector<int>{2621, 2622}), qxtest::MessageNumbers(t));
  EXPECT_NE(std::string::npos, t.find("The text statement.txt cannot be merged: line 7 holds the field {BALANSE}"));
  EXPECT_NE(std::string::npos, t.find("line 9 holds the field {AMOUNT}"));
  Start("");
}

TEST_F(MergeFieldsTest, ValuesOfTheRecordTheSummaryAndTheItem) {
  MergeAccount account;
  std::snprintf(account.record.code, sizeof account.record.code, "C100");
  // The two spaces inside the name are there to show that MergeHardBlanks replaces each space on
  // its own.
  std::snprintf(account.record.name, sizeof account.record.name, "Lake  View Farms");
  std::snprintf(account.record.zipCode, sizeof account.record.zipCode, "983701234");
  std::snprintf(account.closingLine, sizeof account.closingLine, "Lakeside, WA 98370");
  MergeRun run;
  ASSERT_TRUE(MergeBegin(&run, "x"));
  run.account = &account;
  CustVendAccountBlock summary{};
  summary.closingBalance = 1234567.5;
  summary.pastDue3 = -12.345;
  summary.asOfDate = DateMake(2025, 3, 31);
  StatementItem item;
  item.line.amount = -50;
  item.line.lineType = 'T';
  item.invoiceBalance = 148;
  const char messages[98] = {};
  auto field = [](int kind, int id, int length) {
    MergeField f;
    f.kind = kind;
    f.id = id;
    f.length = length;
    return f;
  };
  char text[64];
  MergeField f = field(1, 21, 40);
  EXPECT_TRUE(MergeFieldFromRecord(&run, text, f.length, &f));
  EXPECT_STREQ("Lake  View Farms", text);
  MergeHardBlanks(text);
  // Every space becomes byte 0xB7. The literal is split so that the hex escape stops before the F
  // of Farms.
  EXPECT_STREQ("Lake\xB7\xB7View\xB7" "Farms", text);
  f = field(1, 28, 10);
  EXPECT_TRUE(MergeFieldFromRecord(&run, text, f.length, &f));
  // The nine-digit zip code 983701234 prints with a dash after its first five digits.
  EXPECT_STREQ("98370-1234", text);
  f = field(1, 25, 31);
  EXPECT_FALSE(MergeFieldFromRecord(&run, text, f.length, &f)) << "no contact: the field is missing";
  EXPECT_STREQ("", text);
  f = field(1, 21, 4);
  MergeFieldFromRecord(&run, text, f.length, &f);
  EXPECT_STREQ("Lake", text) << "a value is cut to its field's width";
  f = field(4, 8, 40);
  MergeFieldCompute(text, f.length, &account, &summary, &f);
  EXPECT_STREQ("Lakeside, WA 98370", text);
  f = field(4, 22, 12);
  MergeFieldCompute(text, f.length, &account, &summary, &f);
  // 1234567.5 prints with two decimals and no separators, ten characters in a field 12 wide. At
  // width 8 those ten characters do not fit, so the field is filled with eight stars.
  EXPECT_STREQ("1234567.50", text);
  f = field(4, 22, 8);
  MergeFieldCompute(text, f.length, &account, &summary, &f);
  EXPECT_STREQ("********", text) << "an amount too wide for its field never prints cut";
  f = field(4, 26, 12);
  MergeFieldCompute(text, f.length, &account, &summary, &f);
  // pastDue3, -12.345, prints rounded to two decimals.
  EXPECT_STREQ("-12.35", text);
  f = field(4, 6, 18);
  MergeFieldCompute(text, f.length, &account, &summary, &f);
  EXPECT_STREQ("March 31, 2025", text);
  f = field(9, 1, 10);
  MergeFieldAmount(text, f.length, &summary, messages, &item, &f);
  // An item whose lineType is 'T' shows Discount in field 9/1.
  EXPECT_STREQ("Discount", text);
  f = field(9, 8, 12);
  MergeFieldAmount(text, f.length, &summary, messages, &item, &f);
  // The item amount of -50 appears as 50.00 in the payment column (9/8), and nothing in the
  // charges column (9/7).
  EXPECT_STREQ("50.00", text) << "a payment column shows what lowers the balance";
  f = field(9, 7, 12);
  MergeFieldAmount(text, f.length, &summary, messages, &item, &f);
  EXPECT_STREQ("", text) << "and the charges column nothing";
  MergeEnd(&run);
}

}  // namespace
