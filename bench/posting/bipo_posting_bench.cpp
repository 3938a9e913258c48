// Billing posting (command 325) and purchasing posting (command 324) at
// several sizes, beside raw SQLite doing the same record work.
//
// Each company holds n transactions of five lines in March 2025, numbered as
// entry numbers them and dated in each of three orders, one company each
// (bench_support.h DatedDay): "entry", "late" and "random", as the G/L
// benchmark dates them (QX_BENCH_ORDERS="entry,random" chooses some):
// billing invoices of four products and a service over 100 customers, taxed
// by one tax code; purchases of five products over 100 vendors; 200
// products, 5 services; the ledger's options as a new company has them (the
// pre-check on).  QX_BENCH_INVOICES="2000,20000" chooses the sizes
// (200,000 runs as well: the cost per transaction stays the same).  The runs
// (sized_posting_bench.h):
//   - "cmd": qxa15 <company> /only /cmd:325 (324) on a company written by
//     qxload, keys F10 (post) and Enter (the summary);
//   - "qxa": the same command in this program;
//   - "raw": raw SQLite doing the same record work in tables of the client's
//     shape (position, image, one encoded column per key of the file, an
//     index on each; WAL, synchronous NORMAL), with the program's grouping:
//     each transaction after a group's first a savepoint (its journal in
//     memory), committed in groups of 1000.  Per
//     transaction in date order: its header, its customer or vendor and its
//     lines are read; each line's product (or service) is moved, a product's
//     activity record numbered from the "IT" sequence and inserted, a sales
//     history record inserted (billing) and the line marked; the tax code's
//     period total moved (billing); the G/L lines of the run's one batch
//     transaction summed per account and side, and their accounts moved; the
//     customer or vendor moved and the header marked.  The records a group
//     rewrites again and again (products, services, customers or vendors, the
//     tax code, the sequence, the G/L summary lines and accounts) are written
//     once a group, as the client writes them;
//   - "floor": the same books posted set-based over tables of plain columns,
//     the fewest steps SQLite can take: the activity and history records
//     inserted from the lines in one statement each, the products, services,
//     parties, tax code and accounts moved by one UPDATE each from the lines'
//     sums, lines and headers marked by one UPDATE each.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "btrvc.h"
#include "fixture/company.h"
#include "posting/billing_purchasing_posting.h"
#include "qxabase.h"
#include "qxabase/posting.h"
#include "ravadodo.h"
#include "records/dictionary.h"
#include "records/masters.h"
#include "records/settings.h"
#include "records/transactions.h"
#include "sized_posting_bench.h"

