// The back-order status report (command 340): its parameter string, and
// runs through its entry over a company of back orders read back from the
// HTML file (or the transcript of a key script): both orders, ranges, the
// quantities of each line, links, the saved run, the screen and clean ends.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "listing_test_support.h"
#include "qxabase/dictionary.h"
#include "records/dictionary.h"
#include "reports/arap/backorder_params.h"
#include "reports/arap/backorder_status.h"

namespace listingtest {
namespace {

// --- The parameter string -------------------------------------------------------------------

TEST(BackorderParamString, ReadsTheKeysOfTheReport) {
  const struct {
    const char* text;
    ParseMode mode;
    bool ok;
    ParamStatus status;
    int sortBy;
    const char* first;
    const char* last;
  } cases[] = {
      {"sortby='2' cpbeg='C100' cpend='C300'", ParseMode::kStrict, true, ParamStatus::kOk, 2, "C100", "C300"},
      {"cpbeg='P-100' cpend=''", ParseMode::kStrict, true, ParamStatus::kOk, 1, "P-100", ""},
      {"cpbeg='ABCDEFGHIJKLMN'", ParseMode::kStrict, true, ParamStatus::kOk, 1, "ABCDEFGHIJKLMN", ""},
      {"cpbeg='ABCDEFGHIJKLMNO'", ParseMode::kStrict, false, ParamStatus::kValueTooLong, 1, "", ""},
      {"sortby='3'", ParseMode::kStrict, false, ParamStatus::kBadValue, 1, "", ""},
      {"sortby='customer'", ParseMode::kStrict, false, ParamStatus::kBadValue, 1, "", ""},
      {"sortby='2' colour='red'", ParseMode::kStrict, false, ParamStatus::kUnknownKey, 2, "", ""},
      {"sortby='2' colour='red' cpend='C9'", ParseMode::kLenient, true, ParamStatus::kOk, 2, "", "C9"},
  };
  for (const auto& c : cases) {
    BackorderParams p;
    // The length passed counts the terminating zero byte, as the saved-run test passes its whole
    // buffer; a first code of 14 characters is taken and one of 15 is refused with kValueTooLong.
    CBackorderParamString parser(c.text, static_cast<int>(std::strlen(c.text)) + 1);
    // Fields are checked after a failed parse too: keys read before the stop keep their values and
    // the rest keep the defaults, so "sortby='2' colour='red'" in strict mode still leaves sortBy
    // 2, while lenient mode skips colour and goes on to read cpend.
    EXPECT_EQ(c.ok, parser.ParseInto(&p, c.mode)) << c.text;
    EXPECT_EQ(c.status, parser.LastStatus()) << c.text;
    EXPECT_EQ(c.sortBy, p.sortBy) << c.text;
    EXPECT_STREQ(c.first, p.firstCode) << c.text;
    EXPECT_STREQ(c.last, p.lastCode) << c.text;
  }
}

// The input key word comes back in lower case ("SCREEN" gives "screen"), while the output path
// keeps its case and its blank exactly as written; ParseInto is called here without a mode.
TEST(BackorderParamString, TheInputIsAKeyWordAndTheOutputAPath) {
  BackorderParams p;
  const char* text = "input='SCREEN' output='Reports/Back Orders.HTM'";
  CBackorderParamString parser(text, static_cast<int>(std::strlen(text)) + 1);
  ASSERT_TRUE(parser.ParseInto(&p));
  EXPECT_STREQ("screen", p.input);
  EXPECT_STREQ("Reports/Back Orders.HTM", p.output);
}

// The writer always starts with input='usersel', writes both codes even when empty, doubles an
// apostrophe (O'NEIL becomes O''NEIL) and leaves the output out, so parsing its text gives back
// the same sort and codes with an empty output.
TEST(BackorderParamString, TheSavedRunReadsBackAsTheSameSelection) {
  BackorderParams p;
  p.sortBy = kBackorderByCustomer;
  std::strcpy(p.firstCode, "O'NEIL");
  std::strcpy(p.output, "kept.htm");
  char buffer[1024] = {};
  CReportParamString out(buffer, sizeof buffer);
  ASSERT_TRUE(WriteBackorderSavedRun(p, &out));
  EXPECT_STREQ("input='usersel' sortby='2' cpbeg='O''NEIL' cpend=''", buffer);
  BackorderParams back;
  CBackorderParamString parser(buffer, sizeof buffer);
  ASSERT_TRUE(parser.ParseInto(&back));
  EXPECT_EQ(kBackorderByCustomer, back.sortBy);
  EXPECT_STREQ("O'NEIL", back.firstCode);
  EXPECT_STREQ("", back.output) << "the output is never saved";
}

// The limit depends on the sort: an 11-character code fits in the default product order but not
// once the order is by customer, and a trailing blank is not counted, so "ABCDEFGHIJ " fits as 10
// characters.
TEST(BackorderParamString, ACustomerCodeHoldsTenCharacters) {
  BackorderParams p;
  std::strcpy(p.firstCode, "ABCDEFGHIJK");
  EXPECT_TRUE(BackorderCodesFit(p)) << "a product code of 11 characters";
  p.sortBy = kBackorderByCustomer;
  EXPECT_FALSE(BackorderCodesFit(p));
  std::strcpy(p.firstCode, "ABCDEFGHIJ ");
  EXPECT_TRUE(BackorderCodesFit(p)) << "trailing blanks do not count";
}

// --- The report -------------------------------------------------------------------------------

// Print columns of the line.
constexpr int kInvoiceX = 5, kDateX = 22, kCustomerX = 37, kProductX = 53, kOrderedX = 70, kShippedX = 85,
              kBackOrderedX = 100, kOnHandX = 115;
// Each quantity column is 11 characters wide and prints four decimals, as in "100.0000".
constexpr int kQuantityWidth = 11;

Json Product(const std::string& number, double onHand, double committed) {
  return Json{{"number", number},
              {"description", "Product " + number},
              {"productType", 1},
              {"quantityOnHand", onHand},
              {"secondQuantityOnHand", committed}};
}

// The shipped quantity is derived as ordered less back ordered, so 50 ordered with 20 back ordered
// reads back as 30.0000 shipped; every back order carries one date, so the date column is the same
// on every line.
Json BackOrder(const std::string& invoice, const std::string& product, const std::string& customer, double ordered,
               double backOrdered) {
  return Json{{"transactionNumber", invoice},
              {"productCode", product},
              {"description", "Product " + product},
              {"customerCode", customer},
              {"salesFraction", 1},
              {"date", Date(2025, 3, 10)},
              {"secondQuantity", ordered},
              {"quantity", ordered - backOrdered},
              {"backOrderedQuantity", backOrdered}};
}

class BackorderTest : public ListingTest {
 protected:
  // Command 340 is the report under test and also the command of its saved run.
  BackorderTest() : ListingTest(340) {}

