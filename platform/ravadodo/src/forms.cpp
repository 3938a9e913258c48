// Forms, fields, the input loop and grids.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "mask.h"
#include "ravadodo/dialogs.h"
#include "ravadodo/forms.h"
#include "ravadodo/keys.h"
#include "ravadodo/screen.h"
#include "ravadodo/text.h"
#include "ravadodo/window.h"

namespace rv {

// Per-field run-time state that FormFieldsCreate builds from one table entry. The form keeps these
// in table order and looks them up by `number`. A grid's line form reuses the same states for
// every row: DisplayRow and the display callback overwrite `value` and `choice` for each row in
// turn.
struct FieldState {
  TagFormField* def = nullptr;  // the caller's table entry: callbacks are read from it live
  // The table's field number. Every lookup goes by it: Find, IndexOf, the Field* calls and the
  // callbacks. FormFieldsCreate refuses a table that repeats a number.
  int number = 0;
  // Window-relative cell of the field's first character. On a line form, `row` is replaced by the
  // line's window row (RowOf).
  int row = 0, col = 0;
  Mask mask;
  std::string value;                 // CP437; pictures hold every place
  int choice = 1;                    // choice fields, 1-based
  std::vector<std::string> entries;  // choice entries as stored (0xFF = hard blank)
  std::string keyLetters;            // one per entry; empty = first letters
  const char* choicesSeen = nullptr; // the choices pointer the entries came from
  std::string label;
  bool labelSet = false;             // FieldSetLabel replaced the table's label
  std::string prompt;                // "From" / "To" of a range field, just left of it
  int access = 0;                    // 0 normal, 2 out of use
  bool protect = false;
  bool openEnd = false;              // shows "FIRST" / "LAST "
};

// One key bound with FormOnKey or FormKeyLabel. RunHandler matches on `key`. Legend lists the
// enabled bindings that have a label, in the order they were added.
struct KeyBinding {
  KeyCode key = 0;
  FormKeyHandler handler = nullptr;
  std::string label;
  bool enabled = true;
};

// A grid's rows and cursor. `items` are caller pointers in display order. Window rows
// top..top+rows-1 show items from `scroll` on, and the line form edits the item at `current`.
struct GridState {
  PickList* list = nullptr;
  // `top` and `left` are window cells. `rows` counts the visible lines and PickListInit keeps it
  // at least 1. `width` is the number of columns blanked on each line.
  int top = 0, left = 0, rows = 1, width = 0;
  std::vector<void*> items;
  std::vector<void*> owned;  // rows made by PickRowAlloc
  int current = 0;           // index; == items.size() is the append row
  int scroll = 0;
  std::vector<std::string> snapshot;  // line values when the row was entered
  bool reenter = false;               // rows were cleared or the cursor moved by the caller
};

}  // namespace rv

// Everything a Form holds between FormBegin and FormEnd. A grid's line form is a FormImpl too,
// with `owner` pointing at the main form and `lineRow` set, so the same field, edit and callback
// code serves both. Callback results always land on the main form (MainOf).
struct FormImpl {
  Form* form = nullptr;
  std::vector<rv::FieldState> fields;
  std::vector<rv::KeyBinding> keys;
  Window* window = nullptr;  // attached window
  // Opened by EnsureWindow only when there is neither an attached window nor any top window.
  // FormEnd closes it.
  Window implicit{};         // a window of its own when none was opened
  std::string title, legendOverride;
  std::vector<FormDefText> texts;
  // `done` ends FormRun's loop, and `accepted` or `cancelled` tells why. `running` is true only
  // inside FormRun; it turns on focus drawing and live legend updates.
  bool cancelled = false, running = false, done = false, accepted = false;
  // Set by a callback result carrying the grid bit, or by PickListFocus. FormRun's loop acts on it
  // before reading the next key, then clears it.
  bool wantGrid = false;
  int current = -1;     // index into fields
  // Set by FieldSetFocus and read and cleared after each callback or handler returns. A callback
  // therefore moves the cursor by recording a target rather than entering the field itself.
  int pendingFocus = 0; // field number
  KeyCode lastKey = 0;
  unsigned flags = 0;
  // Editing of the current field.
  std::string edit;
  // Index into `edit`. For a picture it is a position in the picture and may equal the picture's
  // size, which is past the last place.
  int cursor = 0;
  bool typed = false;      // a character was typed since entry (type-over done)
  bool moved = false;      // the cursor was moved: typing edits instead of replacing
  bool insert = true;
  std::string entryValue;  // value when the cursor entered the field
  std::string longYear;    // a date's year digits typed one after another (up to 4)
  // Grids.
  PickList* grid = nullptr;  // attached grid (main form)
  bool inGrid = false;
  int lineRow = -1;          // line forms: the window row of the current line
  FormImpl* owner = nullptr; // line forms: the main form's state
  PickList* lineOf = nullptr;
};

// A grid's heap state behind PickList::impl, made by PickListInit and deleted by PickListFree.
// `owner` is the main form, set by PickListAttach.
struct PickListImpl {
  rv::GridState g;
  Form* owner = nullptr;
};

