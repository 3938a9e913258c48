// General-ledger posting (command 320) at several sizes, beside raw SQLite
// doing the same books' work and a plain-text accounting tool's balance
// report of the same journal.
//
// The company: n G/L transactions of three lines each over 200 accounts, all
// in March 2025, numbered as entry numbers them and dated in each of three
// orders, one company each (bench_support.h DatedDay): "entry", the day each
// was entered (the file in date order); "late", each dated up to six days
// before the day it was entered; "random", any day of the month, so that
// the posting's walk in date order meets them out of their order on file;
// the ledger's options as a new company has them (the pre-check on).
// QX_BENCH_ORDERS="entry,late,random" (the default) chooses the orders,
// QX_BENCH_ORDER one alone; QX_BENCH_TRANSACTIONS="10000,100000" the sizes
// (1,000,000 runs as well: the memory of every run stays flat).  Each run's
// memory is told as the process's own and the company file's pages mapped
// into it (the kernel's page cache).  The runs (sized_posting_bench.h):
//   - "cmd": qxa15 <company> /only /cmd:320 on a company written by qxload,
//     keys F10 (post) and Enter (the summary);
//   - "qxa": the same command in this program;
//   - "nav": raw SQLite walking the same records as the posting (tables of
//     the client's shape: position, image, one encoded column per key, an
//     index on each; WAL, synchronous NORMAL): per transaction in date order
//     the header, its lines and their accounts are read and the header
//     marked, each transaction after a group's first a savepoint (its
//     journal in memory), committed in groups of 1000;
//     each account is written once a group, as the client writes the
//     records a group rewrites;
//   - "clus": the same walk over the same tables stored clustered by the
//     key it walks them by (headers by date, lines by transaction: SQLite
//     tables without rowid, the position a column with its own index), what
//     such a stored layout would give the command;
//   - "floor": raw SQLite posting the same books set-based, the fewest steps
//     SQLite can take: one UPDATE of the accounts from the lines' sums and
//     one of the headers, in one transaction, over tables of plain columns;
//   - "ledger": `ledger -f <journal> bal`, the balance report of the same
//     transactions written as a ledger journal, when ledger is installed.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "btrvc.h"
#include "fixture/company.h"
#include "posting/gl_posting.h"
#include "qxabase.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"
#include "records/transactions.h"
#include "sized_posting_bench.h"

