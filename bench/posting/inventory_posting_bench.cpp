// Inventory posting (command 328) at several sizes, beside raw SQLite doing
// the same record work.
//
// The company holds n entered inventory adjustments over the twelve periods
// of 2025, numbered as entry numbers them and dated as a user dates them
// (bench_support.h DatedDay, QX_BENCH_ORDER), stock-outs priced from the
// product and stock-ins with their cost in turn, over 500 products.
// QX_BENCH_TRANSACTIONS="10000,100000" chooses the sizes.  The runs
// (sized_posting_bench.h):
//   - "cmd": qxa15 <company> /only /cmd:328 on a company written by qxload,
//     keys: the posting date 12/31/25, F10 (post) and Enter (the summary);
//   - "qxa": the same command in this program;
//   - "raw": raw SQLite doing the same record work in tables of the client's
//     shape (position, image, one encoded column per key with its index, WAL,
//     synchronous NORMAL), with the program's grouping (each adjustment
//     after a group's first a savepoint, its journal in memory, committed
//     in groups of 1000): the check pass reads the
//     unposted adjustments in key order with each one's account and
//     product; then, per adjustment: it reads the adjustment and its product,
//     moves the product, writes or moves its period's "IA" header, merges its
//     two lines, moves the two accounts and marks the adjustment.  The
//     records a group rewrites again and again (products, accounts, headers
//     and lines of the "IA" transactions) are written once a group, as the
//     client writes them.
// An adjustment's cost is the product's average cost as the adjustments
// before it left it: the work is a sequence, and has no set-based form.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench_support.h"
#include "btrvc.h"
#include "fixture/company.h"
#include "posting/inventory_posting.h"
#include "qxabase.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"
#include "records/transactions.h"
#include "sized_posting_bench.h"

namespace {

using namespace benchsupport;
using records::GLAccount;
using records::GLLine;
using records::InventoryTransaction;
using records::TagGLHeader;
using records::TagProduct;

// The adjustments cycle through these products: adjustment i is for product i % 500, so each
// product gets about n / 500 of them, alternating out and in.
constexpr int kProducts = 500;
// 1300 is the inventory account that the interface record names. Stock-outs are charged to 5100
// and stock-ins to 5200.
const char* const kAccounts[] = {"1300", "5100", "5200"};


// Gives codes "P00000" to "P00499"; five digits cover every product.
std::string ProductCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "P%05d", i);
  return code;
}