namespace rv {

namespace {

enum class Act { kNone, kStay, kAccept, kCancel };
// What a callback's return value asks for, as Decode reads it and Apply carries it out.
struct Outcome {
  Act act = Act::kNone;
  bool redraw = false;
  bool grid = false;
};

// 1 accepts and 27 cancels outright, and any other negative value asks for nothing. Other values
// combine bits: 0x20 keeps the cursor in place, either bit of 0xC0 asks for a redraw, and
// kPickEnterGrid asks for the grid. Example: 0x60 gives kStay plus a redraw; 0 gives nothing.
Outcome Decode(int r) {
  Outcome o;
  if (r == 1) {
    o.act = Act::kAccept;
    return o;
  }
  if (r == 27) {
    o.act = Act::kCancel;
    return o;
  }
  if (r < 0) return o;
  if (r & 0x20) o.act = Act::kStay;
  if (r & 0xC0) o.redraw = true;
  if (r & kPickEnterGrid) o.grid = true;
  return o;
}

// Every public call goes through this, so a null Form or a form never begun yields null and that
// call's failure value.
FormImpl* Impl(const Form* form) { return form ? form->impl : nullptr; }

// Linear search by field number. Returns null for an unknown number or a null form.
FieldState* Find(FormImpl* f, int number) {
  if (!f) return nullptr;
  for (FieldState& s : f->fields)
    if (s.number == number) return &s;
  return nullptr;
}

// Gives the position in `fields`, which is what `current` holds, and -1 when no field has the
// number.
int IndexOf(FormImpl& f, int number) {
  for (std::size_t i = 0; i < f.fields.size(); ++i)
    if (f.fields[i].number == number) return static_cast<int>(i);
  return -1;
}

// Out-of-use fields (access 2) and protected fields are both skipped by focus moves, but only
// out-of-use ones are hidden.
bool Enterable(const FieldState& s) { return s.access != 2 && !s.protect; }

// Stored entries may contain byte 0xFF as a hard blank. It shows as a plain blank, so "N\xFFA"
// shows as "N A".
std::string DisplayEntry(const std::string& e) {
  std::string s = e;
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 0xFF) c = ' ';
  return s;
}

// Splits a comma-separated list into entries, copying each one, so the entries do not depend on
// `list` afterwards. A leading byte 1 is skipped. "A,B," gives three entries, the last empty; an
// empty list gives one empty entry. The choice falls back to 1 when out of range, and key letters
// are dropped unless their count still matches.
void LoadChoices(FieldState& s, const char* list) {
  s.entries.clear();
  s.choicesSeen = list;
  if (!list) return;
  const char* p = list;
  if (*p == 1) ++p;
  std::string cur;
  for (; *p; ++p) {
    if (*p == ',') {
      s.entries.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  s.entries.push_back(cur);
  if (s.choice < 1 || s.choice > static_cast<int>(s.entries.size())) s.choice = 1;
  if (s.keyLetters.size() != s.entries.size()) s.keyLetters.clear();
}

// A caller may swap the choice list in its table at run time.
void RefreshChoices(FieldState& s) {
  // Compares pointers only: a table whose choices text is rewritten in place under the same
  // pointer is not reloaded.
  if (s.mask.kind == Mask::kChoice && s.def && s.def->choices != s.choicesSeen) LoadChoices(s, s.def->choices);
}

// Returns either the stored label or the table's label copied into `tmp`, so the caller's `tmp`
// must outlive the returned reference.
const std::string& LabelOf(const FieldState& s, std::string& tmp) {
  if (s.labelSet) return s.label;
  tmp = s.def && s.def->label ? s.def->label : "";
  return tmp;
}

// A line form draws into its main form's window. Returns null when there is no attached window
// with a live impl.
WindowImpl* WinOf(FormImpl& f) {
  if (f.owner) return WinOf(*f.owner);
  if (f.window && f.window->impl) return f.window->impl;
  return nullptr;
}

// Every field of a line form is drawn on the current line's window row; other forms use each
// field's own row.
int RowOf(const FormImpl& f, const FieldState& s) { return f.lineRow >= 0 ? f.lineRow : s.row; }

// The text a field shows (not padded).
std::string ValueText(const FieldState& s) {
  // A choice shows its selected entry. A choice number outside 1..entries, for example after the
  // list shrank, shows as "".
  if (s.mask.kind == Mask::kChoice) {
    if (s.choice >= 1 && s.choice <= static_cast<int>(s.entries.size())) return DisplayEntry(s.entries[s.choice - 1]);
    return "";
  }
  return s.value;
}

// Cuts the text to the mask width and pads it to that width. When not being edited, numbers and
// text align right unless the mask says left; pictures and edited text always align left. Width 6
// with integer "42" gives "    42", or "42    " while editing.
std::string Padded(const FieldState& s, const std::string& text, bool editing) {
  int w = s.mask.width;
  std::string t = text.substr(0, static_cast<std::size_t>(w));
  int pad = w - static_cast<int>(t.size());
  bool right = !editing && !s.mask.left &&
               (s.mask.kind == Mask::kInteger || s.mask.kind == Mask::kDecimal || s.mask.kind == Mask::kText);
  if (s.mask.kind == Mask::kPicture) right = false;
  return right ? std::string(pad, ' ') + t : t + std::string(pad, ' ');
}

// A number in the field being edited that the user has not typed into or
// moved in yet stands where it stands unedited (right-aligned), so that a
// value the program just put there (a price computed from the line) reads
// like the column it is in; the blanks before it, else 0.
int UntouchedNumberPad(const FormImpl& f, const FieldState& s) {
  // Any typing or cursor movement in the field ends the right-aligned view. A left-aligned mask
  // never gets it.
  if (f.typed || f.moved || s.mask.left) return 0;
  if (s.mask.kind != Mask::kInteger && s.mask.kind != Mask::kDecimal) return 0;
  // Width 8 with edit "12.50" gives 3 blanks; an edit as wide as the field gives 0.
  return std::max(0, s.mask.width - static_cast<int>(f.edit.size()));
}

// The first character shown of a field being edited that is wider than the
// `room` left to the window's frame: the text scrolls so that the cursor
// stays in view.
int ScrollStart(int cursor, int room) { return room > 0 ? std::max(0, cursor - room + 1) : 0; }

// A column given in the table wins. Otherwise the label ends one blank before the field, and a
// prompt takes four more columns plus a blank. At field column 20 with label "Date": 15 without a
// prompt, 10 with one (prompt at 15..18). Never less than column 1, so the frame stays intact.
int LabelColumn(const FieldState& s, const std::string& label) {
  if (s.def && s.def->labelColumn) return s.def->labelColumn;
  int promptWidth = s.prompt.empty() ? 0 : 5;
  return std::max(1, s.col - promptWidth - static_cast<int>(label.size()) - 1);
}

// Draws one field's label, prompt and value into the window's cells, clipped at the last interior
// column (cols - 2). A focused text, number or picture field shows the edit buffer rather than the
// stored value.
void DrawField(FormImpl& f, FieldState& s, bool focus) {
  WindowImpl* w = WinOf(f);
  if (!w) return;
  CellGrid& g = w->grid;
  int row = RowOf(f, s);
  int limit = g.cols - 2;
  std::string tmp;
  const std::string& label = LabelOf(s, tmp);
  int labelCol = LabelColumn(s, label);
  // The prompt takes the four columns that end one blank before the field.
  int promptCol = std::max(1, s.col - 5);
  if (s.access == 2) {
    // A field out of use below the window (a form definition for a taller
    // window) leaves the frame as it is.
    if (row < 1 || row > g.rows - 2) return;
    // Blanks the field's width, label and prompt, so a field just put out of use leaves nothing on
    // screen.
    g.Fill(row, s.col, std::min(s.mask.width, limit - s.col + 1), ' ', CellAttr::kNormal);
    if (!label.empty() && f.lineRow < 0) g.Fill(row, labelCol, static_cast<int>(label.size()), ' ', CellAttr::kNormal);
    if (!s.prompt.empty() && f.lineRow < 0) g.Fill(row, promptCol, 4, ' ', CellAttr::kNormal);
    return;
  }
  // The label is clipped at s.col - 1 so it never runs into the field itself.
  if (!label.empty() && f.lineRow < 0) g.Put(row, labelCol, label, CellAttr::kLabel, std::min(limit, s.col - 1));
  if (!s.prompt.empty() && f.lineRow < 0) {
    char text[8];
    // "%4.4s" right-aligns in four columns and cuts longer prompts: "To" becomes "  To", "From"
    // stays "From".
    std::snprintf(text, sizeof text, "%4.4s", s.prompt.c_str());
    g.Put(row, promptCol, text, CellAttr::kLabel, std::min(limit, s.col - 1));
  }
  // Choice fields are never drawn from the edit buffer; EditKey changes their value directly.
  bool editing = focus && (s.mask.kind == Mask::kText || s.mask.kind == Mask::kInteger ||
                           s.mask.kind == Mask::kDecimal || s.mask.kind == Mask::kPicture);
  std::string text = editing ? f.edit : ValueText(s);
  CellAttr attr = focus ? CellAttr::kFieldFocus : (s.protect ? CellAttr::kFieldShown : CellAttr::kField);
  const int pad = editing ? UntouchedNumberPad(f, s) : 0;
  // An untouched number is drawn after its pad. Otherwise the text is padded, and while editing,
  // the leading characters that would push the cursor past the frame are dropped.
  std::string shown = pad > 0 ? std::string(static_cast<std::size_t>(pad), ' ') + text : Padded(s, text, editing);
  // With the cursor at 30 and 20 columns of room, ScrollStart gives 11: characters 11..30 show and
  // the cursor sits on the last column. A cursor within the room gives 0.
  if (editing && pad == 0)
    shown.erase(0, std::min(shown.size(), static_cast<std::size_t>(ScrollStart(f.cursor, limit - s.col + 1))));
  g.Put(row, s.col, shown, attr, limit);
}

// Runs before the visible fields are drawn, so a field in use that shares cells with one out of
// use is drawn last and stays on screen.
void ClearHidden(FormImpl& f) {
  for (FieldState& s : f.fields)
    if (s.access == 2) DrawField(f, s, false);
}

void DrawAll(FormImpl& f) {
  if (f.lineRow >= 0) return;  // line forms are drawn by their grid
  ClearHidden(f);
  for (std::size_t i = 0; i < f.fields.size(); ++i) {
    FieldState& s = f.fields[i];
    if (s.access == 2) continue;
    // Picks up a choice list the caller swapped into its table since the last draw.
    RefreshChoices(s);
    // A field is drawn with focus only while FormRun runs and the cursor is on this form's own
    // fields rather than in its grid.
    DrawField(f, s, f.running && !f.inGrid && static_cast<int>(i) == f.current);
  }
}

// Labels that FormOnKey gives these keys when no label is passed. Any other key gets "" and so
// stays out of the legend.
std::string DefaultKeyLabel(KeyCode key) {
  switch (key) {
    case kKeyF10: return "Accept";
    case kKeyF5: return "Look up";
    case kKeyShiftF9: return "Defaults";
    case kKeyF1: return "Help";
    default: return "";
  }
}

// Joins "key label" entries with two blanks, in binding order. "F10 Accept" is added when F10 has
// no binding at all; a disabled F10 binding suppresses it too. "Esc Cancel" always ends the
// legend. A legend from FormSetLegend or a form definition replaces all of this.
std::string Legend(FormImpl& f) {
  if (!f.legendOverride.empty()) return f.legendOverride;
  std::string s;
  bool hasF10 = false;
  for (const KeyBinding& k : f.keys) {
    if (k.key == kKeyF10) hasF10 = true;
    if (!k.enabled || k.label.empty()) continue;
    if (!s.empty()) s += "  ";
    s += KeyName(k.key) + " " + k.label;
  }
  if (!hasF10) s += std::string(s.empty() ? "" : "  ") + "F10 Accept";
  s += "  Esc Cancel";
  return s;
}

// A legend that fits `room` columns: as it stands, else with one blank
// between its entries, else without the entries before "Esc Cancel" that
// do not fit (F10 first and Esc last stay).
std::string FitLegend(const std::string& legend, int room) {
  // The split relies on entries being separated by exactly two blanks, as Legend builds them.
  if (static_cast<int>(legend.size()) <= room) return legend;
  std::vector<std::string> entries;
  for (std::size_t at = 0; at <= legend.size();) {
    const std::size_t next = legend.find("  ", at);
    const std::string entry = legend.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (!entry.empty()) entries.push_back(entry);
    if (next == std::string::npos) break;
    at = next + 2;
  }
  const auto join = [&] {
    std::string out;
    for (const std::string& e : entries) out += (out.empty() ? "" : " ") + e;
    return out;
  };
  std::string out = join();
  // Example: "F1 Help  F5 Look up  Esc Cancel" (31 columns) fits 29 columns as "F1 Help F5 Look up
  // Esc Cancel". In 25 columns the entry before the last, "F5 Look up", is dropped, giving "F1
  // Help Esc Cancel". Once two entries remain, the text is cut to `room`.
  while (static_cast<int>(out.size()) > room && entries.size() > 2) {
    entries.erase(entries.end() - 2);
    out = join();
  }
  // std::max keeps a negative room from becoming a huge length.
  return out.substr(0, static_cast<std::size_t>(std::max(room, 0)));
}

// The form's key legend, always on its window's bottom frame: the window
// is made wide enough for it where the screen allows, and the legend is
// made to fit where it does not.
void ShowLegend(FormImpl& f) {
  WindowImpl* w = WinOf(f);
  if (!w) return;
  std::string legend = Legend(f);
  Ui& ui = State();
  // The window is sized for the form's own keys, once; on a choice field
  // "Space Change" goes before them where there is room.
  const int need = std::min(static_cast<int>(legend.size()) + 4, ui.screen.cols);
  if (need > w->grid.cols) {
    // Only the interior is copied. The new frame cells start as the window's fill, and DrawFrame
    // redraws them below.
    CellGrid grown;
    grown.Resize(w->grid.rows, need, Cell{w->fill, CellAttr::kNormal});
    for (int r = 1; r < w->grid.rows - 1; ++r)
      for (int c = 1; c < w->grid.cols - 1; ++c) grown.At(r, c) = w->grid.At(r, c);
    w->grid = std::move(grown);
    // Moves the window left if the wider window now overhangs the screen's right edge.
    w->left = std::clamp(w->left, 0, ui.screen.cols - need);
  }
  FieldState* cur = f.current >= 0 && !f.inGrid ? &f.fields[f.current] : nullptr;
  const std::string change = "Space Change  " + legend;
  // The "Space Change" prefix is used only when it fits whole, so a narrow window keeps the form's
  // own keys instead.
  if (cur && cur->mask.kind == Mask::kChoice && static_cast<int>(change.size()) + 4 <= w->grid.cols) legend = change;
  w->legend = FitLegend(legend, w->grid.cols - 4);
  // The legend goes into the window frame, so the screen-wide bottom legend is cleared; FormRun
  // restores it when it ends.
  w->legendInFrame = true;
  ui.bottomLegend.clear();
  DrawFrame(*w);
}

// Grows the window so that every field in use, its label and the frame fit
// (a form definition may have more fields than the caller's window holds).
// A field wider than the screen could show scrolls within the window as it
// is (ScrollStart) and grows nothing.
void FitWindow(FormImpl& f) {
  WindowImpl* w = WinOf(f);
  if (!w) return;
  Ui& ui = State();
  int needRows = w->grid.rows, needCols = w->grid.cols;
  for (FieldState& s : f.fields) {
    if (s.access == 2) continue;
    // A field on row r needs r + 2 rows: rows 0..r plus the bottom frame.
    needRows = std::max(needRows, s.row + 2);
    // A field counts toward the width only when it fits on the screen at all; a wider one scrolls
    // instead.
    if (s.col + s.mask.width + 1 <= ui.screen.cols) needCols = std::max(needCols, s.col + s.mask.width + 1);
  }
  if (f.grid && f.grid->impl) {
    GridState& g = f.grid->impl->g;
    // Room for the grid's visible rows plus the bottom frame.
    needRows = std::max(needRows, g.top + g.rows + 1);
  }
  needRows = std::min(needRows, ui.screen.rows);
  needCols = std::min(needCols, ui.screen.cols);
  if (needRows == w->grid.rows && needCols == w->grid.cols) return;
  CellGrid grown;
  grown.Resize(needRows, needCols, Cell{w->fill, CellAttr::kNormal});
  for (int r = 1; r < w->grid.rows - 1; ++r)
    for (int c = 1; c < w->grid.cols - 1; ++c) grown.At(r, c) = w->grid.At(r, c);
  w->grid = std::move(grown);
  w->top = std::clamp(w->top, 0, ui.screen.rows - needRows);
  w->left = std::clamp(w->left, 0, ui.screen.cols - needCols);
  DrawFrame(*w);
}

// Draws a form definition's fixed texts in the plain attribute, clipped at the frame.
void DrawTexts(FormImpl& f) {
  WindowImpl* w = WinOf(f);
  if (!w) return;
  for (const FormDefText& t : f.texts) w->grid.Put(t.row, t.col, t.text, CellAttr::kNormal, w->grid.cols - 2);
}

// --- Editing ---------------------------------------------------------------------

void LoadEdit(FormImpl& f) {
  // Fills the edit buffer from the current field. A picture keeps every place, using a fresh empty
  // picture when it has no value; other kinds lose trailing blanks, and numbers lose leading ones
  // too. The cursor goes to a picture's first place, else to 0. Clearing typed and moved makes the
  // next character type over the whole value.
  FieldState& s = f.fields[f.current];
  f.edit = s.mask.kind == Mask::kPicture ? (s.value.empty() ? EmptyPicture(s.mask) : s.value) : ValueText(s);
  if (s.mask.kind != Mask::kPicture) {
    while (!f.edit.empty() && f.edit.back() == ' ') f.edit.pop_back();
    if (s.mask.kind != Mask::kText) {
      std::size_t b = f.edit.find_first_not_of(' ');
      f.edit = b == std::string::npos ? "" : f.edit.substr(b);
    }
  }
  f.cursor = 0;
  if (s.mask.kind == Mask::kPicture)
    while (f.cursor < static_cast<int>(s.mask.picture.size()) && !PicturePlace(s.mask, f.cursor)) ++f.cursor;
  f.typed = f.moved = false;
  f.longYear.clear();
}

// Takes the typed text into the current field's value.
void Commit(FormImpl& f) {
  if (f.current < 0 || f.current >= static_cast<int>(f.fields.size())) return;
  FieldState& s = f.fields[f.current];
  if (s.mask.kind == Mask::kChoice) return;
  // A field neither typed into nor moved in keeps its stored value exactly, alignment blanks
  // included.
  if (!f.typed && !f.moved) return;
  std::string v = f.edit;
  if (s.mask.kind != Mask::kPicture)
    while (!v.empty() && v.back() == ' ') v.pop_back();
  // A decimal that parses (TextToValue returning 0) is rewritten by NumToText at the mask's
  // precision. Text containing '/' and quantity masks are kept as typed.
  if (s.mask.kind == Mask::kDecimal && !s.mask.quantity && !v.empty()) {
    double d = 0;
    if (TextToValue(v.c_str(), 0, &d) == 0 && v.find('/') == std::string::npos) {
      char buf[64];
      NumToText(buf, d, s.mask.precision);
      v = buf;
    }
  }
  if (v != s.value) {
    s.value = v;
    // Any new value ends an open range end ("FIRST" or "LAST").
    s.openEnd = false;
  }
}

// The keys FormRun treats as leaving the field. Left and Right are editing keys instead.
bool IsMoveKey(KeyCode k) {
  return k == kKeyEnter || k == kKeyTab || k == kKeyDown || k == kKeyUp || k == kKeyShiftTab ||
         k == kKeyPgUp || k == kKeyPgDn || k == kKeyCtrlHome || k == kKeyCtrlEnd;
}

// Steps from *pos in direction `dir` to the next place of the picture, skipping literals. Stepping
// onto the end position n is allowed, so the cursor can stand after the last place. Stepping left
// past the first place leaves *pos unchanged. With "nn/nn/nn": 1 goes to 3 forward, 7 goes to 8,
// and 0 backward stays 0.
void NextPlace(const Mask& m, int* pos, int dir) {
  int n = static_cast<int>(m.picture.size());
  int p = *pos + dir;
  while (p >= 0 && p < n && !PicturePlace(m, p)) p += dir;
  if (p >= 0 && p <= n) *pos = std::min(p, n);
}

// A literal typed in a picture jumps past it; a partly typed group of digits
// before it is right-aligned with zeros ("3/5/25" gives "03/05/25").
bool PictureLiteral(FormImpl& f, FieldState& s, unsigned char ch) {
  const std::string& pic = s.mask.picture;
  // The cursor already jumped past this literal because the group before it
  // was full ("04" then "/"): the typed separator is that literal.
  if (f.cursor > 0 && static_cast<std::size_t>(f.cursor) <= pic.size() &&
      pic[f.cursor - 1] == static_cast<char>(ch) && !PicturePlace(s.mask, f.cursor - 1))
    return true;
  // Otherwise, the next occurrence of the character at or after the cursor must be a literal. When
  // there is none, or it falls on a place, this returns false and nothing moves.
  std::size_t at = pic.find(static_cast<char>(ch), static_cast<std::size_t>(f.cursor));
  if (at == std::string::npos || PicturePlace(s.mask, at)) return false;
  std::size_t start = at;
  while (start > 0 && PicturePlace(s.mask, start - 1)) --start;
  std::string digits;
  bool allN = true;
  for (std::size_t i = start; i < at; ++i) {
    if (pic[i] != 'n') allN = false;
    if (f.edit[i] != ' ') digits += f.edit[i];
  }
  // Only all-digit ('n') groups are zero-filled, and only when partly typed. In "nn/nn/nn" with "3
  // " before the first '/', the group becomes "03" and the cursor moves to place 3. A full or
  // empty group is left as it is.
  if (allN && !digits.empty() && digits.size() < at - start) {
    std::string group = std::string(at - start - digits.size(), '0') + digits;
    for (std::size_t i = start; i < at; ++i) f.edit[i] = group[i - start];
  }
  f.cursor = static_cast<int>(at);
  NextPlace(s.mask, &f.cursor, 1);
  return true;
}

// The picture of a date: two places for its year.
constexpr std::string_view kDatePicture = "nn/nn/nn";
// The last two places of kDatePicture, positions 6 and 7, hold the year.
constexpr std::size_t kYearPlaces = 2;

// A date typed with its year in four digits (03/15/2025): the digits typed
// past the year's two places shift into them, so the field shows the last
// two typed ("2025" shows 20, 02, 25), and the four-digit year is kept as the
// two digits that stand for it.  A year whose two digits stand for another
// (1960, where 60 means 2060) is refused with a message, and the field is
// as it was when the cursor came to it.  `year`: the digits typed so far.
void TypeLongYear(FormImpl& f, const std::string& year) {
  // Example "2025": after "202", places 6 and 7 show "02"; after "2025" they show "25". Years of
  // fewer than four digits only update the places and wait for more.
  f.edit.replace(kDatePicture.size() - kYearPlaces, kYearPlaces, year.substr(year.size() - kYearPlaces));
  f.longYear = year;
  if (year.size() < 4) return;
  const std::string twoDigits = year.substr(year.size() - kYearPlaces);
  const int meant = std::stoi(year);
  // The two digits are read back as a date on 1 January to learn the year they stand for. The year
  // is kept only when that equals the four digits typed.
  const int standsFor = DateYear(DateFromText(("01/01/" + twoDigits).c_str()));
  if (standsFor == meant) return;
  const std::string text = "The year " + year + " cannot be typed in a date: the date keeps two digits of its\n"
                           "year, and " + twoDigits + " stands for " + std::to_string(standsFor) + ".";
  MsgBoxShow(text.c_str(), "Date");
  // Reloads the field's stored value, dropping the whole date typed since entry.
  LoadEdit(f);
}

// Applies one editing key to the current field. Choice fields change their selection at once;
// pictures overwrite places in a fixed-length buffer; other kinds edit a free-length buffer up to
// the mask width. Cursor keys set `moved` and characters set `typed`. The first character typed
// with neither flag set replaces the whole value.
void EditKey(FormImpl& f, KeyCode key) {
  FieldState& s = f.fields[f.current];
  const Mask& m = s.mask;
  if (m.kind == Mask::kChoice) {
    int n = static_cast<int>(s.entries.size());
    if (n == 0) return;
    // Space, Right and '+' step forward and wrap: with 3 entries, choice 3 gives 3 % 3 + 1 = 1.
    // Left and '-' step back: choice 1 gives (1 + 3 - 2) % 3 + 1 = 3.
    if (key == kKeySpace || key == kKeyRight || key == '+') s.choice = s.choice % n + 1;
    else if (key == kKeyLeft || key == '-') s.choice = (s.choice + n - 2) % n + 1;
    else if (key == kKeyHome) s.choice = 1;
    else if (key == kKeyEnd) s.choice = n;
    else if (key > 32 && key < 256) {
      // A letter selects the next entry after the current one, wrapping, whose key letter matches
      // regardless of case. When key letters are absent or their count differs, each entry's first
      // character is used instead. With "Yes,No" on Yes, 'n' selects No; a letter no entry has
      // changes nothing.
      unsigned char want = oem::ToUpper(static_cast<unsigned char>(key));
      for (int i = 1; i <= n; ++i) {
        int c = (s.choice - 1 + i) % n;
        unsigned char letter = s.keyLetters.size() == static_cast<std::size_t>(n)
                                   ? static_cast<unsigned char>(s.keyLetters[c])
                                   : static_cast<unsigned char>(s.entries[c].empty() ? 0 : s.entries[c][0]);
        if (oem::ToUpper(letter) == want) {
          s.choice = c + 1;
          break;
        }
      }
    }
    // Every key that reaches here clears the open end, whether or not the choice changed.
    s.openEnd = false;
    return;
  }
  int len = static_cast<int>(f.edit.size());
  if (m.kind == Mask::kPicture) {
    int n = static_cast<int>(m.picture.size());
    // A year typed lasts while its digits follow one another.
    std::string year;
    // `longYear` is emptied on every key, and only the year-digit steps below refill it, so any
    // other key in between ends a four-digit year.
    std::swap(year, f.longYear);
    const bool date = m.picture == kDatePicture;
    if (key == kKeyLeft) { NextPlace(m, &f.cursor, -1); f.moved = true; return; }
    if (key == kKeyRight) { NextPlace(m, &f.cursor, 1); f.moved = true; return; }
    // From -1, one step forward lands on the first place, whatever literals the picture starts
    // with.
    if (key == kKeyHome) { f.cursor = -1; NextPlace(m, &f.cursor, 1); f.moved = true; return; }
    // End puts the cursor past the last position rather than on the last place.
    if (key == kKeyEnd) { f.cursor = n; f.moved = true; return; }
    // Blanks the place before the cursor and moves onto it. At the first place nothing changes.
    if (key == kKeyBackspace) {
      int p = f.cursor;
      NextPlace(m, &p, -1);
      if (p < f.cursor && PicturePlace(m, p)) {
        f.edit[p] = ' ';
        f.cursor = p;
      }
      f.moved = true;
      return;
    }
    if (key == kKeyDel) {
      if (f.cursor < n && PicturePlace(m, f.cursor)) f.edit[f.cursor] = ' ';
      f.moved = true;
      return;
    }
    if (key < 32 || key > 255) return;
    unsigned char ch = static_cast<unsigned char>(key);
    // On the first character after entry, the picture is emptied and the cursor goes to its first
    // place, so typing replaces the whole value.
    if (!f.typed && !f.moved) {
      f.edit = EmptyPicture(m);
      f.cursor = -1;
      NextPlace(m, &f.cursor, 1);
    }
    f.typed = true;
    // A typed separator of the picture (the dash of "ccccc-cccc") is that
    // separator, also where a place would take any character: it moves the
    // cursor past the separator instead of filling a place with it.  A blank
    // is a separator only right after the cursor jumped past one ("(555) "),
    // elsewhere it blanks its place, as it always did.
    const bool separatorBehind = f.cursor > 0 && f.cursor <= n && m.picture[f.cursor - 1] == static_cast<char>(ch) &&
                                 !PicturePlace(m, f.cursor - 1);
    if ((separatorBehind || (ch != ' ' && m.picture.find(static_cast<char>(ch)) != std::string::npos)) &&
        PictureLiteral(f, s, ch))
      return;
    if (f.cursor < n && PicturePlace(m, f.cursor)) {
      char place = m.picture[f.cursor];
      // 'n' places take only digits and blanks. Other places take any character, and 'C' places
      // upper-case it.
      bool ok = place == 'n' ? (std::isdigit(ch) || ch == ' ') : true;
      if (ok) {
        if (date && std::isdigit(ch)) {
          // yearPlace is 0 or 1 on the year's two places. Tracking starts on the first place and
          // continues on the second only when the first was the previous key.
          const int yearPlace = f.cursor - (n - static_cast<int>(kYearPlaces));
          if (yearPlace == 0) f.longYear.assign(1, static_cast<char>(ch));
          if (yearPlace == 1 && year.size() == 1) f.longYear = year + static_cast<char>(ch);
        }
        f.edit[f.cursor] = static_cast<char>(place == 'C' ? oem::ToUpper(ch) : ch);
        NextPlace(m, &f.cursor, 1);
        return;
      }
    }
    // A digit typed after the end of a date whose year places were just filled in sequence extends
    // the year: two or three digits so far become three or four.
    if (date && std::isdigit(ch) && f.cursor == n && f.edit.size() == m.picture.size() &&
        year.size() >= kYearPlaces && year.size() < 4) {
      TypeLongYear(f, year + static_cast<char>(ch));
      return;
    }
    // Any other character is tried as a literal of the picture. One that is not a literal is
    // ignored.
    PictureLiteral(f, s, ch);
    return;
  }
  // For text and numbers the cursor moves within the typed text. `insert` lives on the form, so
  // Ins switches the mode for every later field too.
  switch (key) {
    case kKeyLeft: if (f.cursor > 0) --f.cursor; f.moved = true; return;
    case kKeyRight: if (f.cursor < len) ++f.cursor; f.moved = true; return;
    case kKeyHome: f.cursor = 0; f.moved = true; return;
    case kKeyEnd: f.cursor = len; f.moved = true; return;
    case kKeyIns: f.insert = !f.insert; return;
    case kKeyBackspace:
      if (f.cursor > 0) f.edit.erase(static_cast<std::size_t>(--f.cursor), 1);
      f.moved = true;
      return;
    case kKeyDel:
      if (f.cursor < len) f.edit.erase(static_cast<std::size_t>(f.cursor), 1);
      f.moved = true;
      return;
    default: break;
  }
  if (key < 32 || key > 255) return;
  unsigned char ch = static_cast<unsigned char>(key);
  // A refused character returns before type-over starts, so the old value survives it.
  if (!MaskAccepts(m, ch)) return;
  if (m.upper) ch = oem::ToUpper(ch);
  if (!f.typed && !f.moved) {
    f.edit.clear();
    f.cursor = 0;
  }
  f.typed = true;
  // Insert mode, or a cursor at the end of the text, inserts and refuses once the text fills the
  // width. Overwrite mode replaces the character under the cursor. With width 5 and "12345",
  // inserting does nothing, while overwriting '9' at 0 gives "92345".
  if (f.insert || f.cursor >= static_cast<int>(f.edit.size())) {
    if (static_cast<int>(f.edit.size()) >= m.width) return;
    f.edit.insert(f.edit.begin() + f.cursor, static_cast<char>(ch));
  } else {
    f.edit[f.cursor] = static_cast<char>(ch);
  }
  ++f.cursor;
}

// --- Focus -----------------------------------------------------------------------

Form* FormOf(FormImpl& f) { return f.form; }

// The form's event hook, when set, hears of field entry and exit and of FormRun's start and end.
void RunEvent(FormImpl& main, int event, int field) {
  if (main.form && main.form->eventHook) main.form->eventHook(main.form, event, field);
}

// Accept and cancel end the loop at its next check. kStay and redraw are left to the caller.
void Apply(FormImpl& main, const Outcome& o) {
  if (o.act == Act::kAccept) {
    main.done = true;
    main.accepted = true;
  } else if (o.act == Act::kCancel) {
    main.done = true;
    main.cancelled = true;
  }
  if (o.grid) main.wantGrid = true;
}

// Callback results, legends and events always belong to the main form, also when a line form
// raises them.
FormImpl& MainOf(FormImpl& f) { return f.owner ? *f.owner : f; }

// Enters field `index` of `f` and runs its entry callback.
void EnterField(FormImpl& f, int index, int depth = 0) {
  // Out-of-range indexes are ignored, so callers may pass -1 from a failed search.
  if (index < 0 || index >= static_cast<int>(f.fields.size())) return;
  f.current = index;
  FieldState& s = f.fields[index];
  RefreshChoices(s);
  LoadEdit(f);
  f.entryValue = ValueText(s);
  ShowLegend(MainOf(f));
  RunEvent(MainOf(f), kFormEventFieldEnter, s.number);
  // Through FieldSetFocus, the callback may send the cursor to another field, whose own entry
  // callback then runs. Callbacks run up to eight levels of such moves deep; further nested moves
  // still enter the field but skip its callback.
  if (s.def && s.def->entryCallback && depth < 8) {
    f.pendingFocus = 0;
    int r = s.def->entryCallback(FormOf(f), s.number);
    Outcome o = Decode(r);
    Apply(MainOf(f), o);
    if (o.redraw) DrawAll(f);
    if (f.pendingFocus && f.pendingFocus != s.number) {
      int target = IndexOf(f, f.pendingFocus);
      f.pendingFocus = 0;
      if (target >= 0) EnterField(f, target, depth + 1);
      return;
    }
    f.pendingFocus = 0;
    // Reloads only when the focus stayed here, so a value the callback set with FieldSetText is
    // what gets edited.
    if (f.current == index) LoadEdit(f);  // the callback may have set the value
  }
}

// Searches from `from` in direction `dir`, wrapping. It may return `from` itself when that is the
// only enterable field, and -1 when no field is enterable. With 4 fields, going back from 0 gives
// ((0 - 1) % 4 + 4) % 4 = 3.
int NextEnterable(FormImpl& f, int from, int dir) {
  int n = static_cast<int>(f.fields.size());
  for (int i = 1; i <= n; ++i) {
    int k = ((from + dir * i) % n + n) % n;
    if (Enterable(f.fields[k])) return k;
  }
  return -1;
}

int FirstEnterable(FormImpl& f) {
  for (std::size_t i = 0; i < f.fields.size(); ++i)
    if (Enterable(f.fields[i])) return static_cast<int>(i);
  return -1;
}

int LastEnterable(FormImpl& f) {
  for (int i = static_cast<int>(f.fields.size()) - 1; i >= 0; --i)
    if (Enterable(f.fields[i])) return i;
  return -1;
}

// Leaves the current field: takes the typed text and runs the exit callback.
// False when the cursor is to stay.
bool LeaveField(FormImpl& f, KeyCode key) {
  if (f.current < 0) return true;
  Commit(f);
  FieldState& s = f.fields[f.current];
  f.lastKey = key;
  // Stored on both forms so an exit or row callback can ask FormLastKey which key left the field.
  MainOf(f).lastKey = key;
  RunEvent(MainOf(f), kFormEventFieldExit, s.number);
  // Without an exit callback the field is always left.
  if (!s.def || !s.def->exitCallback) return true;
  f.pendingFocus = 0;
  int number = s.number;
  int r = s.def->exitCallback(FormOf(f), number);
  Outcome o = Decode(r);
  Apply(MainOf(f), o);
  if (o.redraw) DrawAll(f);
  // The field is found again by number and made current, so the focus is on it while the
  // callback's result is handled.
  int idx = IndexOf(f, number);
  if (idx >= 0) f.current = idx;
  if (o.act == Act::kStay) {
    // A stay combined with a focus request counts as leaving: pendingFocus is still set, and the
    // caller enters that field.
    if (f.pendingFocus && f.pendingFocus != number) return true;  // moved by the callback
    // Reloads the edit from the value, which the callback may have corrected, and keeps the cursor
    // here.
    LoadEdit(f);
    return false;
  }
  return true;
}

// Whether the current field differs from its value at entry. A choice compares its shown entry;
// other kinds compare the edit buffer, with trailing blanks dropped on both sides. An untouched
// field counts as unchanged.
bool Changed(FormImpl& f) {
  if (f.current < 0) return false;
  FieldState& s = f.fields[f.current];
  if (s.mask.kind == Mask::kChoice) return ValueText(s) != f.entryValue;
  if (!f.typed && !f.moved) return false;
  std::string v = f.edit;
  while (!v.empty() && v.back() == ' ') v.pop_back();
  std::string e = f.entryValue;
  while (!e.empty() && e.back() == ' ') e.pop_back();
  return v != e;
}

// Joins every line field's shown value with byte 0x1F, so a whole row compares as one string: "A"
// and "B" give "A\x1FB\x1F".
std::string LineValues(FormImpl& line) {
  std::string all;
  for (FieldState& s : line.fields) all += ValueText(s) + '\x1F';
  return all;
}

}  // namespace

// Hooks used by windows.
bool FormHandlesWindowRow(Form* form, int row, const char* text) {
  // `row` is used as a field number, and only choice fields are affected. A first byte n below 32
  // with exactly n bytes after it sets key letters: "\x02YN" gives Y and N. Otherwise a first byte
  // of 1 sets a new choice list. The length test comes first, so "\x01A" is taken as one key
  // letter. Returns false when neither applies.
  FieldState* s = Find(Impl(form), row);
  if (!s || s->mask.kind != Mask::kChoice || !text || !*text) return false;
  unsigned char n = static_cast<unsigned char>(text[0]);
  if (n < 32 && std::strlen(text) == static_cast<std::size_t>(n) + 1) {
    s->keyLetters.assign(text + 1, n);
    return true;
  }
  if (n == 1) {
    FieldSetChoices(form, row, text);
    return true;
  }
  return false;
}

// A prompt moves the field's label five columns left (LabelColumn), so the label is blanked at its
// old column before DrawField redraws it at the new one. Only a main form's fields are drawn here;
// line fields wait for their grid.
bool FormSetFieldPrompt(Form* form, int field, const char* prompt) {
  FormImpl* f = Impl(form);
  FieldState* s = Find(f, field);
  if (!s) return false;
  bool onScreen = f->lineRow < 0 && !f->owner && WinOf(*f);
  std::string tmp;
  const std::string& label = LabelOf(*s, tmp);
  if (onScreen && !label.empty())  // the label moves left of the prompt
    WinOf(*f)->grid.Fill(s->row, LabelColumn(*s, label), static_cast<int>(label.size()), ' ', CellAttr::kNormal);
  s->prompt = prompt ? prompt : "";
  if (onScreen) DrawField(*f, *s, f->running && IndexOf(*f, field) == f->current);
  return true;
}

// Forgets the window only when it is the one attached. The form finds a window again through
// EnsureWindow or WinTop.
void FormDetachWindow(Form* form, Window* window) {
  FormImpl* f = Impl(form);
  if (f && f->window == window) f->window = nullptr;
}

}  // namespace rv

using rv::FieldState;
using rv::Impl;

// --- Form life cycle ------------------------------------------------------------

int FormBegin(Form* form) {
  // Calling this again on a live form first ends the old state, losing its fields, keys and grid.
  // Returns -1 only for a null form.
  if (!form) return -1;
  if (form->impl) FormEnd(form);
  form->impl = new FormImpl;
  form->impl->form = form;
  return 0;
}

// Frees the attached grid along with its line form and the rows it allocated, unlinks the window
// if it still points at this form, and closes the form's own window.
void FormEnd(Form* form) {
  if (!form || !form->impl) return;
  FormImpl* f = form->impl;
  if (f->grid) PickListFree(f->grid);
  if (f->window && f->window->impl && f->window->impl->form == form) f->window->impl->form = nullptr;
  WinClose(&f->implicit, 1);
  delete f;
  form->impl = nullptr;
}

// Reads the table up to the entry numbered 0. Either every entry is added or none is: a bad mask,
// or a number already on the form or earlier in the table, shows an error box and returns 0 with
// the form unchanged. An empty table also returns 0. The fields keep pointers into `table`, so it
// must live as long as the form.
int FormFieldsCreate(Form* form, TagFormField* table, int) {
  FormImpl* f = Impl(form);
  if (!f || !table) return 0;
  std::vector<FieldState> made;
  for (TagFormField* t = table; t->number != 0; ++t) {
    FieldState s;
    s.def = t;
    s.number = t->number;
    s.row = t->row;
    s.col = t->column;
    // The table's mask is a fixed-size array that need not end in a zero; the copy adds one.
    char mask[sizeof t->mask + 1] = {};
    std::memcpy(mask, t->mask, sizeof t->mask);
    std::string error;
    if (!rv::ParseMask(mask, &s.mask, &error)) {
      std::string text = "Field " + std::to_string(t->number) + " of the form " + std::string(form->reportId) +
                         " cannot be shown: " + error + ".";
      MsgBoxShowStyle(0, text.c_str(), "Form error", kMsgStyleError, 0);
      return 0;
    }
    if (rv::Find(f, s.number) ||
        std::any_of(made.begin(), made.end(), [&](const FieldState& m) { return m.number == s.number; })) {
      std::string text = "The form " + std::string(form->reportId) + " holds field " + std::to_string(t->number) +
                         " twice.";
      MsgBoxShowStyle(0, text.c_str(), "Form error", kMsgStyleError, 0);
      return 0;
    }
    if (s.mask.kind == rv::Mask::kChoice) rv::LoadChoices(s, t->choices);
    // A picture field starts as its empty picture, so its value has one character per position.
    if (s.mask.kind == rv::Mask::kPicture) s.value = rv::EmptyPicture(s.mask);
    made.push_back(std::move(s));
  }
  if (made.empty()) return 0;
  for (FieldState& s : made) f->fields.push_back(std::move(s));
  return 1;
}

// Links both ways when the window has an impl. A window without one is still stored, but WinOf
// ignores it until it has one.
int FormAttachWindow(Window* window, Form* form, int) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  f->window = window;
  if (window && window->impl) window->impl->form = form;
  return 0;
}

