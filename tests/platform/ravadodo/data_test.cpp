// Form definitions and screen texts read from the base-data folder.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

// Fixture that gives each test an empty base-data folder with forms and texts subfolders. Put
// writes a file at a path relative to that base.
class DataTest : public rvtest::ScriptedTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("base/forms"));
    std::filesystem::create_directories(dir_.File("base/texts"));
    // Points the loaders at the scratch base, so FormDefLoad and ScreenTextLoad read what Put
    // writes. Both subfolders are made first because Put writes into them.
    AppPathsSet(nullptr, nullptr, dir_.File("base").c_str());
  }
  void Put(const std::string& name, const std::string& text) { rvtest::WriteAll(dir_.File("base/" + name), text); }
};

TEST_F(DataTest, FormDefinitionRunsWithTitleLabelsAndLegend) {
  // One definition uses every kind of line: a comment, title, legend, size, four fields and a text
  // line. Field 4's choices hold a no-break space and the text line holds é; the checks below show
  // each of them stored as a single byte.
  Put("forms/form-086.txt",
      "# General-ledger posting options\n"
      "title \"General Ledger Posting\"\n"
      "legend \"F10 Post  F9 Backup  Esc Cancel\"\n"
      "size 10 60\n"
      "field 1 row=2 col=24 mask=\"nn/nn/nn\" label=\"Posting date\"\n"
      "field 2 row=3 col=24 mask=\"%2u\" label=\"Period\" attr=293 flags=16\n"
      "field 3 row=4 col=24 mask=\"%-10sm\" choices=\"No,Yes\" label=\"Delete when posted\"\n"
      "field 4 row=5 col=24 mask=\"%-20sm\" choices=\"Previous\u00a0Year,Trend\" label=\"Method\"\n"
      "text row=7 col=3 \"Posts every unposted transaction of the period \u00e9.\"\n");
  // "031625" fills the date and Enter moves on. A second Enter passes Period, "y" picks Yes by its
  // letter, and F10 accepts.
  Start("\"031625\" Enter Enter \"y\" F10");
  FormDef def;
  ASSERT_EQ(0, FormDefLoad(&def, 86));
  EXPECT_EQ("General Ledger Posting", def.title);
  // The size line gives rows then columns, so "size 10 60" yields rows 10, and the window below is
  // opened with those values.
  EXPECT_EQ(10, def.rows);
  ASSERT_EQ(5u, def.fields.size());
  // The last entry carries number 0. The label check in the next test skips entries like that.
  EXPECT_EQ(0, def.fields[4].number);
  EXPECT_EQ(293, def.fields[1].attributes);
  EXPECT_STREQ("\x01No,Yes", def.fields[2].choices);
  EXPECT_STREQ("\x01Previous\xFFYear,Trend", def.fields[3].choices);

  // FormFieldsCreate gets its own copy of the fields, as a caller patching callbacks into the
  // table would. The definition itself then supplies the title, legend and text through
  // FormDefUse.
  std::vector<TagFormField> copy = def.fields;  // the caller's patched copy
  Form form{};
  Window window{};
  FormBegin(&form);
  ASSERT_EQ(1, FormFieldsCreate(&form, copy.data(), 1));
  FormDefUse(&form, &def);
  ASSERT_EQ(0, WinOpen(&window, 5, 10, def.rows, def.cols, 1, 1, 32, nullptr));
  FormAttachWindow(&window, &form, 1);
  // A handler that returns 1 ends the run, after which FormRun returns 0.
  FormOnKey(&form, kKeyF10, [](Form*, KeyCode) { return 1; });
  EXPECT_EQ(0, FormRun(&form, 0));
  EXPECT_EQ("03/16/25", FieldText(&form, 1));
  EXPECT_EQ(2, FieldGetChoice(&form, 3));
  WinClose(&window);
  FormEnd(&form);
  std::string t = Transcript();
  // The transcript is UTF-8, so the title's frame line and the é stored as a code-page byte read
  // back as their UTF-8 characters.
  EXPECT_NE(std::string::npos, t.find("General Ledger Posting ─")) << t;
  EXPECT_NE(std::string::npos, t.find("Delete when posted Yes")) << t;
  EXPECT_NE(std::string::npos, t.find("F10 Post  F9 Backup  Esc Cancel")) << t;
  EXPECT_NE(std::string::npos, t.find("of the period é.")) << t;
}

