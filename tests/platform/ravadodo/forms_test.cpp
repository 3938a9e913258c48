// Forms driven by key scripts: the range screen of a report, masks, choice
// fields, callbacks and grids.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "oemtext.h"
#include "qxtest/transcript.h"
#include "test_support.h"

namespace {

// Builds one field-table entry. Number, row and column are narrowed to bytes, and label and
// choices keep the caller's pointers.
TagFormField Field(int number, int row, int col, const char* mask, const char* label = nullptr,
                   const char* choices = nullptr) {
  TagFormField f;
  f.number = static_cast<std::uint8_t>(number);
  f.row = static_cast<std::uint8_t>(row);
  f.column = static_cast<std::uint8_t>(col);
  std::strncpy(f.mask, mask, sizeof f.mask - 1);
  f.label = label;
  f.choices = choices;
  return f;
}

// --- The customer range screen ---------------------------------------------------
// Sort by code (fields 2/3) or name (4/5), each a From/To pair of which only
// the chosen one is in use; an aging date; two choices.

struct AgingParams {
  // sort 1 is code and 2 is name, in the order of field 1's choices. fromOpen and toOpen are true
  // when that end was left at FIRST or LAST, and from and to are empty then. type and paid are
  // 1-based choice indexes.
  int sort = 1;
  std::string from, to;
  bool fromOpen = true, toOpen = true;
  int agingDate = 0;
  int type = 1;
  int paid = 1;
};

struct Screen {
  // Screen reaches the callbacks through form.context. messages counts the message boxes shown, so
  // a test can tell how many times input was refused.
  AgingParams* params = nullptr;
  int messages = 0;
};

Screen* Ctx(Form* f) { return static_cast<Screen*>(f->context); }

// Runs when field 1 is left, and from Defaults. Fields 2/3 and 4/5 share rows 3 and 4, so all four
// are first put out of use, then only the chosen pair is opened: sort 1 opens 2 and 3, sort 2
// opens 4 and 5.
int OpenPairBySort(Form* f, int) {
  int sort = FieldGetChoice(f, 1);
  for (int n = 2; n <= 5; ++n) FieldSetAccess(f, n, 2);
  int first = sort == 1 ? 2 : 4;
  FieldSetAccess(f, first, 0);
  FieldSetAccess(f, first + 1, 0);
  return 0x40;
}

// The base library's range exits: an empty end shows FIRST / LAST.
int FromExit(Form* f, int field) {
  if (FieldText(f, field).empty()) FieldSetText(f, field, "FIRST");
  return 0;
}
int ToExit(Form* f, int field) {
  // "LAST " keeps the same trailing blank Defaults uses. The shown text of such a field still
  // reads "LAST".
  if (FieldText(f, field).empty()) FieldSetText(f, field, "LAST ");
  return 0;
}

// A valid date returns 0 and the cursor leaves the field. Returning 0x20 keeps the cursor on the
// field, which is how "02/30/25" is held in the script.
int DateExit(Form* f, int field) {
  if (DateIsValid(FieldText(f, field).c_str())) return 0;
  ++Ctx(f)->messages;
  MsgBoxShow("The date is not valid.\nType it as mm/dd/yy.", "Customer Aging", nullptr);
  return 0x20;
}

// Serves as the start hook, where start is nonzero, and through Shift+F9, where it is 0. Only the
// key case moves focus back to field 1 and returns 0x80, the code Accept also returns after moving
// focus.
int Defaults(Form* f, int start) {
  char date[16];
  FieldSetChoice(f, 1, 1);
  OpenPairBySort(f, 1);
  // Even n gets FIRST and odd n gets LAST: 2 and 4 are From fields, 3 and 5 are To fields.
  for (int n = 2; n <= 5; ++n) FieldSetText(f, n, n % 2 ? "LAST " : "FIRST");
  FieldSetText(f, 6, DateToText(date, DateToday()));
  FieldSetChoice(f, 7, 1);
  FieldSetChoice(f, 8, 1);
  // n takes 2 and 4, the first field of each pair. Each pass writes the From label for n and the
  // To label for n + 1.
  for (int n = 2; n <= 5; n += 2) {
    WinWriteFromLabel(FormWindow(f), 0, n);
    WinWriteToLabel(FormWindow(f), 0, n + 1);
  }
  if (!start) FieldSetFocus(f, 1);
  return start ? 0 : 0x80;
}

int RestoreDefaults(Form* f, KeyCode) { return Defaults(f, 0); }

// Reads only the pair that the sort chose. As the FIRST/LAST test shows, FieldGetTyped returns
// nonzero for an open end and leaves the text empty.
int Accept(Form* f, KeyCode) {
  AgingParams& p = *Ctx(f)->params;
  p.sort = FieldGetChoice(f, 1);
  int first = p.sort == 1 ? 2 : 4;
  char from[256], to[256];
  p.fromOpen = FieldGetTyped(f, first, 0, from) != 0;
  p.toOpen = FieldGetTyped(f, first + 1, 0, to) != 0;
  p.from = from;
  p.to = to;
  // Order is checked only when both ends are closed. "Baker" against "Adams" compares greater, so
  // the script's first F10 is refused. "Abbot" against "Adams" passes.
  if (!p.fromOpen && !p.toOpen && oem::CompareText(p.from, p.to) > 0) {
    ++Ctx(f)->messages;
    MsgBoxShow("The \"From\" value lies after the \"To\" value.", "Customer Aging", nullptr);
    FieldSetFocus(f, first);
    // Focus goes back to From and the form keeps running, so the user can correct it.
    return 0x80;
  }
  p.agingDate = DateFromText(FieldText(f, 6).c_str());
  p.type = FieldGetChoice(f, 7);
  p.paid = FieldGetChoice(f, 8);
  // Returning 1 ends the run and FormRun gives 0. The fields are read only here, so an Esc leaves
  // params at its initial values.
  return 1;
}

// The table's position is the field number minus one, which the callback lines below rely on. It
// ends with a value-initialized entry, as the other tables given to FormFieldsCreate here do.
std::vector<TagFormField> AgingTable() {
  std::vector<TagFormField> t = {
      Field(1, 1, 17, "%-16sm", "Sort by", "\x01" "Customer Code,Customer Name"),
      Field(2, 3, 17, "%-10sC", "Code"),
      Field(3, 4, 17, "%-10sC"),
      Field(4, 3, 17, "%-30s", "Name"),
      Field(5, 4, 17, "%-30s"),
      Field(6, 6, 17, "nn/nn/nn", "Aging date"),
      Field(7, 7, 17, "%-10sm", "Report", "\x01" "Detail,Summary"),
      Field(8, 8, 17, "%-5sm", "Paid items", "\x01" "No,Yes"),
      TagFormField{},
  };
  t[0].exitCallback = OpenPairBySort;
  t[1].exitCallback = t[3].exitCallback = FromExit;
  t[2].exitCallback = t[4].exitCallback = ToExit;
  t[5].exitCallback = DateExit;
  return t;
}

// Runs the screen once as a report entry would; returns FormRun's result.
int RunAgingScreen(AgingParams* params, Screen* screen) {
  std::vector<TagFormField> table = AgingTable();
  Form form{};
  Window window{};
  FormBegin(&form);
  EXPECT_EQ(1, FormFieldsCreate(&form, table.data(), 1));
  EXPECT_EQ(0, WinOpen(&window, 5, 8, 12, 64, 1, 1, 32, "Customer Aging"));
  std::strcpy(form.reportId, "RSCVAging");
  FormAttachWindow(&window, &form, 1);
  screen->params = params;
  form.context = screen;
  form.startHook = Defaults;
  FormOnKey(&form, kKeyShiftF9, RestoreDefaults);
  FormOnKey(&form, kKeyF10, Accept, "Run");
  int result = FormRun(&form, 0);
  // Only an Esc exit, where FormRun returns 27, marks the form as cancelled. An accepted run must
  // not be marked.
  EXPECT_EQ(result == 27 ? 1 : 0, FormWasCancelled(&form));
  WinClose(&window, 1);
  FormEnd(&form);
  return result;
}

class RangeScreenTest : public rvtest::ScriptedTest {};

// Two message boxes are shown in the first run: one for 02/30/25 and one for the From after To.
// The second run shows none.
TEST_F(RangeScreenTest, FilledByScriptThenDefaultsThenEsc) {
  Start(R"(
    # First run: sort by name, a bad date, the range the wrong way round.
    Space Enter          # Sort by: Customer Name; the name pair opens
    "Baker" Enter        # From
    "Adams" Enter        # To
    "02/30/25" Enter     # no such date: the cursor stays
    Enter                # Ok
    "3/31/25" Enter      # typed short, shown 03/31/25
    "S" Enter            # Report: Summary
    Space                # Paid items: Yes
    F10                  # From after To: the cursor goes back to From
    Enter
    "Abbot" F10          # accepted
    # Second run: change things, take the defaults back, leave with Esc.
    Space Enter "Zed" Enter
    Shift+F9
    Esc
  )");
  AgingParams p;
  Screen s;
  // The first run takes the keys up to "Abbot" F10, and sort 2 means the name pair 4/5 was read.
  EXPECT_EQ(0, RunAgingScreen(&p, &s));
  EXPECT_EQ(2, s.messages);
  EXPECT_EQ(2, p.sort);
  EXPECT_EQ("Abbot", p.from);
  EXPECT_EQ("Adams", p.to);
  EXPECT_FALSE(p.fromOpen);
  EXPECT_EQ(DateMake(2025, 3, 31), p.agingDate);
  EXPECT_EQ(2, p.type);
  EXPECT_EQ(2, p.paid);

  AgingParams q;
  Screen t;
  // Shift+F9 undid the changes and Esc left with 27. Accept never ran, so q keeps its initial
  // values.
  EXPECT_EQ(27, RunAgingScreen(&q, &t));
  EXPECT_EQ(0, t.messages);
  ExpectGolden(Transcript(), "range_screen.txt");
}

TEST_F(RangeScreenTest, OpenEndsReadAsEmpty) {
  // F10 at once accepts the defaults. Both ends are still FIRST and LAST, so both read as open and
  // empty, and the date is today's.
  Start("F10");
  AgingParams p;
  Screen s;
  EXPECT_EQ(0, RunAgingScreen(&p, &s));
  EXPECT_EQ(1, p.sort);
  EXPECT_TRUE(p.fromOpen);
  EXPECT_TRUE(p.toOpen);
  EXPECT_EQ("", p.from);
  EXPECT_EQ("", p.to);
  EXPECT_EQ(DateToday(), p.agingDate);
}

// --- Single behaviours ------------------------------------------------------------------

class FormTest : public rvtest::ScriptedTest {
 protected:
  // Runs a one-window form over `table` with the script.
  int Run(const std::string& keys, std::vector<TagFormField>& table, void (*setup)(Form*) = nullptr) {
    Start(keys);
    table.push_back(TagFormField{});
    FormBegin(&form_);
    EXPECT_EQ(1, FormFieldsCreate(&form_, table.data(), 1));
    EXPECT_EQ(0, WinOpen(&window_, 3, 5, 12, 70, 1, 1, 32, "Test"));
    if (setup) setup(&form_);
    return FormRun(&form_, 0);
  }
  // Tests that loop over cases call this between cases, so each case starts FormBegin on a closed
  // form.
  void TearDown() override {
    WinClose(&window_, 1);
    FormEnd(&form_);
  }
  Form form_{};
  Window window_{};
};

TEST_F(FormTest, MasksShapeWhatIsTyped) {
  std::vector<TagFormField> t = {
      Field(1, 1, 20, "%12.2f", "Amount"),     Field(2, 2, 20, "%-14sC", "Product"),
      Field(3, 3, 20, "(nnn) nnnnnnnn", "Phone"), Field(4, 4, 20, "nn/nn/nn", "Date"),
      Field(5, 5, 20, "%3d", "Days"),          Field(6, 6, 20, "ccccc-cccc", "Zip"),
      Field(7, 7, 20, "%11.4fF", "Quantity"),
  };
  // "-12x" loses the x. "2 6/12" is a whole number and a fraction that the F mask takes.
  int r = Run(R"("1000" Enter "widget-7" Enter "5551234567" Enter "3/5/25" Enter "-12x" Enter "12345" Enter "2 6/12" F10)", t);
  EXPECT_EQ(0, r);
  EXPECT_EQ("1000.00", FieldText(&form_, 1));
  EXPECT_EQ("WIDGET-7", FieldText(&form_, 2));
  // The mask has eight digit places after the blank. Ten digits fill 3 + 7 of them, leaving the
  // last place blank.
  EXPECT_EQ("(555) 1234567 ", FieldText(&form_, 3));
  EXPECT_EQ("03/05/25", FieldText(&form_, 4));
  EXPECT_EQ("-12", FieldText(&form_, 5));  // letters are refused by a number field
  // "12345" fills the first five places. The separator is shown and the four places after it stay
  // blank.
  EXPECT_EQ("12345-    ", FieldText(&form_, 6));
  EXPECT_EQ("2 6/12", FieldText(&form_, 7));
  double v = 0;
  // The second argument picks the type read back: 1 fills a double, 2 a day number, and 0 a text
  // buffer, as used in these tests.
  EXPECT_EQ(1, FieldGetTyped(&form_, 1, 1, &v));
  EXPECT_EQ(1000.0, v);
  int day = 0;
  EXPECT_EQ(1, FieldGetTyped(&form_, 4, 2, &day));
  EXPECT_EQ(DateMake(2025, 3, 5), day);
  std::string screen = ScreenSnapshot();
  EXPECT_NE(std::string::npos, screen.find("Amount      1000.00")) << screen;
}

TEST_F(FormTest, DatesTypedWithTheirSeparators) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"04/30/25", "04/30/25"}, {"12/31/25", "12/31/25"}, {"4/30/25", "04/30/25"},
      {"043025", "04/30/25"},   {"1/2/25", "01/02/25"},
      // A four-digit year is kept as the two digits that stand for it (today
      // is 03/15/2025: 75-99 are 1975-1999, 00-74 are 2000-2074).
      {"03/15/2025", "03/15/25"}, {"3/15/2025", "03/15/25"}, {"03152025", "03/15/25"},
      {"12/31/1999", "12/31/99"}, {"01/01/2074", "01/01/74"},
      {"03/15/20251", "03/15/25"},  // a year has four digits: a fifth is refused
      {"03/15/202", "03/15/02"},    // the field shows what it takes: the last two typed
  };
  for (const auto& c : cases) {
    std::vector<TagFormField> t = {Field(1, 1, 20, "nn/nn/nn", "Date")};
    std::string script = std::string("\"") + c.typed + "\" F10";
    // Each case runs on a fresh form: Run begins one and TearDown below ends it.
    EXPECT_EQ(0, Run(script.c_str(), t)) << c.typed;
    EXPECT_EQ(c.shown, FieldText(&form_, 1)) << c.typed;
    TearDown();
  }
}

