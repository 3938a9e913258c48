// The texts of statements, letters and labels: the company's own over the
// installation's, reading line by line, the names a text may have, and a
// text saved whole.
#include <filesystem>
#include <string>
#include <vector>

#include "qxabase.h"
#include "qxtest/company_test.h"
#include "qxtest/files.h"

namespace {

class TextFilesTest : public qxtest::CompanyTest {
 protected:
  void SetUp() override {
    qxtest::CompanyTest::SetUp();
    // The company's templates folder is made before each case, because the company's own texts are
    // written there.
    std::filesystem::create_directories(company_ + "/templates");
    Start("");
  }
  void TearDown() override {
    Finish();
    qxtest::CompanyTest::TearDown();
  }
  std::vector<std::string> Read(const char* name, int lineSize = 512, int* status = nullptr) {
    TextFileBlock block;
    // The line size and a 4096 buffer are passed to TextFileOpen. Reading stops at the first
    // nonzero TextFileRead. A text that opened must end in kTextStatusEnd, and one that did not
    // must stay kTextStatusNotOpen, returning no lines.
    const int opened = TextFileOpen(-1, lineSize, 4096, name, &block);
    if (status) *status = opened;
    std::vector<std::string> lines;
    std::vector<char> line(static_cast<std::size_t>(lineSize));
    while (TextFileRead(&block, line.data()) == 0) lines.emplace_back(line.data());
    EXPECT_EQ(opened == 0 ? kTextStatusEnd : kTextStatusNotOpen, block.status);
    TextFileClose(&block);
    return lines;
  }
};

TEST_F(TextFilesTest, TheCompanysTextComesBeforeTheInstallations) {
  int status = -1;
  const std::vector<std::string> installed = Read("labels.txt", 512, &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ((std::vector<std::string>{"{NAME}", "{ADDRESS1}", "{ADDRESS2}", "{ADDRESS3}"}), installed);
  // The company's copy has CR LF, a UTF-8 é, and a blank line before the final newline, which
  // reads as a third, empty line.
  qxtest::WriteAll(company_ + "/templates/labels.txt", "{CODE}\r\nCaf\xC3\xA9 {NAME}\n\n");
  EXPECT_EQ((std::vector<std::string>{"{CODE}", "Caf\x82 {NAME}", ""}), Read("labels.txt"))
      << "UTF-8 in the file, code page 437 in the lines, CR LF as LF";
}

TEST_F(TextFilesTest, MissingTextsAndNamesThatAreNotFileNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Names with a slash, a leading dot, no characters, or 33 characters are refused. Mixed case,
  // dashes, underscores and a dotted extension pass.
  const Case cases[] = {{"statement.txt", true}, {"own_labels-2.TXT", true}, {"../statement.txt", false},
                        {".hidden", false},      {"a/b", false},            {"", false},
                        {"a-name-of-thirty-three-characters", false}};
  for (const Case& c : cases) EXPECT_EQ(c.valid, TextNameValid(c.name)) << c.name;
  int status = 0;
  EXPECT_TRUE(Read("no-such-text.txt", 512, &status).empty());
  EXPECT_EQ(kTextStatusNotFound, status);
  // A path leading out of the texts' folders gets the same status as a missing text.
  EXPECT_TRUE(Read("../messages/messages.txt", 512, &status).empty()) << "outside the texts' folders";
  EXPECT_EQ(kTextStatusNotFound, status);
}

TEST_F(TextFilesTest, ALongLineIsCutToTheLineBuffer) {
  // A 100-byte buffer holds 99 characters plus the terminator. The rest of the 600-character line
  // is dropped, so the next read returns short.
  qxtest::WriteAll(company_ + "/templates/long.txt", std::string(600, 'x') + "\nshort\n");
  const std::vector<std::string> lines = Read("long.txt", 100);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(std::string(99, 'x'), lines[0]);
  EXPECT_EQ("short", lines[1]);
}

TEST_F(TextFilesTest, ASavedTextReplacesTheCompanysWhole) {
  // Lines are saved joined with LF, with a final LF, and byte 0x82 goes back to UTF-8 é. No
  // letter.txt.new is left beside the text.
  ASSERT_EQ(0, TextFileSave("letter.txt", {"Dear {NAME},", "", "Caf\x82"}));
  EXPECT_EQ("Dear {NAME},\n\nCaf\xC3\xA9\n", qxtest::ReadAll(company_ + "/templates/letter.txt"));
  EXPECT_FALSE(std::filesystem::exists(company_ + "/templates/letter.txt.new"));
  // A folder that cannot be written: the message names the text, the old
  // text stays.
  std::filesystem::permissions(company_ + "/templates", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
  const bool writable = ::access((company_ + "/templates").c_str(), W_OK) == 0;  // root writes anyway
  // The failure is checked only where the folder really refuses writes: the save fails, its
  // message names the text, and the earlier contents stay.
  if (!writable) {
    EXPECT_NE(0, TextFileSave("letter.txt", {"other"}));
    EXPECT_NE(std::string::npos, Finish().find("The text letter.txt could not be saved"));
    Start("");
    EXPECT_EQ("Dear {NAME},\n\nCaf\xC3\xA9\n", qxtest::ReadAll(company_ + "/templates/letter.txt"));
  }
  // Writing is allowed again, so the refusal of ../x.txt comes from the name and not from the
  // folder.
  std::filesystem::permissions(company_ + "/templates", std::filesystem::perms::owner_all);
  EXPECT_NE(0, TextFileSave("../x.txt", {"x"})) << "not a plain file name";
}

}  // namespace