// A line form answers with its main form's window. A form without a usable window answers with the
// top window.
Window* FormWindow(Form* form) {
  FormImpl* f = Impl(form);
  if (!f) return nullptr;
  if (f->owner) return FormWindow(f->owner->form);
  if (f->window && f->window->impl) return f->window;
  return WinTop();
}

namespace {

// Makes sure the form has a window: the attached one, the window opened
// last, or one of its own sized to its fields.
WindowImpl* EnsureWindow(FormImpl& f) {
  if (f.window && f.window->impl) return f.window->impl;
  if (Window* top = WinTop(); top && top != &f.implicit) {
    FormAttachWindow(top, f.form, 1);
    return top->impl;
  }
  // A window of its own is at least 3 rows by 20 columns, grown so that every field fits inside
  // the frame, out-of-use fields included. Its title is the form title, or the report id.
  int rows = 3, cols = 20;
  for (FieldState& s : f.fields) {
    rows = std::max(rows, s.row + 2);
    cols = std::max(cols, s.col + s.mask.width + 1);
  }
  WinOpen(&f.implicit, 2, 2, rows, cols, 1, 1, ' ', f.title.empty() ? f.form->reportId : f.title.c_str());
  FormAttachWindow(&f.implicit, f.form, 1);
  return f.implicit.impl;
}

void LayOut(FormImpl& f) {
  EnsureWindow(f);
  WindowImpl* w = rv::WinOf(f);
  if (!w) return;
  // A title from a form definition only fills a window that has none. It is also copied, cut to
  // fit, into the owning Window's title buffer.
  if (!f.title.empty() && w->title.empty()) {
    w->title = f.title;
    if (w->owner) std::snprintf(w->owner->title, sizeof w->owner->title, "%s", f.title.c_str());
  }
  // The window is sized first; texts, fields and the legend are then drawn into it.
  rv::FitWindow(f);
  rv::DrawTexts(f);
  rv::DrawAll(f);
  rv::ShowLegend(f);
}

}  // namespace

