// The shared run of the one-screen product reports: screen, walk, groups,
// totals and the close on every way out.
#include "reports/inventory/product_report_run.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "btrvc.h"
#include "qxabase/commands.h"
#include "qxabase/messages.h"
#include "records/dictionary.h"

namespace {

// Copied into the window's report id when the run opens; the selection form takes its own report
// id from that window.
constexpr const char* kReportId = "RSProdReport";

// The selection window: row 5, column 14, 14 rows by 66 columns.
constexpr int kWindowTop = 5, kWindowLeft = 14, kWindowRows = 14, kWindowCols = 66;

// A print width for amounts.
constexpr int kAmountWidth = 10;

// Indexes into totalLine_: the hidden caption, the count, then the amount.
enum TotalColumn { kTotalCaption, kTotalCount, kTotalAmount };

}  // namespace

// Starts a new page, writes the title block and then the heading block with every line centred,
// and skips one line. The font taken before the blocks is set again at the end, so the caller's
// detail font survives the heading.
void WriteStackedPageHeading(TagRepInfo* info, const char* title, std::initializer_list<std::string> lines) {
  ReportPageStart(info, 0, 1);
  const TagRepFont font = info->font;
  ReportBlockBegin(info, kFontTitle);
  ReportWriteText(info, title, kReportCentred, 1);
  ReportBlockEnd(info);
  ReportBlockBegin(info, kFontHeading);
  for (const std::string& line : lines) ReportWriteText(info, line.c_str(), kReportCentred, 1);
  ReportBlockEnd(info);
  ReportSkipLines(info, 1);
  ReportSetFont(info, &font);
}

// For example, verb "Sorted", caption "Bin ", an open from end and to text "B9" give "Sorted by
// Bin From FIRST To B9". An open end ignores whatever text the criterion holds.
std::string CriterionHeadingLine(const char* verb, const RangeCriterion& c) {
  const std::string from = c.fromEmpty ? "FIRST" : TrimText(c.fromText);
  const std::string to = c.toEmpty ? "LAST" : TrimText(c.toText);
  return std::string(verb) + " by " + TrimText(c.caption) + " From " + from + " To " + to;
}

// The stock units are divided by the unit size before formatting, and a fraction below 1 becomes a
// divisor of 1. For example, 30 stock units with fraction 12 reach the formatter as 2.5 units. A
// formatting failure yields an empty string, not partial text.
std::string ProductQuantityText(double stockUnits, int fraction, bool decimal) {
  const int divisor = FractionDivisor(fraction);
  char text[64] = {};
  if (StrFormatQuantity(text, "%11.4fF", decimal ? 1 : 0, divisor, NumDivide(stockUnits, divisor)) < 0) return "";
  return TrimText(text);
}

void SetProductQuantity(QuantityText& out, double stockUnits, int fraction, bool decimal) {
  // snprintf keeps the copy inside the 64-byte column text and always terminates it.
  std::snprintf(out, sizeof out, "%s", ProductQuantityText(stockUnits, fraction, decimal).c_str());
}

// Points the shared parameters at this frame's key buffer, record and window. InitProductRanges
// keeps these three pointers across its reset, so it may run after this constructor.
ProductRunFrame::ProductRunFrame(ProductReportParams& params) : params_(params) {
  params_.keyBuffer = keyBuffer_;
  params_.record = &record_;
  params_.window = &window_;
}

