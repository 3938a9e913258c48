// The record-manager client against raw SQLite doing the same work.
//
// 1,000,000 records of 100 bytes (QX_BENCH_RECORDS changes the count) with two
// keys: a unique int32 id and a 20-byte case-insensitive name with duplicates.
// Each figure is paired with raw SQLite on the same table shape (position,
// image, one encoded column per key, the same indexes, WAL, synchronous
// NORMAL) through plain prepared statements; the ratios are printed at the end.
//
// "rewrite_under_index" rewrites 2,000 records picked at random while a
// supplementary index (BtrvCreateIndex, as the reports' temporary sort
// orders make them) stands over the whole file: every write keeps that index
// in step.  The raw side keeps the same temporary table of (key, position)
// and rewrites its entry with each record.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "btrvc.h"

namespace {

// Record size in both stores. Fill puts the id in bytes 0-3, the name from byte 4, and a byte
// pattern from byte 32 to the end.
constexpr unsigned kRecord = 100;
constexpr int kBatch = 10000;  // records per transaction of the insert runs
// Record count of the one-per-commit runs. They run without explicit transactions, so each insert
// commits on its own.
constexpr int kOnePerCommit = 20000;
// Random lookups per run. Both sides seed their generator with 7, so both read the same ids.
constexpr int kLookups = 200000;
// Random rewrites per run. Both sides seed with 11, so both rewrite the same records.
constexpr int kRewrites = 2000;

// QX_BENCH_RECORDS when set, else 1,000,000. It is read on each call, so the inserts, the walk
// check and the random ids all use one count.
int Records() {
  const char* env = std::getenv("QX_BENCH_RECORDS");
  return env ? std::atoi(env) : 1000000;
}

// The working folders. The small pair keeps the one-per-commit files apart from the large files
// that the walks and lookups read.
struct Folders {
  std::string root, btrvc, raw, btrvcSmall, rawSmall;
};
// Global, so the capture-less lambdas registered in main can reach it.
Folders g;

std::string MakeFolder(const std::string& name) {
  const std::string p = g.root + "/" + name;
  std::filesystem::create_directories(p);
  return p;
}

// The name is "Name" or "NAME" followed by (id * 7919) mod 5000 in five digits: id 1 gives
// "Name02919" and id 2 gives "NAME00838".
void Fill(std::int32_t id, char* r) {
  std::memset(r, 0, kRecord);
  std::memcpy(r, &id, 4);
  // 5,000 distinct names in mixed case, so the name key has duplicates.
  std::snprintf(r + 4, 21, "%s%05d", (id % 2) ? "Name" : "NAME", static_cast<int>((id * 7919u) % 5000));
  // Each byte from 32 on is id + its position, cut to a byte, so records also differ beyond their
  // keys.
  for (unsigned i = 32; i < kRecord; ++i) r[i] = static_cast<char>(id + i);
}

// The raw side's key encoding: the same bytes the client stores.
void RawKeys(const char* r, unsigned char* k0, unsigned char* k1) {
  // Key 0 reverses the four bytes Fill copied and flips the top bit, so an unsigned byte compare
  // orders ids as signed numbers. On a little-endian host, id 1 becomes 80 00 00 01.
  for (int i = 0; i < 4; ++i) k0[i] = static_cast<unsigned char>(r[3 - i]);
  k0[0] ^= 0x80;
  // Key 1 drops trailing NULs and spaces, upper-cases the rest and pads it with spaces to 20
  // bytes. "Name02919" and "NAME02919" give the same key, hence the duplicates.
  int end = 20;
  while (end > 0 && (r[4 + end - 1] == 0 || r[4 + end - 1] == ' ')) --end;
  for (int i = 0; i < 20; ++i)
    k1[i] = i < end ? static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(r[4 + i]))) : ' ';
}

// ---- btrvc -----------------------------------------------------------------------------