// Lays the form out and draws it without running it, so it can be shown before FormRun.
int FormPrepare(Form* form) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  LayOut(*f);
  return 0;
}

// Rebinding a key replaces its handler and enables it. Its label changes only when a label is
// passed or it had none. New keys are appended, which sets their order in the legend.
int FormOnKey(Form* form, KeyCode key, FormKeyHandler handler, const char* label) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  std::string l = label ? label : rv::DefaultKeyLabel(key);
  for (rv::KeyBinding& k : f->keys)
    if (k.key == key) {
      k.handler = handler;
      if (label || k.label.empty()) k.label = l;
      k.enabled = true;
      return 0;
    }
  f->keys.push_back({key, handler, l, true});
  return 0;
}

// Unlike a disabled key, a removed key is no longer caught by RunHandler, so it reaches FormRun's
// own handling again (F10, Esc, editing).
int FormKeyRemove(Form* form, KeyCode key) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  f->keys.erase(std::remove_if(f->keys.begin(), f->keys.end(), [&](const rv::KeyBinding& k) { return k.key == key; }),
                f->keys.end());
  if (f->running) rv::ShowLegend(*f);
  return 0;
}

// A disabled binding stays in the list and still swallows its key, since RunHandler returns true
// without running it, but it leaves the legend.
int FormKeyEnable(Form* form, KeyCode key, int enable) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  for (rv::KeyBinding& k : f->keys)
    if (k.key == key) k.enabled = enable != 0;
  if (f->running) rv::ShowLegend(*f);
  return 0;
}

