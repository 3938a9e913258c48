// Receivables posting (command 321) and payables posting (command 322) at
// several sizes, beside raw SQLite doing the same record work.
//
// Each company holds n transactions of one ledger in March 2025, each an
// invoice with its open invoice (entered, status 'N') and the header of that
// open invoice, over 100 customers or vendors, numbered as entry numbers
// them and dated in each of three orders, one company each (bench_support.h
// DatedDay): "entry", "late" and "random", as the G/L benchmark dates them.
// Each transaction has three distribution lines into a handful of accounts:
// a receivables invoice debits 1100 and credits two of the sales accounts
// 4000, 4100 and 4200; a payables invoice debits two of the expense accounts
// 5000, 5100 and 5200 and credits 2000.  The ledger's options are those of a
// new company: batch G/L posting, summed per account, and the pre-check on.
// QX_BENCH_ORDERS="entry,late,random" (the default) chooses the orders,
// QX_BENCH_ORDER one alone; QX_BENCH_TRANSACTIONS="2000,20000" the sizes.
// The runs (sized_posting_bench.h):
//   - "cmd": qxa15 <company> /only /cmd:321 (322) on a company written by
//     qxload, keys F10 (post) and Enter (the summary);
//   - "qxa": the same command in this program;
//   - "raw": raw SQLite doing the same record work in tables of the client's
//     shape (position, image, one encoded column per key of the file, an
//     index on each; WAL, synchronous NORMAL), with the program's grouping:
//     each transaction after a group's first a savepoint (its journal in
//     memory), committed in groups of kGroupUnits.  Per transaction in date
//     order: its customer or vendor, its open invoice (by item number), the
//     header of that invoice and its detail lines are read; the open invoice
//     is marked posted; each line is added to the run's one batch G/L
//     transaction, summed per account and side, and moved into its account;
//     the customer or vendor takes the invoice and the header is marked.  The
//     records a group rewrites again and again (customers or vendors, the
//     G/L summary lines, the accounts, the sequence) are written once a
//     group, as the client writes them.  Each record is read once: the
//     command reads the customer or vendor, the open invoice, the lines and
//     their accounts a second time after its pre-check;
//   - "floor": the same books posted set-based over tables of plain columns,
//     the fewest steps SQLite can take: the open invoices, the customers or
//     vendors, the accounts and the headers moved by one UPDATE each.
// The run ends with a table of the orders side by side: each ledger's
// command against the same company dated in entry order.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "btrvc.h"
#include "fixture/company.h"
#include "posting/arap_posting.h"
#include "qxabase.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/transactions.h"
#include "sized_posting_bench.h"

