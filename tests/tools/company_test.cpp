// Loading company folders from fixtures and dumping them back: a refused
// fixture writes nothing, a loaded one dumps back as it was given.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "btrvc.h"
#include "fixture/company.h"
#include "same_company.h"
#include "records/dictionary.h"

namespace fixture {
namespace {

namespace fs = std::filesystem;

// Fixture named by the QX_TEST_DATA build setting; several tests load it, and the first test
// checks two of its records in the dump.
const fs::path kSmallCompany = fs::path(QX_TEST_DATA) / "records" / "small_company.json";

// Gives each test a folder of its own under the system temp folder, and deletes the folder and all
// it holds when the test ends.
class Scratch {
 public:
  Scratch() {
    // The process id keeps runs of this binary apart, and the counter keeps Scratch objects within
    // one run apart: the first is "qx-company-<pid>-0", the next "-1", and so on.
    root_ = fs::temp_directory_path() / ("qx-company-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    // Anything left at this name by an earlier process with the same id is removed first, so a
    // test never starts with stale files.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  // Also removes any company folder a test wrote inside the root.
  ~Scratch() { fs::remove_all(root_); }
  // Only joins the name to the root; nothing is created, which lets tests check that "co" does not
  // exist after a refusal.
  fs::path operator/(const std::string& name) const { return root_ / name; }

 private:
  // Shared by all instances; each construction takes the next number.
  static inline int counter_ = 0;
  fs::path root_;
};

// Reads every file ({} asks for no particular ones) and writes the fixture text. EXPECT rather
// than ASSERT lets a failed read go on and return the dump of an empty image, which then fails the
// comparison that follows.
std::string Dump(const fs::path& folder) {
  CompanyImage company;
  Problem problem;
  EXPECT_TRUE(ReadCompany(folder, {}, &company, &problem)) << problem.Text();
  std::ostringstream out;
  WriteFixture(company, out);
  return out.str();
}

// Goes from text to an image without any folder; a refused text yields a CompanyImage that is
// empty or half filled, with the expectation already failed.
CompanyImage Parse(const std::string& text) {
  CompanyImage company;
  Problem problem;
  EXPECT_TRUE(ParseFixture(Json::parse(text), &company, &problem)) << problem.Text();
  return company;
}

TEST(Loader, LoadsEveryFileAndDumpsTheRecordsBack) {
  Scratch scratch;
  Problem problem;
  // Fails the test at once, since every later step needs the loaded folder.
  ASSERT_TRUE(LoadFixture(kSmallCompany, scratch / "co", {}, &problem)) << problem.Text();
  // Every file of the dictionary exists, filled or empty.
  for (const records::FileDef& f : records::AllFiles()) {
    // The folder name is part of each file's path, so a file missing from the dictionary names the
    // file in the failure.
    EXPECT_EQ(BtrvFileExists(((scratch / "co") / f.name).c_str()), kStatusOk) << f.name;
  }
  // The dump and the fixture are compared as parsed images through SameCompany, not as text, so
  // the fixture file may be laid out differently from what WriteFixture writes.
  const std::string dumped = Dump(scratch / "co");
  // The dump is a fixture of the same records: loading it gives the same
  // dump again, and the records are those of the original fixture.
  CompanyImage fromFile, fromDump;
  ASSERT_TRUE(ReadFixtureFile(kSmallCompany, &fromFile, &problem)) << problem.Text();
  fromDump = Parse(dumped);
  EXPECT_TRUE(SameCompany(fromDump, fromFile));
  const Json d = Json::parse(dumped);
  // The dump keeps non-ASCII text and the leading spaces that pad a transaction number to ten
  // characters.
  EXPECT_EQ(d["files"]["customers"][1]["name"], "Bolt & Nut Café");
  EXPECT_EQ(d["files"]["gl_headers"][0]["transactionNumber"], "      1001");
}

TEST(Loader, RefusesABadFixtureNamingFileRecordAndFieldAndWritesNothing) {
  // file is "name (number)" when the file is known, or the name as given. record counts from 1 and
  // is -1 when no single record is at fault. field is empty when none is. message is a piece the
  // problem's message must contain.
  struct Case {
    const char* name;
    std::string fixture;
    const char* file;
    long record;
    std::string field;
    const char* message;
  } cases[] = {
      {"unknown field", R"({"files": {"customers": [{"code": "A"}, {"code": "B", "balanse": 1}]}})",
       "customers (22)", 2, "balanse", "no field"},
      {"text too long", R"({"files": {"22": [{"code": "ACCOUNTCODE1"}]}})", "customers (22)", 1, "code", "too long"},
      {"bad date", R"({"files": {"gl_headers": [{"journalCode": "GJ", "date": "2025-13-01"}]}})",
       "gl_headers (27)", 1, "date", "not a date"},
      {"not a number", R"({"files": {"products": [{"number": "P1", "quantityOnHand": "ten"}]}})",
       "products (43)", 1, "quantityOnHand", "not a number"},
      {"wrong length", R"({"files": {"customers": [{"code": "A", "length": 794}]}})", "customers (22)", 1,
       "length", "795 long"},
      {"unknown file", R"({"files": {"customers": [], "widgets": [{}]}})", "widgets", -1, "", "no file"},
      {"unknown file number", R"({"files": {"999": [{}]}})", "999", -1, "", "no file"},
      {"file twice", R"({"files": {"customers": [], "22": []}})", "customers (22)", -1, "", "given twice"},
      {"records not an array", R"({"files": {"customers": {"code": "A"}}})", "customers (22)", -1, "", "array"},
      {"record not an object", R"({"files": {"customers": ["A"]}})", "customers (22)", 1, "", "not a record"},
      {"unknown member", R"({"files": {}, "company": "x"})", "", -1, "", "no member \"company\""},
      {"duplicate code", R"({"files": {"customers": [{"code": "ACME"}, {"code": "X"}, {"code": "acme"}]}})",
       "customers (22)", 3, "", "record 1 has the same code"},
      // An offset that wraps around when the bytes' count is added to it.
      {"raw bytes at the last offset there is",
       R"({"files": {"customers": [{"code": "A", "raw": {"18446744073709551615": "ff"}}]}})", "customers (22)", 1,
       "raw", "beyond the record's length 795"},
      {"raw bytes running past the end", R"({"files": {"customers": [{"code": "A", "raw": {"794": "0000"}}]}})",
       "customers (22)", 1, "raw", "2 bytes at offset 794 lie beyond"},
      {"a long unknown field name", R"({"files": {"customers": [{"code": "A", ")" + std::string(5000, 'x') + R"(": 1}]}})",
       "customers (22)", 1, std::string(37, 'x') + "...", "no field"},
  };
  // A fresh Scratch per case, so a folder one case leaves cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const fs::path fixtureFile = scratch / "fixture.json";
    // The temporary stream is flushed and closed at the end of this statement, before LoadFixture
    // opens the file.
    std::ofstream(fixtureFile) << c.fixture;
    Problem problem;
    // The same text runs through the whole load. The duplicate-code case ("ACME" and "acme" give
    // record 3) shows that codes are compared regardless of case.
    EXPECT_FALSE(LoadFixture(fixtureFile, scratch / "co", {}, &problem));
    EXPECT_EQ(problem.file, c.file);
    EXPECT_EQ(problem.record, c.record);
    EXPECT_EQ(problem.field, c.field);
    EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.Text();
    // rfind with start 0 returns 0 only when the text begins with the fixture's path.
    EXPECT_EQ(0u, problem.Text().rfind(fixtureFile.string(), 0)) << "the fixture is not named: " << problem.Text();
    // The 300-character bound also covers the 5000-character field name, which the message cuts to
    // 37 characters and "...".
    EXPECT_LT(problem.Text().size(), 300u) << "a message holds a whole value";
    // A refused fixture must not create the target folder at all.
    EXPECT_FALSE(fs::exists(scratch / "co")) << "a refused fixture left a folder behind";
  }
}

TEST(Loader, RefusesTextThatIsNotAFixtureNamingTheLineAndColumn) {
  // After `"code": ` come 100,000 '[' and then as many ']'. Both this case and the next expect
  // column 38, which is the fourth '[', so the refusal comes at the same place however many more
  // brackets follow.
  const std::string deep = R"({"files": {"customers": [{"code": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}}";
  // Lines and columns count from 1, and columns count bytes. "cut short" is 26 bytes long, so the
  // end of input is reported at column 27. In the UTF-8 case the \xFF byte is the 36th.
  const struct {
    const char* name;
    std::string text;
    long line, column;
    const char* message;
  } cases[] = {
      {"cut short", R"({"files": {"customers": [ )", 1, 27, "unexpected end of input"},
      {"a comma too many", "{\"files\": {\n  \"customers\": [{\"code\": \"A\",, }]}}", 2, 30, "unexpected ','"},
      {"a number too large for any number", "{\"files\": {\"customers\": [\n {\"code\": \"A\", \"balance\": 1e999}]}}", 2,
       27, "number overflow parsing '1e999'"},
      {"a text not in UTF-8", "{\"files\": {\"customers\": [{\"code\": \"\xFF\"}]}}", 1, 36, "UTF-8"},
      // Far beyond what a record can nest: refused before anything deeper is looked at.
      {"arrays nested 100,000 deep", deep, 1, 38, "nested deeper than a fixture can mean"},
      {"a record nested one level too deep",
       R"({"files": {"customers": [{"code": [[[[]]]]}]}})", 1, 38, "nested deeper"},
      // A repeated key would keep only its last value: the customers before it lost.
      {"a file named twice", "{\"files\": {\"customers\": [{\"code\": \"KEEPME\"}],\n \"customers\": []}}", 2, 2,
       "the key \"customers\" is repeated"},
      {"a field named twice", R"({"files": {"customers": [{"code": "A", "code": "B"}]}})", 1, 40,
       "the key \"code\" is repeated"},
      {"a field named twice, once escaped", R"({"files": {"customers": [{"code": "A", "c\u006fde": "B"}]}})", 1,
       40, "is repeated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const fs::path fixtureFile = scratch / "fixture.json";
    // Binary mode writes every byte as given, \xFF and \n included, so the expected lines and
    // columns hold.
    std::ofstream(fixtureFile, std::ios::binary) << c.text;
    Problem problem;
    EXPECT_FALSE(LoadFixture(fixtureFile, scratch / "co", {}, &problem));
    EXPECT_EQ(c.line, problem.line) << problem.Text();
    EXPECT_EQ(c.column, problem.column) << problem.Text();
    EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.Text();
    // A syntax problem names the file and then its line: the text starts with "<path>, line ".
    EXPECT_EQ(0u, problem.Text().find(fixtureFile.string() + ", line ")) << problem.Text();
    EXPECT_LT(problem.Text().size(), 300u);
    EXPECT_FALSE(fs::exists(scratch / "co"));
  }
}

TEST(Loader, RefusesInvalidJsonAndAMissingFixture) {
  Scratch scratch;
  // This is the "cut short" text again; here the test checks that the message calls it invalid
  // JSON.
  std::ofstream(scratch / "broken.json") << R"({"files": {"customers": [ )";
  Problem problem;
  EXPECT_FALSE(LoadFixture(scratch / "broken.json", scratch / "co", {}, &problem));
  EXPECT_NE(problem.message.find("not valid JSON"), std::string::npos);
  // The same Problem is reused, and the second failure's message replaces the first.
  EXPECT_FALSE(LoadFixture(scratch / "missing.json", scratch / "co", {}, &problem));
  EXPECT_NE(problem.message.find("cannot read"), std::string::npos);
  // Neither failed load created the target folder.
  EXPECT_FALSE(fs::exists(scratch / "co"));
}

TEST(Loader, ReplacesACompanyOnlyWhenAskedAndOnlyWhenTheNewOneLoads) {
  Scratch scratch;
  const fs::path co = scratch / "co";
  Problem problem;
  ASSERT_TRUE(LoadFixture(kSmallCompany, co, {}, &problem)) << problem.Text();
  // Snapshot of the loaded company. Every later step is compared with it or replaces it.
  const std::string before = Dump(co);

  const CompanyImage other = Parse(R"({"files": {"customers": [{"code": "NEW", "name": "New Customer"}]}})");
  // Without the replace option an existing company is refused, and the message names the --replace
  // switch.
  EXPECT_FALSE(WriteCompany(other, co, {}, &problem));
  EXPECT_NE(problem.message.find("--replace"), std::string::npos);
  EXPECT_EQ(Dump(co), before);

  // A new company that fails half way (a duplicate key is only found while
  // writing) leaves the old one whole.
  const CompanyImage failing =
      Parse(R"({"files": {"gl_accounts": [{"code": "9999"}], "customers": [{"code": "X"}, {"code": "X"}]}})");
  // Parse accepted the two customers both coded "X", so WriteCompany finds the duplicate. Record 2
  // is the second of them.
  EXPECT_FALSE(WriteCompany(failing, co, {.replace = true}, &problem));
  EXPECT_EQ(problem.record, 2);
  EXPECT_EQ(Dump(co), before);

  // A successful replace leaves nothing of the old company: the dump holds only the new customers
  // file.
  ASSERT_TRUE(WriteCompany(other, co, {.replace = true}, &problem)) << problem.Text();
  const Json after = Json::parse(Dump(co));
  EXPECT_EQ(after["files"].size(), 1u);
  EXPECT_EQ(after["files"]["customers"][0]["code"], "NEW");
}

TEST(Loader, AFolderThatIsAFileIsRefused) {
  Scratch scratch;
  std::ofstream(scratch / "plain") << "x";
  Problem problem;
  // The target path is a plain file, not a folder, so even an empty image is refused.
  EXPECT_FALSE(WriteCompany(CompanyImage{}, scratch / "plain", {}, &problem));
  EXPECT_NE(problem.message.find("not a folder"), std::string::npos);
}

TEST(Dumper, ReadsTheNamedFilesAndRefusesAFolderWithoutACompany) {
  Scratch scratch;
  Problem problem;
  ASSERT_TRUE(LoadFixture(kSmallCompany, scratch / "co", {}, &problem)) << problem.Text();
  CompanyImage company;
  const int wanted[] = {records::kFileCustomers, records::kFileSettings};
  // Only the listed files are read, so the image holds exactly two. The small fixture has two
  // records in each of them.
  ASSERT_TRUE(ReadCompany(scratch / "co", wanted, &company, &problem)) << problem.Text();
  EXPECT_EQ(company.files.size(), 2u);
  EXPECT_EQ(company.files[records::kFileCustomers].size(), 2u);
  EXPECT_EQ(company.files[records::kFileSettings].size(), 2u);

  fs::create_directories(scratch / "empty");
  // A folder without a company is an error, not an empty image.
  EXPECT_FALSE(ReadCompany(scratch / "empty", {}, &company, &problem));
  EXPECT_NE(problem.message.find("holds no company"), std::string::npos);
}

TEST(Dumper, KeepsTheOrderRecordsWereWrittenIn) {
  Scratch scratch;
  // Duplicate dates on key 1; key 0 orders the codes the other way round.
  const CompanyImage company = Parse(R"({"files": {"gl_headers": [
      {"journalCode": "GJ", "transactionNumber": "3", "date": "2025-01-01"},
      {"journalCode": "GJ", "transactionNumber": "1", "date": "2025-01-01"},
      {"journalCode": "GJ", "transactionNumber": "2", "date": "2025-01-01"}]}})");
  Problem problem;
  ASSERT_TRUE(WriteCompany(company, scratch / "co", {}, &problem)) << problem.Text();
  CompanyImage read;
  ASSERT_TRUE(ReadCompany(scratch / "co", {}, &read, &problem)) << problem.Text();
  EXPECT_TRUE(SameCompany(read, company));
}

}  // namespace
}  // namespace fixture