// A key not yet bound is added without a handler. It then appears in the legend, and RunHandler
// swallows it.
int FormKeyLabel(Form* form, KeyCode key, const char* label) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  for (rv::KeyBinding& k : f->keys)
    if (k.key == key) {
      k.label = label ? label : "";
      if (f->running) rv::ShowLegend(*f);
      return 0;
    }
  f->keys.push_back({key, nullptr, label ? label : "", true});
  return 0;
}

void FormSetLegend(Form* form, const char* legend) {
  FormImpl* f = Impl(form);
  if (!f) return;
  f->legendOverride = legend ? legend : "";
  if (f->running) rv::ShowLegend(*f);
}

int FormWasCancelled(const Form* form) {
  FormImpl* f = Impl(form);
  return f && f->cancelled ? 1 : 0;
}

// On a line form this redraws the main form instead. It grows the window for fields back in use
// and redraws every field, but not the grid; FormRefresh does both.
int FormRedraw(Form* form) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  if (f->owner) return FormRedraw(f->owner->form);
  rv::FitWindow(*f);
  rv::DrawAll(*f);
  return 0;
}

void FormSendKey(Form*, KeyCode key) { KeyPush(key); }

KeyCode FormLastKey(const Form* form) {
  FormImpl* f = Impl(form);
  return f ? f->lastKey : 0;
}

// Returns 0 when no field has the cursor. FormRun leaves `current` set when it returns, so
// afterwards this still names the last field.
int FormCurrentField(const Form* form) {
  FormImpl* f = Impl(form);
  if (!f || f->current < 0 || f->current >= static_cast<int>(f->fields.size())) return 0;
  return f->fields[f->current].number;
}

void FormFlagSet(Form* form, unsigned flag, int on) {
  FormImpl* f = Impl(form);
  if (!f) return;
  if (on)
    f->flags |= flag;
  else
    f->flags &= ~flag;
}

int FormFlagGet(const Form* form, unsigned flag) {
  FormImpl* f = Impl(form);
  return f && (f->flags & flag) ? 1 : 0;
}

// --- Fields ------------------------------------------------------------------

namespace {

// Redraws a field when it is on screen.
void Show(FormImpl* f, FieldState* s) {
  // Draws with focus only while the form runs outside its grid and this field is current. Returns
  // without drawing when the form has no window.
  if (!f || !s) return;
  if (f->lineRow >= 0 || (f->owner && f->owner->inGrid)) {
    // A line field: its grid draws it on the current row.
    return;
  }
  if (!rv::WinOf(*f)) return;
  int idx = rv::IndexOf(*f, s->number);
  bool focus = f->running && !f->inGrid && idx == f->current;
  rv::DrawField(*f, *s, focus);
}

}  // namespace

namespace {

// FieldGetText and FieldGetShownText: an open end reads as "" or as the word
// the field shows.
int CopyFieldText(Form* form, int field, char* out, int size, bool openEndShown) {
  // While the form runs, the text being typed in the field is committed first, so a callback
  // reading the field sees what is on screen.
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s || !out || size <= 0) return -1;
  if (f->running && rv::IndexOf(*f, field) == f->current) rv::Commit(*f);
  std::string v = s->openEnd && !openEndShown ? std::string() : rv::ValueText(*s);
  // Pictures keep trailing blanks for their empty places. An open end is the exception: its word
  // is trimmed like text.
  if (s->mask.kind != rv::Mask::kPicture || s->openEnd)
    while (!v.empty() && v.back() == ' ') v.pop_back();
  if (s->mask.kind == rv::Mask::kInteger || s->mask.kind == rv::Mask::kDecimal) {
    std::size_t b = v.find_first_not_of(' ');
    v = b == std::string::npos ? "" : v.substr(b);
  }
  // The copy is cut to size - 1 bytes and always zero-terminated. The result is the number of
  // bytes copied.
  std::size_t n = std::min(v.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, v.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

int FieldGetText(Form* form, int field, char* out, int size) {
  return CopyFieldText(form, field, out, size, false);
}

int FieldGetShownText(Form* form, int field, char* out, int size) {
  return CopyFieldText(form, field, out, size, true);
}

// Values longer than 511 bytes are cut. An unknown field gives "".
std::string FieldText(Form* form, int field) {
  char buf[512];
  return FieldGetText(form, field, buf, sizeof buf) >= 0 ? buf : "";
}

// Sets a field from text in the way each kind stores it, then redraws the field. Returns -1 for an
// unknown field or a choice that matches nothing.
int FieldSetText(Form* form, int field, const char* text) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s) return -1;
  std::string t = text ? text : "";
  if (s->mask.kind == rv::Mask::kChoice) {
    rv::RefreshChoices(*s);
    int n = static_cast<int>(s->entries.size());
    int pick = 0;
    unsigned char first = t.empty() ? 0 : static_cast<unsigned char>(t[0]);
    // A first byte from 1 to 31 selects that entry number directly: "\x02" selects the second
    // entry.
    if (first >= 1 && first < 32) {
      pick = first;
    } else {
      // Next the text is matched against each shown entry with oem::CompareText. Failing that, the
      // first entry whose first character matches the text's, regardless of case, is taken.
      for (int i = 0; i < n && !pick; ++i)
        if (oem::CompareText(rv::DisplayEntry(s->entries[i]), t) == 0) pick = i + 1;
      for (int i = 0; i < n && !pick && first; ++i)
        if (!s->entries[i].empty() && oem::ToUpper(static_cast<unsigned char>(s->entries[i][0])) == oem::ToUpper(first))
          pick = i + 1;
    }
    // A text that matches nothing, or a number beyond the entries, leaves the choice as it was.
    if (pick < 1 || pick > n) return -1;
    s->choice = pick;
  } else if (s->mask.kind == rv::Mask::kPicture) {
    // The buffer has room for the picture and a terminator. It is then cut to the picture's
    // length, so the value has one character per position.
    std::string out(s->mask.picture.size() + 1, '\0');
    StrMaskFormat(out.data(), t.c_str(), s->mask.picture.c_str());
    out.resize(s->mask.picture.size());
    // Upper-casing applies only to 'C' places.
    if (s->mask.upper)
      for (std::size_t i = 0; i < out.size(); ++i)
        if (s->mask.picture[i] == 'C') out[i] = static_cast<char>(oem::ToUpper(static_cast<unsigned char>(out[i])));
    // A picture field shows an open range end as a text field does.
    const std::string shown = rv::Trimmed(t);
    // "FIRST" or "LAST" mark an open end, while the stored value stays the formatted picture.
    s->openEnd = shown == "FIRST" || shown == "LAST";
    s->value = out;
  } else {
    // Decimals get the same precision formatting as typed ones in Commit.
    if (s->mask.kind == rv::Mask::kDecimal && !s->mask.quantity) {
      double d = 0;
      std::string trimmed = rv::Trimmed(t);
      if (!trimmed.empty() && TextToValue(trimmed.c_str(), 0, &d) == 0 && trimmed.find('/') == std::string::npos) {
        char buf[64];
        NumToText(buf, d, s->mask.precision);
        t = buf;
      }
    }
    // Text keeps its blanks; other kinds are trimmed. All kinds are then cut to the mask width.
    if (s->mask.kind != rv::Mask::kText) t = rv::Trimmed(t);
    if (static_cast<int>(t.size()) > s->mask.width) t.resize(static_cast<std::size_t>(s->mask.width));
    if (s->mask.upper)
      for (char& c : t) c = static_cast<char>(oem::ToUpper(static_cast<unsigned char>(c)));
    std::string shown = t;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    // Trailing blanks are ignored here, so "LAST " also marks an open end.
    s->openEnd = shown == "FIRST" || shown == "LAST";
    s->value = t;
  }
  // A value set into the field being edited replaces the edit buffer and becomes the entry value,
  // so Changed does not mistake it for the user's change.
  if (f->running && rv::IndexOf(*f, field) == f->current) {
    rv::LoadEdit(*f);
    f->entryValue = rv::ValueText(*s);
  }
  Show(f, s);
  return 0;
}