std::string Spec() {
  // A 16-byte file specification followed by two 16-byte key segments; put writes each value as
  // two little-endian bytes.
  std::string s(16 + 32, '\0');
  auto put = [&](std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
  };
  // Record length 100, page size 4096, two keys.
  put(0, kRecord);
  put(2, 4096);
  s[4] = 2;
  // Key 0: position 1, since positions count from 1, length 4 and integer type; it has no
  // duplicates flag.
  put(16, 1);
  put(18, 4);
  put(20, kKeyFlagExtendedType);
  s[26] = kKeyTypeInteger;
  // Key 1: position 5, which is byte 4 where Fill puts the name, length 20, a string compared
  // without case, with duplicates allowed.
  put(32, 5);
  put(34, 20);
  put(36, kKeyFlagExtendedType | kKeyFlagDuplicates | kKeyFlagNoCase | kKeyFlagModifiable);
  s[42] = kKeyTypeString;
  return s;
}

// Opens BENCH.DAT in the folder, creating it anew first when asked; any failing status aborts the
// whole run.
BtrvHandle OpenBtrvc(const std::string& folder, bool create) {
  const std::string path = folder + "/BENCH.DAT";
  if (create) {
    const std::string spec = Spec();
    if (BtrvCreate(path.c_str(), spec.data(), spec.data() + 16, true) != 0) std::abort();
  }
  BtrvHandle h = 0;
  if (BtrvOpen(&h, path.c_str(), 0, 0) != 0) std::abort();
  return h;
}

// Each timed iteration creates the file and inserts ids 1..count. With batch > 1, a transaction
// begins at each multiple of batch and ends after its last record or the final one, so 1,000,000
// records in batches of 10,000 make 100 transactions. With batch 1, no transaction is opened.
void BtrvcInsert(benchmark::State& state, const std::string& folder, int count, int batch) {
  for (auto _ : state) {
    BtrvHandle h = OpenBtrvc(folder, true);
    char r[kRecord];
    for (int i = 0; i < count; ++i) {
      if (batch > 1 && i % batch == 0 && BtrvTransaction(kOpBeginTransaction) != 0) std::abort();
      Fill(i + 1, r);
      if (BtrvWriteOp(kOpInsert, h, nullptr, r, kRecord) != 0) std::abort();
      if (batch > 1 && (i % batch == batch - 1 || i == count - 1) && BtrvTransaction(kOpEndTransaction) != 0)
        std::abort();
    }
    (void)BtrvClose(h);  // every write is committed already: the close has nothing to lose
  }
  // Only one iteration runs (see main), so count is the total.
  state.SetItemsProcessed(count);
}

void BtrvcWalk(benchmark::State& state, int key) {
  // Opens the file that insert_in_transactions/btrvc filled earlier in the same run.
  BtrvHandle h = OpenBtrvc(g.btrvc, false);
  if (BtrvSetKey(h, key, -1) != 0) std::abort();
  char r[kRecord], k[255];
  long n = 0;
  for (auto _ : state) {
    // GetFirst, then GetNext along the chosen key until any non-zero status ends the walk.
    for (int st = BtrvGetOp(kOpGetFirst, h, k, r); st == 0; st = BtrvGetOp(kOpGetNext, h, k, r)) ++n;
  }
  // With a single iteration, n must equal the record count. A short walk marks the benchmark
  // failed instead of aborting.
  if (n != Records()) state.SkipWithError("walk missed records");
  state.SetItemsProcessed(n);
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
}

void BtrvcLookup(benchmark::State& state) {
  BtrvHandle h = OpenBtrvc(g.btrvc, false);
  std::mt19937 random(7);
  char r[kRecord], k[255];
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      // The key buffer gets the id's bytes as they are, and the client encodes them; RawLookup
      // builds the encoded form itself.
      const std::int32_t id = static_cast<std::int32_t>(random() % Records()) + 1;
      std::memcpy(k, &id, 4);
      if (BtrvGetOp(kOpGetEqual, h, k, r) != 0) std::abort();
    }
  }
  state.SetItemsProcessed(kLookups);
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
}