namespace {

using namespace benchsupport;
using Bytes = std::vector<std::uint8_t>;

constexpr int kParties = 100;
constexpr int kMarch = 2;       // the period entry of March 2025
constexpr int kThisYear = 2;    // the statistics slot that posting in 2025 moves

// What tells the two ledgers apart.
struct Ledger {
  bool receivables;
  int command;
  const char* code;  // the detail lines' ledger code and the G/L journal
  const char* partyPrefix;
  int headerFile, detailFile, openInvoiceFile, oiHeaderFile, partyFile;
};

constexpr Ledger kReceivables = {true, 321, "AR", "C", records::kFileReceivablesHeaders,
                                 records::kFileReceivablesDetails, records::kFileReceivablesOpenInvoices,
                                 records::kFileReceivablesOpenInvoiceHeaders, records::kFileCustomers};
constexpr Ledger kPayables = {false, 322, "AP", "V", records::kFilePayablesHeaders, records::kFilePayablesDetails,
                              records::kFilePayablesOpenInvoices, records::kFilePayablesOpenInvoiceHeaders,
                              records::kFileVendors};

std::string Code(const char* prefix, int i) { return prefix + std::to_string(1000 + i); }

// The company of `count` transactions of ledger `l`.
fixture::CompanyImage Company(int count, const Ledger& l) {
  fixture::CompanyImage c;
  c.files[records::kFileSettings].push_back(Image(OpenYear2025()));
  for (const char* code : {"1000", "1100", "2000", "4000", "4100", "4200", "5000", "5100", "5200"}) {
    records::GLAccount a{};
    records::SetText(a.code, code);
    records::SetText(a.name, std::string("Account ") + code);
    a.level = '1';
    a.kind = static_cast<std::uint8_t>(code[0] - '0');  // 1 assets, 2 liabilities, 4 sales, 5 expenses
    a.type = 'D';
    // Opening balances that balance: 100,000 in each account but cash.
    a.currentBalance = std::string_view(code) == "1000" ? 0.0 : 100000.00;
    c.files[records::kFileGLAccounts].push_back(Image(a));
  }
  for (int i = 0; i < kParties; ++i) {
    records::CustVendRecord r{};
    records::SetText(r.code, Code(l.partyPrefix, i));
    records::SetText(r.name, (l.receivables ? "Customer " : "Vendor ") + Code("", i));
    r.accountType = 'O';
    c.files[l.partyFile].push_back(Image(r));
  }
  auto& headers = c.files[l.headerFile];
  auto& details = c.files[l.detailFile];
  auto& openInvoices = c.files[l.openInvoiceFile];
  auto& oiHeaders = c.files[l.oiHeaderFile];
  headers.reserve(count);
  details.reserve(3 * static_cast<std::size_t>(count));
  openInvoices.reserve(count);
  oiHeaders.reserve(count);
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(100000 + i), party = Code(l.partyPrefix, i % kParties);
    const std::string invoice = "I" + number;
    const std::int32_t date = DateMake(2025, 3, DatedDay(i, count, 31));
    const double x = 10.00 + i % 997, y = 0.25 * (1 + i % 41), total = x + y;

    records::TagRecPayHeader h{};
    records::SetText(h.transactionNumber, number);
    records::SetText(h.custVendCode, party);
    records::SetText(h.invoiceNumber, invoice);
    records::SetText(h.reference, "Invoice");
    h.typeLetter = 'I';
    h.postedFlag = 'N';
    h.date = h.invoiceDate = date;
    h.dueDate = date + 30;
    h.journalPrinted = DateMake(2025, 3, 31);
    h.periodKey = DateMake(2025, 3, 1);
    h.openItemNumber = 1 + i;
    headers.push_back(Image(h));

    records::TagOpenInvoice o{};
    records::SetText(o.code, party);
    records::SetText(o.invoiceNumber, invoice);
    o.precedence = o.precedenceCode = o.precedenceByte = '1';
    records::SetText(o.reference, "Invoice");
    o.lineType = 'I';
    o.status = 'N';
    o.itemNumber = h.openItemNumber;
    o.invoiceDate = o.secondDate = date;
    o.dueDate = h.dueDate;
    o.amount = total;
    std::memcpy(o.sourceReference, h.transactionNumber, sizeof o.sourceReference);
    o.origin = 'A';
    openInvoices.push_back(Image(o));

    records::OpenInvoiceHeader oh{};
    std::memcpy(oh.code, o.code, sizeof oh.code);
    std::memcpy(oh.invoiceNumber, o.invoiceNumber, sizeof oh.invoiceNumber);
    oh.invoiceDate = date;
    oh.dueDate = h.dueDate;
    oh.amount = oh.balance = total;
    oiHeaders.push_back(Image(oh));

    // Receivables: the customer's debit against two sales accounts; payables:
    // two expense accounts against the vendor's credit.
    static constexpr const char* kSales[3] = {"4000", "4100", "4200"};
    static constexpr const char* kExpenses[3] = {"5000", "5100", "5200"};
    const char* const* accounts = l.receivables ? kSales : kExpenses;
    const std::string a = accounts[i % 3], b = accounts[(i + 1) % 3];
    const struct {
      std::string account;
      char side;
      double amount;
    } lines[3] = {{l.receivables ? "1100" : a, 'D', l.receivables ? total : x},
                  {l.receivables ? a : b, l.receivables ? 'C' : 'D', l.receivables ? x : y},
                  {l.receivables ? b : "2000", 'C', l.receivables ? y : total}};
    for (const auto& line : lines) {
      records::RecPayDetail d{};
      records::SetPadded(d.ledgerCode, l.code);
      std::memcpy(d.transactionNumber, h.transactionNumber, sizeof d.transactionNumber);
      records::SetText(d.account, line.account);
      records::SetText(d.description, l.receivables ? "Consulting services" : "Vendor invoice");
      d.side = line.side;
      d.amount = line.amount;
      d.date = date;
      details.push_back(Image(d));
    }
  }
  return c;
}

