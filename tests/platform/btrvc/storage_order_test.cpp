// A file stored in the order of one of its keys answers every operation as
// the same file stored in inserting order does: the same statuses, records,
// key images and positions, whatever the order of the operations.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

#include "btrvc.h"
#include "btrvc_fixture.h"
#include "btrvc_codes.h"

namespace btrvc_test {
namespace {

// `keys` with the key stored by, and how, named in the file specification.
int CreateStoredBy(const std::string& path, int storageKey, StorageForm form = kStorageRowsByKey) {
  std::string spec = FileSpec(kPersonLength, PersonKeys().size());
  spec[kFileSpecStorageKey] = static_cast<char>(storageKey + 1);
  spec[kFileSpecStorageForm] = static_cast<char>(form);
  const std::string segs = Segments(PersonKeys());
  return BtrvCreate(path.c_str(), spec.data(), segs.data());
}

// The same operations on two handles, each answer written to a transcript.
class Twins {
 public:
  Twins(BtrvHandle a, BtrvHandle b) : handles_{a, b} {}

  // Runs `op` on both handles; `what` names the step.
  template <class Op>
  void Both(const std::string& what, Op op) {
    for (int i = 0; i < 2; ++i) out_[i] << what << ": " << op(handles_[i]) << "\n";
  }
  std::string Transcript(int i) const { return out_[i].str(); }

