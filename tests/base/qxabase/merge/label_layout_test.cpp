// The label stocks: their published sizes laid out in lines and print
// columns by font, the company's corrections, a layout that cannot be
// printed, and the form settings over the installation's defaults.
#include <cstring>
#include <string>
#include <vector>

#include "qxabase.h"
#include "qxtest/company_test.h"

namespace {

using fixture::Json;

// Each case starts with Start("") after the base set-up and ends with Finish() before the base
// tear-down. Any message a case raises is therefore collected in between. A case that reads its
// messages calls Finish() itself, then Start("") again, so that TearDown still has a run to
// finish.
class LabelLayoutTest : public qxtest::CompanyTest {
 protected:
  void SetUp() override {
    qxtest::CompanyTest::SetUp();
    Start("");
  }
  void TearDown() override {
    Finish();
    qxtest::CompanyTest::TearDown();
  }
  // Writes the company unless written_ is already set, then runs LettersLayoutStep and
  // CustVendOptionsStep on the same block, in that order. The entry starts zeroed, so smallFonts
  // is its only field set before the options step fills in the layout of `stock`.
  LabelStockEntry Entry(int stock, bool small, LabelLayoutBlock* block) {
    if (!written_) WriteCompany();
    EXPECT_EQ(0, LettersLayoutStep(0, block));
    LabelStockEntry e{};
    e.smallFonts = small ? 1 : 0;
    EXPECT_EQ(0, CustVendOptionsStep(&e, stock, block));
    return e;
  }
  // The print column of each label across.
  static std::vector<int> Columns(LabelStockEntry e) {
    std::vector<int> x;
    for (int p = 1; p <= e.across; ++p) {
      // `e` is a copy, so setting each position here leaves the caller's entry as it was.
      // Positions run from 1 to across: for stock 3, positions 1, 2 and 3 give columns 0, 28 and
      // 55.
      e.position = static_cast<std::int16_t>(p);
      x.push_back(LetterLineStart(&e));
    }
    return x;
  }
};

TEST_F(LabelLayoutTest, PublishedSizesInLinesAndColumns) {
  struct Case {
    int stock;
    bool small;
    int across, width, top, height, lines, rows;
    std::vector<int> columns;
  };
  // Each row is one stock at normal or small fonts, so the columns list has one entry per label
  // across. Stock 4 at small fonts shows the effect of the font: its width grows from 26 to 44,
  // and its columns step by 47 (3, 50, 97) instead of by 27 or 28.
  const Case cases[] = {
      {0, false, 1, 35, 0, 6, 5, 11, {0}},             // 3 1/2 x 15/16, continuous
      {3, false, 3, 25, 0, 6, 5, 11, {0, 28, 55}},     // 4144, three across
      {4, false, 3, 26, 3, 6, 6, 10, {2, 29, 57}},     // 5160 at 10 an inch
      {4, true, 3, 44, 3, 6, 6, 10, {3, 50, 97}},      // 5160 condensed
      {6, false, 2, 40, 5, 8, 8, 7, {2, 44}},          // 5162
  };
  for (const Case& c : cases) {
    LabelLayoutBlock block;
    const LabelStockEntry e = Entry(c.stock, c.small, &block);
    EXPECT_EQ(c.across, e.across) << c.stock;
    EXPECT_EQ(c.width, e.width) << c.stock;
    EXPECT_EQ(c.top, e.top) << c.stock;
    EXPECT_EQ(c.height, e.height) << c.stock;
    EXPECT_EQ(c.lines, e.lines) << c.stock;
    EXPECT_EQ(c.rows, e.rows) << c.stock;
    EXPECT_EQ(c.columns, Columns(e)) << c.stock;
    // Every published layout passes LettersLayoutTest with a nonzero result, unlike the layouts in
    // LayoutsThatCannotBePrinted.
    EXPECT_NE(0, LettersLayoutTest(&e)) << c.stock;
  }
  LabelLayoutBlock block;
  Entry(0, false, &block);
  // The names run in stock number order, so the fifth name, Avery 5160 Laser, is stock 4, whose
  // title is checked below as 5160.
  EXPECT_STREQ("\x01Standard Label,Avery 4010 Dot Matrix,Avery 4011 Dot Matrix,Avery 4144 Dot Matrix,"
               "Avery 5160 Laser,Avery 5161 Laser,Avery 5162 Laser",
               block.choices);
  EXPECT_STREQ("5160", block.titles[4]);
}

TEST_F(LabelLayoutTest, TheCompanysCorrectionReplacesThePublishedLayout) {
  // Entry 0 of stocks in the 0LabelLayouts settings record corrects stock 0. The expectations
  // below bear out the units: pitchDown 150 is 1.5 inches and becomes a height of 9 lines, six to
  // the inch, and pitchAcross 320 puts the second label at column 32, ten to the inch.
  Add("settings", Json{{"key", "0LabelLayouts"},
                       {"stocks", Json::array({Json{{"across", 2}, {"width", 300}, {"height", 100},
                                                    {"pitchAcross", 320}, {"pitchDown", 150}}})}});
  LabelLayoutBlock block;
  const LabelStockEntry e = Entry(0, false, &block);
  EXPECT_EQ(2, e.across);
  EXPECT_EQ(9, e.height) << "1.5 inches from row to row";
  EXPECT_EQ(7, e.rows) << "continuous forms: as many rows as a page holds";
  EXPECT_EQ((std::vector<int>{0, 32}), Columns(e));
  // Beside the correction, published[0] keeps the uncorrected width of stock 0, 350, the 3 1/2
  // inches of the published size.
  EXPECT_EQ(350, block.published[0].width) << "the published size is kept beside it";
}

records::LabelLayout Layout(int across, int rows, int width, int height, int pitchAcross, int pitchDown, int top,
                           int left) {
  // The record is value-initialized, so any field this helper does not set stays zero.
  records::LabelLayout l{};
  l.across = static_cast<std::int16_t>(across);
  l.rows = static_cast<std::int16_t>(rows);
  l.width = static_cast<std::int16_t>(width);
  l.height = static_cast<std::int16_t>(height);
  l.pitchAcross = static_cast<std::int16_t>(pitchAcross);
  l.pitchDown = static_cast<std::int16_t>(pitchDown);
  l.top = static_cast<std::int16_t>(top);
  l.left = static_cast<std::int16_t>(left);
  return l;
}

TEST_F(LabelLayoutTest, LayoutsThatCannotBePrinted) {
  struct Case {
    const char* name;
    records::LabelLayout layout;
    bool small;
  };
  // The first four cases share width 263, pitch 275, top 50 and left 19, and differ only in
  // across, rows or width. The last case is a single label 200 high on a pitch of 100.
  const Case cases[] = {
      {"wider than the page", Layout(4, 10, 263, 100, 275, 100, 50, 19), false},
      {"rows below the page", Layout(3, 12, 263, 100, 275, 100, 50, 19), false},
      {"labels across overlap", Layout(2, 10, 400, 100, 300, 100, 50, 19), false},
      {"no labels across", Layout(0, 10, 263, 100, 275, 100, 50, 19), false},
      {"higher than its pitch", Layout(1, 0, 350, 200, 350, 100, 0, 0), false},
  };
  for (const Case& c : cases) {
    LabelLayoutBlock block;
    Entry(0, c.small, &block);
    // The bad layout replaces the one the block holds for stock 0 after Entry, so the next
    // CustVendOptionsStep takes it up.
    block.layouts[0] = c.layout;
    LabelStockEntry e{};
    ASSERT_EQ(0, CustVendOptionsStep(&e, 0, &block));
    EXPECT_EQ(0, LettersLayoutTest(&e)) << c.name;
    // CustVendOptionsStep2 refuses the layout with a nonzero result. Each refusal adds one
    // message, 2601, which is counted after the loop.
    EXPECT_NE(0, CustVendOptionsStep2(0, 1, &e, &block)) << c.name;
  }
  // There are five cases, so there are five messages numbered 2601. Finish ends the run so that
  // they can be read, and Start("") opens a new run for TearDown.
  EXPECT_EQ(std::vector<int>(5, 2601), qxtest::MessageNumbers(Finish()));
  Start("");
}

TEST_F(LabelLayoutTest, FormSettingsOverTheDefaults) {
  FormSettings s{};
  if (!written_) WriteCompany();
  // Before any 0MergeForms record exists, LabelsPrintStep fills `s` from the installation's
  // defaults: the label text labels.txt and closingLine 0.
  ASSERT_EQ(0, LabelsPrintStep(0, &s));
  char name[33] = {};
  EXPECT_EQ(0, StatementOptionText(kTextLabels, name, &s));
  EXPECT_STREQ("labels.txt", name);
  EXPECT_EQ(0, s.closingLine);
  // The texts map in order onto the statement page, the invoice and the customer letter, as the
  // checks below show. A plain name replaces the default; an empty name or ../bad leaves the
  // default in place.
  Add("settings", Json{{"key", "0MergeForms"},
                       {"closingLine", "Y"},
                       {"lettersSamePage", "Y"},
                       {"texts", Json::array({"own-statement.txt", "", "../bad"})}});
  // The company is written again so that the new record is there when LabelsPrintStep reads it.
  WriteCompany();
  ASSERT_EQ(0, LabelsPrintStep(0, &s));
  EXPECT_EQ(1, s.closingLine);
  EXPECT_EQ(1, s.lettersSamePage);
  EXPECT_EQ(0, s.addressApart);
  StatementTextNames names;
  EXPECT_EQ(0, StatementOption140(kTextStatementPage, &names, &s));
  EXPECT_STREQ("own-statement.txt", names.page);
  EXPECT_STREQ("statement-invoice.txt", names.invoice) << "an empty name keeps the default";
  EXPECT_EQ(0, StatementOptionText(kTextCustomerLetter, name, &s));
  EXPECT_STREQ("customer-letter.txt", name) << "a name that is not a file name keeps the default";
}

TEST_F(LabelLayoutTest, ARewriteKeepsTheBytesItDoesNotChange) {
  Add("settings", Json{{"key", "0Statements"}, {"lines", Json::array({"zero", "one", "two"})}});
  WriteCompany();
  BtrvHandle h = 0;
  ASSERT_EQ(0, BtrvOpen(&h, FilePathGet(records::kFileSettings), kOpenNormal, 0));
  // The callback receives the image of the record. It changes only the third line; the four bytes
  // copied include the terminating null.
  auto change = [](void* image, void*) {
    std::memcpy(static_cast<records::StatementsRecord*>(image)->lines[2], "TWO", 4);
  };
  ASSERT_EQ(0, SettingsRecordRewrite(h, "0Statements", sizeof(records::StatementsRecord), change, nullptr));
  // A record the company does not have yet is made.
  ASSERT_EQ(0, SettingsRecordRewrite(h, "0LabelLayouts", sizeof(records::LabelLayoutsRecord),
                                     [](void* image, void*) {
                                       static_cast<records::LabelLayoutsRecord*>(image)->stocks[1].across = 2;
                                     },
                                     nullptr));
  // The case is done with the file: closing it changes nothing it checks.
  (void)BtrvClose(h);
  records::StatementsRecord s{};
  ASSERT_EQ(0, SystemRecordGet(sizeof s, "0Statements", &s));
  EXPECT_STREQ("zero", s.lines[0]);
  EXPECT_STREQ("one", s.lines[1]);
  EXPECT_STREQ("TWO", s.lines[2]);
  records::LabelLayoutsRecord l{};
  ASSERT_EQ(0, SystemRecordGet(sizeof l, "0LabelLayouts", &l));
  EXPECT_EQ(2, l.stocks[1].across);
  // The key is compared over 15 bytes because it is stored as the name padded with spaces, two of
  // them after 0LabelLayouts.
  EXPECT_EQ(0, std::memcmp(l.key, "0LabelLayouts  ", 15));
}

}  // namespace