// A separator typed into a picture is the picture's own separator, in places
// that take any character as in places of digits; what is typed after it
// fills the places after it.
TEST_F(FormTest, PictureSeparatorsTypedAreAbsorbed) {
  struct Case {
    const char* mask;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"ccccc-cccc", "98370-1000", "98370-1000"}, {"ccccc-cccc", "983701000", "98370-1000"},
      {"ccccc-cccc", "98370-", "98370-    "},    {"ccccc-cccc", "V6B 3K9", "V6B 3-K9  "},
      {"ccccc-cccc", "9837-12", "9837 -12  "},   {"(nnn) nnn-nnnn", "(555) 123-4567", "(555) 123-4567"},
      {"(nnn) nnn-nnnn", "5551234567", "(555) 123-4567"},
  };
  for (const auto& c : cases) {
    std::vector<TagFormField> t = {Field(1, 1, 20, c.mask, "Field")};
    // Worked: in "V6B 3K9" the blank fills the fifth c place, so "K9" follows the separator. In
    // "9837-12" the dash is typed after four characters, so the fifth place stays blank and "12"
    // comes after the separator.
    EXPECT_EQ(0, Run(std::string("\"") + c.typed + "\" F10", t)) << c.typed;
    EXPECT_EQ(c.shown, FieldText(&form_, 1)) << c.mask << " typed " << c.typed;
    TearDown();
  }
}

