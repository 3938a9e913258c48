// The consistency check of a folder's record database (BtrvCheckFolder).
//
// Every key is stored three times: inside the record's image, in its own
// column, and in that column's index.  SQLite's integrity check holds the
// index to the column; this check holds the column to the image, and the
// catalogue to the layouts the caller expects.  It reads through a
// connection of its own, inside one read transaction, and writes nothing.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "btrvc_check.h"
#include "format.h"
#include "key_spec.h"

namespace btrvc {
namespace {

using Report = std::function<void(const std::string&)>;

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(st_); }
  bool Ok() const { return rc_ == SQLITE_OK; }
  bool Row() { return (rc_ == SQLITE_OK || rc_ == SQLITE_ROW) && (rc_ = sqlite3_step(st_)) == SQLITE_ROW; }
  // True when the walk ended at the last row rather than at an error.
  bool Done() const { return rc_ == SQLITE_DONE; }
  int Int(int i) const { return sqlite3_column_int(st_, i); }
  std::int64_t Int64(int i) const { return sqlite3_column_int64(st_, i); }
  bool Null(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
  std::string Text(int i) const {
    const auto* p = sqlite3_column_text(st_, i);
    return p ? reinterpret_cast<const char*>(p) : "";
  }
  std::string Blob(int i) const {
    const void* p = sqlite3_column_blob(st_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, i)))
             : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_OK;
};

struct StoredFile {
  std::int64_t id = 0;
  std::string name;
  FileLayout layout;
  int keyCount = 0;
};

// SQLite's own check of pages, indexes and constraints.
void CheckIntegrity(sqlite3* db, const Report& report) {
  Statement st(db, "PRAGMA integrity_check");
  while (st.Row()) {
    const std::string line = st.Text(0);
    if (line != "ok") report("database: " + line);
  }
  if (!st.Done()) report(std::string("database: the integrity check could not run: ") + sqlite3_errmsg(db));
}

// Every key column of one file against the key encoded from its image.
void CheckKeys(sqlite3* db, const StoredFile& f, const Report& report) {
  const std::size_t keys = f.layout.keys.size();
  std::string sql = "SELECT pos, image";
  for (std::size_t k = 0; k < keys; ++k) sql += ", " + KeyColumn(static_cast<int>(k));
  Statement st(db, sql + " FROM f" + std::to_string(f.id) + " ORDER BY pos");
  const std::string where = "file " + f.name + ": ";
  std::string encoded;
  while (st.Row()) {
    const std::string at = where + "record at position " + std::to_string(st.Int64(0)) + ": ";
    const std::string image = st.Blob(1);
    const auto* record = reinterpret_cast<const unsigned char*>(image.data());
    for (std::size_t k = 0; k < keys; ++k) {
      const Key& key = f.layout.keys[k];
      const int column = static_cast<int>(k) + 2;
      if (image.size() < key.Extent()) {
        report(at + "the record is too short for key " + std::to_string(k));
        continue;
      }
      encoded.clear();
      const bool present = key.EncodeRecord(record, encoded);
      if (present != !st.Null(column) || (present && st.Blob(column) != encoded))
        report(at + "the stored key " + std::to_string(k) + " is not the key of the record");
    }
  }
  if (!st.Done()) report(where + "its records cannot be read: " + sqlite3_errmsg(db));
}

// One file's catalogue entry against the layout the caller expects.
void CheckCatalogue(const StoredFile& f, const BtrvExpectedFile& want, const Report& report) {
  FileLayout expected;
  if (want.specification.size() < kFileSpecSize ||
      ParseFileSpec(want.specification.data(), want.specification.data() + kFileSpecSize, expected) != 0) {
    report("file " + f.name + ": the expected specification is not valid");
    return;
  }
  const std::string where = "file " + f.name + ": the catalogue's ";
  const FileLayout& got = f.layout;
  if (got.recordLength != expected.recordLength)
    report(where + "record length " + std::to_string(got.recordLength) + " is not the dictionary's " +
           std::to_string(expected.recordLength));
  if (got.VariableLength() != expected.VariableLength())
    report(where + "variable-length flag is not the dictionary's");
  if (got.keys.size() != expected.keys.size())
    report(where + std::to_string(got.keys.size()) + " keys are not the dictionary's " +
           std::to_string(expected.keys.size()));
  else if (got.segmentBytes != expected.segmentBytes)
    report(where + "key segments are not the dictionary's");
}

int OpenForCheck(const std::string& folder, sqlite3*& db) {
  const std::string file = folder + "/" + kRecordDatabaseName;
  if (sqlite3_open_v2(("file:" + file + "?mode=ro").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK)
    return kStatusFileNotFound;
  sqlite3_busy_timeout(db, 5000);
  Statement id(db, "PRAGMA application_id");
  if (!id.Row()) return kStatusNotARecordFile;
  if (id.Int(0) != kApplicationId) return kStatusNotARecordFile;
  Statement version(db, "PRAGMA user_version");
  if (!version.Row()) return kStatusNotARecordFile;
  return version.Int(0) > kSchemaVersion ? kStatusNewerFormat : kStatusOk;
}

void CheckFiles(sqlite3* db, const std::vector<BtrvExpectedFile>& expected, const Report& report) {
  Statement st(db,
               "SELECT id, name, folded, record_length, page_size, format_version, file_flags,"
               " key_count, key_segments, collating FROM qx_catalog ORDER BY id");
  while (st.Row()) {
    StoredFile f;
    f.id = st.Int64(0);
    f.name = st.Text(1);
    if (LoadLayout(static_cast<std::uint16_t>(st.Int(3)), static_cast<std::uint16_t>(st.Int(4)),
                   static_cast<std::uint8_t>(st.Int(5)), static_cast<std::uint16_t>(st.Int(6)), st.Int(7),
                   st.Blob(8), st.Blob(9), f.layout) != 0) {
      report("file " + f.name + ": its catalogue entry is not a valid layout");
      continue;
    }
    const std::string folded = st.Text(2);
    for (const BtrvExpectedFile& want : expected)
      if (FoldName(want.name) == folded) CheckCatalogue(f, want, report);
    CheckKeys(db, f, report);
  }
  if (!st.Done()) report(std::string("database: the catalogue cannot be read: ") + sqlite3_errmsg(db));
}

}  // namespace
}  // namespace btrvc

int BtrvCheckFolder(const char* folder, const std::vector<BtrvExpectedFile>& expected,
                    const std::function<void(const std::string&)>& report) {
  using namespace btrvc;
  if (folder == nullptr) return kStatusInvalidFileName;
  sqlite3* db = nullptr;
  int status = OpenForCheck(folder, db);
  // One read transaction: the check sees one state of the books, also while
  // another process writes.
  if (status == 0 && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    status = kStatusNotARecordFile;
  if (status == 0) {
    CheckIntegrity(db, report);
    CheckFiles(db, expected, report);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  return status;
}