// The order matters. First the files are opened, then the window and screen, then the walk (which
// builds the index and reads the first product), then the destination, and last the report. The
// guard members undo whatever the earlier steps opened when a later step fails.
bool ProductRunFrame::Open(const ProductRunSetup& setup) {
  const int opened = setup.secondFile ? FileSetOpen(&files_, records::kFileProducts, setup.secondFile)
                                      : FileSetOpen(&files_, records::kFileProducts);
  if (opened != kStatusOk) return false;
  // Handle 0 is the product file; handle 1 is the optional second file.
  params_.fileHandle = files_.handle[0];
  params_.fileId = records::kFileProducts;

  std::snprintf(window_.reportId, sizeof window_.reportId, "%s", setup.reportId);
  // The window and the selection screen appear only for screen input; otherwise the parameters
  // already set drive the run.
  if (IsScreenOutput(params_.input)) {
    if (WinOpen(&window_, kWindowTop, kWindowLeft, setup.windowRows, kWindowCols, 1, 1, ' ', setup.windowTitle) != 0)
      return false;
    // Any nonzero answer ends the run, and Run turns 27 (Esc) into its own result of 27.
    screenResult_ = Selection();
    if (screenResult_ != 0) return false;
  }
  // ProductRunStart drops its own index and shows "nothing selected" when the walk finds no first
  // product.
  if (ProductRunStart(&params_) != kStatusOk) return false;
  if (SetProductReportDestination(&params_, &info_) != 0) return false;
  info_.lineWidth = setup.lineWidth;
  // ReportOpen returns nonzero on success, so the result is inverted into the frame's
  // true-on-success convention.
  return ReportOpen(&info_, setup.runTitle) != 0;
}

// ownParams lives in the base listed first, so it is constructed before the frame binds a
// reference to it. InitProductRanges then resets it for this menu.
ProductReportRun::ProductReportRun(const ProductReportKind& kind) : ProductRunFrame(ownParams), kind_(kind) {
  InitProductRanges(kind_.menuId, &params_);
}

// The save lambda writes nothing and the describe lambda gives an empty text, so the saved-run
// offer has nothing to keep.
int ProductReportRun::Run() {
  const ProductRunSetup setup{kind_.menuId, kReportId, kind_.windowTitle, kWindowRows, kind_.runTitle,
                              kind_.lineWidth, 0};
  // These reports keep no saved run: they always start from their screen.
  if (!Start(setup, [](CReportParamString*) { return false; }, [] { return std::string(); }))
    return ScreenResult() == 27 ? 27 : 0;

  // The caption column sits 12 columns left of the count. With countX 60 it is placed at x 48.
  totalLine_[kTotalCaption] = MakeColumn(kColumnText, "%11s", kind_.countX - 12, totalText_);
  totalLine_[kTotalCaption].hidden = 1;  // the caption is written at x 1 before the line
  totalLine_[kTotalCount] = MakeColumn(kColumnLong, "%-8d", kind_.countX, &countValue_);
  // A negative amountX puts the column at x 0 and hides it. With amountX -1 the total line shows
  // only the caption and the count.
  totalLine_[kTotalAmount] = MakeColumn(kColumnDouble, "%10.2f", std::max(kind_.amountX, 0), &totalLineAmount_);
  totalLine_[kTotalAmount].hidden = kind_.amountX < 0 ? 1 : 0;
  // The layouts are built only after Start has opened the report, because they are bound to
  // members that the run fills.
  BuildLayouts();
  const int result = PrintProducts();
  // The report is delivered before the index, the file and the window go.
  reportGuard_.Close();
  return result;
}

// --- The walk ------------------------------------------------------------------------------