TEST_F(DataTest, EveryLabelOfTheShippedFormsEndsBeforeItsField) {
  // A label that reaches its field's column reads as one word with the
  // value ("productsNo").
  const std::filesystem::path base = QX_SOURCE_DIR "/data";
  // Reads the definitions shipped in the source tree instead of the scratch folder.
  AppPathsSet(nullptr, nullptr, base.c_str());
  int forms = 0;
  for (const auto& entry : std::filesystem::directory_iterator(base / "forms")) {
    const std::string name = entry.path().filename().string();
    // Only form-<number>.txt files count. stoi("086.txt") stops at the dot, so form-086.txt gives
    // 86.
    if (name.rfind("form-", 0) != 0 || entry.path().extension() != ".txt") continue;
    FormDef def;
    ASSERT_EQ(0, FormDefLoad(&def, std::stoi(name.substr(5)))) << name;
    ++forms;
    for (const TagFormField& f : def.fields) {
      // Entries numbered 0, fields without a label and labels at column 0 have no label end to
      // check.
      if (f.number == 0 || f.label == nullptr || f.labelColumn == 0) continue;
      // end is the first column after the label. For example, "Period" at column 17 gives end 23,
      // so the field must start at 24 or later, leaving at least one blank.
      const int end = f.labelColumn + static_cast<int>(std::strlen(f.label));
      EXPECT_LT(end, f.column) << name << " field " << f.number << " \"" << f.label << "\"";
    }
  }
  // Keeps an empty or misnamed folder from passing without checking anything.
  EXPECT_GT(forms, 0);
}

TEST_F(DataTest, DamagedOrMissingDefinitionsAreReported) {
  // Each text is damaged in one way. says is the message part that follows "form-087.txt is
  // damaged: ".
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"title \"T\"\nfield 1 row=1 col=5 mask=\"%-5s\"\nfeild 2 row=2 col=5 mask=\"%-5s\"\n",
       "line 3: unknown word \"feild\""},
      {"field 1 row=1 col=5 mask=\"%-5s\"\nfield 1 row=2 col=5 mask=\"%-5s\"\n", "line 2: field 1 is defined twice"},
      {"field 1 row=1 mask=\"%-5s\"\n", "line 1: a field needs row=, col= and mask="},
      {"field 300 row=1 col=5 mask=\"%-5s\"\n", "line 1: a field line begins with the field's number"},
      {"title \"Unclosed\n", "line 1: a quoted text is not closed"},
      {"title \"Only a title\"\n", "the form has no fields"},
  };
  for (const Case& c : cases) {
    Put("forms/form-087.txt", c.text);
    // One Enter per case answers the message the failed load shows.
    Start("Enter");
    FormDef def;
    EXPECT_NE(0, FormDefLoad(&def, 87));
    // A failed load leaves no fields, so a half-read definition cannot be used.
    EXPECT_TRUE(def.fields.empty());
    std::string t = Transcript();
    std::replace(t.begin(), t.end(), '\n', ' ');  // the box wraps long lines
    EXPECT_NE(std::string::npos, t.find("form-087.txt is damaged: " + std::string(c.says))) << t;
  }
  Start("Enter");
  FormDef def;
  // No file exists for 999, which gives a different message than a damaged file.
  EXPECT_NE(0, FormDefLoad(&def, 999));
  EXPECT_NE(std::string::npos, Transcript().find("The form definition 999 cannot be found"));
}

TEST_F(DataTest, ScreenTextsByNumber) {
  // Each line is a number and a quoted text. Number 2 is missing and number 40 lies beyond the
  // five slots loaded below.
  Put("texts/text-188.txt", "# vendor payments\n0 \"Vendor Payments Report\"\n1 \"Vendor Total\"\n3 \"Grand Total \u00e9\"\n40 \"beyond\"\n");
  Start("");
  const char* texts[5] = {};
  ASSERT_EQ(0, ScreenTextLoad(188, texts, 5));
  EXPECT_STREQ("Vendor Payments Report", texts[0]);
  // A number the file lacks reads as an empty string, not null.
  EXPECT_STREQ("", texts[2]);
  EXPECT_STREQ("Grand Total \x82", texts[3]);
  ScreenTextFree(texts);
  // ScreenTextFree sets the slots to null, which is why the second call has nothing to free.
  EXPECT_EQ(nullptr, texts[0]);
  ScreenTextFree(texts);  // a second free does nothing

  // The second line starts with "x" instead of a number. Text 190 has no file, so two messages are
  // answered with the two Enters.
  Put("texts/text-189.txt", "0 \"ok\"\nx \"bad\"\n");
  Start("Enter Enter");
  EXPECT_NE(0, ScreenTextLoad(189, texts, 5));
  EXPECT_NE(0, ScreenTextLoad(190, texts, 5));
  std::string t = Transcript();
  std::replace(t.begin(), t.end(), '\n', ' ');
  EXPECT_NE(std::string::npos, t.find("text-189.txt are damaged: line 2")) << t;
  EXPECT_NE(std::string::npos, t.find("The screen texts 190 cannot be found")) << t;
}

TEST_F(DataTest, ScreensFolderMustExist) {
  Start("Enter");
  // With the base pointing at the existing scratch folder the load succeeds. Pointing it at a
  // folder that was never created makes the same name fail with a message that names it.
  EXPECT_EQ(0, AppLoadScreens("QXASCRNS.DLL"));
  AppPathsSet(nullptr, nullptr, dir_.File("nowhere").c_str());
  EXPECT_NE(0, AppLoadScreens("QXASCRNS.DLL"));
  EXPECT_NE(std::string::npos, Transcript().find("The screens (QXASCRNS.DLL) cannot be found"));
}

}  // namespace