// ---- The command in this program ----------------------------------------------------------

double QxaPost(const Ledger& l) {
  const auto start = std::chrono::steady_clock::now();
  RunArApPost(l.receivables ? 1 : 0);
  const double seconds = SecondsSince(start);
  // The run posted every transaction: every header is marked.
  BtrvHandle h = 0;
  records::TagRecPayHeader header{};
  char key[255] = {};
  long unposted = 0;
  int status = BtrvOpen(&h, FilePathGet(l.headerFile), 0, 0);
  const bool open = status == kStatusOk;
  for (int op = kOpGetFirst; status == kStatusOk; op = kOpGetNext) {
    status = BtrvGetOp(op, h, key, &header);
    if (status == kStatusOk && header.postedFlag != 'Y') ++unposted;
  }
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
  return open && status == kStatusEndOfFile && unposted == 0 ? seconds : -1;
}

// ---- Raw SQLite: the same record work -------------------------------------------------------

std::vector<int> RawFiles(const Ledger& l) {
  return {l.headerFile,          l.detailFile,           l.openInvoiceFile,       l.oiHeaderFile,
          l.partyFile,           records::kFileGLHeaders, records::kFileGLLines, records::kFileGLAccounts,
          records::kFileTranSequences};
}

// The encoded key `key` of file `fileNo` of a record image.
template <class Record>
std::string KeyOf(int fileNo, int key, const Record& r) {
  return EncodeKey(records::FindFile(fileNo)->keys[key], reinterpret_cast<const std::uint8_t*>(&r));
}