// Returns the 1-based selection, or 0 for an unknown or non-choice field.
int FieldGetChoice(Form* form, int field) {
  FieldState* s = rv::Find(Impl(form), field);
  return s && s->mask.kind == rv::Mask::kChoice ? s->choice : 0;
}

int FieldSetChoice(Form* form, int field, int choice) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s || s->mask.kind != rv::Mask::kChoice) return -1;
  rv::RefreshChoices(*s);
  if (choice < 1 || choice > static_cast<int>(s->entries.size())) return -1;
  s->choice = choice;
  Show(f, s);
  return 0;
}

// Copies the shown entry, with hard blanks as plain blanks, cut to size - 1 bytes.
int FieldGetChoiceText(Form* form, int field, char* out, int size) {
  FieldState* s = rv::Find(Impl(form), field);
  if (!s || s->mask.kind != rv::Mask::kChoice || !out || size <= 0) return -1;
  std::string v = rv::ValueText(*s);
  std::size_t n = std::min(v.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, v.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

int FieldSetChoices(Form* form, int field, const char* choices) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s || s->mask.kind != rv::Mask::kChoice || !choices) return -1;
  // The text is the caller's: keep a copy the entries can outlive.
  int keep = s->choice;
  rv::LoadChoices(*s, choices);
  // Marks the table's current pointer as seen, so RefreshChoices does not reload the table's list
  // over these entries. A later change of the table's pointer still wins.
  s->choicesSeen = s->def ? s->def->choices : nullptr;
  // The old selection is kept when its number is still in range. Key letters are dropped because
  // they belonged to the old entries.
  s->choice = keep >= 1 && keep <= static_cast<int>(s->entries.size()) ? keep : 1;
  s->keyLetters.clear();
  Show(f, s);
  return 0;
}

// Reads the field's text and converts it by `type`. Type 1 parses a double and type 2 a date
// number from DateFromText, where 0 counts as failure; both return 1 on success and otherwise 0,
// leaving `value` untouched. Unknown types and fields return 0.
int FieldGetTyped(Form* form, int field, int type, void* value) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s) return 0;
  std::string text = FieldText(form, field);
  switch (type) {
    case 0: {
      if (value) {
        // Type 0 copies up to 255 bytes plus a terminator, so `value` must hold 256 bytes.
        std::size_t n = std::min<std::size_t>(text.size(), 255);
        std::memcpy(value, text.data(), n);
        static_cast<char*>(value)[n] = 0;
      }
      // The result for type 0 is always 0 for a choice and 1 for an open end. A picture returns
      // StrApplyMask's result; any other kind returns 1 when StrIsBlank finds the text blank.
      if (s->mask.kind == rv::Mask::kChoice) return 0;
      if (s->openEnd) return 1;
      if (s->mask.kind == rv::Mask::kPicture) return StrApplyMask(text.c_str(), s->mask.picture.c_str());
      return StrIsBlank(text.c_str()) ? 1 : 0;
    }
    case 1: {
      double d = 0;
      if (text.empty() || TextToValue(text.c_str(), 0, &d) != 0) return 0;
      if (value) *static_cast<double*>(value) = d;
      return 1;
    }
    case 2: {
      int day = DateFromText(text.c_str());
      if (!day) return 0;
      if (value) *static_cast<int*>(value) = day;
      return 1;
    }
    default: return 0;
  }
}

// Any state other than 2 puts the field back in use, and while running, a field coming back may
// need a larger window. The field is first drawn unfocused, which blanks it when out of use, then
// Show redraws it with focus if it has the cursor. A current field put out of use is left by
// FormRun's next pass.
int FieldSetAccess(Form* form, int field, int state) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s) return -1;
  s->access = state == 2 ? 2 : 0;
  if (f->running && s->access == 0) rv::FitWindow(*f);
  if (f->lineRow < 0 && !f->owner && rv::WinOf(*f)) {
    rv::DrawField(*f, *s, false);
    if (s->access == 0) Show(f, s);
  }
  return 0;
}

// Focus moves skip a protected field, which keeps showing in its own attribute. If it has the
// cursor, FormRun moves on to the next enterable field before the next key.
int FieldSetProtect(Form* form, int field, int on) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s) return -1;
  s->protect = on != 0;
  Show(f, s);
  return 0;
}

// Only records the request. It takes effect when the running callback or key handler returns, or
// at FormRun's start. An unknown field returns -1 and leaves any earlier request in place.
int FieldSetFocus(Form* form, int field) {
  FormImpl* f = Impl(form);
  if (!rv::Find(f, field)) return -1;
  f->pendingFocus = field;
  return 0;
}

int FieldRedraw(Form* form, int field) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s) return -1;
  Show(f, s);
  return 0;
}

// The new label overrides the table's from then on, even when it is empty.
int FieldSetLabel(Form* form, int field, const char* label) {
  FormImpl* f = Impl(form);
  FieldState* s = rv::Find(f, field);
  if (!s) return -1;
  if (f->lineRow < 0 && !f->owner && rv::WinOf(*f) && s->access != 2) {
    // Blank the old label first: the new one may be shorter.
    std::string tmp;
    const std::string& old = rv::LabelOf(*s, tmp);
    int labelCol = rv::LabelColumn(*s, old);
    rv::WinOf(*f)->grid.Fill(s->row, labelCol, static_cast<int>(old.size()), ' ', CellAttr::kNormal);
  }
  s->label = label ? label : "";
  s->labelSet = true;
  Show(f, s);
  return 0;
}

// --- Form definitions: see data.cpp. ---------------------------------------------

int FormDefUse(Form* form, const FormDef* def) {
  // Takes the title, legend and fixed texts from a definition; they appear at the next layout
  // (FormPrepare or FormRun). An empty definition legend leaves the legend built from the keys.
  FormImpl* f = Impl(form);
  if (!f || !def) return -1;
  f->title = def->title;
  f->legendOverride = def->legend;
  f->texts = def->texts;
  return 0;
}

// --- Grids -------------------------------------------------------------------------

int PickListInit(PickList* list, int top, int left, int rows, int width) {
  // Calling this again moves or resizes the grid and keeps its rows. The line form is begun only
  // once and marked as belonging to this list, which PickListOf reads. The grid shows at least one
  // row.
  if (!list) return -1;
  if (!list->impl) list->impl = new PickListImpl;
  rv::GridState& g = list->impl->g;
  g.list = list;
  g.top = top;
  g.left = left;
  g.rows = std::max(rows, 1);
  g.width = width;
  if (!list->line.impl) FormBegin(&list->line);
  list->line.impl->lineOf = list;
  return 0;
}

// The list must be initialised first. Links the form, the list and the line form, so line
// callbacks report to the main form.
int PickListAttach(Form* form, PickList* list) {
  FormImpl* f = Impl(form);
  if (!f || !list || !list->impl) return -1;
  f->grid = list;
  list->impl->owner = form;
  if (list->line.impl) list->line.impl->owner = f;
  return 0;
}

// Frees every row from PickRowAlloc, unhooks the list from its form, deletes its state and ends
// the line form. Rows the caller inserted from its own memory are not freed.
void PickListFree(PickList* list) {
  if (!list || !list->impl) return;
  for (void* p : list->impl->g.owned) std::free(p);
  if (list->impl->owner && list->impl->owner->impl && list->impl->owner->impl->grid == list)
    list->impl->owner->impl->grid = nullptr;
  delete list->impl;
  list->impl = nullptr;
  if (list->line.impl) {
    list->line.impl->owner = nullptr;
    FormEnd(&list->line);
  }
}

// A zeroed row that the list owns and frees in PickListFree. It shows in the grid only after
// PickRowInsert. Returns null for a zero size, a failed allocation or an uninitialised list.
void* PickRowAlloc(PickList* list, std::size_t size) {
  if (!list || !list->impl || size == 0) return nullptr;
  void* p = std::calloc(1, size);
  if (!p) return nullptr;
  try {
    list->impl->g.owned.push_back(p);
  } catch (...) {
    std::free(p);
    return nullptr;
  }
  return p;
}

// Stores the pointer itself, not a copy. An index outside 0..count appends. Example: with the
// cursor on row 2, inserting at 1 puts the new row at 1 and moves the cursor to 3, still on the
// same item. Returns the index used.
int PickRowInsert(PickList* list, void* row, int index, unsigned) {
  if (!list || !list->impl || !row) return -1;
  rv::GridState& g = list->impl->g;
  int n = static_cast<int>(g.items.size());
  if (index < 0 || index > n) index = n;
  g.items.insert(g.items.begin() + index, row);
  // The cursor stays on its row (the blank append row included).
  if (index <= g.current) ++g.current;
  return index;
}

int PickRowCount(const PickList* list) {
  return list && list->impl ? static_cast<int>(list->impl->g.items.size()) : 0;
}

void* PickRowGet(const PickList* list, int index) {
  if (!list || !list->impl || index < 0 || index >= PickRowCount(list)) return nullptr;
  return list->impl->g.items[static_cast<std::size_t>(index)];
}

// Returns -1 unless the main form's cursor is in the grid on a real row; the append row also gives
// -1.
int PickListCurrent(const PickList* list) {
  if (!list || !list->impl) return -1;
  const rv::GridState& g = list->impl->g;
  FormImpl* owner = list->impl->owner ? list->impl->owner->impl : nullptr;
  if (!owner || !owner->inGrid) return -1;
  return g.current < static_cast<int>(g.items.size()) ? g.current : -1;
}

// Drops every row pointer; rows made by PickRowAlloc stay allocated until PickListFree. `reenter`
// makes RunHandler and FormRun re-enter the grid at row 0 instead of keeping stale line values.
void PickListClear(PickList* list) {
  if (!list || !list->impl) return;
  rv::GridState& g = list->impl->g;
  g.items.clear();
  g.current = 0;
  g.scroll = 0;
  g.reenter = true;
}

// Finds the grid from its line form, which is the form a line-field callback receives.
PickList* PickListOf(Form* line) {
  FormImpl* f = Impl(line);
  return f ? f->lineOf : nullptr;
}

Form* PickListForm(PickList* list) { return list && list->impl ? list->impl->owner : nullptr; }

// An index out of range goes to the append row when the list has one, else to the last row (0 when
// empty). The move happens in FormRun's loop before the next key, through wantGrid and reenter.
void PickListFocus(PickList* list, int index) {
  if (!list || !list->impl || !list->impl->owner || !list->impl->owner->impl) return;
  rv::GridState& g = list->impl->g;
  int n = static_cast<int>(g.items.size());
  g.current = index < 0 || index > n ? (list->appendRow ? n : std::max(0, n - 1)) : index;
  g.reenter = true;
  list->impl->owner->impl->wantGrid = true;
}

// --- The input loop ------------------------------------------------------------------