namespace {

using namespace benchsupport;
using Bytes = std::vector<std::uint8_t>;

constexpr int kAccounts = 200;

std::string AccountCode(int i) { return std::to_string(1000 + 10 * i); }
bool DebitKind(int i) { return i % 3 != 1; }

fixture::CompanyImage Company(int count) {
  fixture::CompanyImage c;
  c.files[records::kFileSettings].push_back(Image(OpenYear2025()));
  for (int i = 0; i < kAccounts; ++i) {
    records::GLAccount a{};
    records::SetText(a.code, AccountCode(i));
    records::SetText(a.name, "Account " + AccountCode(i));
    a.level = '1';
    a.kind = DebitKind(i) ? 1 : 4;
    a.type = 'D';
    a.currentBalance = 100000.00;
    c.files[records::kFileGLAccounts].push_back(Image(a));
  }
  auto& headers = c.files[records::kFileGLHeaders];
  auto& lines = c.files[records::kFileGLLines];
  headers.reserve(count);
  lines.reserve(3 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records::TagGLHeader h = GeneratedGLHeader(i, count);
    h.date = DateMake(2025, 3, DatedDay(i, count, 31));
    h.postedFlag = h.sourceFlag = h.checkFlag = 'N';
    h.journalPrinted = DateMake(2025, 3, 31);
    headers.push_back(Image(h));
    const double x = 10.00 + i % 997, y = 0.25 * (1 + i % 41);
    const int accounts[3] = {i % kAccounts, (i * 7 + 1) % kAccounts, (i * 13 + 2) % kAccounts};
    const char sides[3] = {'D', 'C', 'C'};
    const double amounts[3] = {x + y, x, y};
    for (int k = 0; k < 3; ++k) {
      records::GLLine l{};
      std::memcpy(l.journalCode, h.journalCode, 7);
      std::memcpy(l.transactionNumber, h.transactionNumber, 11);
      l.lineNumber = static_cast<std::uint16_t>(k == 0 ? 1 : 1000 + k);
      records::SetText(l.account, AccountCode(accounts[k]));
      records::SetText(l.description, "Generated line");
      l.side = sides[k];
      l.amount = amounts[k];
      l.date = h.date;
      lines.push_back(Image(l));
    }
  }
  return c;
}

// ---- Command 320 in this program -------------------------------------------------------

double QxaPost(const std::string&, int) {
  const auto start = std::chrono::steady_clock::now();
  RunGLPost();
  const double seconds = SecondsSince(start);
  // The run posted every transaction: the last one in date order is marked.
  BtrvHandle h = 0;
  records::TagGLHeader last{};
  char key[255] = {};
  const bool posted = BtrvOpen(&h, FilePathGet(records::kFileGLHeaders), 0, 0) == 0 && BtrvSetKey(h, 1, -1) == 0 &&
                      BtrvGetOp(kOpGetLast, h, key, &last) == 0 && last.postedFlag == 'Y';
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
  return posted ? seconds : -1;
}

// ---- The navigational walk ------------------------------------------------------------

// The client's tables in the order records were inserted (the rowid is the
// position), each key column with its index.
constexpr const char* kNavigationalSchema =
    "CREATE TABLE accounts(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB);"
    "CREATE UNIQUE INDEX accounts_k0 ON accounts(k0);"
    "CREATE TABLE headers(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB, k1 BLOB);"
    "CREATE UNIQUE INDEX headers_k0 ON headers(k0);"
    "CREATE INDEX headers_k1 ON headers(k1);"
    "CREATE TABLE lines(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB, k1 BLOB, k2 BLOB);"
    "CREATE INDEX lines_k0 ON lines(k0);"
    "CREATE UNIQUE INDEX lines_k1 ON lines(k1);"
    "CREATE INDEX lines_k2 ON lines(k2);";

// The same tables stored in the order of the key the posting walks them by
// (headers by date, lines by transaction), the position a column of its own
// with an index, each other key's index ordered by (key, position) as the
// walks ask: what storing the two files clustered would give.
constexpr const char* kClusteredSchema =
    "CREATE TABLE accounts(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB);"
    "CREATE UNIQUE INDEX accounts_k0 ON accounts(k0);"
    "CREATE TABLE headers(position INTEGER NOT NULL, image BLOB, k0 BLOB, k1 BLOB NOT NULL,"
    " PRIMARY KEY(k1, position)) WITHOUT ROWID;"
    "CREATE UNIQUE INDEX headers_position ON headers(position);"
    "CREATE UNIQUE INDEX headers_k0 ON headers(k0);"
    "CREATE TABLE lines(position INTEGER NOT NULL, image BLOB, k0 BLOB NOT NULL, k1 BLOB, k2 BLOB,"
    " PRIMARY KEY(k0, position)) WITHOUT ROWID;"
    "CREATE UNIQUE INDEX lines_position ON lines(position);"
    "CREATE UNIQUE INDEX lines_k1 ON lines(k1);"
    "CREATE INDEX lines_k2 ON lines(k2, position);";

// The statement inserting a record into `table`: its image and `keys`
// bound, its position the last one's plus one, as a rowid would be.
std::string InsertAtNextPosition(const std::string& table, const std::string& keys, const std::string& marks) {
  return "INSERT INTO " + table + "(image, " + keys + ", position) VALUES(?, " + marks +
         ", (SELECT ifnull(max(position), 0) + 1 FROM " + table + "))";
}

void LoadTables(const std::string& path, const fixture::CompanyImage& c, const char* schema) {
  sqlite3* db = OpenFresh(path);
  Exec(db, (std::string(schema) + "BEGIN").c_str());
  const auto& files = c.files;
  InsertImages(db, "INSERT INTO accounts(image, k0) VALUES(?, ?)", files.at(records::kFileGLAccounts),
               [](const char* p) { return std::vector<std::string>{TextKey(p, 11, true)}; });
  InsertImages(db, InsertAtNextPosition("headers", "k0, k1", "?, ?").c_str(), files.at(records::kFileGLHeaders),
               [](const char* p) {
                 records::TagGLHeader r;
                 std::memcpy(&r, p, sizeof r);
                 return std::vector<std::string>{TextKey(r.journalCode, 18, false), DateKey(r.date)};
               });
  InsertImages(db, InsertAtNextPosition("lines", "k0, k1, k2", "?, ?, ?").c_str(), files.at(records::kFileGLLines),
               [](const char* p) {
                 records::GLLine r;
                 std::memcpy(&r, p, sizeof r);
                 const std::string tran = TextKey(r.journalCode, 18, false);
                 return std::vector<std::string>{
                     tran, tran + std::string(reinterpret_cast<const char*>(&r.lineNumber), 2),
                     TextKey(r.account, 11, false)};
               });
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void LoadNavigational(const std::string& path, const fixture::CompanyImage& c) {
  LoadTables(path, c, kNavigationalSchema);
}
void LoadClustered(const std::string& path, const fixture::CompanyImage& c) { LoadTables(path, c, kClusteredSchema); }

double NavigationalPost(const std::string& path, int n) {
  sqlite3* db = OpenForRun(path);
  const auto start = std::chrono::steady_clock::now();
  long posted = 0;
  {
    DateWalk walk(db, "headers", "k1", DateMake(2025, 3, 1), DateMake(2025, 3, 31));
    sqlite3_stmt* linesOf = Prepare(db, "SELECT image FROM lines WHERE k0 = ? ORDER BY position");
    sqlite3_stmt* account = Prepare(db, "SELECT position, image FROM accounts WHERE k0 = ?");
    sqlite3_stmt* accountUpdate = Prepare(db, "UPDATE accounts SET image = ? WHERE position = ?");
    sqlite3_stmt* headerUpdate = Prepare(db, "UPDATE headers SET image = ? WHERE position = ?");
    RawGroups groups(db);
    // The accounts a group moved, written once as it commits.
    struct Kept {
      sqlite3_int64 at;
      records::GLAccount image;
      bool changed;
    };
    std::map<std::string, Kept> accounts;
    auto writeAccounts = [&] {
      for (auto& [code, k] : accounts) {
        if (!k.changed) continue;
        UpdateImage(accountUpdate, &k.image, sizeof k.image, k.at);
        k.changed = false;
      }
      accounts.clear();
    };
    std::vector<records::GLLine> tranLines;
    records::TagGLHeader h;
    while (walk.Next(&h, sizeof h)) {
      groups.UnitBegin();
      tranLines.clear();
      Bind(linesOf, 1, TextKey(h.journalCode, 18, false));
      while (sqlite3_step(linesOf) == SQLITE_ROW) {
        records::GLLine l;
        std::memcpy(&l, sqlite3_column_blob(linesOf, 0), sizeof l);
        tranLines.push_back(l);
      }
      sqlite3_reset(linesOf);
      for (const auto& l : tranLines) {
        const std::string code = TextKey(l.account, 11, true);
        auto it = accounts.find(code);
        if (it == accounts.end()) {
          Kept k{};
          k.at = ReadByKey(account, code, &k.image, sizeof k.image);
          if (k.at == 0) return -1;
          it = accounts.emplace(code, k).first;
        }
        records::GLAccount& a = it->second.image;
        const double signed_ = (l.side == 'D') == (a.kind == 1) ? double(l.amount) : -double(l.amount);
        a.currentBalance = NumRound(a.currentBalance + signed_, 2);
        a.periodAmounts[2] = NumRound(a.periodAmounts[2] + signed_, 2);
        it->second.changed = true;
      }
      h.postedFlag = 'Y';
      UpdateImage(headerUpdate, &h, sizeof h, walk.position());
      groups.UnitEnd(writeAccounts);
      ++posted;
    }
    groups.End(writeAccounts);
    for (sqlite3_stmt* st : {linesOf, account, accountUpdate, headerUpdate}) sqlite3_finalize(st);
  }
  const double seconds = SecondsSince(start);
  sqlite3_close(db);
  return posted == n ? seconds : -1;
}

// ---- The set-based floor -----------------------------------------------------------------

void LoadFloor(const std::string& path, const fixture::CompanyImage& c) {
  sqlite3* db = OpenFresh(path);
  Exec(db,
       "CREATE TABLE headers(number TEXT PRIMARY KEY, date INTEGER, posted TEXT);"
       "CREATE INDEX headers_date ON headers(date);"
       "CREATE TABLE lines(number TEXT, account TEXT, side TEXT, amount REAL);"
       "CREATE INDEX lines_number ON lines(number);"
       "BEGIN");
  LoadFloorAccounts(db, c);
  const auto& files = c.files;
  InsertEach(db, "INSERT INTO headers VALUES(?, ?, 'N')", files.at(records::kFileGLHeaders),
             [](sqlite3_stmt* st, const Bytes& img) {
               const auto r = As<records::TagGLHeader>(img);
               Bind(st, 1, TextKey(r.journalCode, 18, false));
               sqlite3_bind_int(st, 2, r.date);
             });
  InsertEach(db, "INSERT INTO lines VALUES(?, ?, ?, ?)", files.at(records::kFileGLLines),
             [](sqlite3_stmt* st, const Bytes& img) {
               const auto r = As<records::GLLine>(img);
               Bind(st, 1, TextKey(r.journalCode, 18, false));
               Bind(st, 2, TextKey(r.account, 11, true));
               sqlite3_bind_text(st, 3, &r.side, 1, SQLITE_TRANSIENT);
               sqlite3_bind_double(st, 4, r.amount);
             });
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

double FloorPost(const std::string& path, int n) {
  const std::string period = "h.date BETWEEN " + std::to_string(DateMake(2025, 3, 1)) + " AND " +
                             std::to_string(DateMake(2025, 3, 31)) + " AND h.posted = 'N'";
  return FloorPosting(path, n,
                      FloorAccountsMoved("lines", period) + "UPDATE headers AS h SET posted = 'Y' WHERE " + period + ";");
}

// ---- The plain-text tool ---------------------------------------------------------------

// The transactions as a ledger journal: each with its date and number, its
// lines' accounts and signed amounts.
void WriteJournal(const std::string& path, const fixture::CompanyImage& c) {
  std::ofstream out(path);
  const auto& headers = c.files.at(records::kFileGLHeaders);
  const auto& lines = c.files.at(records::kFileGLLines);
  char text[96];
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto h = As<records::TagGLHeader>(headers[i]);
    int y = 0, m = 0, d = 0;
    DateSplit(h.date, &y, &m, &d);
    std::snprintf(text, sizeof text, "%04d/%02d/%02d * %.10s\n", y, m, d, h.transactionNumber);
    out << text;
    for (std::size_t k = 3 * i; k < 3 * i + 3; ++k) {
      const auto l = As<records::GLLine>(lines[k]);
      std::snprintf(text, sizeof text, "    A:%.10s  $%.2f\n", l.account, l.side == 'D' ? l.amount : -l.amount);
      out << text;
    }
    out << "\n";
  }
}

}  // namespace

// QX_BENCH_ORDERS="entry,late,random" (the default) chooses the orders the
// transactions are dated in, one company of each per size; QX_BENCH_ORDER
// alone runs that one order.
int main(int argc, char** argv) {
  const std::vector<std::string> orders = DatedOrdersFromEnv();
  const std::string ledger = OnPath("ledger");
  std::vector<PostingBench> benches;
  for (const std::string& order : orders) {
    PostingBench bench;
    bench.label = "post-" + order;
    bench.order = order;
    bench.unit = "transaction";
    bench.command = 320;
    bench.keys = "F10 Enter";
    bench.today = "2025-03-15";
    bench.todayDate = DateMake(2025, 3, 15);
    bench.company = Company;
    bench.summary = [](int n) { return std::to_string(n) + " transactions posted."; };
    bench.inProcess = QxaPost;
    bench.raws = {{"nav", LoadNavigational, NavigationalPost},
                  {"clus", LoadClustered, NavigationalPost},
                  {"floor", LoadFloor, FloorPost}};
    bench.tools = {{"ledger", ledger, WriteJournal, [ledger](const std::string& path) {
                      return std::vector<std::string>{ledger, "-f", path, "bal"};
                    }}};
    benches.push_back(bench);
  }
  const int result =
      RunSizedBenches(argc, argv, "gl-posting-bench", benches, "QX_BENCH_TRANSACTIONS", "10000,100000");
  // The command against the plain-text tool and against the same company
  // dated in entry order.
  if (benches.size() > 1) PrintOrders({"cmd", "nav", "clus", "floor", "ledger"}, {"ledger"});
  return result;
}