double RawPost(const std::string& path, int n, const Ledger& l) {
  return TimedRawRun(path, [n, &l](sqlite3* db) {
    long posted = 0;
    bool sound = true;  // every record read was on file and every transaction balanced
    Table headers(db, l.headerFile, false), details(db, l.detailFile, false),
        openInvoices(db, l.openInvoiceFile, false), oiHeaders(db, l.oiHeaderFile, false),
        partyFile(db, l.partyFile, false);
    KeptRecords<records::CustVendRecord> parties(partyFile);
    RawBatchGL gl(db, l.code, kMarch);
    auto writeGroup = [&] {
      parties.Write();
      gl.Write();
    };
    // The transactions of March in date order (key 2).
    DateWalk walk(db, headers.name(), "k2", DateMake(2025, 3, 1), DateMake(2025, 3, 31));
    sqlite3_stmt* linesOf =
        Prepare(db, ("SELECT image FROM " + details.name() + " WHERE k0 = ? ORDER BY k0, position").c_str());
    RawGroups groups(db);
    std::vector<records::RecPayDetail> lines;
    records::TagRecPayHeader h;
    while (walk.Next(&h, sizeof h)) {
      const sqlite3_int64 position = walk.position();
      groups.UnitBegin();
      records::CustVendRecord* party = parties.Find(TextKey(h.custVendCode, 11, true));
      records::TagOpenInvoice probe{}, openInvoice{};
      probe.itemNumber = h.openItemNumber;
      const sqlite3_int64 at = openInvoices.Equal(3, KeyOf(l.openInvoiceFile, 3, probe), &openInvoice);
      records::OpenInvoiceHeader oiHeader{};
      if (party == nullptr || at == 0 || oiHeaders.Equal(0, KeyOf(l.oiHeaderFile, 0, openInvoice), &oiHeader) == 0)
        return false;
      records::RecPayDetail bound{};
      records::SetPadded(bound.ledgerCode, l.code);
      std::memcpy(bound.transactionNumber, h.transactionNumber, sizeof bound.transactionNumber);
      Bind(linesOf, 1, KeyOf(l.detailFile, 0, bound));
      lines.clear();
      while (sqlite3_step(linesOf) == SQLITE_ROW) {
        records::RecPayDetail d;
        std::memcpy(&d, sqlite3_column_blob(linesOf, 0), sizeof d);
        lines.push_back(d);
      }
      sqlite3_reset(linesOf);

      // The open invoice is marked posted; its header is moved only by what
      // changes the invoice's balance, which the mark does not.
      const records::TagOpenInvoice read = openInvoice;
      openInvoice.status = 'P';
      openInvoices.Rewrite(at, &read, &openInvoice);
      // The customer's charges are debits, the vendor's purchases credits.
      const double amount = NumRound(openInvoice.amount, 2);
      party->invoiceCounts[kThisYear] += 1;
      party->grossAmounts[kThisYear] = NumRound(party->grossAmounts[kThisYear] + amount, 2);
      records::F64& charges = l.receivables ? party->periodDebits : party->periodCredits;
      charges = NumRound(charges + amount, 2);
      party->balance = NumRound(party->balance + amount, 2);
      if (party->lastInvoiceDate <= openInvoice.invoiceDate) {
        party->lastInvoiceDate = openInvoice.invoiceDate;
        party->lastInvoiceAmount = amount;
      }
      double debit = 0, credit = 0;
      for (const records::RecPayDetail& d : lines) {
        sound = gl.Book(d.account, d.IsDebit() ? 'D' : 'C', d.amount) && sound;
        (d.IsDebit() ? debit : credit) += d.amount;
      }
      sound = sound && !lines.empty() && NumEqual(NumRound(debit, 2), NumRound(credit, 2));

      const records::TagRecPayHeader before = h;
      h.postedFlag = 'Y';
      headers.Rewrite(position, &before, &h);
      groups.UnitEnd(writeGroup);
      ++posted;
    }
    groups.End(writeGroup);
    sqlite3_finalize(linesOf);
    return posted == n && sound;
  });
}

// ---- The set-based floor --------------------------------------------------------------------