namespace rv {
namespace {

// A grid can take the cursor only with a line form and at least one row or an append row.
bool GridUsable(FormImpl& f) {
  if (!f.grid || !f.grid->impl || !f.grid->line.impl) return false;
  GridState& g = f.grid->impl->g;
  return !g.items.empty() || f.grid->appendRow;
}

int RowCountWithAppend(PickList* list) {
  return static_cast<int>(list->impl->g.items.size()) + (list->appendRow ? 1 : 0);
}

// Empties every line field for a new row: pictures to their empty form, choices to the first
// entry.
void ClearLine(FormImpl& line) {
  for (FieldState& s : line.fields) {
    s.value = s.mask.kind == Mask::kPicture ? EmptyPicture(s.mask) : "";
    s.choice = 1;
    s.openEnd = false;
  }
}

// Fills the line fields for row `index` (the append row when index == count).
void DisplayRow(PickList* list, int index) {
  // On the append row the line is cleared here, and the display callback then gets a null row and
  // index -1.
  FormImpl& line = *list->line.impl;
  GridState& g = list->impl->g;
  if (index >= static_cast<int>(g.items.size())) {
    ClearLine(line);
    if (list->display) list->display(list, nullptr, -1);
  } else if (list->display) {
    list->display(list, g.items[static_cast<std::size_t>(index)], index);
  }
}

// A copy of a line's values, choices and open ends, in the same order as line.fields.
struct LineSave {
  std::vector<std::string> values;
  std::vector<int> choices;
  std::vector<bool> open;
};

LineSave SaveLine(FormImpl& line) {
  LineSave s;
  for (FieldState& f : line.fields) {
    s.values.push_back(f.value);
    s.choices.push_back(f.choice);
    s.open.push_back(f.openEnd);
  }
  return s;
}

void RestoreLine(FormImpl& line, const LineSave& s) {
  for (std::size_t i = 0; i < line.fields.size() && i < s.values.size(); ++i) {
    line.fields[i].value = s.values[i];
    line.fields[i].choice = s.choices[i];
    line.fields[i].openEnd = s.open[i];
  }
}

// Scrolls just enough to show `current`: with 5 visible rows and scroll 0, current 7 gives scroll
// 3 (rows 3..7).
void KeepVisible(GridState& g) {
  if (g.current < g.scroll) g.scroll = g.current;
  if (g.current >= g.scroll + g.rows) g.scroll = g.current - g.rows + 1;
  if (g.scroll < 0) g.scroll = 0;
}

// Draws every visible row; the current row from the line fields as edited.
void DrawGrid(FormImpl& main) {
  // Draws the grid into the main form's window using the line form's field layout.
  PickList* list = main.grid;
  if (!list || !list->impl || !list->line.impl) return;
  WindowImpl* w = WinOf(main);
  if (!w) return;
  FormImpl& line = *list->line.impl;
  GridState& g = list->impl->g;
  KeepVisible(g);
  // The line fields hold the current row as edited. DisplayRow overwrites them for every other
  // row, so they are saved first and restored for the current row and at the end.
  LineSave current = SaveLine(line);
  int total = RowCountWithAppend(list);
  for (int slot = 0; slot < g.rows; ++slot) {
    int idx = g.scroll + slot;
    int row = g.top + slot;
    // Each visible line is blanked over the grid width, so lines past the last row stay blank.
    w->grid.Fill(row, g.left, g.width, ' ', CellAttr::kNormal);
    if (idx >= total) continue;
    bool isCurrent = main.inGrid && idx == g.current;
    if (isCurrent)
      RestoreLine(line, current);
    else
      DisplayRow(list, idx);
    // Setting lineRow makes DrawField and RowOf place the line fields on this window row.
    line.lineRow = row;
    for (std::size_t i = 0; i < line.fields.size(); ++i) {
      FieldState& s = line.fields[i];
      if (s.access == 2) continue;
      bool focus = isCurrent && static_cast<int>(i) == line.current;
      if (!isCurrent) {
        // Other rows are shown, not edited.
        std::string text = ValueText(s);
        // Other rows are drawn flat in the shown attribute, so no focus or edit buffer applies to
        // them.
        w->grid.Put(row, s.col, Padded(s, text, false), CellAttr::kFieldShown, w->grid.cols - 2);
      } else {
        DrawField(line, s, focus);
      }
    }
  }
  RestoreLine(line, current);
  // Leaves lineRow on the current row for PlaceCursor and for later line-field drawing.
  line.lineRow = g.top + (g.current - g.scroll);
}

// The name written to the transcript: the window title, then the form title, then the report id,
// then "form".
std::string TitleOf(FormImpl& f) {
  WindowImpl* w = WinOf(f);
  if (w && !Trimmed(w->title).empty()) return Trimmed(w->title);
  if (!f.title.empty()) return f.title;
  if (f.form && f.form->reportId[0]) return f.form->reportId;
  return "form";
}

// Puts the screen cursor in the field being edited, which is a line-form field while in the grid.
// Hides the cursor when no field has focus or there is no window.
void PlaceCursor(FormImpl& f) {
  WindowImpl* w = WinOf(f);
  FormImpl& a = f.inGrid && f.grid ? *f.grid->line.impl : f;
  if (!w || a.current < 0 || a.current >= static_cast<int>(a.fields.size())) {
    SetCursor(-1, -1);
    return;
  }
  FieldState& s = a.fields[a.current];
  int row = RowOf(a, s);
  // Choice fields keep the cursor on their first character. Other kinds follow the edit cursor,
  // minus what DrawField scrolled away. An untouched number puts it on the first character after
  // its pad.
  int offset = s.mask.kind == Mask::kChoice ? 0 : std::min(a.cursor, s.mask.width - 1);
  if (s.mask.kind != Mask::kChoice) offset -= ScrollStart(a.cursor, w->grid.cols - 2 - s.col + 1);
  if (const int pad = UntouchedNumberPad(a, s); pad > 0) offset = std::min(pad, s.mask.width - 1);
  SetCursor(w->top + row, w->left + s.col + std::max(offset, 0));
}

// Enters grid row `index` (the append row when index == count).
void EnterRow(FormImpl& main, int index, KeyCode key) {
  // Moves the grid cursor to a row, fills the line fields for it, runs the enter callback and
  // focuses the first enterable line field.
  PickList* list = main.grid;
  GridState& g = list->impl->g;
  FormImpl& line = *list->line.impl;
  int total = RowCountWithAppend(list);
  // The index is clamped to the rows plus the append row; with no rows at all it becomes 0.
  g.current = std::clamp(index, 0, std::max(total - 1, 0));
  KeepVisible(g);
  line.lineRow = g.top + (g.current - g.scroll);
  DisplayRow(list, g.current);
  line.lastKey = key;
  main.lastKey = key;
  if (list->enter) {
    void* row = g.current < static_cast<int>(g.items.size()) ? g.items[static_cast<std::size_t>(g.current)] : nullptr;
    // The enter callback gets the row pointer and its index, or null and -1 on the append row. Its
    // result is applied to the main form.
    Apply(main, Decode(list->enter(list, row, row ? g.current : -1)));
  }
  // The snapshot is taken after the enter callback, so values it set do not count as the user's
  // change at LeaveRow.
  g.snapshot = {LineValues(line)};
  int first = FirstEnterable(line);
  // Stays -1 when the line has no enterable field; GridKey then treats Enter and Tab as moves to
  // another row.
  line.current = -1;
  if (first >= 0) EnterField(line, first);
}

// Leaves the current row.  False when the cursor is to stay.
bool LeaveRow(FormImpl& main, KeyCode key) {
  // Commits the current line field and decides, through the leave callback, whether the cursor may
  // leave the row.
  PickList* list = main.grid;
  GridState& g = list->impl->g;
  FormImpl& line = *list->line.impl;
  Commit(line);
  line.lastKey = key;
  main.lastKey = key;
  // The leave callback runs only when the row's values differ from the snapshot taken on entry, or
  // when there is no snapshot. An unchanged row is always left.
  bool changed = g.snapshot.empty() || g.snapshot[0] != LineValues(line);
  if (!changed || !list->leave) return true;
  void* row = g.current < static_cast<int>(g.items.size()) ? g.items[static_cast<std::size_t>(g.current)] : nullptr;
  Outcome o = Decode(list->leave(list, row, row ? g.current : -1));
  Apply(main, o);
  // A stay result from the leave callback keeps the cursor in the row.
  if (o.act == Act::kStay) return false;
  return true;
}

// Setting main.current to -1 makes DrawAll draw none of the form's own fields as focused.
// `reenter` is cleared because entering the row does its work.
void EnterGrid(FormImpl& main, int index, KeyCode key) {
  main.inGrid = true;
  main.grid->impl->g.reenter = false;
  main.current = -1;
  DrawAll(main);
  EnterRow(main, index, key);
}

// Going back up from the grid lands on the form's last enterable field. The grid is first redrawn
// flat, without a focused row.
void LeaveGridToForm(FormImpl& main, KeyCode key) {
  main.inGrid = false;
  DrawGrid(main);
  int last = LastEnterable(main);
  if (last >= 0) EnterField(main, last);
  main.lastKey = key;
}

// Moves the focus of the main form after a key that leaves the field.
void MoveFrom(FormImpl& f, KeyCode key) {
  // Picks the main-form field a move key leads to, or hands the cursor to the grid.
  int n = static_cast<int>(f.fields.size());
  if (n == 0) return;
  int target = -1;
  // Enter, Tab, Down, PgDn and Ctrl+End count as forward. PgUp and Ctrl+Home jump to the first
  // field; PgDn and Ctrl+End jump to the last.
  bool forward = key == kKeyEnter || key == kKeyTab || key == kKeyDown || key == kKeyPgDn || key == kKeyCtrlEnd;
  if (key == kKeyPgUp || key == kKeyCtrlHome) target = FirstEnterable(f);
  else if (key == kKeyPgDn || key == kKeyCtrlEnd) target = LastEnterable(f);
  else target = NextEnterable(f, f.current, forward ? 1 : -1);
  // Past the last field the cursor goes into the grid, when there is one.
  if (forward && GridUsable(f) && (target <= f.current || key == kKeyCtrlEnd || key == kKeyPgDn) &&
      (f.current == LastEnterable(f) || target < 0)) {
    // Moving forward from the last enterable field enters the grid at its remembered row. That
    // happens when the search wrapped to an earlier field, and always for PgDn and Ctrl+End. With
    // fields 0..2 enterable and the cursor on 2, Enter would wrap to 0 and goes to the grid
    // instead.
    EnterGrid(f, f.grid->impl->g.current, key);
    return;
  }
  if (target >= 0) EnterField(f, target);
}

// Runs a key handler.  True when the key was handled.
bool RunHandler(FormImpl& f, KeyCode key) {
  for (KeyBinding& k : f.keys) {
    if (k.key != key) continue;
    if (!k.enabled || !k.handler) return true;  // a disabled or removed key does nothing
    FormImpl& active = f.inGrid && f.grid ? *f.grid->line.impl : f;
    // Before the handler runs, typed text is committed. A changed field, or any field for F10, is
    // left through its exit callback, which may keep the cursor and swallow the key. In the grid
    // the row is left too. Only then does the handler see the values.
    Commit(active);
    if (active.current >= 0 && (Changed(active) || key == kKeyF10)) {
      if (!LeaveField(active, key)) return true;
      if (f.done) return true;
      // The cursor stays on the left field, so its current value becomes the reference for Changed
      // again.
      active.entryValue = active.current >= 0 ? ValueText(active.fields[active.current]) : "";
    }
    if (f.inGrid && !LeaveRow(f, key)) return true;
    if (f.done) return true;
    f.lastKey = key;
    f.pendingFocus = 0;
    Outcome o = Decode(k.handler(f.form, key));
    Apply(f, o);
    if (o.redraw) DrawAll(f);
    // A focus request from the handler always leaves the grid for that main-form field.
    if (f.pendingFocus) {
      int target = IndexOf(f, f.pendingFocus);
      f.pendingFocus = 0;
      if (target >= 0) {
        if (f.inGrid) f.inGrid = false;
        EnterField(f, target);
      }
    } else if (f.inGrid && f.grid && !f.done) {
      // The handler may have set line fields (a pick): keep them, unless it
      // cleared the rows or moved the cursor.
      GridState& g = f.grid->impl->g;
      FormImpl& line = *f.grid->line.impl;
      int total = RowCountWithAppend(f.grid);
      // When `reenter` is set or the cursor is past the rows, the clamped row is entered again
      // with its callbacks. Otherwise the line keeps what the handler put there, and the edit
      // buffer is reloaded from it.
      if (g.reenter || g.current >= total) {
        g.reenter = false;
        EnterRow(f, std::min(g.current, std::max(total - 1, 0)), key);
      } else if (line.current >= 0) {
        LoadEdit(line);
      }
    } else if (f.current >= 0) {
      LoadEdit(f);
      f.entryValue = ValueText(f.fields[f.current]);
    }
    return true;
  }
  return false;
}

// Handles keys while the cursor is in the grid. Vertical keys move between rows. Enter, Tab and
// Shift+Tab move between line fields, passing to the next or previous row at either end. Every
// other key edits the current line field.
void GridKey(FormImpl& main, KeyCode key) {
  PickList* list = main.grid;
  GridState& g = list->impl->g;
  FormImpl& line = *list->line.impl;
  int total = RowCountWithAppend(list);
  // Leaves the row, then moves to `to` (-1: back to the form's fields).  Rows
  // inserted while leaving shift the target with the cursor's row.
  auto moveRow = [&](int to) {
    // The field's exit callback runs first, then the row's leave callback; either can keep the
    // cursor, and a stay from the row reloads the field. Example: leaving row 3 for 4 while the
    // leave callback inserts a row at 0 moves current to 4, so the target becomes 5.
    if (!LeaveField(line, key) || main.done) return;
    int before = g.current;
    if (!LeaveRow(main, key)) {
      LoadEdit(line);
      return;
    }
    if (main.done) return;
    if (to >= 0) to += g.current - before;
    total = RowCountWithAppend(list);
    if (to < 0) {
      // Leaving upward goes to the form's fields, or back to the first row when the form has no
      // field to enter.
      if (FirstEnterable(main) >= 0)
        LeaveGridToForm(main, key);
      else
        EnterRow(main, 0, key);
      return;
    }
    // Targets past the end land on the last row, which is the append row when the list has one.
    EnterRow(main, std::min(to, total - 1), key);
  };
  switch (key) {
    // Up from the first row targets -1 and so leaves the grid.
    case kKeyUp: moveRow(g.current - 1); return;
    // Down on the last row targets that same row, so it is still left and re-entered with its
    // callbacks.
    case kKeyDown: moveRow(g.current + 1 < total ? g.current + 1 : g.current); return;
    // PgUp on the first row leaves the grid. Elsewhere it goes up one page but not above row 0.
    case kKeyPgUp: moveRow(g.current == 0 ? -1 : std::max(0, g.current - g.rows)); return;
    case kKeyPgDn: moveRow(std::min(total - 1, g.current + g.rows)); return;
    case kKeyCtrlHome: moveRow(0); return;
    case kKeyCtrlEnd: moveRow(total - 1); return;
    case kKeyEnter:
    case kKeyTab:
    case kKeyShiftTab: {
      int last = LastEnterable(line), first = FirstEnterable(line);
      bool forward = key != kKeyShiftTab;
      // With no enterable line field, or going forward from the last one, Enter and Tab move to
      // the next row.
      if (line.current < 0 || (forward && line.current == last)) {
        moveRow(g.current + 1 < total ? g.current + 1 : g.current);
        return;
      }
      if (!forward && line.current == first) {
        moveRow(g.current - 1);
        return;
      }
      if (!LeaveField(line, key) || main.done) return;
      int target = NextEnterable(line, line.current, forward ? 1 : -1);
      if (target >= 0) EnterField(line, target);
      return;
    }
    default: break;
  }
  if (line.current >= 0) EditKey(line, key);
}

}  // namespace
}  // namespace rv

