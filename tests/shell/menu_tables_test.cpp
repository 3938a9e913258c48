// The menu bar tables: their shape, and the bar they build.
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ravadodo.h"
#include "shell/menu_tables.h"
#include "shell_test_support.h"

namespace {

// A table ends at an entry with commandId -1, or at one with commandId 0 and a null caption;
// commandId 0 with a caption is a separator instead, so these two tests never both hold for one
// entry.
bool IsEnd(const TagMenuItem& e) { return e.commandId == -1 || (e.commandId == 0 && !e.caption); }
bool IsSeparator(const TagMenuItem& e) { return e.commandId == 0 && e.caption; }

// Collects a pointer to each entry before the end entry, leaving the end entry out, so a size
// counts items and separators only; the table must end with an end entry.
std::vector<const TagMenuItem*> Entries(const TagMenuItem* table) {
  std::vector<const TagMenuItem*> out;
  for (const TagMenuItem* e = table; !IsEnd(*e); ++e) out.push_back(e);
  return out;
}
// Returns the end entry itself, whose row and column the tests read.
const TagMenuItem& EndOf(const TagMenuItem* table) {
  const TagMenuItem* e = table;
  while (!IsEnd(*e)) ++e;
  return *e;
}

// For each of the eight titles, checks its caption, key code, hot letter, column, row 0 and entry
// count; for example "File" sits at column 2 with 14 entries, and its list's end entry has row 1
// and column 2.
TEST(MenuTables, EightTitlesWithTheirAltKeysAndColumns) {
  struct Title {
    const char* caption;
    unsigned key;
    char hot;
    unsigned column;
    std::size_t items;  // entries of the drop-down list, separators included
  } expected[] = {
      {"File", 0x2100, 'F', 2, 14},    {"Edit", 0x1200, 'E', 7, 17},
      {"Transactions", 0x1400, 'T', 12, 17}, {"Journals", 0x2400, 'J', 25, 10},
      {"Posting", 0x1900, 'P', 34, 11}, {"Reports", 0x1300, 'R', 42, 9},
      {"Qurl Access", 0x1E00, 'A', 50, 4}, {"PerioDic", 0x2000, 'D', 60, 6},
  };
  const auto titles = Entries(qxa::TopLevelMenu());
  // ASSERT stops the test on a count mismatch, so the indexed loop below never reads past the
  // expected array.
  ASSERT_EQ(std::size(expected), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const TagMenuItem& t = *titles[i];
    EXPECT_STREQ(expected[i].caption, t.caption);
    EXPECT_EQ(expected[i].key, t.keyCode) << t.caption;
    EXPECT_EQ(expected[i].hot, t.hotLetter) << t.caption;
    EXPECT_EQ(expected[i].column, t.column) << t.caption;
    EXPECT_EQ(0u, t.row);
    const auto items = Entries(t.children);
    EXPECT_EQ(expected[i].items, items.size()) << t.caption;
    // A list's end entry carries row 1 and its title's column.
    EXPECT_EQ(1u, EndOf(t.children).row) << t.caption;
    EXPECT_EQ(t.column, EndOf(t.children).column) << t.caption;
  }
}

// Gathers the eight drop-down lists and the sub-menu of every pop-up entry; with 20 pop-up entries
// that makes 8 + 20 = 28 lists.
TEST(MenuTables, ListEntriesAndSeparators) {
  std::vector<const TagMenuItem*> lists;
  for (const TagMenuItem* t : Entries(qxa::TopLevelMenu())) lists.push_back(t->children);
  for (int id : qxa::kPopupIds) {
    const TagMenuItem* popup = nullptr;
    // FindPopupTable returns the table through its out-parameter and reports whether the id has
    // one.
    ASSERT_TRUE(qxa::FindPopupTable(id, &popup)) << id;
    for (const TagMenuItem* e : Entries(popup)) lists.push_back(e->children);
  }
  EXPECT_EQ(28u, lists.size());
  for (const TagMenuItem* list : lists) {
    for (const TagMenuItem* e : Entries(list)) {
      const std::string caption = e->caption;
      EXPECT_EQ(1u, e->column) << caption;
      EXPECT_EQ(0u, e->keyCode) << caption;
      EXPECT_EQ(nullptr, e->children) << caption;
      // Every caption, item or separator, starts with a space.
      EXPECT_EQ(' ', caption[0]) << caption;
      if (IsSeparator(*e)) {
        EXPECT_EQ(0u, e->level);
        EXPECT_EQ('\xC4', e->hotLetter);
        EXPECT_EQ('\xC4', caption[1]) << "a separator is a run of 0xC4";
      } else {
        // Items keep a level of at most 6 and command ids above 100, which keeps them apart from
        // the 0 of separators.
        EXPECT_LE(e->level, 6u) << caption;
        EXPECT_GT(e->commandId, 100) << caption;
      }
    }
  }
  // Rows as stored: two entries may share a row, and rows need not rise.
  const auto reports = Entries(Entries(qxa::TopLevelMenu())[5]->children);
  EXPECT_EQ(350, reports[3]->commandId);
  EXPECT_EQ(357, reports[4]->commandId);
  EXPECT_EQ(reports[3]->row, reports[4]->row);
  // In Transactions, entry 13 is stored at row 17 and entry 14 at row 14, so rows are not sorted.
  const auto transactions = Entries(Entries(qxa::TopLevelMenu())[2]->children);
  EXPECT_EQ(205, transactions[13]->commandId);
  EXPECT_EQ(17u, transactions[13]->row);
  EXPECT_EQ(14u, transactions[14]->row);
  EXPECT_STREQ(" InventorY Adjustments ", transactions[13]->caption);
  EXPECT_STREQ(" CoNsolidate     ", Entries(Entries(qxa::TopLevelMenu())[0]->children)[8]->caption);
}

TEST(MenuTables, ThePostingMenuReachesEveryPostingUnderALetterOfItsOwn) {
  // A period closes only when every ledger is posted: each posting command
  // is on the Posting menu, under a hot letter no other entry there has.
  const auto posting = Entries(Entries(qxa::TopLevelMenu())[4]->children);
  std::set<int> ids;
  std::set<int> letters;
  for (const TagMenuItem* e : posting) {
    if (IsSeparator(*e)) continue;
    ids.insert(e->commandId);
    // The cast to unsigned char keeps std::toupper defined for negative chars; insert().second is
    // false on a repeat, so letters differing only in case count as a clash.
    EXPECT_TRUE(letters.insert(std::toupper(static_cast<unsigned char>(e->hotLetter))).second) << e->caption;
    // strchr is case-sensitive: the caption must hold the hot letter in the case it is stored.
    EXPECT_NE(nullptr, std::strchr(e->caption, e->hotLetter)) << "the letter is shown: " << e->caption;
  }
  for (int id : {320, 321, 322, 324, 325, 326, 327, 328}) EXPECT_TRUE(ids.count(id)) << id;
}

TEST(MenuTables, PopupsAttachToItemsOfTheLists) {
  // Each pop-up entry names an item of a drop-down list that owns a sub-menu.
  std::set<int> listIds;
  for (const TagMenuItem* t : Entries(qxa::TopLevelMenu()))
    for (const TagMenuItem* e : Entries(t->children)) listIds.insert(e->commandId);
  int entries = 0;
  for (int id : qxa::kPopupIds) {
    const TagMenuItem* popup = nullptr;
    ASSERT_TRUE(qxa::FindPopupTable(id, &popup));
    // The table found for an id starts with an entry carrying that id.
    EXPECT_EQ(id, popup->commandId);
    for (const TagMenuItem* e : Entries(popup)) {
      ++entries;
      EXPECT_TRUE(listIds.count(e->commandId)) << e->commandId;
      EXPECT_NE(0u, e->keyCode);
      ASSERT_NE(nullptr, e->children);
      // The sub-menu's end entry carries the pop-up entry's column.
      EXPECT_EQ(e->column, EndOf(e->children).column) << e->commandId;
    }
  }
  // 20 pop-up entries in all, the same 20 that bring the previous test's lists to 28.
  EXPECT_EQ(20, entries);
  const TagMenuItem* none = nullptr;
  // None of these ids has a pop-up table; a failed lookup leaves the out-pointer null, as the next
  // line checks after all six calls.
  for (int id : {0, 100, 118, 130, 314, 999}) EXPECT_FALSE(qxa::FindPopupTable(id, &none)) << id;
  EXPECT_EQ(nullptr, none);
}

TEST(MenuTables, TheBarShowsEveryTitleAndTheHelpMenu) {
  shelltest::TempDir dir;
  // The screen writes its transcript into the temporary folder.
  ScreenResetForTest("", (dir / "t.txt").c_str());
  AppSetCommandOnly(false);
  AppSetTitle("Quarlex Accounting (Single-User)");
  AppCreateMainWindow();
  qxa::BuildMenuBar();
  const std::string screen = ScreenSnapshot();
  const std::string bar = screen.substr(0, screen.find('\n'));
  // The eight titles, then the Help title after two spaces.
  EXPECT_EQ("  File Edit Transactions Journals Posting Reports Qurl Access PerioDic  Help", bar);
  // Detaches the screen from the transcript before the temporary folder is removed at the end of
  // the scope.
  ScreenResetForTest("", nullptr);
}

TEST(MenuTables, ACommandOnlyStartBuildsOnlyTheHelpMenu) {
  shelltest::TempDir dir;
  ScreenResetForTest("", nullptr);
  AppSetCommandOnly(true);
  AppCreateMainWindow();
  qxa::BuildMenuBar();
  const std::string screen = ScreenSnapshot();
  EXPECT_EQ("  Help", screen.substr(0, screen.find('\n')));
  // The command-only flag is shared by every test, so it is set back to false.
  AppSetCommandOnly(false);
}

}  // namespace