void FloorLoad(const std::string& path, const fixture::CompanyImage& c, const Ledger& l) {
  sqlite3* db = OpenFresh(path);
  Exec(db,
       "CREATE TABLE headers(number TEXT PRIMARY KEY, date INTEGER, party TEXT, item INTEGER, posted TEXT);"
       "CREATE INDEX headers_date ON headers(date);"
       "CREATE TABLE details(number TEXT, account TEXT, side TEXT, amount REAL);"
       "CREATE INDEX details_number ON details(number);"
       "CREATE TABLE invoices(item INTEGER PRIMARY KEY, amount REAL, date INTEGER, status TEXT);"
       "CREATE TABLE parties(code TEXT PRIMARY KEY, balance REAL, charges REAL, invoices INTEGER, gross REAL,"
       " latest INTEGER);"
       "BEGIN");
  LoadFloorAccounts(db, c);
  const auto& files = c.files;
  InsertEach(db, "INSERT INTO headers VALUES(?, ?, ?, ?, 'N')", files.at(l.headerFile),
             [](sqlite3_stmt* st, const Bytes& img) {
               const auto r = As<records::TagRecPayHeader>(img);
               Bind(st, 1, TextKey(r.transactionNumber, 11, false));
               sqlite3_bind_int(st, 2, r.date);
               Bind(st, 3, TextKey(r.custVendCode, 11, true));
               sqlite3_bind_int(st, 4, r.openItemNumber);
             });
  InsertEach(db, "INSERT INTO details VALUES(?, ?, ?, ?)", files.at(l.detailFile),
             [](sqlite3_stmt* st, const Bytes& img) {
               const auto r = As<records::RecPayDetail>(img);
               Bind(st, 1, TextKey(r.transactionNumber, 11, false));
               Bind(st, 2, TextKey(r.account, 11, true));
               sqlite3_bind_text(st, 3, r.IsDebit() ? "D" : "C", 1, SQLITE_STATIC);
               sqlite3_bind_double(st, 4, r.amount);
             });
  InsertEach(db, "INSERT INTO invoices VALUES(?, ?, ?, 'N')", files.at(l.openInvoiceFile),
             [](sqlite3_stmt* st, const Bytes& img) {
               const auto r = As<records::TagOpenInvoice>(img);
               sqlite3_bind_int(st, 1, r.itemNumber);
               sqlite3_bind_double(st, 2, r.amount);
               sqlite3_bind_int(st, 3, r.invoiceDate);
             });
  InsertEach(db, "INSERT INTO parties VALUES(?, ?, 0, 0, 0, 0)", files.at(l.partyFile),
             [](sqlite3_stmt* st, const Bytes& img) {
               const auto r = As<records::CustVendRecord>(img);
               Bind(st, 1, TextKey(r.code, 11, true));
               sqlite3_bind_double(st, 2, r.balance);
             });
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

double FloorPost(const std::string& path, int n) {
  const std::string period = "h.date BETWEEN " + std::to_string(DateMake(2025, 3, 1)) + " AND " +
                             std::to_string(DateMake(2025, 3, 31)) + " AND h.posted = 'N'";
  return FloorPosting(
      path, n,
      "UPDATE invoices SET status = 'P' WHERE item IN (SELECT item FROM headers h WHERE " + period + ");"
      "UPDATE parties SET balance = round(balance + d.t, 2), charges = round(charges + d.t, 2),"
      " invoices = invoices + d.c, gross = round(gross + d.t, 2), latest = max(parties.latest, d.latest)"
      " FROM (SELECT h.party AS party, total(i.amount) AS t, count(*) AS c, max(i.date) AS latest"
      "       FROM headers h JOIN invoices i ON i.item = h.item WHERE " + period + " GROUP BY h.party) AS d"
      " WHERE parties.code = d.party;" +
      FloorAccountsMoved("details", period) +
      "UPDATE headers AS h SET posted = 'Y' WHERE " + period + ";");
}

PostingBench Bench(const Ledger& l, const std::string& order) {
  PostingBench b;
  b.label = std::string(l.receivables ? "receivables-" : "payables-") + order;
  b.order = order;
  b.unit = "transaction";
  b.command = l.command;
  b.keys = "F10 Enter";
  b.today = "2025-03-31";
  b.todayDate = DateMake(2025, 3, 31);
  b.company = [&l](int n) { return Company(n, l); };
  b.summary = [](int n) { return std::to_string(n) + " transactions posted."; };
  b.inProcess = [&l](const std::string&, int) { return QxaPost(l); };
  b.raws = {{"raw",
             [&l](const std::string& path, const fixture::CompanyImage& c) { LoadRecordFiles(path, c, RawFiles(l)); },
             [&l](const std::string& path, int n) { return RawPost(path, n, l); }},
            {"floor", [&l](const std::string& path, const fixture::CompanyImage& c) { FloorLoad(path, c, l); },
             FloorPost}};
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<PostingBench> benches;
  for (const std::string& order : DatedOrdersFromEnv()) {
    benches.push_back(Bench(kReceivables, order));
    benches.push_back(Bench(kPayables, order));
  }
  const int result =
      RunSizedBenches(argc, argv, "recpay-posting-bench", benches, "QX_BENCH_TRANSACTIONS", "2000,20000");
  if (benches.size() > 2) PrintOrders({"cmd", "qxa", "raw", "floor"}, {"raw", "floor"});
  return result;
}