// Code page 437 draws pictures in the place of its control codes: ← of Esc,
// ○ of Tab, ♪ of Enter, ◘ of Backspace, • of the bell, § and ⌂ of others.
// Typed, such a character is refused, as a letter the code page lacks is,
// and never taken for that key; the transcript says what was refused.
TEST_F(FormTest, CharactersThatCannotBeTypedAreRefusedNotTakenForKeys) {
  struct Case {
    const char* typed;
    const char* value;    // what field 1 holds then
    const char* refused;  // the character the transcript names, or null
  } cases[] = {
      {"A←B", "AB", "←"}, {"A○B", "AB", "○"}, {"A♪B", "AB", "♪"}, {"A◘B", "AB", "◘"},
      {"A•B", "AB", "•"}, {"A§B", "AB", "§"}, {"A⌂B", "AB", "⌂"}, {"AкB", "AB", "к"},
      {"AéB", "A\x82" "B", nullptr},
  };
  for (const auto& c : cases) {
    std::vector<TagFormField> t = {Field(1, 1, 20, "%-10s", "Name"), Field(2, 2, 20, "%-10s", "City")};
    // If a picture were taken for Esc, FormRun would return 27. If it were taken for Enter, field
    // 2 would receive the "B", which the City check catches.
    EXPECT_EQ(0, Run(std::string("\"") + c.typed + "\" F10", t)) << c.typed << ": the screen was left";
    EXPECT_EQ(c.value, FieldText(&form_, 1)) << c.typed;
    EXPECT_EQ("", FieldText(&form_, 2)) << c.typed << ": the cursor moved on";
    const std::string transcript = Transcript();
    if (c.refused) {
      EXPECT_NE(std::string::npos, transcript.find(std::string("refused: \"") + c.refused + "\" (line 1) cannot be typed"))
          << transcript;
    } else {
      // é exists in the code page, so it is stored as its byte and nothing is reported.
      EXPECT_EQ(std::string::npos, transcript.find("refused:")) << transcript;
    }
    TearDown();
  }
}

