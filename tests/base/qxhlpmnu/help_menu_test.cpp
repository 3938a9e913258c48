// The help menu: which ids it serves, what each shows, and a missing text.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "qxabase/app_block.h"
#include "qxhlpmnu.h"
#include "qxtest/files.h"
#include "qxtest/scripted_screen.h"
#include "ravadodo.h"

namespace {

namespace fs = std::filesystem;

class HelpMenuTest : public ::testing::Test {
 protected:
  // Points the help folder at the source tree's help texts and sets the window title that each
  // case starts from.
  void SetUp() override {
    SharedAppBlock* app = SharedAppBlockGet();
    AppBlockTextSet(app->helpBuffer, sizeof app->helpBuffer, QX_SOURCE_DIR "/data/help");
    AppSetTitle("Quarlex Accounting (Single-User)");
  }
  void Keys(const std::string& keys) { screen_.Start(keys); }
  std::string Transcript() { return screen_.Finish(); }
  qxtest::TempDir folder_{"qxhelp"};
  const fs::path& root_ = folder_.path();
  // Declared after root_, so the screen is built over the temporary folder.
  qxtest::ScriptedScreen screen_{root_.string(), 0};
};

TEST_F(HelpMenuTest, ServesItsOwnIdsAndTheKeyCommands) {
  struct Case {
    int id;
    int result;
    const char* shown;  // null: nothing
  } cases[] = {
      {kHelpContentsCommand, 1, "HELP CONTENTS"},
      {105, 1, "HELP CONTENTS"},
      {kHelpKeysCommand, 1, "Shift+F1          These keys"},
      {106, 1, "--- Help: Keys ---"},
      {kHelpAboutCommand, 1, "Version " QX_PROJECT_VERSION},
      {0, 0, nullptr},
      {-1, 0, nullptr},
      {850, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Esc closes whatever the id shows. An id the menu does not serve must leave the transcript
    // empty.
    Keys("Esc");
    EXPECT_EQ(c.result, HelpMenuRun(c.id)) << c.id;
    const std::string t = Transcript();
    if (c.shown) {
      EXPECT_NE(std::string::npos, t.find(c.shown)) << c.id << "\n" << t;
    } else {
      EXPECT_TRUE(t.empty()) << c.id << "\n" << t;
    }
  }
}

TEST_F(HelpMenuTest, TheAboutBoxBreaksItsLinesBetweenPhrases) {
  Keys("Esc");
  HelpMenuRun(kHelpAboutCommand);
  const std::string t = Transcript();
  // The phrases stay together on one line of the about text.
  EXPECT_NE(std::string::npos, t.find("\ncash and bank, billing, purchasing, inventory, period-end\n")) << t;
  EXPECT_EQ(std::string::npos, t.find("\nbank,\n")) << "no word left on a line of its own\n" << t;
}

TEST_F(HelpMenuTest, AMissingTextIsNamed) {
  // The help folder is the empty temporary folder, so contents.txt cannot be found there.
  AppBlockTextSet(SharedAppBlockGet()->helpBuffer, sizeof SharedAppBlockGet()->helpBuffer, root_.c_str());
  // Answers the message that names the missing text.
  Keys("Enter");
  EXPECT_EQ(-1, HelpShowText("contents.txt", "Help: Contents"));
  EXPECT_NE(std::string::npos, Transcript().find("cannot be found"));
}

TEST_F(HelpMenuTest, TheHelpTitleFollowsTheMenuBar) {
  // The scripted keys open the Help menu and move down to its About item; the pick checked below
  // shows that a separator is stepped over.
  Keys("Alt+H Down Down Enter Enter");
  AppCreateMainWindow();
  static const TagMenuItem list[] = {{1, 1, 110, 0, 0, 'O', " Open ", nullptr}, {1, 2, -1, 0, 0, 0, nullptr, nullptr}};
  static const TagMenuItem top[] = {{0, 2, 0, 0, 0x2100, 'F', "File", list}, {0, 0, -1, 0, 0, 0, nullptr, nullptr}};
  MenuBuild(top);
  // Adds the Help menu beside the File menu built just before.
  HelpMenuAdd(AppGetMainWindow(), "QXABASE.DLL");
  KeyCode key = 0;
  AppGetKey(&key, 0, 0);
  ASSERT_EQ(kKeyMenuPick, key);
  EXPECT_EQ(kHelpAboutCommand, MenuGetPick()) << "the separator is skipped";
  // The bar sits at the very start of the snapshot, with Help after File.
  EXPECT_EQ(0u, ScreenSnapshot().find("  File  Help"));
  // Drains the transcript of the menu run.
  Transcript();
}

}  // namespace
