// A folder's database as another program or a copy left it: records whose
// stored length their file cannot hold, and a folder that may only be read
// whose log still holds commits.  The damage is made with SQLite itself, as
// a program that is not the client would.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "btrvc_fixture.h"

namespace btrvc_test {
namespace {

// Runs `sql` on the database of `folder` with SQLite itself.
void RawSql(const std::string& folder, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/" + kRecordDatabaseName).c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string text = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Every way a record is read, each of a person whose stored image was
// damaged (the first file of a folder is SQLite's table f1).  The fill
// shows that nothing of the caller's buffer changes.
TEST(BtrvcDamage, ARecordOfALengthItsFileCannotHoldIsADamagedDatabase) {
  struct Case {
    const char* name;
    const char* image;  // SQL of person 3's new image, from its `image`
    unsigned capacity;
  };
  const Case cases[] = {
      {"cut to its id and part of its name", "substr(image, 1, 11)", kPersonLength},
      {"one byte short", "substr(image, 1, 99)", kPersonLength},
      {"run over, into a buffer that holds it", "image || zeroblob(20)", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const std::string path = dir.File("PEOPLE.DAT");
    ASSERT_EQ(Create(path, kPersonLength, PersonKeys()), 0);
    BtrvHandle h = 0;
    ASSERT_EQ(BtrvOpen(&h, path.c_str(), kOpenNormal, 0), 0);
    for (int id = 1; id <= 5; ++id) ASSERT_EQ(Insert(h, Person(id, "P" + std::to_string(id), id)), 0);
    // Closing every handle between cases: what follows checks its own statuses.
    (void)BtrvReset();
    RawSql(dir.path(), std::string("UPDATE f1 SET image = ") + c.image + " WHERE pos = 3");
    ASSERT_EQ(BtrvOpen(&h, path.c_str(), kOpenNormal, 0), 0);

    const std::string fill(c.capacity, '\x5A');
    auto read = [&](int op, std::string key) {
      std::string record = fill;
      if (op == kOpGetDirect) {
        const std::uint32_t position = 3;
        std::memcpy(record.data(), &position, 4);
      }
      const std::string before = record;
      key.resize(255, '\0');
      const int status = BtrvGetOp(op, h, key.data(), record.data(), c.capacity);
      if (status != 0) {
        EXPECT_EQ(record, before) << "op " << op << ": the buffer was written";
      }
      return status;
    };
    EXPECT_EQ(read(kOpGetEqual, IdKey(3)), kStatusNotARecordFile);
    EXPECT_EQ(read(kOpGetGreaterOrEqual, IdKey(3)), kStatusNotARecordFile);
    EXPECT_EQ(read(kOpGetDirect, ""), kStatusNotARecordFile);
    // A walk stops at it, on the record before it.
    ASSERT_EQ(read(kOpGetEqual, IdKey(2)), 0);
    EXPECT_EQ(read(kOpGetNext, ""), kStatusNotARecordFile);
    std::uint32_t position = 3;
    EXPECT_EQ(BtrvPosition(0, h, &position), kStatusNotARecordFile);
    // The records around it read as ever.
    EXPECT_EQ(read(kOpGetEqual, IdKey(4)), 0);
    // Closing every handle between cases: what follows checks its own statuses.
    (void)BtrvReset();
  }
}

// A variable-length record shorter than its keys reach is damaged; one
// that holds its keys is a record of its own length.
TEST(BtrvcDamage, AVariableLengthRecordShorterThanItsKeysIsADamagedDatabase) {
  ScratchFolder dir;
  const std::string path = dir.File("SETTINGS.DAT");
  ASSERT_EQ(Create(path, 226, {{{1, 15, 0, kKeyTypeString}}}, kFileFlagVariableLength), 0);
  BtrvHandle h = 0;
  ASSERT_EQ(BtrvOpen(&h, path.c_str(), 0, 0), 0);
  std::string record(40, 'x');
  record.replace(0, 15, "0Short         ");
  ASSERT_EQ(BtrvWriteOp(kOpInsert, h, nullptr, record.data(), 40), 0);
  // Closing every handle between cases: what follows checks its own statuses.
  (void)BtrvReset();
  RawSql(dir.path(), "UPDATE f1 SET image = substr(image, 1, 8)");
  ASSERT_EQ(BtrvOpen(&h, path.c_str(), 0, 0), 0);
  std::string buffer(226, '\0');
  std::string key(255, '\0');
  EXPECT_EQ(BtrvGetOp(kOpGetFirst, h, key.data(), buffer.data(), 226), kStatusNotARecordFile);
  // Closing every handle between cases: what follows checks its own statuses.
  (void)BtrvReset();
  RawSql(dir.path(), "UPDATE f1 SET image = CAST('0Short         ' AS BLOB)");
  ASSERT_EQ(BtrvOpen(&h, path.c_str(), 0, 0), 0);
  unsigned got = 0;
  EXPECT_EQ(BtrvGetOp(kOpGetFirst, h, key.data(), buffer.data(), 226, &got), 0);
  EXPECT_EQ(got, 15u);
  // Closing every handle between cases: what follows checks its own statuses.
  (void)BtrvReset();
}

// ---- A folder that may only be read -----------------------------------------------------

// Runs `body` in a child that may not write `folder`: as nobody when the
// tests run as root (root may write any folder), the folder's write bits
// taken away meanwhile.
int AsReader(const std::string& folder, const std::function<int()>& body) {
  chmod(folder.c_str(), 0555);
  const int result = InChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 90;
    return body();
  });
  chmod(folder.c_str(), 0755);
  return result;
}

// A company whose log still holds commits (its writer killed, or the folder
// copied while it ran) and no shared-memory file, where it may only be
// read: only a writer could take the log into the database, and without it
// the books would be older than they are.  With no log, or an empty one,
// it is read as it stands.
TEST(BtrvcReadOnlyFolder, ALogThatStillHoldsCommitsIsRefusedWhereTheFolderMayOnlyBeRead) {
  struct Case {
    const char* name;
    bool logHoldsCommits;
    int status;
  };
  const Case cases[] = {
      {"the log holds a commit", true, kStatusLogPending},
      {"every commit is in the database", false, kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    chmod(dir.path().c_str(), 0755);
    const std::string path = dir.File("PEOPLE.DAT");
    ASSERT_EQ(Create(path, kPersonLength, PersonKeys()), 0);
    BtrvHandle h = 0;
    ASSERT_EQ(BtrvOpen(&h, path.c_str(), kOpenNormal, 0), 0);
    ASSERT_EQ(Insert(h, Person(1, "Before", 1)), 0);
    // Closing every handle between cases: what follows checks its own statuses.
    (void)BtrvReset();  // the last connection closed: everything is in the database
    if (c.logHoldsCommits) {
      // A writer that ends without closing leaves its commit in the log.
      ASSERT_EQ(InChild([&] {
                  BtrvHandle w = 0;
                  if (BtrvOpen(&w, path.c_str(), kOpenNormal, 0) != 0) return 1;
                  return Insert(w, Person(2, "Committed", 2)) == 0 ? 0 : 2;
                }),
                0);
    }
    std::filesystem::remove(dir.File(std::string(kRecordDatabaseName) + "-shm"));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      chmod(e.path().c_str(), 0644);
    const int status = AsReader(dir.path(), [&] {
      BtrvHandle r = 0;
      const int open = BtrvOpen(&r, path.c_str(), kOpenNormal, 0);
      if (open != kStatusOk) return open;
      return Count(r) == 1 ? 0 : 91;
    });
    EXPECT_EQ(status, c.status);
  }
}

// ---- The layout version --------------------------------------------------------------

// The layout version SQLite keeps for the database of `folder`.
int StoredVersion(const std::string& folder) {
  sqlite3* db = nullptr;
  int version = -1;
  if (sqlite3_open((folder + "/" + kRecordDatabaseName).c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return version;
}

// A database of a newer layout version is refused before anything in it is
// read or written; an older one (never stamped) is brought up to date on its
// first open and its records read as they were.
TEST(BtrvcFormatVersion, ANewerLayoutIsRefusedAndAnOlderOneBroughtUpToDate) {
  struct Case {
    const char* name;
    int stored;   // the version the database is given by hand
    int status;   // BtrvOpen's answer
    int after;    // the version stored after the open
  };
  const Case cases[] = {
      {"the present layout", 2, kStatusOk, 2},
      {"version 1, every file stored in inserting order", 1, kStatusOk, 2},
      {"an old database that was never stamped", 0, kStatusOk, 2},
      {"written by a newer version", 3, kStatusNewerFormat, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const std::string path = dir.File("PEOPLE.DAT");
    ASSERT_EQ(Create(path, kPersonLength, PersonKeys()), 0);
    BtrvHandle h = 0;
    ASSERT_EQ(BtrvOpen(&h, path.c_str(), kOpenNormal, 0), 0);
    ASSERT_EQ(Insert(h, Person(1, "Stored", 1)), 0);
    (void)BtrvReset();
    RawSql(dir.path(), "PRAGMA user_version=" + std::to_string(c.stored));

    EXPECT_EQ(BtrvOpen(&h, path.c_str(), kOpenNormal, 0), c.status);
    if (c.status == kStatusOk) {
      const Read r = Get(kOpGetEqual, h, IdKey(1));
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(NameOf(r.record), "Stored");
    }
    EXPECT_EQ(BtrvFileExists(path.c_str()), c.status);
    (void)BtrvReset();
    EXPECT_EQ(StoredVersion(dir.path()), c.after);
  }
}

}  // namespace
}  // namespace btrvc_test