// A four-digit year that two digits cannot stand for is refused with a
// message; the field is as it was.
TEST_F(FormTest, AFourDigitYearTwoDigitsCannotHoldIsRefused) {
  struct Case {
    const char* typed;
    const char* said;
  } cases[] = {
      {"03/15/1960", "The year 1960 cannot be typed in a date"},
      {"01/01/2075", "75 stands for 1975"},
  };
  for (const auto& c : cases) {
    std::vector<TagFormField> t = {Field(1, 1, 20, "nn/nn/nn", "Date")};
    // The field is preset to 04/01/25, and the refused year must leave it unchanged. 1960 and 2075
    // both fall outside the 1975 to 2074 span that two digits cover.
    EXPECT_EQ(0, Run(std::string("\"") + c.typed + "\" Enter F10", t, [](Form* f) { FieldSetText(f, 1, "04/01/25"); }))
        << c.typed;
    EXPECT_EQ("04/01/25", FieldText(&form_, 1)) << c.typed;
    const std::string transcript = qxtest::Flat(Transcript());
    EXPECT_NE(std::string::npos, transcript.find(c.said)) << transcript;
    TearDown();
  }
}

TEST_F(FormTest, EditingKeysChangeTextInPlace) {
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-20s", "Name"), Field(2, 2, 20, "%-20s", "City")};
  // Trace: Enter moves to City. End and "ville" give "Bostonville". Home, Del and "N" give
  // "Nostonville". Up returns to Name at its start, so Right Right Backspace removes the m from
  // "Smith".
  int r = Run(R"(Enter End "ville" Home Del "N" Up Right Right Backspace F10)", t, [](Form* f) {
    FieldSetText(f, 1, "Smith");
    FieldSetText(f, 2, "Boston");
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ("Sith", FieldText(&form_, 1));
  EXPECT_EQ("Noston" "ville", FieldText(&form_, 2));
}

TEST_F(FormTest, AFieldWiderThanTheScreenScrollsInTheWindowAsItIs) {
  // 150 characters from column 20 of a window of 70: the window keeps its
  // width, and the whole text typed is kept.
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-150s", "Note"), Field(2, 2, 20, "%-10s", "Code")};
  // 123 characters in all: 120 a's followed by "bcd". The field is 150 wide and starts at column
  // 20 of a 70-column window.
  const std::string typed(120, 'a');
  std::string seen;
  int r = Run("\"" + typed + "bcd\" F10", t);
  EXPECT_EQ(0, r);
  EXPECT_EQ(typed + "bcd", FieldText(&form_, 1));
  const std::string screen = ScreenSnapshot();
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Note") != std::string::npos) seen = line;
  EXPECT_NE(std::string::npos, seen.find("Note")) << screen;
  // The frame still stands at the window's right edge, column 5 + 70 - 1.
  EXPECT_EQ(std::string::npos, seen.find("bcd")) << "the value shows from its start once left\n" << screen;
  // FromUtf8 turns each frame character into one byte, so the last non-blank column is counted in
  // screen columns: 75, just past column 74.
  EXPECT_EQ(70u + 5u, oem::FromUtf8(seen).find_last_not_of(' ') + 1) << screen;
}

TEST_F(FormTest, ANumberStandsAsShownUntilTheUserTypesOrMovesInIt) {
  // A price the program put in the field reads like its column when the
  // cursor comes to it; editing it shows the text from the field's start.
  static std::vector<std::string> lines;
  // lines is static because the key handler captures nothing. It is cleared so a repeated test
  // starts empty.
  lines.clear();
  std::vector<TagFormField> t = {Field(1, 1, 20, "%10.3f", "Price"), Field(2, 2, 20, "%-10s", "Note")};
  int r = Run(R"(F5 Right F5 F10)", t, [](Form* f) {
    FieldSetText(f, 1, "7.333");
    FormOnKey(f, kKeyF5, [](Form*, KeyCode) {
      std::istringstream screen(ScreenSnapshot());
      for (std::string line; std::getline(screen, line);)
        if (line.find("Price") != std::string::npos) lines.push_back(oem::FromUtf8(line).substr(25, 10));
      return 0;
    });
  });
  EXPECT_EQ(0, r);
  // The first F5 sees the value right-aligned, though the cursor is already on it. After Right it
  // is shown from the field's start.
  EXPECT_EQ((std::vector<std::string>{"     7.333", "7.333     "}), lines);
  EXPECT_EQ("7.333", FieldText(&form_, 1));
}

TEST_F(FormTest, ChoiceFieldsByKeyAndLetter) {
  std::vector<TagFormField> t = {
      Field(1, 1, 20, "%-26sm", "Aged by", "\x01" "Due Date,Invoice Date"),
      Field(2, 2, 20, "%-23sm", "Type", "\x01" "Detail,Summary,Audit"),
      Field(3, 3, 20, "%-20sm", "Sort", "\x01" "Previous\xFF" "Year,Trend"),
  };
  // "i" picks Invoice Date by its letter. Left Left runs Detail, Audit, Summary, wrapping
  // backwards. Right moves Previous Year on to Trend.
  int r = Run(R"("i" Enter Left Left Enter Right F10)", t);
  EXPECT_EQ(0, r);
  EXPECT_EQ(2, FieldGetChoice(&form_, 1));
  EXPECT_EQ("Invoice Date", FieldText(&form_, 1));  // its first byte tells the entry
  EXPECT_EQ(2, FieldGetChoice(&form_, 2));           // Detail -> Audit -> Summary
  char text[32];
  FieldGetChoiceText(&form_, 3, text, sizeof text);
  EXPECT_STREQ("Trend", text);
  // Setting text picks the entry whose text matches regardless of case, with a blank matching the
  // hard blank.
  EXPECT_EQ(0, FieldSetText(&form_, 3, "previous year"));
  EXPECT_EQ(1, FieldGetChoice(&form_, 3));
  FieldGetChoiceText(&form_, 3, text, sizeof text);
  EXPECT_STREQ("Previous Year", text);  // the hard blank shows as a blank
  EXPECT_EQ(0, FieldSetText(&form_, 2, "A"));
  EXPECT_EQ(3, FieldGetChoice(&form_, 2));
  EXPECT_EQ(0, FieldSetText(&form_, 2, "\x02"));
  EXPECT_EQ(2, FieldGetChoice(&form_, 2));
  // Field 2 has only three entries, so entry 4 is refused with -1 and the choice stays.
  EXPECT_EQ(-1, FieldSetChoice(&form_, 2, 4));
}

TEST_F(FormTest, KeyLettersHandedOverThroughTheWindow) {
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-20sm", "Sort by", "\x01" "Customer Code,Customer Name,Zip Code")};
  int r = Run(R"("N" F10)", t, [](Form* f) {
    FormAttachWindow(FormWindow(f), f, 1);
    WinWriteRow(FormWindow(f), 0, 1, "\x03" "CNZ");
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ(2, FieldGetChoice(&form_, 1));
}

TEST_F(FormTest, FieldsOutOfUseOrProtectedAreSkipped) {
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-5s", "A"), Field(2, 2, 20, "%-5s", "B"), Field(3, 3, 20, "%-5s", "C"),
                                 Field(4, 4, 20, "%-5s", "D")};
  // Field 2 is out of use and field 3 is protected, so one Enter goes from A straight to D.
  int r = Run(R"("a" Enter "d" F10)", t, [](Form* f) {
    FieldSetAccess(f, 2, 2);
    FieldSetProtect(f, 3, 1);
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ("a", FieldText(&form_, 1));
  EXPECT_EQ("d", FieldText(&form_, 4));
  std::string screen = ScreenSnapshot();
  EXPECT_EQ(std::string::npos, screen.find(" B ")) << "a field out of use hides its label\n" << screen;
}

TEST_F(FormTest, FieldLeftBeforeAHotKeyOnlyWhenChanged) {
  // Both counters are static because the callbacks capture nothing. They are reset because statics
  // outlive a run.
  static std::vector<KeyCode> exits;
  static int handled = 0;
  exits.clear();
  handled = 0;
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-5s", "Code")};
  t[0].exitCallback = [](Form* f, int) {
    exits.push_back(FormLastKey(f));
    return FieldText(f, 1) == "bad" ? 0x20 : 0;
  };
  int r = Run(R"(F5 "bad" F5 Del Del Del "ok" F5 F10)", t, [](Form* f) {
    FormOnKey(f, kKeyF5, [](Form*, KeyCode) {
      ++handled;
      return 0;
    });
  });
  EXPECT_EQ(0, r);
  // F5 on an unchanged field runs at once; after "bad" the exit keeps the
  // cursor and drops the key; after "ok" it lets F5 through; F10 always leaves.
  EXPECT_EQ(2, handled);
  EXPECT_EQ((std::vector<KeyCode>{kKeyF5, kKeyF5, kKeyF10}), exits);
}

TEST_F(FormTest, EntryCallbackSeesTheKeyThatBroughtTheCursor) {
  static std::vector<KeyCode> entries;
  entries.clear();
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-5s", "A"), Field(2, 2, 20, "%-5s", "B"), Field(3, 3, 20, "%-5s", "C")};
  // The first Enter brings the cursor here. Enter then goes to C, and Up comes back here with
  // kKeyUp, which sends focus on to field 1. Esc then ends the run with 27.
  t[1].entryCallback = [](Form* f, int) {
    entries.push_back(FormLastKey(f));
    if (FormLastKey(f) == kKeyUp) FieldSetFocus(f, 1);  // like a column pick going back
    return 0;
  };
  int r = Run("Enter Enter Up Esc", t);
  EXPECT_EQ(27, r);
  EXPECT_EQ((std::vector<KeyCode>{kKeyEnter, kKeyUp}), entries);
  EXPECT_EQ(1, FormCurrentField(&form_));
}

TEST_F(FormTest, F10WithoutHandlerAcceptsAfterTheExitCallback) {
  static int exitsSeen = 0;
  exitsSeen = 0;
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-5s", "A")};
  // Without an F10 handler the exit callback runs once, sees F10 and returns 0, and the form is
  // accepted.
  t[0].exitCallback = [](Form* f, int) {
    ++exitsSeen;
    return FormLastKey(f) == kKeyF10 ? 0 : 0x20;
  };
  EXPECT_EQ(0, Run("F10", t));
  EXPECT_EQ(1, exitsSeen);
}

TEST_F(FormTest, FirstAndLastReadBackAsEmpty) {
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-10sC", "From"), Field(2, 2, 20, "%-10sC", "To")};
  int r = Run("F10", t, [](Form* f) {
    FieldSetText(f, 1, "FIRST");
    FieldSetText(f, 2, "LAST ");
  });
  EXPECT_EQ(0, r);
  char text[256] = "x";
  // FIRST reads back as empty with length 0, while the screen keeps showing the word.
  EXPECT_EQ(0, FieldGetText(&form_, 1, text, sizeof text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(1, FieldGetTyped(&form_, 2, 0, text));
  EXPECT_NE(std::string::npos, ScreenSnapshot().find("FIRST"));
  // "FIRSTS" is not the open word, so it reads as itself and counts as closed.
  FieldSetText(&form_, 1, "FIRSTS");
  EXPECT_EQ("FIRSTS", FieldText(&form_, 1));
  EXPECT_EQ(0, FieldGetTyped(&form_, 1, 0, nullptr));
}

TEST_F(FormTest, TheShownTextTellsAnOpenEndFromABlank) {
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-10sC", "From"), Field(2, 2, 20, "%-10sC", "To"),
                                 Field(3, 3, 20, "%-10sC", "Blank"), Field(4, 4, 20, "%5d", "Number"),
                                 Field(5, 5, 20, "nn/nn/nn", "Date"), Field(6, 6, 20, "nnnnnnnnnn", "Amount")};
  EXPECT_EQ(0, Run("F10", t, [](Form* f) {
    FieldSetText(f, 1, "FIRST");
    FieldSetText(f, 2, "LAST ");
    FieldSetText(f, 3, "");
    FieldSetText(f, 4, "LAST");
    FieldSetText(f, 5, "031525");
    FieldSetText(f, 6, "FIRST");
  }));
  const struct {
    int field;
    const char* text;   // FieldGetText
    const char* shown;  // FieldGetShownText
  } cases[] = {
      {1, "", "FIRST"}, {2, "", "LAST"}, {3, "", ""}, {4, "", "LAST"}, {5, "03/15/25", "03/15/25"},
      // A picture of digits shows an open end too (amount ranges).
      {6, "", "FIRST"},
  };
  for (const auto& c : cases) {
    char text[64] = "x", shown[64] = "x";
    // Both getters return the length written. For example, field 2 gives 0 for its text and 4 for
    // "LAST", without the trailing blank.
    EXPECT_EQ(static_cast<int>(std::strlen(c.text)), FieldGetText(&form_, c.field, text, sizeof text));
    EXPECT_EQ(static_cast<int>(std::strlen(c.shown)), FieldGetShownText(&form_, c.field, shown, sizeof shown));
    EXPECT_STREQ(c.text, text) << "field " << c.field;
    EXPECT_STREQ(c.shown, shown) << "field " << c.field;
  }
  char small[3];
  // A three-byte buffer holds two characters and the terminator, and the returned length is the
  // cut one.
  EXPECT_EQ(2, FieldGetShownText(&form_, 1, small, sizeof small)) << "cut to the buffer";
  EXPECT_STREQ("FI", small);
  EXPECT_EQ(-1, FieldGetShownText(&form_, 9, small, sizeof small)) << "no such field";
  // The shown word, set again, is the same open end.
  FieldSetText(&form_, 3, "FIRST");
  EXPECT_EQ(1, FieldGetTyped(&form_, 3, 0, nullptr));
}

TEST_F(FormTest, TypingOverFirstMakesTheEndClosed) {
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-10sC", "From")};
  EXPECT_EQ(0, Run(R"("c100" F10)", t, [](Form* f) { FieldSetText(f, 1, "FIRST"); }));
  // The C mask turns "c100" into upper case. Typing over FIRST makes the end closed.
  EXPECT_EQ("C100", FieldText(&form_, 1));
  EXPECT_EQ(0, FieldGetTyped(&form_, 1, 0, nullptr));
}

TEST_F(FormTest, AFormDefinitionWiderThanItsWindowGrows) {
  // Field 2 sits on row 15, beyond the 12 rows the window is opened with.
  std::vector<TagFormField> t = {Field(1, 1, 10, "%-10s", "A"), Field(2, 15, 10, "%-10s", "Far")};
  EXPECT_EQ(0, Run("F10", t));
  EXPECT_GE(WinRows(&window_), 17);
  EXPECT_NE(std::string::npos, ScreenSnapshot().find("Far"));
}

TEST_F(FormTest, AFieldOutOfUseBelowTheWindowLeavesItsFrame) {
  // The window is 12 rows high: row 11 is its bottom frame line.
  std::vector<TagFormField> t = {Field(1, 1, 10, "%-10s", "A"), Field(2, 11, 20, "%-40s", "Message")};
  EXPECT_EQ(0, Run("F10", t, [](Form* f) { FieldSetAccess(f, 2, 2); }));
  EXPECT_EQ(12, WinRows(&window_)) << "the window does not grow for a field out of use";
  const std::string screen = ScreenSnapshot();
  const std::size_t bottom = screen.find("\xe2\x94\x94");  // the frame's lower left corner
  ASSERT_NE(std::string::npos, bottom) << screen;
  const std::string line = screen.substr(bottom, screen.find('\n', bottom) - bottom);
  // Five blanks in a row would mean the field's empty place broke through the frame line.
  EXPECT_EQ(std::string::npos, line.find("     ")) << "the bottom frame line is whole: " << line;
}

TEST_F(FormTest, BadMaskIsRefusedWithAMessage) {
  Start("Enter");
  // The "%-5q" mask and the field number used twice are each refused, and each gives a message in
  // the transcript.
  std::vector<TagFormField> t = {Field(1, 1, 20, "%-5q"), TagFormField{}};
  FormBegin(&form_);
  EXPECT_EQ(0, FormFieldsCreate(&form_, t.data(), 1));
  std::vector<TagFormField> twice = {Field(1, 1, 20, "%-5s"), Field(1, 2, 20, "%-5s"), TagFormField{}};
  EXPECT_EQ(0, FormFieldsCreate(&form_, twice.data(), 1));
  std::string transcript = Transcript();
  EXPECT_NE(std::string::npos, transcript.find("cannot be shown")) << transcript;
  EXPECT_NE(std::string::npos, transcript.find("twice")) << transcript;
}

// --- Grids ----------------------------------------------------------------------------------
// A count sheet: loaded rows are read-only; new rows are typed on the blank
// row at the end and kept when the cursor leaves them.

struct CountRow {
  // loaded marks a row that existed before the run. EnterCount keeps such rows read-only.
  char code[16];
  double quantity;
  bool loaded;
};

struct CountSheet {
  // The grid holds pointers into storage, and the vector is never resized, so those pointers stay
  // valid. used is the next free slot and is never lowered, even when the grid is cleared.
  std::vector<CountRow> storage = std::vector<CountRow>(10);
  int used = 0;
  int leaves = 0;
};

CountSheet* Sheet(PickList* l) { return static_cast<CountSheet*>(l->context); }

// A null row is the blank row at the end and has nothing to show. The quantity is formatted with
// the same mask as field 2.
int DisplayCount(PickList* l, void* row, int) {
  if (!row) return 0;
  auto* r = static_cast<CountRow*>(row);
  FieldSetText(&l->line, 1, r->code);
  char q[64];
  StrFormatQuantity(q, "%11.4fF", 0, 12, r->quantity);
  FieldSetText(&l->line, 2, q);
  return 0;
}

// Protects both fields only for rows that were loaded. The blank row and rows added during the run
// stay editable.
int EnterCount(PickList* l, void* row, int) {
  bool loaded = row && static_cast<CountRow*>(row)->loaded;
  FieldSetProtect(&l->line, 1, loaded);
  FieldSetProtect(&l->line, 2, loaded);
  return 0;
}

// Counts every call. An existing row is kept as it is, and a blank row with no code adds nothing.
int LeaveCount(PickList* l, void* row, int) {
  CountSheet& s = *Sheet(l);
  ++s.leaves;
  if (row) return 0;
  std::string code = FieldText(&l->line, 1);
  if (code.empty()) return 0;
  double q = 0;
  // A quantity TextToValue cannot read returns 0x20, which keeps the cursor on the row, as "2//3"
  // does in the script.
  if (TextToValue(FieldText(&l->line, 2).c_str(), 12, &q) != 0) return 0x20;
  // Fills the next storage slot and inserts a pointer to it in the grid.
  CountRow& r = s.storage[static_cast<std::size_t>(s.used++)];
  std::snprintf(r.code, sizeof r.code, "%s", code.c_str());
  r.quantity = q;
  PickRowInsert(l, &r, -1, 0x200000);
  return 0;
}

class GridTest : public rvtest::ScriptedTest {};

TEST_F(GridTest, NewRowsAreAddedLoadedRowsStayReadOnly) {
  Start(R"(
    "12" Enter           # a new row on the blank row at the end
    "1 6/12" Enter       # leaving the row keeps it
    "B7" Enter "2//3" Up # a bad quantity keeps the cursor on the row
    "2" Enter            # typed over and kept
    Up Up Up "9"         # the loaded row is read-only
    F10
  )");
  CountSheet sheet;
  CountRow& loaded = sheet.storage[static_cast<std::size_t>(sheet.used++)];
  std::snprintf(loaded.code, sizeof loaded.code, "A100");
  loaded.quantity = 5;
  loaded.loaded = true;

  // Row 0 of the line fields places them on the grid line itself.
  std::vector<TagFormField> line = {Field(1, 0, 2, "%-14sC"), Field(2, 0, 20, "%11.4fF"), TagFormField{}};
  Form form{};
  Window window{};
  PickList grid{};
  FormBegin(&form);
  ASSERT_EQ(0, WinOpen(&window, 1, 0, 12, 60, 1, 1, 32, "Physical Count"));
  FormAttachWindow(&window, &form, 1);
  WinWriteAt(&window, 1, 2, "Product code");
  WinWriteAt(&window, 1, 22, "Quantity");
  PickListInit(&grid, 2, 1, 8, 58);
  ASSERT_EQ(1, FormFieldsCreate(&grid.line, line.data(), 1));
  grid.display = DisplayCount;
  grid.enter = EnterCount;
  grid.leave = LeaveCount;
  // Keeps a blank row at the end, where new rows are typed.
  grid.appendRow = true;
  grid.context = &sheet;
  PickRowInsert(&grid, &loaded, -1, 0x200000);
  PickListAttach(&form, &grid);
  PickListFocus(&grid, -1);
  EXPECT_EQ(0, FormRun(&form, 0));

  // The loaded row plus "12" and "B7" make three rows.
  ASSERT_EQ(3, PickRowCount(&grid));
  auto* r1 = static_cast<CountRow*>(PickRowGet(&grid, 1));
  auto* r2 = static_cast<CountRow*>(PickRowGet(&grid, 2));
  EXPECT_STREQ("12", r1->code);
  EXPECT_EQ(1.5, r1->quantity);
  EXPECT_STREQ("B7", r2->code);
  EXPECT_EQ(2.0, r2->quantity);
  // After Up Up Up the line holds the loaded row. "9" was refused because its fields are
  // protected.
  EXPECT_EQ("A100", FieldText(&grid.line, 1));
  EXPECT_EQ(3, sheet.leaves);  // changed rows only: "12", "B7" refused, "B7" kept
  std::string screen = ScreenSnapshot();
  EXPECT_NE(std::string::npos, screen.find("A100")) << screen;
  EXPECT_NE(std::string::npos, screen.find("1 6/12")) << screen;
  WinClose(&window, 1);
  FormEnd(&form);
}

// A look-up key fills the row being typed; a key that empties the sheet
// starts again on a blank row.
TEST_F(GridTest, KeysFillTheRowOrEmptyTheGrid) {
  Start(R"(
    "A" Enter "1" Enter   # a first row
    F5 Enter "3" Enter    # F5 puts P500 into the blank row's code
    F6                    # empties the sheet: the cursor is on a blank row again
    F5 Enter "4" Enter
    F10
  )");
  CountSheet sheet;
  std::vector<TagFormField> line = {Field(1, 0, 2, "%-14sC"), Field(2, 0, 20, "%11.4fF"), TagFormField{}};
  std::vector<TagFormField> top = {Field(1, 1, 20, "%-10s", "Counted by"), TagFormField{}};
  Form form{};
  Window window{};
  PickList grid{};
  FormBegin(&form);
  ASSERT_EQ(1, FormFieldsCreate(&form, top.data(), 1));
  ASSERT_EQ(0, WinOpen(&window, 1, 0, 14, 60, 1, 1, 32, "Physical Count"));
  FormAttachWindow(&window, &form, 1);
  PickListInit(&grid, 3, 1, 8, 58);
  ASSERT_EQ(1, FormFieldsCreate(&grid.line, line.data(), 1));
  grid.display = DisplayCount;
  grid.enter = EnterCount;
  grid.leave = LeaveCount;
  grid.appendRow = true;
  grid.context = &sheet;
  // The grid is stored as the form's context so the key handlers, which capture nothing, can reach
  // it.
  form.context = &grid;
  PickListAttach(&form, &grid);
  PickListFocus(&grid, -1);  // the cursor starts in the grid, not on "Counted by"
  FormOnKey(&form, kKeyF5, [](Form* f, KeyCode) {
    FieldSetText(&static_cast<PickList*>(f->context)->line, 1, "p500");
    return 0;
  }, "Look up");
  FormOnKey(&form, kKeyF6, [](Form* f, KeyCode) {
    PickListClear(static_cast<PickList*>(f->context));
    return 0;
  }, "Clear");
  EXPECT_EQ(0, FormRun(&form, 0));
  ASSERT_EQ(1, PickRowCount(&grid));
  auto* r = static_cast<CountRow*>(PickRowGet(&grid, 0));
  EXPECT_STREQ("P500", r->code);
  EXPECT_EQ(4.0, r->quantity);
  // Rows went into slots 0 (A), 1 (P500, 3) and 2 (P500, 4). F6 emptied the grid but used is never
  // lowered, so it ends at 3 while only one row remains.
  EXPECT_EQ(3, sheet.used);
  // The cursor started in the grid and never visited "Counted by".
  EXPECT_EQ("", FieldText(&form, 1));
  WinClose(&window, 1);
  FormEnd(&form);
}

}  // namespace
