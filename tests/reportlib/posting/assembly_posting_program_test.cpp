// Assembly posting as a user runs it: the main program started on the
// company with command 326, from a program tree laid out as the installation
// lays it out, keys read from a key script (QX_KEYS).  The reference typed on
// the screen heads the run's G/L transaction.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "btrvc.h"
#include "fixture/company.h"
#include "qxtest/files.h"
#include "qxtest/programs.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/transactions.h"

namespace {

using std::filesystem::path;

// Returns at most width characters of text, stopping at the first NUL, with leading and trailing
// spaces removed; a right-aligned field such as "       300" gives "300", and an all-space field
// gives an empty string, since erase(0, npos) clears it and the second erase then starts at 0.
std::string Stripped(const char* text, std::size_t width) {
  std::string s(text, strnlen(text, width));
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(AssemblyPostingProgramTest, F10PostsThePeriodUnderTheTypedReference) {
  qxtest::TempDir dir;
  qxtest::ProgramTree tree(dir / "inst", qxtest::BuiltProgramFiles());  // with this build's Qxa-3
  const path company = dir / "company";
  fixture::Problem problem;
  ASSERT_TRUE(fixture::LoadFixture(std::string(QX_GL_POSTING_FIXTURES) + "/assembly_post_company.json",
                                   company, fixture::WriteOptions{true}, &problem))
      << problem.Text();

  // The key script tabs, types MARCH RUN as the reference, then presses F10 and Enter; QX_TODAY
  // fixes the run's date and XDG_CONFIG_HOME keeps configuration lookups inside the temporary
  // directory.
  const qxtest::Run run = qxtest::RunProgram({tree.Qxa15(), company.string(), "/cmd:326"},
                                             "Tab \"MARCH RUN\" F10 Enter",
                                             {"XDG_CONFIG_HOME=" + (dir / "config").string(), "QX_TODAY=2025-03-15"},
                                             dir.path());
  EXPECT_EQ(0, run.status) << run.errors << run.transcript;
  const std::string& t = run.transcript;
  ASSERT_NE(std::string::npos, t.find("form start: Assembly Posting")) << t;
  EXPECT_NE(std::string::npos, t.find("3 transactions posted.")) << t;
  // Three postings whose debits and credits each total 240.00 show the batch balances.
  EXPECT_NE(std::string::npos, t.find("Debits 240.00, credits 240.00.")) << t;

  fixture::CompanyImage image;
  const int files[] = {records::kFileAssemblyHeaders, records::kFileProducts, records::kFileGLHeaders};
  ASSERT_TRUE(fixture::ReadCompany(company, files, &image, &problem)) << problem.Text();
  // Maps each stripped transaction number to its posted flag, so a duplicate number would keep
  // only the last record read.
  std::map<std::string, char> marks;
  for (const auto& bytes : image.files[records::kFileAssemblyHeaders]) {
    records::AssemblyHeader h{};
    // Copying at most sizeof h leaves the tail of a short record zero, because h was
    // value-initialized.
    std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
    marks[Stripped(h.transactionNumber, sizeof h.transactionNumber)] = h.postedFlag;
  }
  // Assemblies 301 to 305 are expected as posted and 306 as unposted, so the run posts only part
  // of the stored headers.
  EXPECT_EQ((std::map<std::string, char>{
                {"301", 'Y'}, {"302", 'Y'}, {"303", 'Y'}, {"304", 'Y'}, {"305", 'Y'}, {"306", 'N'}}),
            marks);
  for (const auto& bytes : image.files[records::kFileProducts]) {
    records::TagProduct p{};
    std::memcpy(&p, bytes.data(), std::min(bytes.size(), sizeof p));
    if (Stripped(p.number, sizeof p.number) == "TABLE") {
      // Only the TABLE product's quantity on hand is checked; other products are ignored.
      EXPECT_DOUBLE_EQ(2.0, p.quantityOnHand);
    }
  }
  // Every G/L header must carry journal AS, the typed reference and a posted flag, and exactly one
  // header may exist.
  int batches = 0;
  for (const auto& bytes : image.files[records::kFileGLHeaders]) {
    records::TagGLHeader h{};
    std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
    ++batches;
    EXPECT_EQ("AS", Stripped(h.journalCode, sizeof h.journalCode));
    EXPECT_EQ("MARCH RUN", Stripped(h.reference, sizeof h.reference));
    EXPECT_EQ('Y', h.postedFlag);
  }
  EXPECT_EQ(1, batches);
}

// An assembly without component lines, checked first or not, is asked
// about; answered Stop (the question's first choice, as an unattended run
// answers it), the run leaves it unposted and ends with status 4, not as a
// run that did its work.
TEST(AssemblyPostingProgramTest, AnAssemblyLeftUnpostedIsNoSuccess) {
  // The same unposted outcome is required whether the check-first option is Y or N.
  for (const char* checkFirst : {"Y", "N"}) {
    SCOPED_TRACE(std::string("check first ") + checkFirst);
    qxtest::TempDir dir;
    qxtest::ProgramTree tree(dir / "inst", qxtest::BuiltProgramFiles());
    std::ifstream in(std::string(QX_GL_POSTING_FIXTURES) + "/assembly_post_company.json");
    fixture::Json json = fixture::Json::parse(in);
    auto& files = json["files"];
    // Replaces all assembly headers with one, number 300, padded to ten characters so that
    // Stripped yields "300" as in the expected message.
    files["assembly_headers"] = fixture::Json::array(
        {{{"transactionNumber", "       300"}, {"productCode", "TABLE"}, {"reference", "No parts"},
          {"date", "2025-03-09"}, {"journalPrinted", "2025-03-14"}, {"periodKey", 45716}, {"postedFlag", "N"},
          {"quantity", 1}, {"value", 0}, {"quantityDivisor", 1}, {"assemblyLetter", "A"}}});
    files["assembly_components"] = fixture::Json::array();
    // The assembly ledger's options (the seventh entry; the others as stored).
    fixture::Json ledgers = fixture::Json::array();
    // Six empty objects push checkFirst into the seventh entry, index 6.
    for (int ledger = 0; ledger < 6; ++ledger) ledgers.push_back(fixture::Json::object());
    ledgers.push_back({{"checkFirst", checkFirst}});
    files["settings"].push_back({{"key", "0PostOptions"}, {"ledgers", ledgers}});
    fixture::CompanyImage image;
    fixture::Problem problem;
    // The JSON is changed in memory, so it is parsed and written here rather than loaded from the
    // file.
    ASSERT_TRUE(fixture::ParseFixture(json, &image, &problem)) << problem.Text();
    const path company = dir / "company";
    ASSERT_TRUE(fixture::WriteCompany(image, company, fixture::WriteOptions{true}, &problem)) << problem.Text();

    // No reference is typed; F10 and Enter alone start the run, and the question gets its first
    // choice, Stop.
    const qxtest::Run run = qxtest::RunProgram({tree.Qxa15(), company.string(), "/only", "/cmd:326"}, "F10 Enter",
                                               {"XDG_CONFIG_HOME=" + (dir / "config").string(), "QX_TODAY=2025-03-15"},
                                               dir.path());
    // Status 4 marks a run that left work undone, not one that succeeded.
    EXPECT_EQ(4, run.status) << run.errors << run.transcript;
    EXPECT_NE(std::string::npos, run.transcript.find("Assembly 300 has no component lines")) << run.transcript;

    fixture::CompanyImage after;
    const int headers[] = {records::kFileAssemblyHeaders};
    ASSERT_TRUE(fixture::ReadCompany(company, headers, &after, &problem)) << problem.Text();
    // With exactly one header stored, index 0 is assembly 300.
    ASSERT_EQ(1u, after.files[records::kFileAssemblyHeaders].size());
    records::AssemblyHeader h{};
    const auto& bytes = after.files[records::kFileAssemblyHeaders][0];
    std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
    EXPECT_EQ('N', h.postedFlag);
  }
}

}  // namespace
