// The text-editing window.
#include "ravadodo/text_edit.h"

#include <algorithm>

#include "internal.h"
#include "ravadodo/keys.h"
#include "ravadodo/screen.h"
#include "ravadodo/window.h"

namespace rv {
namespace {

// Ctrl+Y arrives as control code 25; Run maps it to DeleteLine.
constexpr KeyCode kKeyCtrlY = 25;

// Works on a copy of the edit's lines and moves them back only when Run ends with F10, so Esc
// leaves edit->lines untouched. The copy is never empty, and after each Clamp the cursor stands
// within it: row_ in 0..LineCount()-1, col_ in 0..LineLength().
class TextEditRunner {
 public:
  explicit TextEditRunner(TextEdit* edit) : e_(edit), lines_(edit->lines) {
    // An empty text still gets one empty line, so Line() is valid at row 0 from the start.
    if (lines_.empty()) lines_.emplace_back();
  }

  int Run();

 private:
  std::string& Line() { return lines_[static_cast<std::size_t>(row_)]; }
  int LineLength() const { return static_cast<int>(lines_[static_cast<std::size_t>(row_)].size()); }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  void Clamp();
  void Scroll();
  void Draw();
  void Type(unsigned char ch);
  void Split();
  void Backspace();
  void Delete();
  void DeleteLine();

