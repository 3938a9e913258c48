// Windows: framed rectangles stacked over the main window.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "ravadodo/screen.h"
#include "ravadodo/window.h"

namespace rv {

namespace {

// Frame cells for the corners and edges. A frame of 2 draws kDouble; any other nonzero frame draws
// kSingle.
struct FrameChars {
  unsigned char tl, tr, bl, br, h, v;
};
constexpr FrameChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// Copies at most size-1 bytes and always ends the result with a zero. A null source gives an empty
// string.
void CopyText(char* dst, std::size_t size, const char* src) {
  if (!dst || size == 0) return;
  std::size_t n = src ? std::min(std::strlen(src), size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

// A window asked to stand at or before the origin, with at least the screen's size, fills the
// screen. Any other is trimmed to the screen and clamped inside it. It counts as centred if, after
// trimming, it stands at the centre: on a 25 by 80 screen, 10 rows by 40 columns at 7, 20. The
// asked position is kept so RelayoutWindows can return the window to it.
WindowImpl* Make(Window* block, WinKind kind, int top, int left, int rows, int cols, int frame,
                 int shadow, int fill) {
  Ui& ui = State();
  const bool fills = top <= 0 && left <= 0 && rows >= ui.screen.rows && cols >= ui.screen.cols;
  const int askedTop = top, askedLeft = left;
  rows = std::min(rows, ui.screen.rows);
  cols = std::min(cols, ui.screen.cols);
  const bool centred = !fills && top == (ui.screen.rows - rows) / 2 && left == (ui.screen.cols - cols) / 2;
  top = std::clamp(top, 0, ui.screen.rows - rows);
  left = std::clamp(left, 0, ui.screen.cols - cols);
  auto* w = new WindowImpl;
  w->askedTop = askedTop;
  w->askedLeft = askedLeft;
  w->centred = centred;
  w->fillsScreen = fills;
  w->owner = block;
  w->kind = kind;
  w->top = top;
  w->left = left;
  w->frame = frame;
  w->shadow = shadow;
  // A fill outside 1..255 becomes a blank.
  w->fill = static_cast<unsigned char>(fill > 0 && fill < 256 ? fill : ' ');
  w->serial = ui.nextSerial++;
  w->grid.Resize(rows, cols, Cell{w->fill, CellAttr::kNormal});
  // The back of ui.windows is the front window; WinTop and RelayoutWindows search from the back.
  ui.windows.push_back(w);
  if (block) block->impl = w;
  return w;
}

// Takes the window off the stack and detaches any form before the owner's link is cleared and the
// window deleted.
void Destroy(WindowImpl* w) {
  Ui& ui = State();
  ui.windows.erase(std::remove(ui.windows.begin(), ui.windows.end(), w), ui.windows.end());
  if (w->form) FormDetachWindow(w->form, w->owner);
  if (w->owner) w->owner->impl = nullptr;
  delete w;
}

}  // namespace

namespace {

// The frame's bottom line: its corners, the legend and the status text.
void DrawFrameBottom(WindowImpl& w) {
  CellGrid& g = w.grid;
  if (g.rows < 2 || g.cols < 2) return;
  if (w.frame == 0) return;
  const FrameChars& f = w.frame == 2 ? kDouble : kSingle;
  const int last = g.rows - 1, right = g.cols - 1;
  g.At(last, 0) = {f.bl, CellAttr::kFrame};
  g.At(last, right) = {f.br, CellAttr::kFrame};
  g.Fill(last, 1, g.cols - 2, f.h, CellAttr::kFrame);
  // Columns used from the left: the corner, then the legend if drawn.
  int used = 1;
  if (!w.legend.empty() && w.legendInFrame) {
    std::string t = " " + w.legend + " ";
    g.Put(last, 1, t, CellAttr::kLegend, right - 1);
    used += static_cast<int>(t.size());
  }
  // -1 means no status was drawn; WinStatusText reads statusColumn and statusLength to update in
  // place.
  w.statusColumn = -1;
  if (!w.status.empty()) {
    std::string t = " " + w.status + " ";
    // The status needs more than 2 free cells between the legend and the right corner. It is cut
    // to fit and set flush against the corner: with 40 columns and no legend, 37 cells are free.
    int space = right - 1 - used;
    if (space > 2) {
      if (static_cast<int>(t.size()) > space) t = t.substr(0, space);
      w.statusColumn = right - static_cast<int>(t.size());
      w.statusLength = static_cast<int>(t.size());
      g.Put(last, w.statusColumn, t, CellAttr::kLegend);
    }
  }
}

}  // namespace

void DrawFrame(WindowImpl& w) {
  CellGrid& g = w.grid;
  // Windows without a frame, or smaller than 2 by 2, get no frame or title.
  if (g.rows < 2 || g.cols < 2) return;
  if (w.frame == 0) return;
  const FrameChars& f = w.frame == 2 ? kDouble : kSingle;
  const int last = g.rows - 1, right = g.cols - 1;
  g.At(0, 0) = {f.tl, CellAttr::kFrame};
  g.At(0, right) = {f.tr, CellAttr::kFrame};
  g.Fill(0, 1, g.cols - 2, f.h, CellAttr::kFrame);
  for (int r = 1; r < last; ++r) {
    g.At(r, 0) = {f.v, CellAttr::kFrame};
    g.At(r, right) = {f.v, CellAttr::kFrame};
  }
  // room keeps the title off the two cells at each end, corner and neighbour; a longer title is
  // cut to room.
  const int room = g.cols - 4;
  if (!w.title.empty() && room > 0) {
    std::string t = " " + w.title + " ";
    if (static_cast<int>(t.size()) > room) t = t.substr(0, room);
    g.Put(0, (g.cols - static_cast<int>(t.size())) / 2, t, CellAttr::kFrame);
  }
  DrawFrameBottom(w);
}

// A window the block already holds is destroyed first, so reopening a block replaces it instead of
// stacking a second one.
WindowImpl* OpenPopup(Window* block, int top, int left, int rows, int cols, const std::string& title) {
  if (block->impl) Destroy(block->impl);
  WindowImpl* w = Make(block, WinKind::kPopup, top, left, rows, cols, 1, 1, ' ');
  w->title = title;
  DrawFrame(*w);
  return w;
}

void ClosePopup(Window* block) {
  if (block && block->impl) Destroy(block->impl);
}

// Deletes every window at once, clearing owners' links so no block points at a deleted window.
void ResetWindows() {
  Ui& ui = State();
  for (WindowImpl* w : ui.windows) {
    if (w->owner) w->owner->impl = nullptr;
    delete w;
  }
  ui.windows.clear();
}

void RelayoutWindows() {
  Ui& ui = State();
  const int screenRows = ui.screen.rows, screenCols = ui.screen.cols;
  // The cursor stands in the front window that holds it: it moves with it.
  WindowImpl* holder = nullptr;
  int holderTop = 0, holderLeft = 0;
  // Finds the front-most visible window holding the cursor; a negative cursorRow skips the search.
  for (auto it = ui.windows.rbegin(); it != ui.windows.rend() && ui.cursorRow >= 0; ++it) {
    WindowImpl* w = *it;
    if (w->visible && w->grid.Inside(ui.cursorRow - w->top, ui.cursorCol - w->left)) {
      holder = w;
      holderTop = w->top;
      holderLeft = w->left;
      break;
    }
  }
  for (WindowImpl* w : ui.windows) {
    if (w->fillsScreen) {
      // A window of the whole screen (the report preview) takes the new
      // size; its owner fills it again.
      if (w->grid.rows != screenRows || w->grid.cols != screenCols) {
        w->grid.Resize(screenRows, screenCols, Cell{w->fill, CellAttr::kNormal});
        DrawFrame(*w);
      }
      w->top = w->left = 0;
    } else if (w->centred) {
      w->top = std::max(0, (screenRows - w->grid.rows) / 2);
      w->left = std::max(0, (screenCols - w->grid.cols) / 2);
    } else {
      // Where it was asked to stand, as far as the screen lets it: a window
      // pushed up or left by a smaller screen goes back when it grows.
      w->top = std::clamp(w->askedTop, 0, std::max(0, screenRows - w->grid.rows));
      w->left = std::clamp(w->askedLeft, 0, std::max(0, screenCols - w->grid.cols));
    }
    // onResize runs after the window has its new position and size.
    if (w->onResize) w->onResize(w->onResizeData);
  }
  // The cursor moves by as far as its window moved. A full-screen window stays at the origin, so
  // its cursor is not moved.
  if (holder != nullptr && !holder->fillsScreen) {
    ui.cursorRow += holder->top - holderTop;
    ui.cursorCol += holder->left - holderLeft;
  }
}

}  // namespace rv

using rv::State;

int WinOpen(Window* window, int top, int left, int rows, int cols, int frame, int shadow, int fill,
            const char* title) {
  // Refused for a block already open and for windows under 3 by 3. The title is cut to fit the
  // block's own buffer.
  if (!window || window->impl || rows < 3 || cols < 3) return -1;
  if (title) rv::CopyText(window->title, sizeof window->title, title);
  WindowImpl* w = rv::Make(window, rv::WinKind::kNormal, top, left, rows, cols, frame, shadow, fill);
  w->title = window->title;
  rv::DrawFrame(*w);
  return 0;
}

void WinClose(Window* window, int) {
  if (window && window->impl) rv::Destroy(window->impl);
}

void WinShow(Window* window, int show) {
  if (window && window->impl) window->impl->visible = show != 0;
}

int WinSetup(Window* window) {
  if (!window || !window->impl) return -1;
  WindowImpl& w = *window->impl;
  w.title = window->title;
  rv::DrawFrame(w);
  return 0;
}

void WinSetTitle(Window* window, const char* title) {
  if (!window) return;
  rv::CopyText(window->title, sizeof window->title, title);
  if (window->impl) {
    window->impl->title = window->title;
    rv::DrawFrame(*window->impl);
  }
}

void WinWriteAt(Window* window, int row, int col, const char* text) {
  if (!window || !window->impl || !text) return;
  rv::CellGrid& g = window->impl->grid;
  // Rows 0 and the last row are frame lines; text for them is dropped.
  if (row <= 0 || row >= g.rows - 1) return;
  g.Put(row, col, text, CellAttr::kNormal, g.cols - 2);
}

void WinWriteRow(Window* window, int col, int row, const char* text) {
  if (!window || !window->impl || !text) return;
  // A form attached to the window may take the row itself; it is then not written.
  if (window->impl->form && rv::FormHandlesWindowRow(window->impl->form, row, text)) return;
  WinWriteAt(window, row, col > 0 ? col : 1, text);
}

namespace {

void WriteRangePrompt(Window* window, int col, int fieldOrRow, const char* prompt) {
  if (!window || !window->impl) return;
  // A field of the attached form carries the prompt itself, so that it goes
  // out of use (and comes back) with the field.
  if (window->impl->form && rv::FormSetFieldPrompt(window->impl->form, fieldOrRow, prompt)) return;
  // Without a form field to take it, the prompt is written at row fieldOrRow, column 2 by default.
  WinWriteAt(window, fieldOrRow, col > 0 ? col : 2, prompt);
}

}  // namespace

void WinWriteFromLabel(Window* window, int col, int fieldOrRow) {
  WriteRangePrompt(window, col, fieldOrRow, "From");
}

void WinWriteToLabel(Window* window, int col, int fieldOrRow) {
  WriteRangePrompt(window, col, fieldOrRow, "To");
}

void WinStatusText(Window* window, const char* text) {
  if (!window || !window->impl) return;
  WindowImpl& w = *window->impl;
  const std::string_view next = text ? text : "";
  // The status text stands in the frame's bottom line alone (a long run
  // sets it for each record): one of the length drawn replaces it in place,
  // as drawing the line again would; any other draws the line again.
  if (w.statusColumn >= 0 && !w.status.empty() && next.size() == w.status.size() &&
      static_cast<int>(next.size()) + 2 == w.statusLength) {
    w.status.assign(next);
    w.grid.Put(w.grid.rows - 1, w.statusColumn + 1, next, CellAttr::kLegend);
  } else {
    w.status.assign(next);
    rv::DrawFrameBottom(w);
  }
  // AppIdle runs after every status update, on both paths.
  AppIdle();
}

int WinRowRedraw(Window* window, int) {
  if (!window || !window->impl) return -1;
  // Presents the whole screen, not one row.
  rv::Present();
  return 0;
}

void WinOnResize(Window* window, void (*redraw)(void*), void* data) {
  if (!window || !window->impl) return;
  window->impl->onResize = redraw;
  window->impl->onResizeData = data;
}

int WinRows(const Window* window) { return window && window->impl ? window->impl->grid.rows : 0; }
int WinCols(const Window* window) { return window && window->impl ? window->impl->grid.cols : 0; }

// Front-most visible normal window that has an owner; popups are skipped, so the text-edit box is
// never returned.
Window* WinTop() {
  auto& ws = State().windows;
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if ((*it)->kind == rv::WinKind::kNormal && (*it)->visible && (*it)->owner) return (*it)->owner;
  return nullptr;
}