 private:
  BtrvHandle handles_[2];
  std::ostringstream out_[2];
};

// What a read answered: its status, and on success the record's id, name
// and position and the key image the key buffer received.
std::string Answer(const Read& r, BtrvHandle h) {
  std::string text = std::to_string(r.status);
  if (r.status != 0) return text;
  unsigned char place[4] = {};
  const int at = BtrvPosition(kOpGetDirect, h, place);
  std::uint32_t position = 0;
  std::memcpy(&position, place, 4);
  text += " id " + std::to_string(IdOf(r.record)) + " " + NameOf(r.record) + " at " + std::to_string(position) +
          " (" + std::to_string(at) + ") key ";
  for (unsigned char c : r.key.substr(0, 20)) text += std::to_string(c) + ".";
  return text;
}

// Inserts, updates that move a record along the stored key and along
// another, deletes, reads by every operation on every key, positions read
// back, and transactions taken back, drawn at random from one seed.
void RunMixedOperations(Twins& twins, unsigned seed) {
  std::mt19937 random(seed);
  const char* names[] = {"Alpha", "bravo", "BRAVO", "Charlie", "delta", "Echo"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int reads[] = {kOpGetEqual, kOpGetGreater, kOpGetGreaterOrEqual, kOpGetLess, kOpGetLessOrEqual};
  const int walks[] = {kOpGetFirst, kOpGetLast, kOpGetNext, kOpGetPrevious};
  bool inTransaction = false;
  for (int step = 0; step < 600; ++step) {
    const int id = pick(60);
    const std::string name = names[pick(6)];
    const double amount = pick(9) - 4;
    const int key = pick(3);
    const std::string keyImage = key == 0 ? IdKey(id) : key == 1 ? NameKey(name) : AmountKey(amount);
    // Drawn before the twins run: each must see the same.
    const int newId = pick(2) ? id : id + 60;
    const int read = reads[pick(5)];
    switch (pick(9)) {
      case 0:
      case 1:
        twins.Both("insert", [&](BtrvHandle h) { return Insert(h, Person(id, name, amount)); });
        break;
      case 2:
        twins.Both("update", [&](BtrvHandle h) {
          Read r = Get(kOpGetEqual, h, IdKey(id));
          (void)BtrvSetKey(h, key, -1);  // the next read checks it
          if (r.status != 0) return r.status;
          return Update(h, Person(newId, name, amount));
        });
        break;
      case 3:
        twins.Both("delete", [&](BtrvHandle h) {
          const int set = BtrvSetKey(h, 0, -1);
          const Read r = Get(kOpGetEqual, h, IdKey(id));
          return r.status != 0 ? r.status : set * 1000 + Delete(h);
        });
        break;
      case 4:
        twins.Both("read", [&](BtrvHandle h) {
          const int set = BtrvSetKey(h, key, -1);
          return std::to_string(set) + " " + Answer(Get(read, h, keyImage), h);
        });
        break;
      case 5:
      case 6: {
        const int op = walks[pick(4)];
        twins.Both("walk", [&](BtrvHandle h) { return Answer(Get(op, h), h); });
        break;
      }
      case 7:
        twins.Both("by position", [&](BtrvHandle h) {
          std::string record(kPersonLength, '\0');
          const std::uint32_t position = static_cast<std::uint32_t>(id);
          std::memcpy(record.data(), &position, 4);
          std::string keyBuffer(255, '\0');
          const int st = BtrvGetOp(kOpGetDirect, h, keyBuffer.data(), record.data());
          return Answer({st, st == 0 ? record : std::string(), keyBuffer}, h);
        });
        break;
      default:
        if (!inTransaction) {
          twins.Both("begin", [&](BtrvHandle) { return 0; });
          if (BtrvTransaction(kOpBeginTransaction) != 0) return;
          inTransaction = true;
        } else {
          const int op = pick(2) ? kOpAbortTransaction : kOpEndTransaction;
          twins.Both("end", [&](BtrvHandle) { return op; });
          if (BtrvTransaction(op) != 0) return;
          inTransaction = false;
        }
        break;
    }
  }
  if (inTransaction && BtrvTransaction(kOpEndTransaction) != 0) return;
  // A walk along each key that rewrites each record as it goes (as a
  // posting marks its headers), inside a transaction and outside.
  for (int key = 0; key < 3; ++key) {
    const bool inside = key != 1;
    if (inside && BtrvTransaction(kOpBeginTransaction) != 0) return;
    twins.Both("mark along key " + std::to_string(key), [&](BtrvHandle h) {
      std::string seen = std::to_string(BtrvSetKey(h, key, -1));
      for (Read r = Get(kOpGetFirst, h); r.status == 0; r = Get(kOpGetNext, h)) {
        r.record[40] = static_cast<char>(r.record[40] + 1);
        seen += " " + std::to_string(IdOf(r.record)) + ":" + std::to_string(Update(h, r.record));
      }
      return seen;
    });
    if (inside && BtrvTransaction(kOpEndTransaction) != 0) return;
  }
  // Every record along every key, both ways.
  for (int key = 0; key < 3; ++key) {
    for (const auto& [first, next] : {std::pair{kOpGetFirst, kOpGetNext}, std::pair{kOpGetLast, kOpGetPrevious}}) {
      twins.Both("key " + std::to_string(key), [&](BtrvHandle h) {
        std::string all = std::to_string(BtrvSetKey(h, key, -1));
        for (Read r = Get(first, h); r.status == 0; r = Get(next, h)) all += " | " + Answer(r, h);
        return all;
      });
    }
  }
}

TEST(BtrvcStorageOrder, AFileStoredByAKeyAnswersAsOneStoredInInsertingOrder) {
  for (const StorageForm form : {kStorageRowsByKey, kStorageKeyTree}) {
    for (const int storageKey : {0, 1, 2}) {
      for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::string(form == kStorageKeyTree ? "as the tree of" : "in rows following") + " key " +
                     std::to_string(storageKey) + ", seed " + std::to_string(seed));
        ScratchFolder dir;
        const std::string plain = dir.File("PLAIN.DAT"), stored = dir.File("STORED.DAT");
        ASSERT_EQ(Create(plain, kPersonLength, PersonKeys()), 0);
        ASSERT_EQ(CreateStoredBy(stored, storageKey, form), 0);
        BtrvHandle a = 0, b = 0;
        ASSERT_EQ(BtrvOpen(&a, plain.c_str(), kOpenNormal, 0), 0);
        ASSERT_EQ(BtrvOpen(&b, stored.c_str(), kOpenNormal, 0), 0);
        Twins twins(a, b);
        RunMixedOperations(twins, seed);
        EXPECT_EQ(twins.Transcript(1), twins.Transcript(0));
        EXPECT_GT(Count(a), 5);

        // BtrvStat tells how each file is stored: the plain file says 0.
        std::string specA(512, '\0'), specB(512, '\0');
        ASSERT_EQ(BtrvStat(a, specA.data(), static_cast<unsigned>(specA.size())), 0);
        ASSERT_EQ(BtrvStat(b, specB.data(), static_cast<unsigned>(specB.size())), 0);
        EXPECT_EQ(specA[kFileSpecStorageKey], 0);
        EXPECT_EQ(specB[kFileSpecStorageKey], storageKey + 1);
        EXPECT_EQ(specA[kFileSpecStorageForm], 0);
        EXPECT_EQ(specB[kFileSpecStorageForm], form);
        // Closing every handle between cases: what follows checks its own statuses.
        (void)BtrvReset();
      }
    }
  }
}

// Key `key` of each record of file `name` (folded), in the order SQLite
// stores its rows in.
std::vector<std::string> KeysInStoredOrder(const std::string& folder, const std::string& name, int key) {
  std::vector<std::string> keys;
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2((folder + "/" + kRecordDatabaseName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT id FROM qx_catalog WHERE folded = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const std::string table = sqlite3_step(st) == SQLITE_ROW ? "f" + std::to_string(sqlite3_column_int64(st, 0)) : "";
    sqlite3_finalize(st);
    st = nullptr;
    const std::string sql = "SELECT k" + std::to_string(key) + " FROM " + table + " ORDER BY rowid";
    if (!table.empty() && sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW)
        keys.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return keys;
}

// Records added in any order of the key a file is stored by sit in that
// key's order, so that a walk along it reads neighbouring rows; the
// positions still count the records in the order they came.
TEST(BtrvcStorageOrder, RecordsSitInTheOrderOfTheKeyWhateverOrderTheyCameIn) {
  ScratchFolder dir;
  ASSERT_EQ(CreateStoredBy(dir.File("STORED.DAT"), 0), 0);
  BtrvHandle h = 0;
  ASSERT_EQ(BtrvOpen(&h, dir.File("STORED.DAT").c_str(), kOpenNormal, 0), 0);
  std::vector<int> ids(300);
  std::iota(ids.begin(), ids.end(), -150);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  for (const int id : ids) ASSERT_EQ(Insert(h, Person(id, "Name", 1)), 0);

  const std::vector<std::string> stored = KeysInStoredOrder(dir.path(), "STORED.DAT", 0);
  ASSERT_EQ(stored.size(), ids.size());
  EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
  // The tenth record added is at position 10.
  const Read tenth = Get(kOpGetEqual, h, IdKey(ids[9]));
  ASSERT_EQ(tenth.status, 0);
  unsigned char place[4] = {};
  ASSERT_EQ(BtrvPosition(kOpGetDirect, h, place), 0);
  EXPECT_EQ(place[0], 10);
  (void)BtrvReset();
}

// A key that names no key of the file, or a null key (which leaves records
// out of its index), cannot order the records.
TEST(BtrvcStorageOrder, OnlyAKeyEveryRecordHasMayOrderTheFile) {
  ScratchFolder dir;
  EXPECT_EQ(CreateStoredBy(dir.File("BEYOND.DAT"), 3), kStatusInvalidKeyNumber);
  // A form of storage with no key to store by, or one of no meaning.
  std::string formAlone = FileSpec(kPersonLength, PersonKeys().size());
  formAlone[kFileSpecStorageForm] = kStorageKeyTree;
  EXPECT_EQ(BtrvCreate(dir.File("FORM.DAT").c_str(), formAlone.data(), Segments(PersonKeys()).data()),
            kStatusInvalidKeyNumber);
  EXPECT_EQ(CreateStoredBy(dir.File("FORM.DAT"), 0, static_cast<StorageForm>(2)), kStatusInvalidKeyNumber);
  std::string spec = FileSpec(kPersonLength, 1);
  spec[kFileSpecStorageKey] = 1;
  const std::string nullKey = Segments({{{5, 20, kKeyFlagDuplicates | kKeyFlagNullKey, kKeyTypeString, ' '}}});
  EXPECT_EQ(BtrvCreate(dir.File("NULLKEY.DAT").c_str(), spec.data(), nullKey.data()), kStatusInvalidKeyNumber);
  EXPECT_EQ(BtrvFileExists(dir.File("NULLKEY.DAT").c_str()), kStatusFileNotFound);
}

}  // namespace
}  // namespace btrvc_test