  TextEdit* e_;
  std::vector<std::string> lines_;
  Window box_{};
  WindowImpl* w_ = nullptr;
  int row_ = 0, col_ = 0;     // the cursor in the text
  int top_ = 0, first_ = 0;   // the first line and column shown
  int visibleRows_ = 1, visibleCols_ = 1;
  bool overwrite_ = false;
  bool changed_ = false;
};

// Run calls this after every key, so key handlers may move row_ past either end (PgUp, Up on the
// first line) and leave the fix to it. Moving down from column 10 onto a 4-character line puts the
// cursor at column 4.
void TextEditRunner::Clamp() {
  row_ = std::clamp(row_, 0, LineCount() - 1);
  col_ = std::clamp(col_, 0, LineLength());
}

// Moves the view just far enough to show the cursor: with 5 visible rows, top_ 0 and row_ 7, top_
// becomes 3.
void TextEditRunner::Scroll() {
  if (row_ < top_) top_ = row_;
  if (row_ >= top_ + visibleRows_) top_ = row_ - visibleRows_ + 1;
  if (col_ < first_) first_ = col_;
  if (col_ >= first_ + visibleCols_) first_ = col_ - visibleCols_ + 1;
}

// Text rows start at grid row 1 and column 1, inside the frame. Each row is blanked first, so a
// shorter line leaves no trace of an older one.
void TextEditRunner::Draw() {
  Scroll();
  CellGrid& g = w_->grid;
  for (int i = 0; i < visibleRows_; ++i) {
    const int r = 1 + i;
    g.Fill(r, 1, visibleCols_, ' ', CellAttr::kField);
    const int line = top_ + i;
    if (line >= LineCount()) continue;
    const std::string& text = lines_[static_cast<std::size_t>(line)];
    if (first_ < static_cast<int>(text.size()))
      g.Put(r, 1, std::string_view(text).substr(static_cast<std::size_t>(first_)), CellAttr::kField, visibleCols_);
  }
  // The status goes into the frame's bottom line when DrawFrame runs next.
  w_->status = "Line " + std::to_string(row_ + 1) + " Col " + std::to_string(col_ + 1) + (overwrite_ ? " Ovr" : "");
  DrawFrame(*w_);
  // Cursor on screen: window origin, plus 1 for the frame, plus the cursor's offset inside the
  // view.
  SetCursor(w_->top + 1 + row_ - top_, w_->left + 1 + col_ - first_);
}

// Overwrite replaces only characters within the line. At the end of the line it inserts instead,
// and so obeys maxLineLength. A refused insert leaves the line and cursor unchanged.
void TextEditRunner::Type(unsigned char ch) {
  std::string& line = Line();
  if (overwrite_ && col_ < LineLength()) {
    line[static_cast<std::size_t>(col_)] = static_cast<char>(ch);
  } else {
    if (LineLength() >= e_->maxLineLength) return;
    line.insert(line.begin() + col_, static_cast<char>(ch));
  }
  ++col_;
  changed_ = true;
}

void TextEditRunner::Split() {
  // Refused when the text already has maxLines lines. The part right of the cursor becomes the new
  // line.
  if (LineCount() >= e_->maxLines) return;
  std::string rest = Line().substr(static_cast<std::size_t>(col_));
  Line().erase(static_cast<std::size_t>(col_));
  lines_.insert(lines_.begin() + row_ + 1, rest);
  ++row_;
  col_ = 0;
  changed_ = true;
}

// At column 0 the line joins the one above, unless together they exceed maxLineLength. "abc" above
// "de" gives "abcde", with the cursor at column 3, the join.
void TextEditRunner::Backspace() {
  if (col_ > 0) {
    Line().erase(static_cast<std::size_t>(col_ - 1), 1);
    --col_;
    changed_ = true;
    return;
  }
  if (row_ == 0) return;
  const std::string& above = lines_[static_cast<std::size_t>(row_ - 1)];
  if (above.size() + Line().size() > static_cast<std::size_t>(e_->maxLineLength)) return;
  const int join = static_cast<int>(above.size());
  lines_[static_cast<std::size_t>(row_ - 1)] += Line();
  lines_.erase(lines_.begin() + row_);
  --row_;
  col_ = join;
  changed_ = true;
}

// At the end of a line the next line is joined onto it, under the same length limit as Backspace.
void TextEditRunner::Delete() {
  if (col_ < LineLength()) {
    Line().erase(static_cast<std::size_t>(col_), 1);
    changed_ = true;
    return;
  }
  if (row_ + 1 >= LineCount()) return;
  const std::string& below = lines_[static_cast<std::size_t>(row_ + 1)];
  if (below.size() + Line().size() > static_cast<std::size_t>(e_->maxLineLength)) return;
  Line() += below;
  lines_.erase(lines_.begin() + row_ + 1);
  changed_ = true;
}

void TextEditRunner::DeleteLine() {
  // The only line is emptied instead of removed, keeping at least one line. It counts as a change
  // only if it held text.
  if (LineCount() == 1) {
    if (!Line().empty()) changed_ = true;
    Line().clear();
  } else {
    lines_.erase(lines_.begin() + row_);
    changed_ = true;
  }
  // After removing the last line, row_ points one past the end; Clamp brings it back.
  Clamp();
}

int TextEditRunner::Run() {
  Ui& ui = State();
  // The box is at least 4 by 20 and at most the screen.
  const int rows = std::clamp(e_->rows, 4, ui.screen.rows);
  const int cols = std::clamp(e_->cols, 20, ui.screen.cols);
  w_ = OpenPopup(&box_, e_->top, e_->left, rows, cols, e_->title ? e_->title : "");
  // The visible text area is the grid less one frame cell on each side.
  visibleRows_ = std::max(1, w_->grid.rows - 2);
  visibleCols_ = std::max(1, w_->grid.cols - 2);
  w_->legend = "F10 Save  Esc Cancel  Ctrl+Y Delete line  Ins Overwrite";
  // The legend goes in the frame only if it fits with 4 cells to spare.
  w_->legendInFrame = static_cast<int>(w_->legend.size()) + 4 <= w_->grid.cols;
  Draw();
  if (Transcribing()) TranscriptScreen(e_->title ? e_->title : "text");
  int result = -1;
  // Runs until a key sets the result: 0 saves, 27 cancels.
  while (result < 0) {
    Draw();
    const KeyCode key = KeyRead();
    switch (key) {
      case kKeyF10: result = 0; break;
      case kKeyEsc: case kKeyClose: result = 27; break;
      case kKeyUp: --row_; break;
      case kKeyDown: ++row_; break;
      case kKeyLeft:
        if (col_ > 0) {
          --col_;
        } else if (row_ > 0) {
          --row_;
          col_ = LineLength();
        }
        break;
      case kKeyRight:
        if (col_ < LineLength()) {
          ++col_;
        } else if (row_ + 1 < LineCount()) {
          ++row_;
          col_ = 0;
        }
        break;
      case kKeyHome: col_ = 0; break;
      case kKeyEnd: col_ = LineLength(); break;
      case kKeyPgUp: row_ -= visibleRows_; break;
      case kKeyPgDn: row_ += visibleRows_; break;
      case kKeyCtrlHome: row_ = 0; col_ = 0; break;
      case kKeyCtrlEnd: row_ = LineCount() - 1; col_ = 0; break;
      case kKeyIns: overwrite_ = !overwrite_; break;
      case kKeyEnter: Split(); break;
      case kKeyBackspace: Backspace(); break;
      case kKeyDel: Delete(); break;
      case kKeyCtrlY: DeleteLine(); break;
      // Tab types two spaces through Type, so each obeys overwrite mode and the length limit.
      case kKeyTab:
        for (int i = 0; i < 2; ++i) Type(' ');
        break;
      default:
        // Only codes 32 to 255 are typed; any other unhandled key does nothing.
        if (key >= 32 && key < 256) Type(static_cast<unsigned char>(key));
        break;
    }
    Clamp();
  }
  Draw();
  if (Transcribing()) {
    TranscriptScreen(e_->title ? e_->title : "text");
    TranscriptLine(std::string("text window: ") + (result == 0 ? "saved" : "cancelled"));
  }
  ClosePopup(&box_);
  SetCursor(-1, -1);
  // Only a save hands the lines back and reports whether they changed; a cancel always reports no
  // change.
  if (result == 0) {
    e_->changed = changed_;
    e_->lines = std::move(lines_);
  } else {
    e_->changed = false;
  }
  return result;
}

}  // namespace
}  // namespace rv

// A null edit and any exception both end as a cancel, 27.
int TextEditRun(TextEdit* edit) {
  if (edit == nullptr) return 27;
  try {
    rv::TextEditRunner runner(edit);
    return runner.Run();
  } catch (...) {
    return 27;
  }
}