// FormRedraw plus a redraw of the attached grid.
int FormRefresh(Form* form) {
  FormImpl* f = Impl(form);
  if (!f) return -1;
  FormRedraw(form);
  if (f->grid) rv::DrawGrid(*f);
  return 0;
}

// Runs the form until it is accepted, cancelled or closed, and returns 0 when accepted, else 27
// (also for a form never begun). Each pass redraws fields, grid, legend and cursor before reading
// one key, so callbacks only need to change state.
int FormRun(Form* form, int) {
  FormImpl* fp = Impl(form);
  if (!fp) return 27;
  FormImpl& f = *fp;
  rv::Ui& ui = rv::State();
  // ShowLegend clears the screen-wide bottom legend while the form runs, so it is saved here and
  // restored at the end.
  const std::string savedLegend = ui.bottomLegend;
  f.cancelled = f.done = f.accepted = false;  // wantGrid may come from PickListFocus
  f.inGrid = false;
  f.current = -1;
  f.running = true;
  // Counts nested running forms; it is decremented before returning.
  ++ui.formsRunning;
  // Laid out before the start hook so the hook finds a window and drawn fields. Laid out again
  // after it so changes the hook made, such as titles, access or texts, take effect.
  LayOut(f);
  if (form->startHook) {
    rv::Outcome o = rv::Decode(form->startHook(form, 1));
    rv::Apply(f, o);
  }
  rv::RunEvent(f, kFormEventStart, 0);
  LayOut(f);
  if (f.grid) rv::DrawGrid(f);
  const std::string title = rv::TitleOf(f);
  if (!f.done) {
    // The start hook may choose the first field with FieldSetFocus. A request for an unenterable
    // or unknown field falls back to the first enterable one.
    int start = f.pendingFocus ? rv::IndexOf(f, f.pendingFocus) : -1;
    f.pendingFocus = 0;
    if (start < 0 || !rv::Enterable(f.fields[start])) start = rv::FirstEnterable(f);
    // The grid comes first when requested (by PickListFocus or a grid result), or when the form
    // has no enterable field.
    if (f.wantGrid || (start < 0 && rv::GridUsable(f))) {
      f.wantGrid = false;
      rv::EnterGrid(f, f.grid->impl->g.current, 0);
    } else if (start >= 0) {
      rv::EnterField(f, start);
    }
  }
  rv::DrawAll(f);
  if (f.grid) rv::DrawGrid(f);
  TranscriptScreen(("form start: " + oem::ToUtf8(title)).c_str());
  while (!f.done) {
    if (f.wantGrid && rv::GridUsable(f)) {
      f.wantGrid = false;
      rv::GridState& g = f.grid->impl->g;
      if (!f.inGrid) {
        g.reenter = false;
        rv::EnterGrid(f, g.current, f.lastKey);
      } else if (g.reenter) {
        g.reenter = false;
        rv::EnterRow(f, g.current, f.lastKey);
      }
    }
    // Cleared even when the grid is unusable, so a request does not wait for rows to appear.
    f.wantGrid = false;
    // The current field may have been put out of use by a callback.
    if (!f.inGrid && (f.current < 0 || !rv::Enterable(f.fields[f.current]))) {
      // Moves to the next enterable field after the one that dropped out, wrapping. Nothing moves
      // when none is left.
      int next = f.current >= 0 ? rv::NextEnterable(f, f.current, 1) : rv::FirstEnterable(f);
      if (next >= 0) rv::EnterField(f, next);
      if (f.done) break;
    }
    rv::DrawAll(f);
    if (f.grid) rv::DrawGrid(f);
    rv::ShowLegend(f);
    rv::PlaceCursor(f);
    KeyCode key = KeyRead();
    f.lastKey = key;
    if (key == kKeyClose) {
      f.done = f.cancelled = true;
      break;
    }
    // A key code of 0 only forces another pass of redrawing.
    if (key == 0) continue;  // redisplay
    // Bound keys are handled before Esc, F10 and editing, so a binding can take over any of them.
    if (rv::RunHandler(f, key)) continue;
    if (key == kKeyEsc) {
      // In the grid, an escape callback decides; a false result keeps the form running.
      if (f.inGrid && f.grid && f.grid->escape) {
        if (f.grid->escape(f.grid)) f.done = f.cancelled = true;
      } else {
        f.done = f.cancelled = true;
      }
      continue;
    }
    if (key == kKeyF10) {
      // F10 accepts only after the field and, in the grid, the row have been left. An exit or
      // leave callback asking to stay prevents acceptance.
      FormImpl& active = f.inGrid ? *f.grid->line.impl : f;
      if (!rv::LeaveField(active, key) || f.done) continue;
      if (f.inGrid && !rv::LeaveRow(f, key)) continue;
      f.done = f.accepted = true;
      continue;
    }
    if (f.inGrid) {
      rv::GridKey(f, key);
      continue;
    }
    if (key == kKeyMouse) {
      int r = 0, c = 0;
      KeyLastClick(&r, &c);
      WindowImpl* w = rv::WinOf(f);
      if (!w) continue;
      for (std::size_t i = 0; i < f.fields.size(); ++i) {
        FieldState& s = f.fields[i];
        // A click enters the enterable field under it, and only after the current field has been
        // left. Clicks elsewhere, or on the current field, are ignored.
        if (!rv::Enterable(s) || r != w->top + s.row || c < w->left + s.col || c >= w->left + s.col + s.mask.width)
          continue;
        if (static_cast<int>(i) != f.current && rv::LeaveField(f, key) && !f.done) rv::EnterField(f, static_cast<int>(i));
        break;
      }
      continue;
    }
    if (rv::IsMoveKey(key)) {
      // With no field focused, a move key can only enter the grid.
      if (f.current < 0) {
        if (rv::GridUsable(f)) rv::EnterGrid(f, 0, key);
        continue;
      }
      int before = f.current;
      if (!rv::LeaveField(f, key) || f.done) continue;
      if (f.pendingFocus) {
        int target = rv::IndexOf(f, f.pendingFocus);
        f.pendingFocus = 0;
        if (target >= 0) rv::EnterField(f, target);
        continue;
      }
      // An exit callback that asked for the grid is handled by the loop's next pass.
      if (f.wantGrid) continue;
      // MoveFrom steps from the field that was just left.
      f.current = before;
      rv::MoveFrom(f, key);
      continue;
    }
    bool editing = f.current >= 0 && ((key >= 32 && key < 256) || key == kKeyBackspace || key == kKeyDel ||
                                      key == kKeyLeft || key == kKeyRight || key == kKeyHome || key == kKeyEnd ||
                                      key == kKeyIns);
    if (editing) {
      rv::EditKey(f, key);
      continue;
    }
    // Keys nobody else took go to the form's default handler, whose result is applied like a
    // callback's.
    if (form->defaultHandler) {
      rv::Outcome o = rv::Decode(form->defaultHandler(form, key));
      rv::Apply(f, o);
    }
  }
  // Text still in the edit buffer is committed, so the field getters see it after FormRun returns.
  if (f.current >= 0 && !f.inGrid) rv::Commit(f);
  f.running = false;
  int focus = f.current;
  // `current` is hidden during the final draw so no field shows focus, then restored for
  // FormCurrentField.
  f.current = -1;
  rv::DrawAll(f);
  f.current = focus;
  if (f.grid) rv::DrawGrid(f);
  TranscriptScreen(("form end: " + oem::ToUtf8(title) + (f.cancelled ? " (cancelled)" : " (accepted)")).c_str());
  // The end event runs after the final draw and before the bottom legend is restored.
  rv::RunEvent(f, kFormEventEnd, 0);
  ui.bottomLegend = savedLegend;
  --ui.formsRunning;
  rv::SetCursor(-1, -1);
  return f.cancelled ? 27 : 0;
}