namespace {

using namespace benchsupport;
using Bytes = std::vector<std::uint8_t>;

// The fixture's sizes: each company gets 100 customers or vendors, 200 products, 5 services and
// five lines per transaction, whatever the transaction count.
constexpr int kParties = 100, kProducts = 200, kServices = 5, kLines = 5;
// The one tax code's rate in percent; the billing headers' tax and the tax code's rates both
// derive from it, so they agree.
constexpr double kTaxRate = 6.5;

// Builds a code from a prefix and the index offset by 1000, so Code("P", 7) gives "P1007"; every
// index below 1000 gives a code of the same width.
std::string Code(const char* prefix, int i) { return prefix + std::to_string(1000 + i); }

// A first-level G/L account of the given kind with an opening balance; the chart below uses kinds
// 1 and 2 for asset and liability codes, 4 and 5 for the sales and cost codes.
records::GLAccount Account(const char* code, int kind, double balance) {
  records::GLAccount a{};
  records::SetText(a.code, code);
  records::SetText(a.name, std::string("Account ") + code);
  a.level = '1';
  a.kind = static_cast<std::uint8_t>(kind);
  a.type = 'D';
  a.currentBalance = balance;
  return a;
}

// The generated company of billing (`purchasing` false) or purchasing.
fixture::CompanyImage Company(int count, bool purchasing) {
  // Files are keyed by file number; each holds the record images in the order they are pushed.
  fixture::CompanyImage c;
  auto& settings = c.files[records::kFileSettings];
  settings.push_back(Image(OpenYear2025()));
  // The interface record maps each posting role to a four-character account code; each code is
  // copied without a terminator, so each field keeps exactly four characters.
  records::InterfaceRecord iface{};
  records::SetPadded(iface.key, "0Interface");
  iface.glMode = ' ';
  for (auto [field, code] : {std::pair{iface.cashAccount, "1000"}, std::pair{iface.receivablesAccount, "1100"},
                             std::pair{iface.payablesAccount, "2000"}, std::pair{iface.inventoryAccount, "1300"},
                             std::pair{iface.costOfGoodsAccount, "5000"}, std::pair{iface.salesAccount, "4000"},
                             std::pair{iface.salesReturnsAccount, "4100"}, std::pair{iface.freightAccount, "4200"}})
    std::memcpy(field, code, 4);
  // The interface record follows the open-year settings record in the settings file.
  settings.push_back(Image(iface));

  // Sums the products' value on hand so that account 1300 opens equal to the stock it stands for.
  double stock = 0;
  for (int i = 0; i < kProducts; ++i) {
    records::TagProduct p{};
    records::SetText(p.number, Code("P", i));
    records::SetText(p.description, "Product " + Code("P", i));
    records::SetText(p.department, "01");
    p.productType = 1;
    p.purchaseUnitFactor = 1;
    p.salesUnitFactor = 1;
    // A million on hand keeps every product's quantity positive through the largest run's sales.
    p.quantityOnHand = p.secondQuantityOnHand = 1000000.0;
    // Costs cycle through 17 values: product i costs 2 + i % 17, so product 20 costs 5.00 and its
    // million units are worth 5,000,000.
    p.averageCost = p.lastCost = 2.00 + i % 17;
    p.valueOnHand = p.quantityOnHand * p.averageCost;
    stock += p.valueOnHand;
    c.files[records::kFileProducts].push_back(Image(p));
  }
  for (int i = 0; i < kServices; ++i) {
    records::ServiceRecord s{};
    records::SetText(s.code, Code("S", i));
    records::SetText(s.description, "Service " + Code("S", i));
    records::SetText(s.department, "01");
    c.files[records::kFileServices].push_back(Image(s));
  }
  for (int i = 0; i < kParties; ++i) {
    records::CustVendRecord r{};
    records::SetText(r.code, Code(purchasing ? "V" : "C", i));
    records::SetText(r.name, (purchasing ? "Vendor " : "Customer ") + Code("", i));
    r.accountType = 'O';
    c.files[purchasing ? records::kFileVendors : records::kFileCustomers].push_back(Image(r));
  }
  records::TaxCode tax{};
  records::SetText(tax.code, "ST");
  tax.billingRate = static_cast<float>(kTaxRate);
  records::SetText(tax.billingAccounts[0].account, "2300");
  tax.billingAccounts[0].rate = static_cast<float>(kTaxRate);
  c.files[records::kFileTaxCodes].push_back(Image(tax));
  for (auto [code, kind, balance] : {std::tuple{"1000", 1, 100000.0}, std::tuple{"1100", 1, 0.0},
                                     std::tuple{"1300", 1, stock}, std::tuple{"2000", 2, 0.0},
                                     std::tuple{"2300", 2, 0.0}, std::tuple{"4000", 4, 0.0},
                                     std::tuple{"4100", 4, 0.0}, std::tuple{"4200", 4, 0.0},
                                     std::tuple{"5000", 5, 0.0}})
    c.files[records::kFileGLAccounts].push_back(Image(Account(code, kind, balance)));

  // Only one side's headers and lines are written, so a billing company has no purchasing
  // transactions and the reverse.
  auto& headers = c.files[purchasing ? records::kFilePurchasingHeaders : records::kFileBillingHeaders];
  auto& lines = c.files[purchasing ? records::kFilePurchasingLines : records::kFileBillingLines];
  headers.reserve(count);
  lines.reserve(kLines * static_cast<std::size_t>(count));
  // Transaction i is numbered 100000 + i and goes to party i % 100, so transaction 250 belongs to
  // "C1050" (or "V1050"); its date comes from DatedDay in the chosen order, always a March day.
  for (int i = 0; i < count; ++i) {
    records::TagBiPoHeader h{};
    h.typeLetter = 'I';
    records::SetText(h.transactionNumber, std::to_string(100000 + i));
    records::SetText(h.custVendCode, Code(purchasing ? "V" : "C", i % kParties));
    h.closedFlag = h.postedFlag = 'N';
    h.entryFlag = h.journalPrinted = 'Y';
    h.date = DateMake(2025, 3, DatedDay(i, count, 31));
    h.periodKey = DateMake(2025, 3, 1);
    // Purchases are on account and carry no tax code; invoices carry "ST", the only tax code on
    // file.
    if (purchasing) h.onAccountFlag = 'Y';
    else records::SetText(h.taxCode, "ST");
    double gross = 0;
    for (int k = 0; k < kLines; ++k) {
      records::BiPoLine l{};
      l.typeLetter = 'I';
      std::memcpy(l.transactionNumber, h.transactionNumber, sizeof l.transactionNumber);
      l.sequence = static_cast<std::uint16_t>(k + 1);
      // On billing the last of the five lines is a service, the other four products; on purchasing
      // all five are products.
      const bool service = !purchasing && k == kLines - 1;
      l.lineKind = service ? 6 : 1;
      records::SetText(l.item, service ? Code("S", i % kServices) : Code("P", (i * 7 + k * 31) % kProducts));
      records::SetText(l.description, "Line");
      records::SetText(l.department, "01");
      // Quantities run 1 to 5, shifting with the transaction: transaction 0's lines have 1, 2, 3,
      // 4 and 5.
      l.quantity = l.secondQuantity = 1 + (i + k) % 5;
      l.salesFraction = 1;
      l.periodKey = h.periodKey;
      // A product line's unit price is 4.75 plus the line index and a service's is 25.00, so
      // transaction 0 on billing has amounts 4.75, 11.50, 20.25, 31.00 and 125.00, a gross of
      // 192.50.
      l.amount = l.quantity * (service ? 25.00 : 4.75 + k);
      if (purchasing) l.purchaseUnitCost = 4.75 + k;
      gross += l.amount;
      l.postedFlag = 'N';
      lines.push_back(Image(l));
    }
    h.grossAmount = gross;
    if (!purchasing) {
      h.taxableAmount = gross;
      // Tax is the whole gross at 6.5%, rounded to cents: 192.50 gives 12.5125, kept as 12.51, for
      // a total of 205.01; purchases keep a zero tax, so their total equals the gross.
      h.tax = NumRound(gross * kTaxRate / 100, 2);
    }
    h.total = NumRound(gross + h.tax, 2);
    h.netToPay = h.total;
    headers.push_back(Image(h));
  }
  return c;
}

// ---- The command in this program ----------------------------------------------------------

double QxaPost(bool purchasing) {
  // Times only the posting command itself, not the check that follows.
  const auto start = std::chrono::steady_clock::now();
  // Argument 1 selects purchasing posting and 0 billing.
  RunBiPoPost(purchasing ? 1 : 0);
  const double seconds = SecondsSince(start);
  // The run posted every transaction: none is left unposted (key 4: the
  // posted flag first).
  BtrvHandle h = 0;
  records::TagBiPoHeader first{};
  // A key of 'N' followed by zeros: the lowest key among unposted headers on key 4.
  char key[255] = {'N'};
  const int file = purchasing ? records::kFilePurchasingHeaders : records::kFileBillingHeaders;
  // Key 4 is chosen before the read, so the get-greater-or-equal runs on the posted-flag order.
  const bool open = BtrvOpen(&h, FilePathGet(file), 0, 0) == 0 && BtrvSetKey(h, 4, -1) == 0;
  // The first header at or past 'N' is either an unposted one or, if none is left, a posted 'Y'
  // one, or end of file when nothing follows.
  const int status = open ? BtrvGetOp(kOpGetGreaterOrEqual, h, key, &first) : -1;
  (void)BtrvClose(h);  // a handle only read: its close has nothing to lose
  // The timing counts only when the check passes; -1 marks a failed or incomplete run to the
  // harness.
  return open && (status == kStatusEndOfFile || (status == kStatusOk && first.postedFlag == 'Y')) ? seconds : -1;
}

// ---- Raw SQLite: the same record work -------------------------------------------------------

std::vector<int> RawFiles(bool purchasing) {
  // The files the raw run loads and touches; billing adds services, tax codes and sales history to
  // the purchasing set, twelve files against nine.
  if (purchasing)
    return {records::kFilePurchasingHeaders, records::kFilePurchasingLines, records::kFileVendors,
            records::kFileProducts, records::kFileTranSequences, records::kFileInventoryTransactions,
            records::kFileGLHeaders, records::kFileGLLines, records::kFileGLAccounts};
  return {records::kFileBillingHeaders, records::kFileBillingLines, records::kFileCustomers, records::kFileProducts,
          records::kFileServices, records::kFileTaxCodes, records::kFileTranSequences,
          records::kFileInventoryTransactions, records::kFileSalesHistory, records::kFileGLHeaders,
          records::kFileGLLines, records::kFileGLAccounts};
}

// Walks March's headers in date order and posts each through the tables' record operations,
// returning the seconds taken, or -1 when a record is missing, a transaction goes unposted or an
// account booked to is not on file.
double RawPost(const std::string& path, int n, bool purchasing) {
  sqlite3* db = OpenForRun(path);
  const auto start = std::chrono::steady_clock::now();
  long posted = 0;
  bool booked = true;  // every account booked to was on file
  {
    // One table per file in RawFiles; the map owns them and drops them at the end of the inner
    // block, before the database is closed.
    std::map<int, std::unique_ptr<Table>> t;
    for (int f : RawFiles(purchasing)) t[f] = std::make_unique<Table>(db, f, false);
    Table& headers = *t[purchasing ? records::kFilePurchasingHeaders : records::kFileBillingHeaders];
    Table& lines = *t[purchasing ? records::kFilePurchasingLines : records::kFileBillingLines];
    Table& activity = *t[records::kFileInventoryTransactions];
    // The repeatedly rewritten masters are held as records: Find returns a pointer the loop
    // changes in place, and Write stores them when a group ends.
    KeptRecords<records::CustVendRecord> parties(*t[purchasing ? records::kFileVendors : records::kFileCustomers]);
    KeptRecords<records::TagProduct> products(*t[records::kFileProducts]);
    std::unique_ptr<KeptRecords<records::ServiceRecord>> services;
    std::unique_ptr<KeptRecords<records::TaxCode>> taxCodes;
    // Services and tax codes exist only on billing; their pointers stay null on purchasing, which
    // writeGroup checks.
    if (!purchasing) {
      services = std::make_unique<KeptRecords<records::ServiceRecord>>(*t[records::kFileServices]);
      taxCodes = std::make_unique<KeptRecords<records::TaxCode>>(*t[records::kFileTaxCodes]);
    }
    // The run's G/L transaction (March: period entry 2).
    RawBatchGL gl(db, purchasing ? "PO" : "BI", 2);
    // Called by the grouping at each group's end, this writes the records changed in memory since
    // the last group, once each rather than once per transaction.
    auto writeGroup = [&] {
      parties.Write();
      products.Write();
      gl.Write();
      if (services) services->Write();
      if (taxCodes) taxCodes->Write();
    };
    // Book is evaluated before the flag so every booking still runs after one has failed; the flag
    // only records that some account was missing.
    auto book = [&](const char* account, char side, double amount) {
      booked = gl.Book(account, side, amount) && booked;
    };

    // The transactions of March in date order (key 2).
    DateWalk walk(db, headers.name(), "k2", DateMake(2025, 3, 1), DateMake(2025, 3, 31));
    // Reads one transaction's lines in key order through their encoded key 0; the statement is
    // prepared once and rebound per header.
    sqlite3_stmt* linesOf = Prepare(db, ("SELECT position, image FROM " + lines.name() +
                                         " WHERE k0 >= ? AND k0 < ? ORDER BY k0, position")
                                            .c_str());
    // Each transaction is one unit: UnitBegin opens it and UnitEnd closes it, handing writeGroup
    // over for the group's end.
    RawGroups groups(db);
    struct LineAt {
      sqlite3_int64 position;
      records::BiPoLine line;
    };
    std::vector<LineAt> tranLines;
    records::TagBiPoHeader h;
    // Headers come in date order; position is kept so the header can be rewritten where it was
    // read.
    while (walk.Next(&h, sizeof h)) {
      const sqlite3_int64 position = walk.position();
      groups.UnitBegin();
      // A header whose party is not on file stops the whole run with the failure value.
      records::CustVendRecord* party = parties.Find(TextKey(h.custVendCode, 11, true));
      if (party == nullptr) return -1;
      records::BiPoLine bound{};
      // A line's first 16 bytes carry the header's type letter and transaction number, so copying
      // them from the header makes a line image with that key prefix and sequence 0, the lowest
      // line key of the transaction.
      std::memcpy(&bound, &h, 16);
      const auto& key0 = lines.file().keys[0];
      const std::string from = EncodeKey(key0, reinterpret_cast<const std::uint8_t*>(&bound));
      // With the highest sequence, and a 0xff byte after the encoded key, the upper bound sorts
      // above every line key of this transaction and below the next one's.
      bound.sequence = 0xFFFF;
      const std::string to = EncodeKey(key0, reinterpret_cast<const std::uint8_t*>(&bound)) + "\xff";
      Bind(linesOf, 1, from);
      Bind(linesOf, 2, to);
      tranLines.clear();
      while (sqlite3_step(linesOf) == SQLITE_ROW) {
        // Each line's position goes with its image so its posted flag can be rewritten in place.
        LineAt l{sqlite3_column_int64(linesOf, 0), {}};
        std::memcpy(&l.line, sqlite3_column_blob(linesOf, 1), sizeof l.line);
        tranLines.push_back(l);
      }
      // The reset frees the statement for the next header's bindings.
      sqlite3_reset(linesOf);

      double cost = 0, amount = 0;
      for (LineAt& l : tranLines) {
        // Product lines move stock and add an activity record; other lines count as service lines
        // and only add to the service's sales.
        if (l.line.IsProductLine()) {
          records::TagProduct* p = products.Find(TextKey(l.line.item, 15, true));
          if (p == nullptr) return -1;
          records::InventoryTransaction a{};
          std::memcpy(a.productCode, l.line.item, sizeof a.productCode);
          // The activity number is drawn from the "IT" sequence and written right-aligned in ten
          // characters.
          std::snprintf(a.transactionNumber, sizeof a.transactionNumber, "%10d", gl.Draw("IT"));
          a.postedFlag = 'Y';
          a.date = h.date;
          // A purchase adds quantity and value at the line's cost and sets last cost to the unit
          // cost, amount over quantity: 3 units for 20.25 give 6.7500.
          if (purchasing) {
            p->quantityOnHand += l.line.quantity;
            p->valueOnHand = NumRound(p->valueOnHand + l.line.amount, 2);
            p->lastCost = NumRound(l.line.amount / l.line.quantity, 4);
            a.quantity = l.line.quantity;
            a.extendedAmount = l.line.amount;
          } else {
            // A sale costs the line at average cost: 3 units of a product costing 5.00 cost 15.00,
            // taken off value and added to cost of sales, while the line's amount goes to sales
            // dollars.
            const double c = NumRound(p->averageCost * l.line.quantity, 2);
            p->quantityOnHand -= l.line.quantity;
            // The second quantity is held at zero or above, unlike the first.
            p->secondQuantityOnHand = std::max(0.0, p->secondQuantityOnHand - l.line.quantity);
            p->valueOnHand = NumRound(p->valueOnHand - c, 2);
            // Slot 2 of the period totals is March, the period entry the G/L batch uses.
            p->salesDollars[2] = NumRound(p->salesDollars[2] + l.line.amount, 2);
            p->costOfSales[2] = NumRound(p->costOfSales[2] + c, 2);
            a.quantity = -l.line.quantity;
            a.extendedAmount = -c;
            l.line.extendedCost = c;
            cost += c;
          }
          // Purchases record positive quantity and amount, sales negative quantity and cost, so an
          // activity's sign gives its direction.
          activity.Insert(&a);
        } else {
          // Only billing has service lines, so services is set whenever this branch runs.
          records::ServiceRecord* s = services->Find(TextKey(l.line.item, 15, true));
          if (s == nullptr) return -1;
          s->salesDollars[2] = NumRound(s->salesDollars[2] + l.line.amount, 2);
        }
        amount += l.line.amount;
        // Every billing line, product or service, gets a sales history record keyed by transaction
        // and sequence.
        if (!purchasing) {
          records::SalesHistory s{};
          s.typeLetter = 'I';
          std::memcpy(s.transactionNumber, h.transactionNumber, sizeof s.transactionNumber);
          s.sequence = l.line.sequence;
          s.amount = l.line.amount;
          s.date = h.date;
          t[records::kFileSalesHistory]->Insert(&s);
        }
        // Rewrite receives the line as read and as changed.
        const records::BiPoLine read = l.line;
        l.line.postedFlag = 'Y';
        lines.Rewrite(l.position, &read, &l.line);
      }
      // Purchases debit inventory with the lines' amount and credit payables with the total; with
      // no tax the two are equal, 111.25 each for transaction 0.
      if (purchasing) {
        book("1300", 'D', amount);
        book("2000", 'C', h.total);
        party->balance = NumRound(party->balance + h.total, 2);
      } else {
        // Billing books five sides that balance: for transaction 0 with cost c, credits 12.51 + c
        // + 192.50 match debits 205.01 + c.
        records::TaxCode* tax = taxCodes->Find(TextKey(h.taxCode, 6, true));
        if (tax == nullptr) return -1;
        tax->billingTax[2] = NumRound(tax->billingTax[2] + h.tax, 2);
        book("2300", 'C', h.tax);
        book("1100", 'D', h.total);
        book("1300", 'C', cost);
        book("4000", 'C', amount);
        book("5000", 'D', cost);
        party->balance = NumRound(party->balance + h.total, 2);
      }
      // As for lines, the header is rewritten from its read image to the posted one, with its cost
      // of goods.
      const records::TagBiPoHeader read = h;
      h.postedFlag = 'Y';
      h.costOfGoods = cost;
      headers.Rewrite(position, &read, &h);
      // Ends this transaction's unit; at a group boundary the grouping commits after writeGroup
      // has stored the kept records.
      groups.UnitEnd(writeGroup);
      ++posted;
    }
    // Stores and commits whatever the last, partial group changed.
    groups.End(writeGroup);
    sqlite3_finalize(linesOf);
  }
  const double seconds = SecondsSince(start);
  sqlite3_close(db);
  // Every header must have been walked and every booking found its account for the timing to
  // count.
  return posted == n && booked ? seconds : -1;
}

// ---- The set-based floor --------------------------------------------------------------------

void FloorLoad(const std::string& path, const fixture::CompanyImage& c, bool purchasing) {
  // The floor has its own database of plain columns, built fresh and filled inside one
  // transaction.
  sqlite3* db = OpenFresh(path);
  // Headers get a date index for the period filter; lines' primary key covers a transaction's
  // lines; activity takes its number from SQLite's row id.
  Exec(db,
       "CREATE TABLE headers(number TEXT PRIMARY KEY, date INTEGER, party TEXT, tax REAL, total REAL,"
       " cost REAL, posted TEXT);"
       "CREATE INDEX headers_date ON headers(date);"
       "CREATE TABLE lines(number TEXT, sequence INTEGER, item TEXT, product INTEGER, quantity REAL,"
       " amount REAL, cost REAL, posted TEXT, PRIMARY KEY(number, sequence));"
       "CREATE TABLE products(code TEXT PRIMARY KEY, average REAL, quantity REAL, value REAL, sales REAL,"
       " costs REAL, last REAL);"
       "CREATE TABLE services(code TEXT PRIMARY KEY, sales REAL);"
       "CREATE TABLE parties(code TEXT PRIMARY KEY, balance REAL);"
       "CREATE TABLE taxes(code TEXT PRIMARY KEY, total REAL);"
       "CREATE TABLE accounts(code TEXT PRIMARY KEY, balance REAL, march REAL);"
       "CREATE TABLE activity(number INTEGER PRIMARY KEY, product TEXT, date INTEGER, quantity REAL,"
       " amount REAL);"
       "CREATE INDEX activity_product ON activity(product, date);"
       "CREATE TABLE history(number TEXT, sequence INTEGER, date INTEGER, amount REAL);"
       "CREATE INDEX history_key ON history(number, sequence);"
       "BEGIN");
  // Runs one insert per record image of a file, binding each image with the given lambda; a file
  // absent from the company inserts nothing.
  auto each = [&](int file, const char* sql, auto bind) {
    const auto it = c.files.find(file);
    if (it == c.files.end()) return;
    sqlite3_stmt* st = Prepare(db, sql);
    for (const Bytes& image : it->second) {
      bind(st, image.data());
      StepReset(st);
    }
    sqlite3_finalize(st);
  };
  // Headers start with zero cost and unposted; number, date, party, tax and total are all the
  // posting reads from them.
  each(purchasing ? records::kFilePurchasingHeaders : records::kFileBillingHeaders,
       "INSERT INTO headers VALUES(?, ?, ?, ?, ?, 0, 'N')", [](sqlite3_stmt* st, const std::uint8_t* p) {
         records::TagBiPoHeader h;
         std::memcpy(&h, p, sizeof h);
         Bind(st, 1, TextKey(h.transactionNumber, 11, false));
         sqlite3_bind_int(st, 2, h.date);
         Bind(st, 3, TextKey(h.custVendCode, 11, true));
         sqlite3_bind_double(st, 4, h.tax);
         sqlite3_bind_double(st, 5, h.total);
       });
  each(purchasing ? records::kFilePurchasingLines : records::kFileBillingLines,
       "INSERT INTO lines VALUES(?, ?, ?, ?, ?, ?, 0, 'N')", [](sqlite3_stmt* st, const std::uint8_t* p) {
         records::BiPoLine l;
         std::memcpy(&l, p, sizeof l);
         Bind(st, 1, TextKey(l.transactionNumber, 11, false));
         sqlite3_bind_int(st, 2, l.sequence);
         Bind(st, 3, TextKey(l.item, 15, true));
         sqlite3_bind_int(st, 4, l.IsProductLine() ? 1 : 0);
         sqlite3_bind_double(st, 5, l.quantity);
         sqlite3_bind_double(st, 6, l.amount);
       });
  each(records::kFileProducts, "INSERT INTO products VALUES(?, ?, ?, ?, 0, 0, ?)",
       [](sqlite3_stmt* st, const std::uint8_t* p) {
         records::TagProduct r;
         std::memcpy(&r, p, sizeof r);
         Bind(st, 1, TextKey(r.number, 15, true));
         sqlite3_bind_double(st, 2, r.averageCost);
         sqlite3_bind_double(st, 3, r.quantityOnHand);
         sqlite3_bind_double(st, 4, r.valueOnHand);
         sqlite3_bind_double(st, 5, r.lastCost);
       });
  each(records::kFileServices, "INSERT INTO services VALUES(?, 0)", [](sqlite3_stmt* st, const std::uint8_t* p) {
    records::ServiceRecord r;
    std::memcpy(&r, p, sizeof r);
    Bind(st, 1, TextKey(r.code, 15, true));
  });
  each(purchasing ? records::kFileVendors : records::kFileCustomers, "INSERT INTO parties VALUES(?, ?)",
       [](sqlite3_stmt* st, const std::uint8_t* p) {
         records::CustVendRecord r;
         std::memcpy(&r, p, sizeof r);
         Bind(st, 1, TextKey(r.code, 11, true));
         sqlite3_bind_double(st, 2, r.balance);
       });
  each(records::kFileTaxCodes, "INSERT INTO taxes VALUES(?, 0)", [](sqlite3_stmt* st, const std::uint8_t* p) {
    records::TaxCode r;
    std::memcpy(&r, p, sizeof r);
    Bind(st, 1, TextKey(r.code, 6, true));
  });
  // Accounts start with their current balance and nothing yet for March.
  each(records::kFileGLAccounts, "INSERT INTO accounts VALUES(?, ?, 0)", [](sqlite3_stmt* st, const std::uint8_t* p) {
    records::GLAccount r;
    std::memcpy(&r, p, sizeof r);
    Bind(st, 1, TextKey(r.code, 11, true));
    sqlite3_bind_double(st, 2, r.currentBalance);
  });
  // One commit for the whole load keeps the fill to a single journal write.
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

double FloorPost(const std::string& path, int n, bool purchasing) {
  sqlite3* db = OpenForRun(path);
  const auto start = std::chrono::steady_clock::now();
  // Every statement limits itself to March's unposted headers, so the order of statements matters:
  // headers are marked posted last, since marking them earlier would empty the later selections.
  const std::string period = " h.date BETWEEN " + std::to_string(DateMake(2025, 3, 1)) + " AND " +
                             std::to_string(DateMake(2025, 3, 31)) + " AND h.posted = 'N'";
  // Lines joined to their header, with the same filter, for the statements that work per line.
  const std::string ofPeriod = "FROM lines l JOIN headers h ON h.number = l.number WHERE" + period;
  // IMMEDIATE takes the write lock at the start, so no statement of the script waits for it
  // midway.
  std::string sql = "BEGIN IMMEDIATE;";
  if (purchasing) {
    sql += "INSERT INTO activity(product, date, quantity, amount) SELECT l.item, h.date, l.quantity, l.amount " +
           ofPeriod + " AND l.product = 1;"
           "UPDATE products SET quantity = quantity + d.q, value = round(value + d.a, 2), last = d.last"
           " FROM (SELECT l.item AS item, total(l.quantity) AS q, total(l.amount) AS a,"
           "       round(max(l.amount / l.quantity), 4) AS last " + ofPeriod + " GROUP BY l.item) AS d"
           " WHERE products.code = d.item;"
           "UPDATE parties SET balance = round(balance + d.t, 2) FROM (SELECT party, total(total) AS t"
           " FROM headers h WHERE" + period + " GROUP BY party) AS d WHERE parties.code = d.party;"
           "UPDATE accounts SET balance = round(balance + d.a, 2), march = round(march + d.a, 2) FROM"
           " (SELECT 'I' AS k, total(l.amount) AS a " + ofPeriod + ") AS d WHERE accounts.code IN ('1300', '2000');";
  } else {
    // Line costs come first, average cost times quantity rounded to cents, because the activity,
    // product, header and account statements after it all read them; total() returns 0.0 for empty
    // sets where sum() would give NULL.
    sql += "UPDATE lines SET cost = round((SELECT p.average FROM products p WHERE p.code = lines.item) * quantity, 2)"
           " WHERE product = 1 AND number IN (SELECT number FROM headers h WHERE" + period + ");"
           "INSERT INTO activity(product, date, quantity, amount) SELECT l.item, h.date, -l.quantity, -l.cost " +
           ofPeriod + " AND l.product = 1;"
           "INSERT INTO history SELECT l.number, l.sequence, h.date, l.amount " + ofPeriod + ";"
           "UPDATE products SET quantity = quantity - d.q, value = round(value - d.c, 2),"
           " sales = round(sales + d.a, 2), costs = round(costs + d.c, 2)"
           " FROM (SELECT l.item AS item, total(l.quantity) AS q, total(l.cost) AS c, total(l.amount) AS a " +
           ofPeriod + " AND l.product = 1 GROUP BY l.item) AS d WHERE products.code = d.item;"
           "UPDATE services SET sales = round(sales + d.a, 2) FROM (SELECT l.item AS item, total(l.amount) AS a " +
           ofPeriod + " AND l.product = 0 GROUP BY l.item) AS d WHERE services.code = d.item;"
           "UPDATE parties SET balance = round(balance + d.t, 2) FROM (SELECT party, total(total) AS t"
           " FROM headers h WHERE" + period + " GROUP BY party) AS d WHERE parties.code = d.party;"
           "UPDATE taxes SET total = round(total + (SELECT total(tax) FROM headers h WHERE" + period + "), 2);"
           "UPDATE headers SET cost = (SELECT total(cost) FROM lines l WHERE l.number = headers.number)"
           " WHERE number IN (SELECT number FROM headers h WHERE" + period + ");"
           "UPDATE accounts SET balance = round(balance + d.a, 2), march = round(march + d.a, 2) FROM"
           " (SELECT total(l.cost) AS a " + ofPeriod + ") AS d WHERE accounts.code IN ('1300', '5000');"
           "UPDATE accounts SET balance = round(balance + d.a, 2), march = round(march + d.a, 2) FROM"
           " (SELECT total(total) AS a FROM headers h WHERE" + period + ") AS d WHERE accounts.code = '1100';";
  }
  // Lines are marked before headers because their selection reads the headers' posted flag, which
  // the second statement then sets.
  sql += "UPDATE lines SET posted = 'Y' WHERE number IN (SELECT number FROM headers h WHERE" + period + ");"
         "UPDATE headers SET posted = 'Y' WHERE number IN (SELECT number FROM headers h WHERE" + period + ");";
  Exec(db, sql.c_str());
  // sqlite3_changes reports the last statement of the script, the header update, so this is the
  // count of headers posted.
  const int marked = sqlite3_changes(db);
  Exec(db, "COMMIT");
  const double seconds = SecondsSince(start);
  sqlite3_close(db);
  // The timing counts only when exactly n headers were marked.
  return marked == n ? seconds : -1;
}

// Describes one run of a side and date order for the harness: for example "billing-random",
// command 325, keyed F10 then Enter, dated March 31, 2025.
PostingBench Bench(bool purchasing, const std::string& order) {
  PostingBench b;
  b.label = std::string(purchasing ? "purchasing-" : "billing-") + order;
  b.order = order;
  b.unit = purchasing ? "purchase" : "invoice";
  b.command = purchasing ? 324 : 325;
  b.keys = "F10 Enter";
  b.today = "2025-03-31";
  b.todayDate = DateMake(2025, 3, 31);
  // The harness builds the company at each size n from the generator above.
  b.company = [purchasing](int n) { return Company(n, purchasing); };
  // The summary text the command is expected to show, such as "2000 transactions posted." for
  // 2000.
  b.summary = [](int n) { return std::to_string(n) + " transactions posted."; };
  b.inProcess = [purchasing](const std::string&, int) { return QxaPost(purchasing); };
  // Two raw runs: "raw" loads the record files of RawFiles and posts record by record, "floor"
  // loads its plain tables and posts set-based; each load takes the company image and each post
  // the count to check.
  b.raws = {{"raw", [purchasing](const std::string& path, const fixture::CompanyImage& c) { LoadRecordFiles(path, c, RawFiles(purchasing)); },
             [purchasing](const std::string& path, int n) { return RawPost(path, n, purchasing); }},
            {"floor", [purchasing](const std::string& path, const fixture::CompanyImage& c) { FloorLoad(path, c, purchasing); },
             [purchasing](const std::string& path, int n) { return FloorPost(path, n, purchasing); }}};
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<PostingBench> benches;
  // Billing and purchasing benches for each order chosen in the environment, billing first.
  for (const std::string& order : DatedOrdersFromEnv()) {
    benches.push_back(Bench(false, order));
    benches.push_back(Bench(true, order));
  }
  // Sizes come from QX_BENCH_INVOICES, 2000 and 20000 unless set.
  const int result = RunSizedBenches(argc, argv, "bipo-posting-bench", benches, "QX_BENCH_INVOICES", "2000,20000");
  // Each order adds two benches, so more than two means more than one order and a comparison
  // across orders is printed.
  if (benches.size() > 2) PrintOrders({"cmd", "qxa", "raw", "floor"}, {"raw", "floor"});
  return result;
}