int ProductReportRun::PrintProducts() {
  // The first product is already in record_, because ProductRunStart read it. Each pass tests the
  // current record and only then reads the next one.
  ProductGroups groups(params_.sortRange.fieldId);
  double groupAmount = 0;
  for (;;) {
    int key = 0;
    // A user break leaves without a subtotal or total; Run still closes the report.
    if (ReportCheckUserBreak(&info_, &key)) return 27;
    int pastEnd = 0;
    // pastEnd comes from the sort range only. Since the walk follows the sort field, the first
    // product past that range's end ends the walk.
    const bool selected = ProductPassesSelection(&params_, &pastEnd);
    if (pastEnd) break;
    double amount = 0;
    if (selected && Lists(&amount)) {
      // Only printed products carry a group: a group none of whose
      // products is printed gets no subtotal.
      if (groups.Changes(record_)) {
        // The subtotal closes the previous group before the new product is counted, so the new
        // product opens the next group.
        WriteSubtotal(groups, groupAmount);
        groups.Restart();
        groupAmount = 0;
      }
      groups.Add(record_);
      groupAmount += amount;
      totalAmount_ += amount;
      ++params_.productCount;
      // The +1 keeps a product's lines off the page's last line. For example, a product of 3 lines
      // asks whether 4 lines fit.
      if (!pageStarted_ || ReportPageFull(&info_, LinesOf() + 1)) PageHeading();
      WriteProduct();
    }
    // A read failure other than end of file has already been reported by ReadNextSelectedProduct.
    const int status = ReadNextSelectedProduct(&params_);
    if (status == kStatusEndOfFile) break;
    if (status != kStatusOk) {
      // The error box has been shown; what was printed is marked incomplete
      // and carries no total.
      EndIncompleteReport(&info_);
      return 0;
    }
  }
  // Every product was refused by the criteria or by the report's Lists, so the report is discarded
  // instead of delivered.
  if (params_.productCount == 0) {
    CommandDone();
    MsgShow(kMsgNothingSelected, 1);
    reportGuard_.Discard();
    return 0;
  }
  // The last group never meets a change of value, so its subtotal is written here.
  if (groups.Grouping() && groups.Count() > 0) WriteSubtotal(groups, groupAmount);
  WriteTotal();
  ReportNewPage(&info_);
  CommandDone();
  return 0;
}

// --- Pages -----------------------------------------------------------------------------------

void ProductReportRun::PageHeading() {
  // When a destination keeps columns, it is handed the rule layout before the heading is written.
  if (ReportColumnsActive(&info_)) ReportSetColumnLayout(&info_, RuleLayout(), 2);
  WritePageHeading(
      &info_,
      [this](TagRepInfo* info) {
        // The sort and rank captions are written as heading lines above the page title.
        WriteSortRankLines(info, params_.sortRange.caption, params_.rankRange.caption, 1);
      },
      [this](TagRepInfo* info) { ReportWriteText(info, kind_.pageTitle, kReportCentred, 1); }, nullptr);
  HeadingRows([this] { WriteColumnHeadings(); }, RuleLayout());
  // Set only after the first heading, so both the first product and a total on an empty page get a
  // heading first.
  pageStarted_ = true;
}

// --- Subtotals and totals ----------------------------------------------------------------------

void ProductReportRun::WriteSubtotal(const ProductGroups& groups, double amount) {
  // A blank group value prints as "(none)". For example, bin "B12" gives the caption "Subtotal
  // B12:".
  const std::string value = groups.Value().empty() ? "(none)" : groups.Value();
  const std::string caption = "Subtotal " + value + ":";
  WriteTotalLine(caption.c_str(), groups.Count(), amount, kind_.subtotalSkip);
}

// The grand total counts every printed product and is preceded by a single skipped line.
void ProductReportRun::WriteTotal() { WriteTotalLine("Total Products : ", params_.productCount, totalAmount_, 1); }

void ProductReportRun::WriteTotalLine(const char* caption, int count, double amount, int skip) {
  // A total is never the first line of a page: the page's heading comes
  // first, and the line is not split from the skip before it.
  if (!pageStarted_ || ReportPageFull(&info_, 5)) {
    PageHeading();
  } else if (skip > 0) {
    ReportSkipLines(&info_, skip);
  }
  // The caption is written at x 1 without a line end; the columns then finish that same line.
  ReportWriteText(&info_, caption, 1, 0);
  // The columns read these members through their bound pointers, so they must be set before the
  // write.
  countValue_ = count;
  totalLineAmount_ = amount;
  ReportWriteColumns(&info_, totalLine_.data(), 2);
}