  // P-100 has 100 free (120 on hand, 20 committed); P-GONE is not on file.
  void AddBackOrders() {
    Add("products", Product("P-100", 120, 20));
    Add("products", Product("P-200", 5, 0));
    Add("products", Product("P-300", 0, 0));
    for (const char* code : {"C100", "C200", "C300"}) Add("customers", Json{{"code", code}, {"name", code}});
    // Back orders are added out of invoice order so that the listing tests check the report's own
    // sorting and not the order of insertion.
    Add("back_orders", BackOrder("I-1001", "P-200", "C200", 10, 4));
    Add("back_orders", BackOrder("I-1002", "P-100", "C100", 50, 20));
    Add("back_orders", BackOrder("I-1003", "P-200", "C100", 8, 8));
    Add("back_orders", BackOrder("I-1004", "P-100", "C300", 30, 0));  // filled
    // A fractional back order of 2.5 leaves 9.5 shipped, which checks that the four decimals are
    // kept.
    Add("back_orders", BackOrder("I-1005", "P-300", "C200", 12, 2.5));
    // P-GONE has no product record, so this line has no on-hand figure.
    Add("back_orders", BackOrder("I-1006", "P-GONE", "C300", 3, 3));
  }

  HtmlReport RunReport(const std::string& params, Run* run = nullptr, const std::string& keys = "") {
    // The report runs into an HTML file that is read back; when run is given it gets the
    // transcript, messages and result, and keys is the key script fed to the run.
    return RunToFile(params, RunBackorderReport, run, keys);
  }
};

// The invoices of the report's lines, in order.
std::vector<std::string> Invoices(const HtmlReport& r) {
  std::vector<std::string> invoices;
  // Only cells that begin with "I-" count, so headings, blank lines and totals drop out and the
  // vector holds just the invoices in print order.
  for (int i = 0; i < static_cast<int>(r.lines.size()); ++i) {
    const std::string invoice = r.Cell(i, kInvoiceX, 10);
    if (invoice.rfind("I-", 0) == 0) invoices.push_back(invoice);
  }
  return invoices;
}

// In product order the groups are P-100 (I-1002), P-200 (I-1001, I-1003), P-300 (I-1005) and
// P-GONE (I-1006); by customer they are C100 (I-1002, I-1003), C200 (I-1001, I-1005) and C300
// (I-1006); I-1004 never shows because nothing is back ordered.
TEST_F(BackorderTest, EachOrderAndRangeListsItsOpenBackOrders) {
  AddBackOrders();
  const struct {
    const char* params;
    std::vector<std::string> invoices;
  } cases[] = {
      {"input='default'", {"I-1002", "I-1001", "I-1003", "I-1005", "I-1006"}},
      {"input='default' sortby='1' cpbeg='P-200' cpend='P-300'", {"I-1001", "I-1003", "I-1005"}},
      {"input='default' cpbeg='p-2' cpend='p-200'", {"I-1001", "I-1003"}},
      {"input='default' sortby='2'", {"I-1002", "I-1003", "I-1001", "I-1005", "I-1006"}},
      {"input='default' sortby='2' cpbeg='C200'", {"I-1001", "I-1005", "I-1006"}},
      {"input='default' sortby='2' cpend='C100'", {"I-1002", "I-1003"}},
      {"input='default' sortby='2' cpbeg='C2' cpend='C2ZZ'", {"I-1001", "I-1005"}},
  };
  // Both bounds are inclusive, lower-case bounds such as 'p-2' still select P-200, and an end such
  // as 'C2ZZ' takes every code from C2 up to it, so C200 is in and C300 is out.
  for (const auto& c : cases) {
    Run run;
    const HtmlReport r = RunReport(c.params, &run);
    // An empty report stops the loop at once, since comparing invoices would only repeat the
    // failure.
    ASSERT_FALSE(r.Empty()) << c.params << "\n" << run.transcript;
    EXPECT_EQ(c.invoices, Invoices(r)) << c.params;
    EXPECT_TRUE(run.messages.empty()) << c.params;
  }
}

// Worked values: I-1005 orders 12 and back orders 2.5, so it ships 9.5000; P-200 has 5 on hand and
// nothing committed, so 5.0000 prints.
TEST_F(BackorderTest, EachLineShowsWhatWasOrderedShippedAndIsOnHand) {
  AddBackOrders();
  const HtmlReport r = RunReport("input='default'");
  ASSERT_TRUE(r.Contains("Backorder Status Report"));
  EXPECT_GE(FindLine(r, "Sorted By:", "Product"), 0);
  EXPECT_GE(FindLine(r, "Invoice #", "Qty On Hand"), 0);
  const struct {
    const char* invoice;
    const char* customer;
    const char* product;
    const char* ordered;
    const char* shipped;
    const char* backOrdered;
    const char* onHand;
  } cases[] = {
      {"I-1002", "C100", "P-100", "50.0000", "30.0000", "20.0000", "100.0000"},
      {"I-1001", "C200", "P-200", "10.0000", "6.0000", "4.0000", "5.0000"},
      {"I-1005", "C200", "P-300", "12.0000", "9.5000", "2.5000", "0.0000"},
      // A back order whose product has left the file is still open.
      {"I-1006", "C300", "P-GONE", "3.0000", "0.0000", "3.0000", ""},
  };
  for (const auto& c : cases) {
    const int i = FindLine(r, c.invoice);
    ASSERT_GE(i, 0) << c.invoice;
    EXPECT_EQ("03/10/25", r.Cell(i, kDateX, 8)) << c.invoice;
    EXPECT_EQ(c.customer, r.Cell(i, kCustomerX, 10)) << c.invoice;
    EXPECT_EQ(c.product, r.Cell(i, kProductX, 14)) << c.invoice;
    EXPECT_EQ(c.ordered, r.Cell(i, kOrderedX, kQuantityWidth)) << c.invoice;
    EXPECT_EQ(c.shipped, r.Cell(i, kShippedX, kQuantityWidth)) << c.invoice;
    EXPECT_EQ(c.backOrdered, r.Cell(i, kBackOrderedX, kQuantityWidth)) << c.invoice;
    EXPECT_EQ(c.onHand, r.Cell(i, kOnHandX, kQuantityWidth)) << c.invoice;
  }
  // I-1004 has a back-ordered quantity of zero, and that is what keeps it out.
  EXPECT_EQ(-1, FindLine(r, "I-1004")) << "a filled back order never prints";
  // The back orders of one product stand together, an empty line before the next.
  const int first = FindLine(r, "I-1001"), second = FindLine(r, "I-1003");
  EXPECT_EQ(first + 1, second);
  EXPECT_EQ("", r.lines[static_cast<std::size_t>(first - 1)]);
  EXPECT_EQ("", r.lines[static_cast<std::size_t>(second + 1)]);
}

// A quantity wider than its column is never shown cut: the HTML file shows
// it whole, a page of fixed width (the preview) fills the column with '*'
// and says so under the report.
TEST_F(BackorderTest, AQuantityWiderThanItsColumnIsNeverCut) {
  // On hand of 9999999999.99 prints as 9999999999.9900 and the ordered 1234567.1234 as
  // 1234567.1234, both wider than the 11-character column.
  Add("products", Product("P-BIG", 9999999999.99, 0));
  Add("customers", Json{{"code", "C100"}, {"name", "C100"}});
  Add("back_orders", BackOrder("I-2001", "P-BIG", "C100", 1234567.1234, 1));
  const HtmlReport r = RunReport("input='default'");
  const int i = FindLine(r, "I-2001");
  ASSERT_GE(i, 0) << r.html;
  const std::string& line = r.lines[static_cast<std::size_t>(i)];
  // The shipped value 1234566.1234 is 1234567.1234 less the one back ordered, and the HTML must
  // hold all three numbers whole.
  for (const char* whole : {"1234567.1234", "1234566.1234", "9999999999.9900"})
    EXPECT_NE(std::string::npos, line.find(whole)) << line;

  // The preview shows the pages as a printer does.
  const Run run = RunScripted("", [] { return RunBackorderReport("input='default'"); });
  const std::string& text = run.transcript;
  std::string row;
  // After the loop, row holds the first line that contains I-2001, or the last line read if none
  // does, which is why the assertion follows.
  for (std::istringstream lines(text); std::getline(lines, row);)
    if (row.find("I-2001") != std::string::npos) break;
  ASSERT_NE(std::string::npos, row.find("I-2001")) << text;
  EXPECT_EQ(std::string(kQuantityWidth, '*'), row.substr(kOrderedX, kQuantityWidth)) << row;
  EXPECT_EQ(std::string(kQuantityWidth, '*'), row.substr(kOnHandX, kQuantityWidth)) << row;
  // A cut value such as 1234567.123 must never appear; the column is filled with asterisks and a
  // note under the report says so.
  EXPECT_EQ(std::string::npos, row.find("1234567.123")) << "never a shorter number: " << row;
  EXPECT_NE(std::string::npos, text.find("too wide for their columns")) << text;
}

TEST_F(BackorderTest, LinesLinkToTheInvoiceTheCustomerAndTheProduct) {
  AddBackOrders();
  const HtmlReport r = RunReport("input='default' sortby='2' cpbeg='C200'");
  const std::vector<HtmlReport::Link> links = r.LinksOn(FindLine(r, "I-1001"));
  // Links come in the order invoice, customer, product, each of kind 1, with the line's own codes
  // as parameters.
  ASSERT_EQ(3u, links.size());
  const struct {
    int command;
    const char* params;
  } expected[] = {{230, "tranno='I-1001'"}, {121, "cdno='C200'"}, {250, "cdno='P-200'"}};
  for (std::size_t k = 0; k < links.size(); ++k) {
    EXPECT_EQ(expected[k].command, links[k].command);
    EXPECT_EQ(1, links[k].kind);
    EXPECT_EQ(expected[k].params, links[k].params);
  }
  EXPECT_EQ(340, r.savedRun.command);
  // The saved run is of kind 2 and carries the text of WriteBackorderSavedRun, so the output path
  // is left out of it.
  EXPECT_EQ(2, r.savedRun.kind);
  EXPECT_EQ("input='usersel' sortby='2' cpbeg='C200' cpend=''", r.savedRun.params);
}

TEST_F(BackorderTest, TheSavedRunRunsTheReportAgainIdentically) {
  AddBackOrders();
  // The range C1 to C2ZZ takes C100 and C200, so I-1005 of C200 appears and I-1006 of C300 does
  // not.
  const std::string params = "input='default' sortby='2' cpbeg='C1' cpend='C2ZZ'";
  const Run run = RunScripted("F6 Esc Esc", [&] { return RunBackorderReport(params.c_str()); });
  const std::vector<std::string> reports = PreviewedReports(run.transcript, "Backorder");
  // With this key script the transcript must hold two previews, the first run and the one run
  // again from the saved selection, and they must match.
  ASSERT_EQ(2u, reports.size()) << run.transcript;
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_NE(std::string::npos, reports[0].find("I-1005"));
  EXPECT_EQ(std::string::npos, reports[0].find("I-1006"));
}

// --- The screen ---------------------------------------------------------------------------------

TEST_F(BackorderTest, TheScreenChoosesTheOrderAndTheRangeOfItsCodes) {
  AddBackOrders();
  // Customer order (Space on field 1), from C200, run, close the preview.
  const Run byCustomer = RunScripted("Space Down \"C200\" F10 Esc", [] { return RunBackorderReport(nullptr); });
  EXPECT_TRUE(byCustomer.messages.empty()) << byCustomer.transcript;
  EXPECT_NE(std::string::npos, byCustomer.transcript.find("I-1005")) << byCustomer.transcript;
  EXPECT_EQ(std::string::npos, byCustomer.transcript.find("I-1002")) << "C100 lies before the range";

  // F5 in the product from field lists the products; the second is chosen.
  const Run picked = RunScripted("Down F5 Down Enter F10 Esc", [] { return RunBackorderReport(nullptr); });
  EXPECT_TRUE(picked.messages.empty()) << picked.transcript;
  EXPECT_NE(std::string::npos, picked.transcript.find("I-1001")) << picked.transcript;
  EXPECT_EQ(std::string::npos, picked.transcript.find("I-1002")) << "P-100 lies before P-200";

  // A to before its from is refused where it is typed; nothing runs.
  const Run refused = RunScripted("Down \"P-300\" Down \"P-100\" F10 Esc Esc", [] { return RunBackorderReport(nullptr); });
  // Message 205 is given once where the to is typed, and no preview appears in the transcript.
  EXPECT_EQ(std::vector<int>{205}, refused.messages) << refused.transcript;
  EXPECT_EQ(std::string::npos, refused.transcript.find("preview:"));

  // A preset shows in the screen.
  const Run preset = RunScripted("Esc", [] { return RunBackorderReport("sortby='2' cpbeg='C300'"); });
  EXPECT_NE(std::string::npos, preset.transcript.find("Customer")) << preset.transcript;
  EXPECT_NE(std::string::npos, preset.transcript.find("C300")) << preset.transcript;
  EXPECT_EQ(std::string::npos, preset.transcript.find("preview:")) << "Esc runs no report";
}

// --- Nothing to print, refusals and clean ends ---------------------------------------------------

TEST_F(BackorderTest, NothingSelectedOrAnUnreadablePresetWritesNoFile) {
  // Message 197 means nothing was selected: 'Q' lies after every product code, 'A' before every
  // customer code, and P-GONE sorts after P-999; message 2001 means the preset is refused, since
  // sortby 9 is not an order and CUSTOMER-0001 is longer than a customer code can be.
  AddBackOrders();
  const struct {
    const char* params;
    int message;
  } cases[] = {
      {"input='default' cpbeg='Q'", 197},
      {"input='default' sortby='2' cpend='A'", 197},
      {"input='default' cpbeg='P-400' cpend='P-999'", 197},
      {"input='default' sortby='9'", 2001},
      {"input='default' sortby='2' cpbeg='CUSTOMER-0001'", 2001},
      {"input='default' cpbeg='P-300' cpend='P-100'", 205},
  };
  for (const auto& c : cases) {
    Run run;
    const HtmlReport r = RunReport(c.params, &run);
    EXPECT_TRUE(r.Empty()) << c.params;
    EXPECT_EQ(std::vector<int>{c.message}, run.messages) << c.params;
  }
}

TEST_F(BackorderTest, AFileWithoutOpenBackOrdersSelectsNothing) {
  // The only back order is fully shipped, so the report finds nothing open and gives 197 with no
  // file.
  Add("products", Product("P-100", 1, 0));
  Add("back_orders", BackOrder("I-1", "P-100", "C100", 5, 0));
  Run run;
  EXPECT_TRUE(RunReport("input='default'", &run).Empty());
  EXPECT_EQ(std::vector<int>{197}, run.messages);
}

void ExpectBackorderFilesClosed() {
  // The back-order, product and customer files the report opens must all be closed again after
  // every end.
  ExpectFilesClosed({records::kFileBackOrders, records::kFileProducts, records::kFileCustomers});
}

TEST_F(BackorderTest, AUserBreakEndsTheRunCleanly) {
  Add("products", Product("P-100", 1, 0));
  // Two hundred lines make sure the Break key arrives before the last line prints, so fewer than
  // 200 invoices appear.
  for (int n = 0; n < 200; ++n) Add("back_orders", BackOrder("I-" + std::to_string(2000 + n), "P-100", "C100", 2, 1));
  Run run;
  const HtmlReport r = RunReport("input='default'", &run, "Break");
  // A user break still returns 0, and the lines already printed are delivered with a note that the
  // user stopped the report.
  EXPECT_EQ(0, run.result);
  ASSERT_FALSE(r.Empty()) << "what was printed is delivered";
  EXPECT_TRUE(r.Contains("Report stopped by the user"));
  EXPECT_LT(Invoices(r).size(), 200u);
  ExpectBackorderFilesClosed();
}

TEST_F(BackorderTest, ARecordManagerErrorEndsTheRunCleanly) {
  AddBackOrders();
  const struct {
    const char* spec;
    const char* file;  // named by the error box
  } cases[] = {{"fail=6:back_orders:2:2", "back_orders"}, {"fail=5:products:2:2", "products"}};
  for (const auto& c : cases) {
    // The spec makes the record manager fail on the named file; the error box must name that file,
    // and no partly written file may look finished.
    ASSERT_EQ(0, BtrvTestSwitch(c.spec));
    Run run;
    const HtmlReport r = RunReport("input='default'", &run);
    (void)BtrvTestSwitch("");  // an empty spec is always taken
    EXPECT_EQ(0, run.result) << c.spec;
    EXPECT_TRUE(r.Empty()) << c.spec << ": no file that looks like a finished report";
    EXPECT_NE(std::string::npos, run.transcript.find(c.file)) << run.transcript;
    ExpectBackorderFilesClosed();
  }
}

TEST_F(BackorderTest, ARecordManagerErrorInThePreviewShowsWhatWasPrintedAsIncomplete) {
  AddBackOrders();
  ASSERT_EQ(0, BtrvTestSwitch("fail=6:back_orders:2:2"));
  const Run run = RunScripted("Esc", [] { return RunBackorderReport("input='default'"); });
  (void)BtrvTestSwitch("");  // an empty spec is always taken
  const std::vector<std::string> reports = PreviewedReports(run.transcript, "Backorder");
  ASSERT_EQ(1u, reports.size()) << run.transcript;
  // I-1002 prints before the failure, so the preview shows it, followed by the note that the
  // report is incomplete.
  EXPECT_NE(std::string::npos, reports[0].find("I-1002")) << "what was printed is shown";
  EXPECT_NE(std::string::npos, reports[0].find("*** The report is incomplete")) << reports[0];
  ExpectBackorderFilesClosed();
}

}  // namespace
}  // namespace listingtest