// Builds the company: the open-year settings, an interface record naming 1300 as the inventory
// account, the three accounts, 500 stocked products, and `count` unposted adjustments.
fixture::CompanyImage Company(int count) {
  fixture::CompanyImage c;
  c.files[records::kFileSettings].push_back(Image(OpenYear2025()));
  records::InterfaceRecord iface{};
  records::SetPadded(iface.key, "0Interface");
  records::SetText(iface.inventoryAccount, "1300");
  c.files[records::kFileSettings].push_back(Image(iface));
  for (const char* code : kAccounts) {
    GLAccount a{};
    records::SetText(a.code, code);
    records::SetText(a.name, std::string("Account ") + code);
    a.level = '1';
    // Accounts starting with '1' get kind 1 and the rest kind 5. The posting's sign rule treats
    // kind 1 as the one a debit increases.
    a.kind = code[0] == '1' ? 1 : 5;
    a.type = 'D';
    // The inventory account opens at 500 × 1e7, the sum of every product's valueOnHand, so the
    // books agree with the stock before any posting.
    a.currentBalance = code[0] == '1' ? kProducts * 1e7 : 0;
    c.files[records::kFileGLAccounts].push_back(Image(a));
  }
  for (int i = 0; i < kProducts; ++i) {
    TagProduct p{};
    records::SetText(p.number, ProductCode(i));
    records::SetText(p.description, "Generated product");
    p.productType = 1;
    p.purchaseUnitFactor = p.salesUnitFactor = 1;
    // With 1e6 units worth 1e7, the average cost is exactly 10.0, matching lastCost and
    // standardCost.
    p.averageCost = p.lastCost = p.standardCost = 10.0;
    p.quantityOnHand = p.secondQuantityOnHand = 1e6;
    p.valueOnHand = 1e7;
    c.files[records::kFileProducts].push_back(Image(p));
  }
  auto& adjustments = c.files[records::kFileInventoryTransactions];
  adjustments.reserve(static_cast<std::size_t>(count));
  const std::int32_t first = DateMake(2025, 1, 1);
  for (int i = 0; i < count; ++i) {
    InventoryTransaction t{};
    records::SetText(t.productCode, ProductCode(i % kProducts));
    char number[16];
    // "%10d" right-aligns the number in ten columns. Offsetting by 100000 keeps every number ten
    // characters wide and in entry order.
    std::snprintf(number, sizeof number, "%10d", 100000 + i);
    records::SetText(t.transactionNumber, number);
    // DatedDay yields a day of the year from 1 to 365; subtracting one makes day 1 fall on January
    // 1.
    t.date = first + DatedDay(i, count, 365) - 1;
    t.source = 'T';
    records::SetText(t.reference, "Generated");
    // Even i is a stock-out (kind '5', 2 units, no amount), priced by the posting from the average
    // cost. Odd i is a stock-in (kind '1', 3 units at 30.00), which is 10 each, the starting cost.
    const bool out = i % 2 == 0;
    t.kind = out ? '5' : '1';
    t.quantity = out ? -2 : 3;
    t.extendedAmount = out ? 0 : 30.0;
    t.unitDivisor = 1;
    records::SetText(t.glAccount, out ? "5100" : "5200");
    t.postedFlag = 'N';
    adjustments.push_back(Image(t));
  }
  return c;
}

// ---- Command 328 -------------------------------------------------------------------------

// True when no adjustment is left unposted.
bool AllPosted() {
  BtrvHandle h = 0;
  InventoryTransaction t{};
  // The search key is 'N' followed by zero bytes. A greater-or-equal search on key 2 therefore
  // reaches the first record whose flag is 'N' or later.
  char key[255] = {'N'};
  const bool open = BtrvOpen(&h, FilePathGet(records::kFileInventoryTransactions), 0, 0) == 0;
  const int status = open && BtrvSetKey(h, 2, -1) == 0 ? BtrvGetOp(kOpGetGreaterOrEqual, h, key, &t) : -1;
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
  // A failed open reports false. End of file, or a posted record at the search point, means
  // nothing unposted is left.
  return open && (status == kStatusEndOfFile || (status == kStatusOk && t.postedFlag == 'Y'));
}

// ---- Raw SQLite -----------------------------------------------------------------------------

std::string AdjustmentKey2(const InventoryTransaction& t) {
  // The flag byte comes first, so unposted ('N') records sort before posted ('Y') ones and by date
  // within each flag.
  return std::string(1, t.postedFlag) + DateKey(t.date);
}