// A supplementary index on the last 8 bytes of the record (which every
// rewrite changes), then `kRewrites` records picked at random rewritten in
// one transaction.
void BtrvcRewriteUnderIndex(benchmark::State& state) {
  BtrvHandle h = OpenBtrvc(g.btrvc, false);
  std::string spec(kKeySegmentSize, '\0');
  // Position 93 is the 1-based start of bytes 92-99, the same bytes the raw side takes with
  // substr(image, 93, 8).
  const unsigned offset = kRecord - 8 + 1, length = 8,
                 flags = kKeyFlagExtendedType | kKeyFlagDuplicates | kKeyFlagModifiable;
  // Only the low byte of the offset and of the length is written, which is enough for 93 and 8.
  spec[0] = static_cast<char>(offset);
  spec[2] = static_cast<char>(length);
  spec[4] = static_cast<char>(flags & 0xFF);
  spec[5] = static_cast<char>(flags >> 8);
  spec[10] = kKeyTypeString;
  // The index is built before the timed loop, as the raw side builds its temporary table.
  if (BtrvCreateIndex(h, static_cast<unsigned>(spec.size()), spec.data()) != 0) std::abort();
  std::mt19937 random(11);
  char r[kRecord], k[255];
  for (auto _ : state) {
    // One transaction holds all the rewrites of an iteration, matching the raw side's BEGIN
    // IMMEDIATE and COMMIT.
    if (BtrvTransaction(kOpBeginTransaction) != 0) std::abort();
    for (int i = 0; i < kRewrites; ++i) {
      const std::int32_t id = static_cast<std::int32_t>(random() % Records()) + 1;
      std::memcpy(k, &id, 4);
      if (BtrvGetOp(kOpGetEqual, h, k, r) != 0) std::abort();
      // Bumping the last byte changes the supplementary key, so every update must move the
      // record's entry in that index.
      r[kRecord - 1] = static_cast<char>(r[kRecord - 1] + 1);
      if (BtrvWriteOp(kOpUpdate, h, nullptr, r, kRecord) != 0) std::abort();
    }
    if (BtrvTransaction(kOpEndTransaction) != 0) std::abort();
  }
  state.SetItemsProcessed(kRewrites);
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
}

// ---- raw SQLite ----------------------------------------------------------------------------

sqlite3* OpenRaw(const std::string& folder, bool create) {
  const std::string path = folder + "/raw.sqlite";
  // Creating starts from an empty database, so a file left by an earlier run is deleted first.
  if (create) std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  // WAL with synchronous NORMAL, the settings the client is compared against.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  // pos is the rowid. k0 and k1 hold RawKeys' encodings, with a unique index on k0 and a
  // duplicates-allowed index on k1, matching the client's two keys.
  if (create)
    sqlite3_exec(db,
                 "CREATE TABLE f(pos INTEGER PRIMARY KEY, image BLOB NOT NULL, k0 BLOB, k1 BLOB);"
                 "CREATE UNIQUE INDEX f_k0 ON f(k0); CREATE INDEX f_k1 ON f(k1);",
                 nullptr, nullptr, nullptr);
  return db;
}