namespace fixture {
namespace {

// Note files travel with a company: written beside its records, below its
// folder only.
TEST(Loader, WritesTheNoteFilesBesideTheRecords) {
  Scratch scratch;
  // Note names are paths below the company folder. "N/BOLT.TXT" needs the subfolder N to be
  // created.
  const CompanyImage company = Parse(R"({"files": {"customers": [{"code": "ACME", "noteFile": "ACME.TXT"}]},
                                         "notes": {"ACME.TXT": "First order in May.", "N/BOLT.TXT": "Metric."}})");
  Problem problem;
  ASSERT_TRUE(WriteCompany(company, scratch / "co", {}, &problem)) << problem.Text();
  std::ifstream acme(scratch / "co" / "ACME.TXT");
  // The file holds exactly the note's text, with nothing added such as a trailing newline.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(acme), {}), "First order in May.");
  EXPECT_TRUE(fs::exists(scratch / "co" / "N" / "BOLT.TXT"));
  std::ostringstream out;
  WriteFixture(company, out);
  // Notes written out as fixture text and parsed back equal the originals.
  EXPECT_EQ(Parse(out.str()).notes, company.notes) << "the fixture text keeps the notes";

  // A path that climbs out of the folder, an absolute path, and a note that is not text are each
  // refused by ParseFixture.
  for (const char* outside : {R"({"files": {}, "notes": {"../x.txt": "no"}})", R"({"files": {}, "notes": {"/tmp/x": "no"}})",
                              R"({"files": {}, "notes": {"x.txt": 7}})"}) {
    CompanyImage refused;
    EXPECT_FALSE(ParseFixture(Json::parse(outside), &refused, &problem)) << outside;
    // A refused fixture leaves no note in the image it was given.
    EXPECT_TRUE(refused.notes.empty());
  }
}

// Runs `sql` on a company's database with SQLite itself, as a user with the
// sqlite3 program would; `{table}` stands for the table of the customers
// file.  True when SQLite took it.
bool ChangeByHand(const fs::path& folder, std::string sql) {
  sqlite3* db = nullptr;
  // The ok checks are chained with &&, so once a step fails none of the later SQLite calls run.
  bool ok = sqlite3_open((folder / kRecordDatabaseName).c_str(), &db) == SQLITE_OK;
  // The customers file's name as an SQL string literal. It is compared with the catalog's folded
  // column through upper().
  const std::string folded = "'" + std::string(FileByNameOrNumber("customers")->name) + "'";
  sqlite3_stmt* st = nullptr;
  // The catalog gives the file's id, and its records live in table "f" plus that id; an id of 5,
  // for example, names table f5.
  ok = ok && sqlite3_prepare_v2(db, ("SELECT id FROM qx_catalog WHERE folded = upper(" + folded + ")").c_str(), -1,
                                &st, nullptr) == SQLITE_OK &&
       sqlite3_step(st) == SQLITE_ROW;
  // If the lookup failed, the table name is empty, ok is already false, and the statement is never
  // run.
  const std::string table = ok ? "f" + std::to_string(sqlite3_column_int64(st, 0)) : "";
  // SQLite's finalize accepts a null statement, so this line is reached on every path.
  sqlite3_finalize(st);
  for (auto at = sql.find("{table}"); at != std::string::npos; at = sql.find("{table}"))
    sql.replace(at, 7, table);
  for (auto at = sql.find("{file}"); at != std::string::npos; at = sql.find("{file}"))
    sql.replace(at, 6, "upper(" + folded + ")");
  ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  // SQLite gives a handle even when open fails, so the handle is closed on every path.
  sqlite3_close(db);
  return ok;
}

// The check of a company: a sound one passes; a key column, a record length
// or a key's segments changed by hand outside the program are each found,
// though SQLite's own integrity check passes them all.
TEST(Checker, FindsWhatWasChangedByHandAndPassesASoundCompany) {
  struct Case {
    const char* name;
    const char* sql;    // the change by hand; empty: none
    const char* found;  // what a line of the check says; null: nothing found
  };
  // The last case keeps bytes 1 to 11 of key_segments and bytes 13 onward, and puts 0x7E in as
  // byte 12 in place of the original.
  const Case cases[] = {
      {"a sound company", "", nullptr},
      {"a key column changed by hand",
       "UPDATE {table} SET k0 = CAST('ZZZZ' AS BLOB) WHERE pos = (SELECT min(pos) FROM {table})",
       "is not the key of the record"},
      {"a null key column of a record whose key is not null",
       "UPDATE {table} SET k0 = NULL WHERE pos = (SELECT max(pos) FROM {table})", "is not the key of the record"},
      {"a record length that is not the dictionary's",
       "UPDATE qx_catalog SET record_length = record_length + 1 WHERE folded = {file}",
       "record length"},
      {"key segments that are not the dictionary's",
       "UPDATE qx_catalog SET key_segments = substr(key_segments, 1, 11) || X'7E' ||"
       " substr(key_segments, 13) WHERE folded = {file}",
       "key segments are not the dictionary's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    Problem problem;
    ASSERT_TRUE(LoadFixture(kSmallCompany, scratch / "co", {}, &problem)) << problem.Text();
    // An empty SQL string means the company is checked exactly as loaded.
    if (*c.sql) {
      ASSERT_TRUE(ChangeByHand(scratch / "co", c.sql));
    }
    std::vector<std::string> found;
    // A true result means the check could run. What it found is in found, and an empty list means
    // a sound company.
    ASSERT_TRUE(CheckCompany(scratch / "co", &found, &problem)) << problem.Text();
    if (c.found == nullptr) {
      // found.front() is streamed only if the expectation fails, that is, when found is not empty.
      EXPECT_TRUE(found.empty()) << found.front();
      continue;
    }
    bool said = false;
    // One matching line is enough; the check may also report other lines.
    for (const std::string& line : found) said = said || line.find(c.found) != std::string::npos;
    EXPECT_TRUE(said) << (found.empty() ? "nothing found" : found.front());
  }
}

// A folder the check cannot read at all is refused, not passed.
TEST(Checker, RefusesAFolderWithoutACompanyAndOneANewerVersionWrote) {
  Scratch scratch;
  fs::create_directories(scratch / "empty");
  std::vector<std::string> found;
  Problem problem;
  EXPECT_FALSE(CheckCompany(scratch / "empty", &found, &problem));
  EXPECT_NE(problem.Text().find("holds no company"), std::string::npos) << problem.Text();
  ASSERT_TRUE(LoadFixture(kSmallCompany, scratch / "co", {}, &problem)) << problem.Text();
  // The database's user_version is set above what this build writes, so CheckCompany must refuse
  // the folder.
  ASSERT_TRUE(ChangeByHand(scratch / "co", "PRAGMA user_version = 99"));
  EXPECT_FALSE(CheckCompany(scratch / "co", &found, &problem));
  EXPECT_NE(problem.Text().find("newer version"), std::string::npos) << problem.Text();
}

}  // namespace
}  // namespace fixture