// Each raw table keeps the record image plus one encoded column per key, each indexed. Non-unique
// keys are indexed with the position, so equal keys come back in insertion order.
void RawLoad(const std::string& path, const fixture::CompanyImage& c) {
  sqlite3* db = OpenFresh(path);
  Exec(db,
       "CREATE TABLE accounts(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB);"
       "CREATE INDEX accounts_k0 ON accounts(k0, position);"
       "CREATE TABLE products(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB);"
       "CREATE UNIQUE INDEX products_k0 ON products(k0);"
       "CREATE TABLE adjustments(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB, k1 BLOB, k2 BLOB, k3 BLOB);"
       "CREATE INDEX adjustments_k0 ON adjustments(k0, position);"
       "CREATE INDEX adjustments_k1 ON adjustments(k1, position);"
       "CREATE INDEX adjustments_k2 ON adjustments(k2, position);"
       "CREATE INDEX adjustments_k3 ON adjustments(k3, position);"
       "CREATE TABLE headers(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB, k1 BLOB);"
       "CREATE UNIQUE INDEX headers_k0 ON headers(k0);"
       "CREATE INDEX headers_k1 ON headers(k1, position);"
       "CREATE TABLE lines(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB, k1 BLOB, k2 BLOB);"
       "CREATE INDEX lines_k0 ON lines(k0, position);"
       "CREATE INDEX lines_k1 ON lines(k1, position);"
       "CREATE INDEX lines_k2 ON lines(k2, position);"
       "CREATE TABLE sequences(position INTEGER PRIMARY KEY, image BLOB, k0 BLOB);"
       "CREATE UNIQUE INDEX sequences_k0 ON sequences(k0);"
       "BEGIN");
  // These keys are cut from the start of the image: 11 bytes for an account code, 15 for a product
  // number.
  InsertImages(db, "INSERT INTO accounts(image, k0) VALUES(?, ?)", c.files.at(records::kFileGLAccounts),
               [](const char* img) { return std::vector<std::string>{TextKey(img, 11, true)}; });
  InsertImages(db, "INSERT INTO products(image, k0) VALUES(?, ?)", c.files.at(records::kFileProducts),
               [](const char* img) { return std::vector<std::string>{TextKey(img, 15, true)}; });
  InsertImages(db, "INSERT INTO adjustments(image, k0, k1, k2, k3) VALUES(?, ?, ?, ?, ?)",
               c.files.at(records::kFileInventoryTransactions), [](const char* img) {
                 InventoryTransaction r;
                 std::memcpy(&r, img, sizeof r);
                 // Key 0 is product then number, key 1 product then date, key 2 flag then date,
                 // and key 3 the number alone.
                 return std::vector<std::string>{TextKey(r.productCode, 15, true) + TextKey(r.transactionNumber, 11, false),
                                                 TextKey(r.productCode, 15, true) + DateKey(r.date), AdjustmentKey2(r),
                                                 TextKey(r.transactionNumber, 11, false)};
               });
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// One "IA" transaction of the raw run: its header's position and its merged
// lines' positions by account and side.
struct RawPeriod {
  sqlite3_int64 header = 0;
  TagGLHeader image{};
  std::map<std::pair<std::string, char>, sqlite3_int64> lines;
  int debitLine = 1, creditLine = 10000;
};

// Records of one raw table a group rewrites, kept by position and written
// as the group commits.
template <class Record>
struct Kept {
  sqlite3_stmt* update;
  std::map<sqlite3_int64, Record> records;
  // Writes each kept record back at its position and empties the map. The next group then rereads
  // these records from the table, which by then holds these writes.
  void Write() {
    for (auto& [at, r] : records) UpdateImage(update, &r, sizeof r, at);
    records.clear();
  }
};

// Returns the posting's seconds, or -1 when the number of adjustments posted differs from n. The
// check pass collects the positions of the candidates; the posting pass then moves each one, in
// that order.
double RawPost(const std::string& path, int n) {
  sqlite3* db = OpenForRun(path);
  const auto start = std::chrono::steady_clock::now();
  long posted = 0;
  // Binding 'N' to this walk starts it at the first unposted adjustment and proceeds by date. The
  // loop below stops at the first posted record or the first one dated after the end date.
  sqlite3_stmt* walk = Prepare(db, "SELECT position, image FROM adjustments WHERE k2 >= ? ORDER BY k2, position");
  sqlite3_stmt* account = Prepare(db, "SELECT position, image FROM accounts WHERE k0 = ?");
  sqlite3_stmt* product = Prepare(db, "SELECT position, image FROM products WHERE k0 = ?");
  sqlite3_stmt* adjustment = Prepare(db, "SELECT image FROM adjustments WHERE position = ?");
  sqlite3_stmt* mark = Prepare(db, "UPDATE adjustments SET image = ?, k2 = ? WHERE position = ?");
  sqlite3_stmt* sequence = Prepare(db, "SELECT position, image FROM sequences WHERE k0 = ?");
  sqlite3_stmt* sequenceInsert = Prepare(db, "INSERT INTO sequences(image, k0) VALUES(?, ?)");
  sqlite3_stmt* headerInsert = Prepare(db, "INSERT INTO headers(image, k0, k1) VALUES(?, ?, ?)");
  sqlite3_stmt* lineInsert = Prepare(db, "INSERT INTO lines(image, k0, k1, k2) VALUES(?, ?, ?, ?)");
  // Each Kept pairs a table's update statement with the records a group has changed. Those changes
  // reach the table only in writeGroup.
  Kept<GLAccount> accounts{Prepare(db, "UPDATE accounts SET image = ? WHERE position = ?"), {}};
  Kept<TagProduct> products{Prepare(db, "UPDATE products SET image = ? WHERE position = ?"), {}};
  Kept<TagGLHeader> headers{Prepare(db, "UPDATE headers SET image = ? WHERE position = ?"), {}};
  Kept<GLLine> lines{Prepare(db, "UPDATE lines SET image = ? WHERE position = ?"), {}};
  Kept<records::TranSequence> sequences{Prepare(db, "UPDATE sequences SET image = ? WHERE position = ?"), {}};
  {
    const std::int32_t endDate = DateMake(2025, 12, 31);
    // Where each product and account is (read once), and the records a
    // group keeps.
    std::map<std::string, sqlite3_int64> productAt, accountAt;
    // A product's position is read once for the whole run and kept in productAt. Its image is read
    // into products.records the first time a group needs it. Later adjustments in that group
    // change the kept copy, so their effects add up until the group writes.
    auto keptProduct = [&](const char* code) -> TagProduct& {
      const std::string key = TextKey(code, 15, true);
      auto at = productAt.find(key);
      if (at == productAt.end()) {
        TagProduct p;
        at = productAt.emplace(key, ReadByKey(product, key, &p, sizeof p)).first;
      }
      auto it = products.records.find(at->second);
      if (it == products.records.end()) {
        TagProduct p;
        ReadByKey(product, key, &p, sizeof p);
        it = products.records.emplace(at->second, p).first;
      }
      return it->second;
    };
    // Works the same way as keptProduct, for accounts keyed on 11 bytes.
    auto keptAccount = [&](const std::string& code) -> GLAccount& {
      const std::string key = TextKey(code.c_str(), 11, true);
      auto at = accountAt.find(key);
      if (at == accountAt.end()) {
        GLAccount a;
        at = accountAt.emplace(key, ReadByKey(account, key, &a, sizeof a)).first;
      }
      auto it = accounts.records.find(at->second);
      if (it == accounts.records.end()) {
        GLAccount a;
        ReadByKey(account, key, &a, sizeof a);
        it = accounts.records.emplace(at->second, a).first;
      }
      return it->second;
    };

    // The check pass.
    std::vector<sqlite3_int64> candidates;
    Bind(walk, 1, std::string("N"));
    while (sqlite3_step(walk) == SQLITE_ROW) {
      InventoryTransaction t;
      std::memcpy(&t, sqlite3_column_blob(walk, 1), sizeof t);
      // The walk is ordered by flag and date, so the first record that is posted or dated past the
      // end date ends the candidates.
      if (t.postedFlag != 'N' || t.date > endDate) break;
      GLAccount a;
      TagProduct p;
      // Each candidate's account and product are read here only as a check; the pass keeps nothing
      // but the adjustment's position.
      ReadByKey(account, TextKey(t.glAccount, 11, true), &a, sizeof a);
      ReadByKey(product, TextKey(t.productCode, 15, true), &p, sizeof p);
      candidates.push_back(sqlite3_column_int64(walk, 0));
    }
    sqlite3_reset(walk);

    // The posting pass.
    struct Period {
      // Holds the month's header position and its lines by (account, side). Debit lines are
      // numbered from 1 and credit lines from 10000, so the two never collide.
      sqlite3_int64 header = 0;
      std::map<std::pair<std::string, char>, sqlite3_int64> lines;
      int debitLine = 1, creditLine = 10000;
    };
    // Keyed by month, 1 to 12, so each month gets one "IA" transaction.
    std::map<int, Period> periods;
    // These keep the latest image of every header and line this run inserted. They live for the
    // whole run, while the Kept maps are cleared at each group.
    std::map<sqlite3_int64, TagGLHeader> headerImage;
    std::map<sqlite3_int64, GLLine> lineImage;
    // A line already present for the same account and side has the amount added and is queued for
    // the group's write. Otherwise a new line is inserted at once, and its position is remembered.
    // In both cases the account then moves by the amount.
    auto postLine = [&](Period& period, const TagGLHeader& h, const std::string& code, char side, double amount) {
      auto found = period.lines.find({code, side});
      if (found != period.lines.end()) {
        GLLine& l = lineImage[found->second];
        l.amount = NumRound(l.amount + amount, 2);
        lines.records[found->second] = l;
      } else {
        GLLine l{};
        std::memcpy(l.journalCode, h.journalCode, sizeof l.journalCode);
        std::memcpy(l.transactionNumber, h.transactionNumber, sizeof l.transactionNumber);
        l.lineNumber = static_cast<std::uint16_t>(side == 'D' ? period.debitLine++ : period.creditLine++);
        records::SetText(l.account, code);
        records::SetText(l.description, "Summary Inventory Post");
        l.side = side;
        l.amount = amount;
        l.date = h.date;
        sqlite3_bind_blob(lineInsert, 1, &l, sizeof l, SQLITE_STATIC);
        Bind(lineInsert, 2, TextKey(l.journalCode, 18, false));
        // The line key is the 18-byte transaction key followed by the line number's two raw bytes.
        Bind(lineInsert, 3,
             TextKey(l.journalCode, 18, false) + std::string(reinterpret_cast<const char*>(&l.lineNumber), 2));
        Bind(lineInsert, 4, TextKey(l.account, 11, false));
        StepReset(lineInsert);
        const sqlite3_int64 at = sqlite3_last_insert_rowid(db);
        period.lines[{code, side}] = at;
        lineImage[at] = l;
      }
      GLAccount& a = keptAccount(code);
      // The amount is added when a debit meets a kind-1 account or a credit meets any other kind;
      // otherwise it is subtracted.
      const double signed_ = (side == 'D') == (a.kind == 1) ? amount : -amount;
      a.currentBalance = NumRound(a.currentBalance + signed_, 2);
    };
    RawGroups groups(db);
    auto writeGroup = [&] {
      accounts.Write();
      products.Write();
      headers.Write();
      lines.Write();
      sequences.Write();
    };
    for (const sqlite3_int64 at : candidates) {
      groups.UnitBegin();
      InventoryTransaction t;
      // The adjustment is reread by position, because the check pass kept only positions.
      sqlite3_bind_int64(adjustment, 1, at);
      sqlite3_step(adjustment);
      std::memcpy(&t, sqlite3_column_blob(adjustment, 0), sizeof t);
      sqlite3_reset(adjustment);
      TagProduct& p = keptProduct(t.productCode);
      double value = t.extendedAmount;
      // A stock-out is priced at the current average. For example, the first one on a product is
      // 10.0 × -2 = -20.00, leaving value 9,999,980 over 999,998 units, so the average stays
      // 10.0000.
      if (t.kind == '5') {
        t.unitCost = p.averageCost;
        t.extendedAmount = value = NumRound(p.averageCost * t.quantity, 2);
      }
      p.valueOnHand = NumRound(p.valueOnHand + value, 2);
      p.quantityOnHand += t.quantity;
      // The average is recomputed after every adjustment, so each one's price depends on all the
      // earlier ones for its product.
      p.averageCost = NumRound(p.valueOnHand / p.quantityOnHand, 4);

      int year = 0, month = 0, day = 0;
      DateSplit(t.date, &year, &month, &day);
      Period& period = periods[month];
      const double amount = value < 0 ? -value : value;
      const bool in = t.kind == '1';
      // On a month's first adjustment, the "IA" sequence is read and advanced. It is inserted when
      // the read found no record (position 0) and otherwise queued for the group's write. A new
      // header then takes the advanced number.
      if (period.header == 0) {
        records::TranSequence s{};
        const std::string seqKey = TextKey("IA", 7, false);
        const sqlite3_int64 seqAt = ReadByKey(sequence, seqKey, &s, sizeof s);
        ++s.lastNumber;
        if (seqAt == 0) {
          records::SetPadded(s.journalCode, "IA");
          sqlite3_bind_blob(sequenceInsert, 1, &s, sizeof s, SQLITE_STATIC);
          Bind(sequenceInsert, 2, seqKey);
          StepReset(sequenceInsert);
        } else {
          sequences.records[seqAt] = s;
        }
        TagGLHeader h{};
        records::SetPadded(h.journalCode, "IA");
        char number[16];
        std::snprintf(number, sizeof number, "%10d", static_cast<int>(s.lastNumber));
        records::SetText(h.transactionNumber, number);
        // The header is dated the month's last day: the first of the next month minus one day.
        // December rolls over to January 1, 2026, giving December 31.
        h.date = DateAddDays(DateMake(month == 12 ? 2026 : 2025, month == 12 ? 1 : month + 1, 1), -1);
        h.postedFlag = 'Y';
        // The header's amount counts only stock-ins; a stock-out leaves it unchanged.
        h.amount = in ? amount : 0;
        sqlite3_bind_blob(headerInsert, 1, &h, sizeof h, SQLITE_STATIC);
        Bind(headerInsert, 2, TextKey(h.journalCode, 18, false));
        Bind(headerInsert, 3, DateKey(h.date));
        StepReset(headerInsert);
        period.header = sqlite3_last_insert_rowid(db);
        headerImage[period.header] = h;
      } else if (in) {
        TagGLHeader& h = headerImage[period.header];
        h.amount = NumRound(h.amount + amount, 2);
        headers.records[period.header] = h;
      }
      const TagGLHeader& h = headerImage[period.header];
      // The inventory account 1300 is debited on a stock-in and credited on a stock-out. The
      // adjustment's own account takes the opposite side.
      postLine(period, h, "1300", in ? 'D' : 'C', amount);
      postLine(period, h, std::string(records::Trimmed(t.glAccount)), in ? 'C' : 'D', amount);

      // Rewriting key 2 along with the image moves the record out of the unposted range.
      t.postedFlag = 'Y';
      sqlite3_bind_blob(mark, 1, &t, sizeof t, SQLITE_STATIC);
      Bind(mark, 2, AdjustmentKey2(t));
      sqlite3_bind_int64(mark, 3, at);
      StepReset(mark);
      // UnitEnd receives writeGroup, so the kept records reach their tables as a group of units
      // ends.
      groups.UnitEnd(writeGroup);
      ++posted;
    }
    // Ends the last group, which may be only partly full.
    groups.End(writeGroup);
  }
  // The time is taken before the statements are finalized and the database closed, so teardown is
  // not measured.
  const double seconds = SecondsSince(start);
  for (sqlite3_stmt* st : {walk, account, product, adjustment, mark, sequence, sequenceInsert, headerInsert,
                           lineInsert, accounts.update, products.update, headers.update, lines.update,
                           sequences.update})
    sqlite3_finalize(st);
  sqlite3_close(db);
  return posted == n ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  PostingBench bench;
  bench.label = "post";
  bench.unit = "adjustment";
  bench.command = 328;
  // The keys type the posting date 12/31/25 as "123125", then F10 posts and Enter closes the
  // summary.
  bench.keys = "\"123125\" F10 Enter";
  bench.today = "2025-12-15";
  bench.todayDate = DateMake(2025, 12, 15);
  bench.company = Company;
  bench.summary = [](int n) { return std::to_string(n) + " transactions posted."; };
  // The run's time counts only when AllPosted finds no unposted adjustment afterwards; otherwise
  // it reports -1.
  bench.inProcess = [](const std::string&, int) {
    const auto start = std::chrono::steady_clock::now();
    RunInventoryPost();
    const double seconds = SecondsSince(start);
    return AllPosted() ? seconds : -1;
  };
  bench.raws = {{"raw", RawLoad, RawPost}};
  return RunSizedBenches(argc, argv, "inventory-posting-bench", {bench}, "QX_BENCH_TRANSACTIONS", "10000,100000");
}