void RawInsert(benchmark::State& state, const std::string& folder, int count, int batch) {
  for (auto _ : state) {
    sqlite3* db = OpenRaw(folder, true);
    sqlite3_stmt* ins = nullptr;
    // One prepared insert is reused for every record; leaving out pos lets SQLite assign the next
    // rowid.
    sqlite3_prepare_v2(db, "INSERT INTO f(image, k0, k1) VALUES(?1, ?2, ?3)", -1, &ins, nullptr);
    char r[kRecord];
    unsigned char k0[4], k1[20];
    for (int i = 0; i < count; ++i) {
      // Same batching as BtrvcInsert. With batch 1, each step commits on its own in autocommit.
      if (batch > 1 && i % batch == 0) sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      Fill(i + 1, r);
      RawKeys(r, k0, k1);
      // SQLITE_STATIC means SQLite does not copy the buffers, so they must stay unchanged until
      // the step. They are refilled only after the reset.
      sqlite3_bind_blob(ins, 1, r, kRecord, SQLITE_STATIC);
      sqlite3_bind_blob(ins, 2, k0, 4, SQLITE_STATIC);
      sqlite3_bind_blob(ins, 3, k1, 20, SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
      sqlite3_reset(ins);
      if (batch > 1 && (i % batch == batch - 1 || i == count - 1))
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(ins);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(count);
}

void RawWalk(benchmark::State& state, int key) {
  sqlite3* db = OpenRaw(g.raw, false);
  sqlite3_stmt* st = nullptr;
  const std::string col = key == 0 ? "k0" : "k1";
  // Ordering by the key and then pos gives duplicate names a fixed order.
  sqlite3_prepare_v2(db, ("SELECT pos, image, " + col + " FROM f WHERE " + col +
                          " IS NOT NULL ORDER BY " + col + ", pos").c_str(),
                     -1, &st, nullptr);
  char r[kRecord], k[255];
  long n = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Copies the image and the key bytes out of it, as the client fills its record and key
      // buffers.
      std::memcpy(r, sqlite3_column_blob(st, 1), sqlite3_column_bytes(st, 1));
      std::memcpy(k, r + (key == 0 ? 0 : 4), key == 0 ? 4 : 20);
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      ++n;
    }
    // The reset lets a later iteration walk again from the first row.
    sqlite3_reset(st);
  }
  benchmark::DoNotOptimize(r);
  benchmark::DoNotOptimize(k);
  state.SetItemsProcessed(n);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void RawLookup(benchmark::State& state) {
  sqlite3* db = OpenRaw(g.raw, false);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT pos, image, k0 FROM f WHERE k0 = ?1", -1, &st, nullptr);
  std::mt19937 random(7);
  char r[kRecord];
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      const std::int32_t id = static_cast<std::int32_t>(random() % Records()) + 1;
      // The RawKeys encoding built from the id value itself: the top bit flipped, most significant
      // byte first, so id 1 gives 80 00 00 01.
      const auto u = static_cast<std::uint32_t>(id) ^ 0x80000000u;
      const unsigned char k0[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                                   static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
      sqlite3_bind_blob(st, 1, k0, 4, SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_ROW) std::abort();
      std::memcpy(r, sqlite3_column_blob(st, 1), kRecord);
      sqlite3_reset(st);
    }
  }
  benchmark::DoNotOptimize(r);
  state.SetItemsProcessed(kLookups);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void RawRewriteUnderIndex(benchmark::State& state) {
  sqlite3* db = OpenRaw(g.raw, false);
  // A temporary table of each row's last 8 bytes and its pos, indexed on both, plays the part of
  // the client's supplementary index. It is built before the timed loop.
  sqlite3_exec(db,
               "CREATE TEMP TABLE sup(k BLOB NOT NULL, pos INTEGER PRIMARY KEY);"
               "INSERT INTO sup SELECT substr(image, 93, 8), pos FROM f;"
               "CREATE INDEX temp.sup_k ON sup(k, pos);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *get = nullptr, *update = nullptr, *drop = nullptr, *add = nullptr;
  sqlite3_prepare_v2(db, "SELECT pos, image FROM f WHERE k0 = ?1", -1, &get, nullptr);
  sqlite3_prepare_v2(db, "UPDATE f SET image = ?1 WHERE pos = ?2", -1, &update, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM sup WHERE pos = ?1", -1, &drop, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO sup(k, pos) VALUES(?1, ?2)", -1, &add, nullptr);
  std::mt19937 random(11);
  char r[kRecord];
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRewrites; ++i) {
      const std::int32_t id = static_cast<std::int32_t>(random() % Records()) + 1;
      const auto u = static_cast<std::uint32_t>(id) ^ 0x80000000u;
      const unsigned char k0[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                                   static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
      sqlite3_bind_blob(get, 1, k0, 4, SQLITE_STATIC);
      if (sqlite3_step(get) != SQLITE_ROW) std::abort();
      // The rowid found by the lookup addresses both the update and the supplementary entry.
      const sqlite3_int64 pos = sqlite3_column_int64(get, 0);
      std::memcpy(r, sqlite3_column_blob(get, 1), kRecord);
      sqlite3_reset(get);
      r[kRecord - 1] = static_cast<char>(r[kRecord - 1] + 1);
      sqlite3_bind_blob(update, 1, r, kRecord, SQLITE_STATIC);
      sqlite3_bind_int64(update, 2, pos);
      sqlite3_step(update);
      sqlite3_reset(update);
      // The entry is deleted and added again with the new last 8 bytes, which is the work the
      // client's index does on each update.
      sqlite3_bind_int64(drop, 1, pos);
      sqlite3_step(drop);
      sqlite3_reset(drop);
      sqlite3_bind_blob(add, 1, r + kRecord - 8, 8, SQLITE_STATIC);
      sqlite3_bind_int64(add, 2, pos);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(kRewrites);
  for (sqlite3_stmt* st : {get, update, drop, add}) sqlite3_finalize(st);
  sqlite3_close(db);
}

// Keeps each run's time to print the btrvc/raw ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keeps each run's adjusted real time by name, in milliseconds as main sets the unit, then
    // prints the usual table.
    for (const Run& r : runs) seconds_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\n%-32s %12s %12s %8s\n", "work", "btrvc", "raw SQLite", "ratio");
    for (const auto& [name, t] : seconds_) {
      // Pairs each ".../btrvc" run with the ".../raw" run of the same work; "/btrvc" has 6
      // characters, which is the length replaced.
      const auto slash = name.find("/btrvc");
      if (slash == std::string::npos) continue;
      const std::string work = name.substr(0, slash);
      std::string rawName = name;
      rawName.replace(slash, 6, "/raw");
      auto it = seconds_.find(rawName);
      // A client run without a raw counterpart gets no ratio row.
      if (it == seconds_.end()) continue;
      // The ratio is client time over raw time, so a value above 1 means the client was slower.
      // Rows follow the map's alphabetical order of names.
      std::printf("%-32s %10.0fms %10.0fms %8.2f\n", work.c_str(), t, it->second, t / it->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/btrvc-bench-XXXXXX";
  // mkdtemp replaces the X's with a unique suffix and creates the folder; all four working folders
  // go under it.
  g.root = mkdtemp(tmpl);
  g.btrvc = MakeFolder("btrvc");
  g.raw = MakeFolder("raw");
  g.btrvcSmall = MakeFolder("btrvc-small");
  g.rawSmall = MakeFolder("raw-small");
  const int n = Records();

  // Each benchmark runs one iteration timed by the wall clock. Run order follows registration
  // order, so the large inserts fill g.btrvc and g.raw before the walks, lookups and rewrites read
  // them.
  auto reg = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
  };
  reg("insert_in_transactions/btrvc", [n](benchmark::State& s) { BtrvcInsert(s, g.btrvc, n, kBatch); });
  reg("insert_in_transactions/raw", [n](benchmark::State& s) { RawInsert(s, g.raw, n, kBatch); });
  reg("insert_one_per_commit/btrvc", [](benchmark::State& s) { BtrvcInsert(s, g.btrvcSmall, kOnePerCommit, 1); });
  reg("insert_one_per_commit/raw", [](benchmark::State& s) { RawInsert(s, g.rawSmall, kOnePerCommit, 1); });
  reg("walk_id_key_get_next/btrvc", [](benchmark::State& s) { BtrvcWalk(s, 0); });
  reg("walk_id_key_get_next/raw", [](benchmark::State& s) { RawWalk(s, 0); });
  reg("walk_name_key_get_next/btrvc", [](benchmark::State& s) { BtrvcWalk(s, 1); });
  reg("walk_name_key_get_next/raw", [](benchmark::State& s) { RawWalk(s, 1); });
  reg("random_get_equal/btrvc", [](benchmark::State& s) { BtrvcLookup(s); });
  reg("random_get_equal/raw", [](benchmark::State& s) { RawLookup(s); });
  reg("rewrite_under_index/btrvc", [](benchmark::State& s) { BtrvcRewriteUnderIndex(s); });
  reg("rewrite_under_index/raw", [](benchmark::State& s) { RawRewriteUnderIndex(s); });

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  // Resets the record manager after every handle is closed. A failed reset is reported and gives
  // exit status 1.
  const int reset = BtrvReset();
  if (reset != kStatusOk) std::fprintf(stderr, "btrvc_bench: the record manager's reset failed (status %d)\n", reset);
  // The temporary folders are removed whatever the reset returned.
  std::filesystem::remove_all(g.root);
  return reset == kStatusOk ? 0 : 1;
}
