// The sample company's transactions of the current period: something to
// print and post in every ledger that has a journal or a posting run, and
// the cash, which comes posted (cash posting is not part of this system, and
// the month could not be closed with cash waiting for it).  All are dated in
// the current period, up to today.  The small company's transactions are the
// cases a new user meets (an invoice with freight, a cash sale, a return, a
// receipt with a discount, a check to print, a deleted entry); a scaled
// company adds generic ones of the same kinds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <fmt/format.h>

#include "builder.h"
#include "daynumber.h"
#include "records/transactions.h"

namespace sample {
namespace {

// How a scaled company shares its transactions among the ledgers, in percent.
struct Share {
  // Shares that sum to 100; each count is n times its share divided by 100 and rounded down, and
  // the general ledger takes whatever is left, so the counts always add up to n. With n = 37:
  // receivables and payables 3 each, cash 5, billing 7, purchasing 3, inventory and assembly 1
  // each, which leaves 14 general-ledger transactions, not the 9 that a 25 percent share would
  // give.
  int gl = 25, receivables = 10, payables = 10, cash = 15, billing = 20, purchasing = 10,
      inventory = 5, assembly = 5;
};

// One line of a billing or purchasing document before it is written.
struct DocLine {
  // The line kinds this file writes: 1 for a product, 4 for a priced code (the freight line) and 6
  // for a service.
  int kind = 1;            // 1 product, 4 priced code, 6 service
  std::string item;        // product, code or service
  std::string description;
  std::string department;
  // Products are counted in stock units, not sales or purchase units. A box of twelve sold once is
  // 12 here.
  double quantity = 0;     // stock units (products), hours or units (services)
  double amount = 0;
  // Set only by AddPurchasingTransaction; billing lines leave it at 0.
  double unitCost = 0;     // purchasing: cost per purchase unit
  // The product's salesFactor; it stays 1 for service and freight lines.
  int salesFraction = 1;
  // The number of a purchase-order line that a receipt fills; 0 means none, and then the field is
  // not written.
  std::int32_t receiptLink = 0;
};

}  // namespace

// ---- Entry -------------------------------------------------------------------------------

void Builder::AddUnpostedTransactions() {
  // The small company's counts. Each fixed case or template gets one call: six journal entries,
  // five cash kinds, five billing and four purchasing templates, and the first four inventory
  // templates. The last two inventory templates are added at the end.
  int gl = 6, receivables = 4, payables = 3, cash = 5, billing = 5, purchasing = 4, inventory = 4,
      assembly = 2;
  // A nonzero option asks for a scaled company of about that many transactions, shared out as
  // Share gives.
  if (options_.transactions) {
    const Share share;
    const int n = options_.transactions;
    receivables = n * share.receivables / 100;
    payables = n * share.payables / 100;
    cash = n * share.cash / 100;
    billing = n * share.billing / 100;
    purchasing = n * share.purchasing / 100;
    inventory = n * share.inventory / 100;
    assembly = n * share.assembly / 100;
    // The general ledger takes the remainder, so rounding down in the other ledgers never loses a
    // transaction.
    gl = n - receivables - payables - cash - billing - purchasing - inventory - assembly;
  }
  // The order of these calls fixes which random numbers each transaction draws. Reordering them
  // changes every amount and date that follows.
  for (int i = 0; i < gl; ++i) AddGLTransaction(i);
  for (int i = 0; i < receivables; ++i) AddRecPayTransaction(true, i);
  for (int i = 0; i < payables; ++i) AddRecPayTransaction(false, i);
  // Cash pays only the open invoices of the posted history (receivableItems_ and payableItems_).
  // The invoices entered just above are never paid here.
  for (int i = 0; i < cash; ++i) AddCashTransaction(i);
  // A scaled company keeps to the number of transactions asked.
  if (!options_.transactions) AddPayrollBankAndUnnumberedReceipt();
  AddPurchaseOrders();
  for (int i = 0; i < billing; ++i) AddBillingTransaction(i);
  for (int i = 0; i < purchasing; ++i) AddPurchasingTransaction(i);
  for (int i = 0; i < inventory; ++i) AddInventoryAdjustment(i);
  for (int i = 0; i < assembly; ++i) AddAssembly(i);
  // Must follow billing, purchasing and assembly, because it reads their records back to find the
  // products they move.
  AddPhysicalCounts();
  // The small company's last adjustments come after everything else, so that
  // the records made before them keep their dates and amounts.
  if (!options_.transactions) {
    // Templates 4 and 5: samples taken out, and a found quantity entered twice.
    AddInventoryAdjustment(4);
    AddInventoryAdjustment(5);
  }
}

// ---- General ledger ---------------------------------------------------------------------

void Builder::AddGLTransaction(int index) {
  // Each call takes the next number of the GJ journal's sequence, so entries are numbered in the
  // order they are made.
  const long number = NextNumber("GJ");
  const std::int32_t date = PeriodDay();
  struct Line {
    const char* account;
    const char* description;
    char side;
    double amount;
  };
  std::vector<Line> lines;
  // The other flags are set after the switch, so that every case gets them, the deleted entry
  // included.
  Json header{{"journalCode", "GJ"}, {"transactionNumber", TranNo(number)}, {"date", DateText(date)}};
  switch (index) {
    case 0:
      header["reference"] = "Depreciation";
      lines = {{acct::kDepreciationExpense, "Monthly depreciation", 'D', 350.00},
               {acct::kDepreciation, "Monthly depreciation", 'C', 350.00}};
      break;
    case 1:
      header["reference"] = "Insurance";
      lines = {{acct::kInsurance, "Insurance expired", 'D', 250.00},
               {acct::kPrepaid, "Insurance expired", 'C', 250.00}};
      break;
    case 2: {
      const double wages = random_.Amount(3800, 4600);
      header["reference"] = "Payroll accrual";
      lines = {{acct::kWages, "Wages earned, not paid", 'D', wages},
               {acct::kAccrued, "Wages earned, not paid", 'C', wages}};
      break;
    }
    case 3: {
      // A check written from the journal: posting also enters it in the
      // check register.
      const double postage = random_.Amount(40, 90), fee = random_.Amount(10, 25);
      // This reference and the credit line name the same check number as the hand-written check
      // that posting enters in the register.
      header["reference"] = "Check 3140";
      header["checkFlag"] = "Y";
      lines = {{acct::kOfficeSupplies, "Postage", 'D', postage},
               {acct::kBankCharges, "Wire fee", 'D', fee},
               {acct::kCash, "Check 3140", 'C', Cents(postage + fee)}};
      break;
    }
    // Only a header is written and no lines, so the deleted entry carries no amounts.
    case 4:
      // Deleted in entry: printed as a deleted entry, marked by posting.
      header["reference"] = "DELETED";
      break;
    case 5: {
      const double amount = random_.Amount(400, 900);
      header["reference"] = "Ad campaign";
      lines = {{acct::kAdvertising, "Spring campaign", 'D', amount},
               {acct::kAccrued, "Spring campaign", 'C', amount}};
      break;
    }
    // Scaled entries from index 6 on: one random expense account is debited and accrued expenses
    // credited.
    default: {
      const char* kExpenses[] = {acct::kUtilities, acct::kOfficeSupplies, acct::kProfessionalFees,
                                 acct::kAdvertising, acct::kBankCharges};
      // Between(0, 4) covers exactly the five accounts of the array.
      const char* account = kExpenses[random_.Between(0, 4)];
      const double amount = random_.Amount(20, 1500);
      header["reference"] = "Accrual";
      lines = {{account, "Expense accrued", 'D', amount}, {acct::kAccrued, "Expense accrued", 'C', amount}};
      break;
    }
  }
  header["postedFlag"] = "N";
  header["sourceFlag"] = "N";
  // Only case 3 sets the flag to "Y" beforehand; every other entry gets "N".
  if (!header.contains("checkFlag")) header["checkFlag"] = "N";
  Add(records::kFileGLHeaders, header);
  // Line numbers start at 1 within each transaction and follow the order of the lines array,
  // debits first.
  int lineNumber = 0;
  for (const Line& l : lines) {
    Add(records::kFileGLLines, Json{{"journalCode", "GJ"},
                                    {"transactionNumber", TranNo(number)},
                                    {"lineNumber", ++lineNumber},
                                    {"account", l.account},
                                    {"description", l.description},
                                    {"side", std::string(1, l.side)},
                                    {"amount", l.amount},
                                    {"date", DateText(date)}});
  }
}

// ---- Receivables and payables ------------------------------------------------------------

std::string Builder::FreeInvoice(bool receivables, const std::string& party, const std::string& wanted) {
  // An invoice number is at most 11 characters: the letters replace the
  // last ones of a number that long.
  constexpr std::size_t kInvoiceWidth = 11;
  // Invoice numbers are unique per ledger and party; the same number may recur for another party
  // or in the other ledger.
  std::string invoice = wanted;
  // The suffixes run A to Z, then A1 to Z1, A2 and so on. For wanted "24001" already taken: try 0
  // gives "24001A"; if that is taken too, "24001B"; try 26 gives "24001A1". A number 11 characters
  // long loses its last characters to the suffix, so the result never exceeds 11.
  for (int tries = 0; invoicesTaken_.count({receivables, party, invoice}); ++tries) {
    const std::string suffix =
        std::string(1, static_cast<char>('A' + tries % 26)) + (tries >= 26 ? std::to_string(tries / 26) : "");
    invoice = wanted.substr(0, kInvoiceWidth - suffix.size()) + suffix;
  }
  // The number returned is reserved at once, so a later call for the same party and ledger never
  // returns it again.
  TakeInvoice(receivables, party, invoice);
  return invoice;
}

void Builder::TakeInvoice(bool receivables, const std::string& party, const std::string& invoice) {
  // Inserting into a set: marking the same invoice twice leaves one entry.
  invoicesTaken_.insert({receivables, party, invoice});
}

// `invoice` is both input and output: the caller gets back the free number actually used, which
// may carry a suffix. Returns the item number that OpenItemLine took, for the transaction to link
// to.
std::int32_t Builder::AddEnteredOpenItem(bool receivables, const Party& party, std::string& invoice,
                                         char lineType, double amount, std::int32_t date) {
  invoice = FreeInvoice(receivables, party.code, invoice);
  const Terms& terms = TermsOf(party.terms);
  // Entered with its transaction and not yet posted (status 'N'): posting
  // brings it into the customer's or vendor's balance.
  const Json line = OpenItemLine(party, invoice, date, lineType, amount, date, 0, "Entered", 'N');
  // OpenItemLine drew the number from nextItemNumber_; reading it back links the transaction to
  // this exact line.
  const std::int32_t item = line["itemNumber"].get<std::int32_t>();
  Add(receivables ? records::kFileReceivablesOpenInvoices : records::kFilePayablesOpenInvoices, line);
  const bool raises = RaisesBalance(receivables, lineType);
  // One header per invoice. A line that raises the balance (an invoice) records its amount; a line
  // that lowers it records amount 0, and its balance is LineEffect's reduced figure.
  Add(receivables ? records::kFileReceivablesOpenInvoiceHeaders : records::kFilePayablesOpenInvoiceHeaders,
      Json{{"code", party.code},
           {"invoiceNumber", invoice},
           {"invoiceDate", DateText(date)},
           {"dueDate", DateText(date + terms.dueDays)},
           {"amount", raises ? amount : 0.0},
           {"balance", LineEffect(receivables, lineType, amount, 0)}});
  return item;
}

// Makes one receivables or payables transaction: an open-invoice line and its header, the
// transaction header, and two detail lines of equal amount, one debit and one credit.
void Builder::AddRecPayTransaction(bool receivables, int index) {
  const std::string ledger = receivables ? "AR" : "AP";
  std::vector<Party>& parties = receivables ? customers_ : vendors_;
  std::vector<Party*> eligible;
  for (Party& p : parties) {
    // Accounts of type 'C' (the cash-sale customers) are left out; they get no invoices on
    // account.
    if (p.accountType != 'C') eligible.push_back(&p);
  }
  // With no eligible party, nothing is written and no transaction number is taken.
  if (eligible.empty()) return;
  // Parties are taken in turn by index, wrapping around. With 3 eligible vendors, index 4 picks
  // the second.
  Party& party = *eligible[static_cast<std::size_t>(index) % eligible.size()];
  const long number = NextNumber(ledger);
  const std::int32_t date = PeriodDay();

  char type = 'I';
  double amount = random_.Amount(150, 1800);
  std::string debit, credit, description;
  if (receivables) {
    // Cycles through four cases: indexes 0 and 3 are invoices, 1 a fixed 25.00 late fee (a debit)
    // and 2 a credit allowance. The scaled company repeats the same cycle.
    switch (index % 4) {
      case 1:
        type = 'D';
        amount = 25.00;
        debit = acct::kReceivables, credit = acct::kFinanceCharges, description = "Late payment fee";
        break;
      case 2:
        type = 'C';
        amount = random_.Amount(30, 120);
        debit = acct::kReturns, credit = acct::kReceivables, description = "Allowance for damage";
        break;
      default:
        debit = acct::kReceivables, credit = acct::kServiceSales, description = "Consulting services";
        break;
    }
  } else {
    // Vendors with one of three known codes are charged to their expense account; any other
    // vendor's invoice goes to office supplies.
    const std::string account = party.code == "RIVERPROP" ? acct::kRent
                                : party.code == "CITYUTIL" ? acct::kUtilities
                                : party.code == "BYTEWISE" ? acct::kProfessionalFees
                                                           : acct::kOfficeSupplies;
    // Rent keeps a fixed amount; the random amount drawn above is discarded, but it still uses up
    // a draw from the sequence.
    if (party.code == "RIVERPROP") amount = 2500.00;
    debit = account, credit = acct::kPayables, description = "Vendor invoice";
  }
  // Customer invoices share nextInvoice_ with billing documents, so their numbers never meet. A
  // vendor's is its first three code letters and 60000 plus the transaction number: RIVERPROP's
  // transaction 12 gives "RIV-60012".
  std::string invoice = receivables ? std::to_string(++nextInvoice_)
                                    : fmt::format("{}-{}", party.code.substr(0, 3), 60000 + number);
  const std::int32_t item = AddEnteredOpenItem(receivables, party, invoice, type, amount, date);
  const Terms& terms = TermsOf(party.terms);

  Json header{{"transactionNumber", TranNo(number)},
              {"custVendCode", party.code},
              {"invoiceNumber", invoice},
              {"reference", type == 'C' ? "Credit" : type == 'D' ? "Debit" : "Invoice"},
              {"typeLetter", std::string(1, type)},
              {"postedFlag", "N"},
              {"date", DateText(date)},
              {"invoiceDate", DateText(date)},
              {"dueDate", DateText(date + terms.dueDays)},
              {"periodKey", PeriodKey(date)},
              {"openItemNumber", item}};
  // Only invoices on terms with a discount show it. 1000.00 on 2 percent terms offers 20.00.
  if (terms.discountPercent > 0 && type == 'I') {
    header["discountAvailable"] = Cents(amount * terms.discountPercent / 100);
  }
  Add(receivables ? records::kFileReceivablesHeaders : records::kFilePayablesHeaders, header);
  // Debit first, then credit, both for the full amount, so the transaction balances.
  for (const auto& [account, side] : {std::pair{debit, 'D'}, std::pair{credit, 'C'}}) {
    Add(receivables ? records::kFileReceivablesDetails : records::kFilePayablesDetails,
        Json{{"ledgerCode", ledger},
             {"transactionNumber", TranNo(number)},
             {"account", account},
             {"description", description},
             {"side", std::string(1, side)},
             {"amount", amount},
             {"date", DateText(date)}});
  }
}

// ---- Cash ------------------------------------------------------------------------------------

void Builder::AddCashTransaction(int index) {
  // Invoices are paid in the order they were made; a cursor per ledger keeps
  // the search short in a large company.
  auto open = [](const OpenItem& o) { return o.balance > 0.005; };
  // Moves the ledger's stored cursor past fully paid invoices. It returns false once none is left
  // open, and that cursor move persists across calls.
  auto advance = [&](std::vector<OpenItem>& items, std::size_t& cursor) {
    while (cursor < items.size() && !open(items[cursor])) ++cursor;
    return cursor < items.size();
  };
  // When every open invoice is paid already, a receipt or a check becomes a
  // payment to G/L accounts.
  int kind = index < 5 ? index : random_.Between(0, 3);
  // With no customer invoice left open, a receipt becomes kind 3; the same happens for a check
  // when no vendor invoice is open.
  if ((kind == 0 || kind == 1) && !advance(receivableItems_, receivableCursor_)) kind = 3;
  if (kind == 2 && !advance(payableItems_, payableCursor_)) kind = 3;
  const bool receipt = kind == 0 || kind == 1;
  const std::string journal = receipt ? "CR" : "CD";
  // CR and CD keep separate sequences, so the kind has to be settled before the number is taken.
  const long number = NextNumber(journal);
  const std::int32_t date = PeriodDay();
  Json header{{"journalCode", journal}, {"transactionNumber", TranNo(number)}, {"bankAccount", acct::kCash}};
  Json lines = Json::array();
  double total = 0, discountTotal = 0;
  CashPosting posting;
  posting.journal = journal;
  posting.bank = acct::kCash;
  posting.date = date;

  // Writes one cash line and adds its amount and discount to the header totals. Only lines with a
  // G/L account feed the posting's distribution; invoice payments are posted through applications
  // instead.
  auto line = [&](const std::string& text, const std::string& account, const std::string& invoice,
                  char side, double amount, double discount, double invoiceAmount) {
    Json l{{"journalCode", journal}, {"transactionNumber", TranNo(number)}, {"text", text}};
    if (!account.empty()) l["glAccount"] = account;
    if (!invoice.empty()) l["invoiceNumber"] = invoice;
    l["side"] = std::string(1, side);
    l["amount"] = amount;
    if (discount != 0) l["discount"] = discount;
    if (invoiceAmount != 0) l["invoiceAmount"] = invoiceAmount;
    lines.push_back(std::move(l));
    total += amount;
    discountTotal += discount;
    if (!account.empty()) posting.distributionLines.emplace_back(account, amount);
  };
  // Pays the next open invoices of one party.  With `withDiscount`, a party
  // whose terms give a discount is preferred, among the next few hundred.
  auto applyTo = [&](std::vector<OpenItem>& items, std::size_t cursor, std::vector<Party>& parties,
                     int invoices, bool withDiscount, char side) -> Party* {
    // The cursor is taken by value, so the preferred search below never moves the ledger's stored
    // cursor. The advance call above has left it at an open invoice.
    std::size_t first = cursor;
    if (withDiscount) {
      for (std::size_t i = cursor; i < items.size() && i < cursor + 500; ++i) {
        // Looks for the first open invoice, among the next 500, whose party's terms give a
        // discount; without a find it pays the invoice at the cursor.
        if (open(items[i]) && TermsOf(FindParty(parties, items[i].party)->terms).discountPercent > 0) {
          first = i;
          break;
        }
      }
    }
    Party* party = FindParty(parties, items[first].party);
    const Terms& terms = TermsOf(party->terms);
    // A party's invoices follow each other in the list.
    for (std::size_t i = first; i < items.size() && invoices > 0 && items[i].party == party->code; ++i) {
      OpenItem& item = items[i];
      if (!open(item)) continue;
      // A 500.00 balance on 2 percent terms takes a 10.00 discount and pays 490.00; the line
      // carries 490.00 paid, 10.00 discount and the 500.00 invoice amount.
      const double discount = withDiscount && terms.discountPercent > 0 ? Cents(item.balance * terms.discountPercent / 100) : 0;
      const double paid = Cents(item.balance - discount);
      line("Payment", "", item.invoiceNumber, side, paid, discount, item.balance);
      posting.applications.push_back({item.invoiceNumber, item.invoiceDate, paid, discount});
      // Paying the item in full makes it closed for the open test, so later transactions skip it.
      item.balance = 0;
      --invoices;
    }
    return party;
  };

  Party* party = nullptr;
  switch (kind) {
    case 0:
    case 1:
      // Kind 0 pays up to two invoices of one customer with no discount; kind 1 pays one,
      // preferring a customer whose terms give a discount.
      party = applyTo(receivableItems_, receivableCursor_, customers_, kind == 0 ? 2 : 1, kind == 1, 'R');
      // The deposit number is "D" followed by the transaction number, e.g. "D7".
      header["depositNumber"] = fmt::format("D{}", number);
      header["reference"] = "Deposit";
      header["paidToCode"] = party->code;
      header["side"] = "R";
      header["typeLetter"] = "D";
      header["paidToType"] = "C";
      header["distribution"] = "R";
      header["payeeName"] = party->name;
      break;
    case 2:
      // A check to print: type 'C', not yet printed.
      party = applyTo(payableItems_, payableCursor_, vendors_, 1, false, 'P');
      header["reference"] = "Payment";
      header["paidToCode"] = party->code;
      header["side"] = "P";
      header["typeLetter"] = "C";
      header["paidToType"] = "V";
      header["distribution"] = "P";
      header["payeeName"] = party->name;
      break;
    case 3:
      // A payment straight to G/L accounts, by hand-written check.
      line("Postage", acct::kOfficeSupplies, "", 'P', random_.Amount(30, 80), 0, 0);
      line("Bank service fee", acct::kBankCharges, "", 'P', random_.Amount(10, 30), 0, 0);
      // A check number from 3150 to 3249: transaction 23 gets "3173".
      header["depositNumber"] = std::to_string(3150 + number % 100);
      header["reference"] = "Petty cash";
      header["paidToCode"] = acct::kOfficeSupplies;
      header["side"] = "P";
      header["typeLetter"] = "M";
      header["paidToType"] = "G";
      header["distribution"] = "G";
      header["payeeName"] = "Port Alden Post Office";
      break;
    // Kind 4, the deleted entry: no lines, so its amount is 0 and no party is named.
    default:
      // Deleted in entry.
      header["reference"] = "DELETED";
      header["side"] = "R";
      header["typeLetter"] = "D";
      header["paidToType"] = "C";
      header["distribution"] = "R";
      break;
  }
  // Posted already, as a deleted one is marked by posting too.
  header["postedFlag"] = "Y";
  header["date"] = DateText(date);
  header["periodKey"] = PeriodKey(date);
  header["amount"] = Cents(total);
  if (discountTotal != 0) header["discount"] = Cents(discountTotal);
  Add(records::kFileCashHeaders, header);
  for (const Json& l : lines) Add(records::kFileCashLines, l);
  // The deleted entry stops here and gets no posting, so nothing moves in the books for it.
  if (kind == 4) return;
  posting.transactionNumber = TranNo(number);
  // A check without a number yields "", which PostCashTransactions reads as having no register
  // entry.
  posting.number = header.value("depositNumber", "");
  posting.reference = header["reference"].get<std::string>();
  posting.payee = header["payeeName"].get<std::string>();
  // Stores the first letter, 'R', 'P' or 'G', which selects the branch taken in
  // PostCashTransactions.
  posting.distribution = header["distribution"].get<std::string>()[0];
  if (party) posting.party = party->code;
  posting.amount = Cents(total);
  // Collected here and booked later in PostCashTransactions, which runs after the ledger history
  // has been built.
  cashPostings_.push_back(std::move(posting));
}

// The cash of the payroll bank account, and a receipt not yet put on a
// deposit slip (no deposit number): a transfer in from the operating
// account, the wages paid from it by a hand-written check, and a refund
// received into the operating account.  Fixed amounts and dates, so that
// the transactions drawn at random before stay as they were.
void Builder::AddPayrollBankAndUnnumberedReceipt() {
  struct Cash {
    const char* journal;
    const char* bank;
    const char* number;  // deposit or check number; "" none yet
    char side, type;
    const char* reference;
    const char* payee;
    const char* account;  // the G/L account of its one line
    const char* text;
    double amount;
    int daysBack;
  };
  // One entry each: a transfer into the payroll bank, wages paid from it by check 9001, and a
  // refund with no deposit number, which therefore gets no check-register entry.
  const Cash kCash[] = {
      {"CR", acct::kPayrollCash, "T-0301", 'R', 'D', "Transfer", "Transfer from operating", acct::kCash,
       "Transfer from operating", 6400.00, 12},
      {"CD", acct::kPayrollCash, "9001", 'P', 'M', "Payroll", "Payroll for the first half", acct::kWages,
       "Wages, first half", 6125.40, 11},
      {"CR", acct::kCash, "", 'R', 'D', "Refund", "Harbor Mutual Insurance", acct::kInsurance,
       "Premium refund", 84.50, 3},
  };
  for (const Cash& c : kCash) {
    // Takes the next numbers of the same CR and CD sequences, so these follow the drawn cash
    // transactions in their journals.
    const long number = NextNumber(c.journal);
    // In the current period, as every transaction of the sample.
    const std::int32_t date = std::max(periodStart_, Day(c.daysBack));
    Json header{{"journalCode", c.journal}, {"transactionNumber", TranNo(number)}, {"bankAccount", c.bank},
                {"reference", c.reference}, {"paidToCode", c.account}, {"side", std::string(1, c.side)},
                {"typeLetter", std::string(1, c.type)}, {"paidToType", "G"}, {"distribution", "G"},
                {"payeeName", c.payee}, {"postedFlag", "Y"}, {"date", DateText(date)},
                {"periodKey", PeriodKey(date)}, {"amount", c.amount}};
    // Set only for a non-empty number, so the unnumbered receipt has no depositNumber field.
    if (*c.number) header["depositNumber"] = c.number;
    Add(records::kFileCashHeaders, header);
    Add(records::kFileCashLines, Json{{"journalCode", c.journal}, {"transactionNumber", TranNo(number)},
                                      {"text", c.text}, {"glAccount", c.account},
                                      {"side", std::string(1, c.side)}, {"amount", c.amount}});
    // The posting keeps the default distribution 'G' and an empty party, so it books only the bank
    // and the one account.
    CashPosting posting;
    posting.journal = c.journal;
    posting.transactionNumber = TranNo(number);
    posting.bank = c.bank;
    posting.number = c.number;
    posting.reference = c.reference;
    posting.payee = c.payee;
    posting.date = date;
    posting.amount = c.amount;
    posting.distributionLines.emplace_back(c.account, c.amount);
    cashPostings_.push_back(std::move(posting));
  }
}

// Cash posting as it would have run at the end of the sample's entry: each
// transaction's bank and accounts moved in the current period, the invoices
// it pays settled with their customers and vendors, its deposit or check
// in the check register, and the lines of each cash journal summed into one
// posted G/L transaction, numbered from the journal's sequence and dated
// today, as the other postings of the system write theirs.
void Builder::PostCashTransactions() {
  // The period entry that every booking goes to: March, month 3, books into entry 2.
  const int entry = month_ - 1;  // every cash transaction is dated in the current period
  // Ordered maps keep the output fixed: journals in code order (CD before CR), then accounts and
  // sides in order. Each pair sums amounts as positive values.
  std::map<std::string, std::map<std::pair<std::string, char>, double>> summed;  // journal: account, side
  auto book = [&](const std::string& journal, const std::string& account, double debit) {
    // Amounts that round to zero, such as the 0 discount of an undiscounted payment, book nothing
    // and make no summary line.
    if (Cents(debit) == 0) return;
    Book(account, entry, debit);
    // Debits and credits of one account are summed apart, so the summary transaction keeps both
    // sides.
    summed[journal][{account, debit > 0 ? 'D' : 'C'}] += std::fabs(debit);
  };
  for (const CashPosting& p : cashPostings_) {
    // A receipt debits the bank and credits what it was received for; a
    // payment the other way round.
    const bool receipt = p.journal == "CR";
    // Receipts debit the bank with +amount; payments credit it with -amount. The other lines take
    // the opposite sign.
    const double sign = receipt ? 1 : -1;
    book(p.journal, p.bank, sign * p.amount);
    if (p.distribution == 'G') {
      for (const auto& [account, amount] : p.distributionLines) book(p.journal, account, -sign * amount);
    } else {
      const bool receivables = p.distribution == 'R';
      Party* party = FindParty(receivables ? customers_ : vendors_, p.party);
      for (const CashPosting::Application& a : p.applications) {
        // The invoice is settled by what was paid and the discount taken.
        book(p.journal, receivables ? acct::kReceivables : acct::kPayables, -sign * Cents(a.paid + a.discount));
        book(p.journal, receivables ? acct::kSalesDiscounts : acct::kPurchaseDiscounts, sign * a.discount);
        // Each application also writes the invoice's posted payment line and brings the payment
        // into the party's figures.
        AddPostedPayment(receivables, *party, a, p.date, "Payment");
      }
    }
    // Only transactions with a deposit or check number enter the check register.
    if (p.number.empty()) continue;  // no deposit slip or check number yet
    Json entryRecord{{"bankAccount", p.bank},
                     {"checkNumber", p.number},
                     {"transactionNumber", p.transactionNumber}};
    if (!p.party.empty()) entryRecord["code"] = p.party;
    entryRecord["name"] = p.payee;
    entryRecord["reference"] = p.reference;
    entryRecord["status"] = "O";
    entryRecord["entrySide"] = receipt ? "D" : "C";
    entryRecord["date"] = DateText(p.date);
    entryRecord["amount"] = p.amount;
    entryRecord["kind"] = receipt ? "D" : "H";  // the register's source "CH"
    entryRecord["state"] = "Y";
    Add(records::kFileCheckRegister, entryRecord);
  }
  // One posted G/L transaction for each cash journal that booked anything. NextNumber places it
  // after that journal's entry numbers.
  for (const auto& [journal, lines] : summed) {
    const long number = NextNumber(journal);
    Add(records::kFileGLHeaders, Json{{"journalCode", journal},
                                      {"transactionNumber", TranNo(number)},
                                      {"date", DateText(today_)},
                                      {"postedFlag", "Y"},
                                      {"sourceFlag", "N"},
                                      {"checkFlag", "N"},
                                      {"journalPrinted", DateText(today_)}});
    // Debits numbered from 1, credits from 10000, as posting numbers them.
    int debitLine = 0, creditLine = 9999;
    for (const auto& [accountAndSide, amount] : lines) {
      const auto& [account, side] = accountAndSide;
      Add(records::kFileGLLines, Json{{"journalCode", journal},
                                      {"transactionNumber", TranNo(number)},
                                      {"lineNumber", side == 'D' ? ++debitLine : ++creditLine},
                                      {"account", account},
                                      {"description", "Summary " + journal + " Post"},
                                      {"side", std::string(1, side)},
                                      {"amount", Cents(amount)},
                                      {"date", DateText(today_)}});
    }
  }
}

// Relies on openInvoiceHeaderAt_ knowing the invoice's header record. On failure it sets error_
// and leaves the header as it is, but the line and the party's figures are already written.
void Builder::AddPostedPayment(bool receivables, Party& party, const CashPosting::Application& a,
                               std::int32_t date, const std::string& reference) {
  const int lineFile = receivables ? records::kFileReceivablesOpenInvoices : records::kFilePayablesOpenInvoices;
  const int headerFile =
      receivables ? records::kFileReceivablesOpenInvoiceHeaders : records::kFilePayablesOpenInvoiceHeaders;
  // The payment line is typed 'P' with status 'P' (posted), and its due dates follow the original
  // invoice date.
  Add(lineFile, OpenItemLine(party, a.invoice, a.invoiceDate, 'P', a.paid, date, a.discount, reference, 'P'));
  TakeIntoParty(receivables, 'P', a.paid, a.discount, date, &party);
  // The invoice's header keeps the balance of all its lines.
  const auto at = openInvoiceHeaderAt_.find({headerFile, party.code, a.invoice});
  const records::FileDef* def = records::FindFile(headerFile);
  if (at == openInvoiceHeaderAt_.end() || !def) {
    error_ = fmt::format("sample payment of {} {}: the invoice has no header", party.code, a.invoice);
    return;
  }
  // A reference into the company's stored record, so the re-encoded header replaces it in place.
  std::vector<std::uint8_t>& image = company_->files[headerFile][at->second];
  Json header = fixture::DecodeRecord(*def, image);
  // The payment's LineEffect is taken off the stored balance; by LineEffect's rule, 490.00 paid
  // and a 10.00 discount bring a 500.00 balance to 0.
  header["balance"] = Cents(header.value("balance", 0.0) + LineEffect(receivables, 'P', a.paid, a.discount));
  fixture::FieldProblem problem;
  // When the new balance does not fit the record, error_ carries the field and the reason.
  if (!fixture::EncodeRecord(*def, header, &image, &problem))
    error_ = fmt::format("sample open-invoice header refused: {}: {}", problem.field, problem.message);
}

// ---- Billing and purchasing ---------------------------------------------------------------

void Builder::AddPurchaseOrders() {
  struct OrderLine {
    const char* product;
    double quantity;
  };
  const struct {
    const char* vendor;
    std::vector<OrderLine> lines;
  } kOrders[] = {{"HARDLINE", {{"DRL-18V", 6}, {"SCR-ASST-200", 12}}}, {"CLEANPRO", {{"TWL-PPR-CS", 10}}}};
  // Links count up across both orders, one per line written; a skipped product takes none.
  std::int32_t link = 7001;
  for (const auto& order : kOrders) {
    const Party* vendor = FindParty(vendors_, order.vendor);
    // A vendor not in this company (a scaled one) gets no order, and no document number is taken
    // for it.
    if (!vendor) continue;
    const long number = ++nextDocument_;
    // The date is 3 to 12 days before today.
    const std::int32_t date = Day(random_.Between(3, 12));
    double gross = 0;
    int sequence = 0;
    for (const OrderLine& ol : order.lines) {
      const Product* p = FindProduct(ol.product);
      if (!p) continue;
      // Quantities are in stock units and costs per purchase unit: 12 units of a product bought by
      // the dozen at 30.00 come to 30.00.
      const double amount = Cents(ol.quantity / p->purchaseFactor * p->cost);
      gross += amount;
      Add(records::kFileOrderLines, Json{{"typeLetter", "O"},
                                         {"transactionNumber", TranNo(number)},
                                         {"sequence", ++sequence},
                                         {"lineKind", 1},
                                         {"item", p->number},
                                         {"description", p->description},
                                         {"department", p->department},
                                         {"salesFraction", p->salesFactor},
                                         {"periodKey", PeriodKey(date)},
                                         {"receiptLink", link++},
                                         {"amount", amount},
                                         {"secondQuantity", ol.quantity},
                                         {"purchaseUnitCost", p->cost},
                                         {"postedFlag", "N"}});
    }
    // The header follows its lines, because the gross is known only once they are summed; orders
    // carry no tax, so gross, total and net are equal.
    Add(records::kFileOrderHeaders, Json{{"typeLetter", "O"},
                                         {"transactionNumber", TranNo(number)},
                                         {"custVendCode", vendor->code},
                                         {"closedFlag", "N"},
                                         {"postedFlag", "N"},
                                         {"periodKey", PeriodKey(date)},
                                         {"date", DateText(date)},
                                         {"taxCode", "EX"},
                                         {"grossAmount", Cents(gross)},
                                         {"total", Cents(gross)},
                                         {"netToPay", Cents(gross)},
                                         {"name", vendor->name}});
  }
}

void Builder::AddBillingTransaction(int index) {
  struct Pick {
    const char* item;
    double quantity;
  };
  struct Template {
    const char* customer;
    char type;
    const char* taxCode;
    double taxRate;
    std::vector<Pick> products;
    const char* service;
    double hours;
    bool freightCode;
    double freight;
  };
  // One template per fixed index. Product quantities are in sales units, and `hours` applies only
  // to the service line. The freightCode flag adds a priced freight line, while `freight` is a
  // header charge; the last template sells a kit.
  static const Template kTemplates[] = {
      {"DUNMORE", 'I', "ST", 6.5, {{"PAP-A4-500", 10}, {"TNR-LJ-85A", 2}}, "INSTALL", 1.5, true, 0},
      {"GRANITE", 'I', "CT", 8.25, {{"DRL-18V", 2}, {"SCR-ASST-200", 4}, {"TAPE-MSK-24", 12}}, nullptr, 0, false, 15.00},
      {"KESTREL", 'I', "ST", 6.5, {{"GLV-NIT-100", 2}, {"CLN-ALL-1G", 1}}, nullptr, 0, false, 0},
      {"FOXGLOVE", 'R', "ST", 6.5, {{"STAPLER-HD", 1}}, nullptr, 0, false, 0},
      {"HOLLOWAY", 'I', "ST", 6.5, {{"KIT-DESK", 2}, {"GIFTWRAP", 2}}, "DELIVERY", 1, false, 0},
  };
  const Template* t = index < 5 ? &kTemplates[index] : nullptr;
  Party* customer = t ? FindParty(customers_, t->customer) : nullptr;
  // Scaled documents, or a template customer this company lacks, fall back to a random customer.
  if (!customer) customer = &customers_[static_cast<std::size_t>(random_.Between(0, static_cast<int>(customers_.size()) - 1))];
  const char type = t ? t->type : 'I';
  const std::int32_t date = PeriodDay();
  // Shares nextInvoice_ with the receivables transactions, so the document number doubles as the
  // invoice number.
  const long number = ++nextInvoice_;

  std::vector<DocLine> lines;
  double taxable = 0;
  auto addProduct = [&](const Product& p, double quantity) {
    DocLine l;
    l.kind = 1;
    l.item = p.number;
    l.description = p.description;
    l.department = p.department;
    l.quantity = quantity;
    // Priced per sales unit: 24 stock units with a sales factor of 12 at 5.00 come to 10.00. Only
    // product lines add to the taxable amount.
    l.amount = Cents(quantity / p.salesFactor * p.price);
    l.salesFraction = p.salesFactor;
    taxable += l.amount;
    lines.push_back(l);
  };
  if (t) {
    for (const Pick& pick : t->products) {
      // Template quantities are in sales units and are turned into stock units here.
      if (const Product* p = FindProduct(pick.item)) addProduct(*p, pick.quantity * p->salesFactor);
    }
  }
  // A scaled document, or one whose template products are all missing, draws 1 to 4 random
  // products of 1 to 10 sales units each.
  if (lines.empty()) {
    const int count = random_.Between(1, 4);
    for (int k = 0; k < count && !products_.empty(); ++k) {
      const Product& p = products_[static_cast<std::size_t>(random_.Between(0, static_cast<int>(products_.size()) - 1))];
      addProduct(p, p.salesFactor * static_cast<double>(random_.Between(1, 10)));
    }
  }
  if (t && t->service) {
    auto s = std::find_if(services_.begin(), services_.end(), [&](const Service& sv) { return sv.code == t->service; });
    if (s != services_.end()) {
      DocLine l;
      l.kind = 6;
      l.item = s->code;
      l.description = s->description;
      l.department = s->department;
      l.quantity = t->hours;
      // A service line is priced by its hours but is not taxed.
      l.amount = Cents(t->hours * s->rate);
      lines.push_back(l);
    }
  }
  if (t && t->freightCode) {
    // A priced code line keeps its 5-character code at offset 30, two
    // places into the item field.
    DocLine l;
    l.kind = 4;
    // Two spaces before the code put it at its place in the record (see the comment above).
    l.item = "  FRT";
    l.description = "Freight charge";
    l.department = "OF";
    l.quantity = 1;
    l.amount = 12.50;
    lines.push_back(l);
  }
  double gross = 0;
  for (const DocLine& l : lines) gross += l.amount;
  gross = Cents(gross);
  const double rate = t ? t->taxRate : 6.5;
  // Tax falls on product lines only: 200.00 taxable at 6.5 percent gives 13.00.
  const double tax = Cents(taxable * rate / 100);
  // Header freight is added to the total but is neither a line nor taxed; GRANITE's 15.00 is the
  // only such charge.
  const double freight = t ? t->freight : 0;
  const double total = Cents(gross + tax + freight);
  // A cash sale is paid in full at entry, owes nothing, and gets no open invoice.
  const bool cashSale = customer->accountType == 'C';
  const double paid = cashSale ? total : 0;

  std::int32_t linked = 0;
  if (!cashSale) {
    std::string invoice = std::to_string(number);
    // A return enters a credit line, which lowers what the customer owes once it is posted.
    linked = AddEnteredOpenItem(true, *customer, invoice, type == 'R' ? 'C' : 'I', total, date);
  }

  Json header{{"typeLetter", std::string(1, type)},
              {"transactionNumber", TranNo(number)},
              {"custVendCode", customer->code},
              {"documentCode", customer->salesperson},
              {"department", lines.empty() ? std::string("OF") : lines.front().department}};
  if (cashSale) {
    header["checkNumberText"] = "1043";
    header["paymentReference"] = "Check";
  }
  header["closedFlag"] = "N";
  header["entryFlag"] = "Y";
  header["journalPrinted"] = "N";
  header["postedFlag"] = "N";
  header["periodKey"] = PeriodKey(date);
  header["date"] = DateText(date);
  // Written only for sales on account; a cash sale has no open item to link to.
  if (linked) header["firstLinkedInvoice"] = linked;
  header["taxCode"] = t ? t->taxCode : "ST";
  header["taxableAmount"] = Cents(taxable);
  header["tax"] = tax;
  header["grossAmount"] = gross;
  header["total"] = total;
  header["amountPaid"] = paid;
  // Zero for a cash sale, otherwise the whole total.
  header["netToPay"] = Cents(total - paid);
  header["name"] = customer->name;
  if (freight != 0) header["freight"] = freight;
  Add(records::kFileBillingHeaders, header);

  int sequence = 0;
  for (const DocLine& l : lines) {
    Add(records::kFileBillingLines, Json{{"typeLetter", std::string(1, type)},
                                         {"transactionNumber", TranNo(number)},
                                         {"sequence", ++sequence},
                                         {"lineKind", l.kind},
                                         {"item", l.item},
                                         {"description", l.description},
                                         {"department", l.department},
                                         {"salesFraction", l.salesFraction},
                                         {"periodKey", PeriodKey(date)},
                                         {"amount", l.amount},
                                         {"quantity", l.quantity},
                                         {"postedFlag", "N"}});
  }
}

void Builder::AddPurchasingTransaction(int index) {
  struct Pick {
    const char* item;
    double purchaseUnits;  // in purchase units (cartons, dozens)
  };
  struct Template {
    const char* vendor;
    char type;
    std::vector<Pick> products;
    std::int32_t receiptLink;  // an open order's line the receipt fills
  };
  static const Template kTemplates[] = {
      {"PAPERMILL", 'I', {{"PAP-A4-500", 20}, {"PAP-LTR-500", 10}}, 0},
      {"INKWELL", 'I', {{"PEN-BLK-12", 4}, {"PEN-BLU-12", 2}, {"MRK-WB-4", 2}}, 0},
      {"CLEANPRO", 'R', {{"CLN-GLS-32", 1}}, 0},
      {"HARDLINE", 'I', {{"DRL-18V", 4}}, 7001},
  };
  // Index 4 and beyond have no template and draw a random vendor and random lines.
  const Template* t = index < 4 ? &kTemplates[index] : nullptr;
  Party* vendor = t ? FindParty(vendors_, t->vendor) : nullptr;
  if (!vendor) vendor = &vendors_[static_cast<std::size_t>(random_.Between(0, static_cast<int>(vendors_.size()) - 1))];
  const char type = t ? t->type : 'I';
  const std::int32_t date = PeriodDay();
  const long number = ++nextDocument_;

  std::vector<DocLine> lines;
  auto addProduct = [&](const Product& p, double purchaseUnits, std::int32_t link) {
    DocLine l;
    l.item = p.number;
    l.description = p.description;
    l.department = p.department;
    // Four purchase units of a dozen at 30.00 each give 48 stock units and 120.00.
    l.quantity = purchaseUnits * p.purchaseFactor;
    l.unitCost = p.cost;
    l.amount = Cents(purchaseUnits * p.cost);
    l.salesFraction = p.salesFactor;
    l.receiptLink = link;
    lines.push_back(l);
  };
  if (t) {
    for (const Pick& pick : t->products) {
      if (const Product* p = FindProduct(pick.item)) addProduct(*p, pick.purchaseUnits, t->receiptLink);
    }
  }
  if (lines.empty()) {
    const int count = random_.Between(1, 3);
    for (int k = 0; k < count && !products_.empty(); ++k) {
      const Product& p = products_[static_cast<std::size_t>(random_.Between(0, static_cast<int>(products_.size()) - 1))];
      // Products of type 2 are not bought, so a scaled document may end with fewer lines than
      // drawn, or with none.
      if (p.type != 2) addProduct(p, random_.Between(1, 12), 0);
    }
  }
  double gross = 0;
  for (const DocLine& l : lines) gross += l.amount;
  gross = Cents(gross);
  // The vendor's invoice number is its first three code letters and the document number, e.g.
  // "PAP-7005", made unique by AddEnteredOpenItem.
  std::string invoice = fmt::format("{}-{}", vendor->code.substr(0, 3), number);
  // A return is a debit memo: posting it debits payables, lowering what is owed.
  const std::int32_t linked = AddEnteredOpenItem(false, *vendor, invoice, type == 'R' ? 'D' : 'I', gross, date);

  Add(records::kFilePurchasingHeaders, Json{{"typeLetter", std::string(1, type)},
                                            {"transactionNumber", TranNo(number)},
                                            {"custVendCode", vendor->code},
                                            {"documentCode", "MR"},
                                            {"department", lines.empty() ? std::string("OF") : lines.front().department},
                                            {"closedFlag", "N"},
                                            {"entryFlag", "Y"},
                                            {"journalPrinted", "N"},
                                            {"postedFlag", "N"},
                                            {"periodKey", PeriodKey(date)},
                                            {"date", DateText(date)},
                                            {"firstLinkedInvoice", linked},
                                            {"taxCode", "EX"},
                                            {"grossAmount", gross},
                                            {"total", gross},
                                            {"netToPay", gross},
                                            {"name", vendor->name},
                                            {"onAccountFlag", "Y"}});
  int sequence = 0;
  for (const DocLine& l : lines) {
    Json r{{"typeLetter", std::string(1, type)},
           {"transactionNumber", TranNo(number)},
           {"sequence", ++sequence},
           {"lineKind", 1},
           {"item", l.item},
           {"description", l.description},
           {"department", l.department},
           {"salesFraction", l.salesFraction},
           {"periodKey", PeriodKey(date)},
           {"amount", l.amount},
           {"secondQuantity", l.quantity},
           {"quantity", l.quantity},
           {"purchaseUnitCost", l.unitCost},
           {"postedFlag", "N"}};
    // Written only for lines that fill a purchase-order line.
    if (l.receiptLink) r["receiptLink"] = l.receiptLink;
    Add(records::kFilePurchasingLines, r);
  }
}

// ---- Inventory ------------------------------------------------------------------------------

void Builder::AddInventoryAdjustment(int index) {
  struct Template {
    const char* product;
    char kind;          // '1' quantity in, '5' quantity out, '8' value down
    double quantity;    // stock units, negative out
    double amount;      // kind '8': the value change
    const char* account;
    const char* reference;
    char secondSource = 0;  // 'D': entered twice, marked posted without posting
  };
  static const Template kTemplates[] = {
      {"PAP-A4-500", '1', 10, 0, acct::kAdjustments, "Found"},
      {"CLN-GLS-32", '5', -3, 0, acct::kAdjustments, "Damaged"},
      {"TNR-LJ-85A", '5', -1, 0, acct::kOfficeSupplies, "Own use"},
      {"NOTE-3X3", '8', 0, -12.00, acct::kAdjustments, "Faded"},
      // Half a box of twelve given away: priced at half the box's cost.
      {"PEN-BLK-12", '5', -6, 0, acct::kOfficeSupplies, "Samples"},
      {"PAP-A4-500", '1', 10, 0, acct::kAdjustments, "Found", 'D'},
  };
  // Six templates, so indexes 0 to 5 use them and any higher index uses the generic one.
  constexpr int kTemplateCount = static_cast<int>(sizeof kTemplates / sizeof kTemplates[0]);
  // A local template that is filled in below, so each call draws its own kind and quantity.
  Template generic{nullptr, '1', 0, 0, acct::kAdjustments, "Recount"};
  const Template* t = index < kTemplateCount ? &kTemplates[index] : &generic;
  const Product* p = t->product ? FindProduct(t->product) : nullptr;
  // Also taken when a template's product is missing: the template is then replaced by the generic
  // recount.
  if (!p) {
    std::vector<const Product*> stocked;
    for (const Product& candidate : products_) {
      // Only non-assembly products that are not of type 2 are adjusted; with none, nothing is
      // written and no document number is taken.
      if (candidate.type != 2 && !candidate.assembly) stocked.push_back(&candidate);
    }
    if (stocked.empty()) return;
    p = stocked[static_cast<std::size_t>(random_.Between(0, static_cast<int>(stocked.size()) - 1))];
    generic.kind = random_.Chance(50) ? '1' : '5';
    // Whole purchase units in or out: three cartons of 12 give +36 or -36.
    generic.quantity = (generic.kind == '1' ? 1 : -1) * random_.Between(1, 5) * static_cast<double>(p->purchaseFactor);
    t = &generic;
  }
  const std::int32_t date = PeriodDay();
  Json r{{"productCode", p->number},
         {"transactionNumber", TranNo(++nextDocument_)},
         {"periodKey", PeriodKey(date)},
         {"date", DateText(date)},
         {"kind", std::string(1, t->kind)},
         {"source", "T"},
         {"reference", t->reference},
         {"department", p->department}};
  if (t->quantity != 0) r["quantity"] = t->quantity;
  // Stock coming in carries its cost; stock going out is priced from the
  // product when it is posted.
  if (t->kind == '1') {
    // Cost of the quantity coming in: 10 units with a purchase factor of 1 at 4.20 come to 42.00.
    r["unitCost"] = p->cost;
    r["extendedAmount"] = Cents(t->quantity / p->purchaseFactor * p->cost);
  } else if (t->kind == '8') {
    // A value change moves no quantity, so only the amount is written.
    r["extendedAmount"] = t->amount;
  }
  r["salesUnitFactor"] = p->salesFactor;
  r["unitDivisor"] = p->purchaseFactor;
  if (t->quantity != 0) r["formattedQuantity"] = t->quantity;
  r["warehouse"] = p->warehouse;
  r["glAccount"] = t->account;
  // Only the last template is marked entered twice.
  if (t->secondSource) r["secondSource"] = std::string(1, t->secondSource);
  r["postedFlag"] = "N";
  Add(records::kFileInventoryTransactions, r);
}

void Builder::AddAssembly(int index) {
  std::vector<const Product*> kits;
  for (const Product& p : products_) {
    if (p.assembly) kits.push_back(&p);
  }
  if (kits.empty()) return;
  // Kits are taken in turn by index, wrapping around the list.
  const Product& kit = *kits[static_cast<std::size_t>(index) % kits.size()];
  // The second transaction of the small company takes a kit apart.
  const bool assemble = index != 1;
  // The first transaction builds 3 kits and the second takes 1 apart; scaled ones build 1 to 4.
  const double quantity = assemble ? (index == 0 ? 3 : random_.Between(1, 4)) : 1;
  const long number = ++nextDocument_;
  const std::int32_t date = PeriodDay();

  double value = 0;
  std::vector<Json> components;
  for (const BomLine& b : bom_) {
    if (b.assembly != kit.number) continue;
    // Two units of a component per kit and 3 kits need 6 units.
    const double needed = b.units * quantity;
    Json c{{"transactionNumber", TranNo(number)},
           {"componentCode", b.component},
           {"overrideFlag", "N"},
           {"consumeLetter", assemble ? "A" : "D"},
           {"quantityNeeded", needed}};
    double cost = 0;
    if (const Product* p = FindProduct(b.component)) {
      // Priced at average cost per stock unit (UnitCost): 6 units at 48.00 per dozen cost 24.00.
      cost = Cents(needed * p->UnitCost());
      c["quantityAvailable"] = p->quantity;
      // Assembly uses the components up, and taking a kit apart returns them.
      c["newQuantityOnHand"] = assemble ? p->quantity - needed : p->quantity + needed;
      // A shortage is shown only when building, and only when more is needed than is on hand.
      if (assemble && needed > p->quantity) c["quantityShort"] = needed - p->quantity;
    } else {
      // A component that is not a product is looked up as a service (labour); one found nowhere
      // costs 0.
      auto s = std::find_if(services_.begin(), services_.end(), [&](const Service& sv) { return sv.code == b.component; });
      cost = Cents(needed * (s != services_.end() ? s->cost : 0));
      c["quantityDecimals"] = 2;
    }
    c["cost"] = cost;
    value += cost;
    components.push_back(std::move(c));
  }
  // Written after the components, because the kit's value is the sum of their costs.
  Add(records::kFileAssemblyHeaders, Json{{"transactionNumber", TranNo(number)},
                                          {"productCode", kit.number},
                                          {"reference", assemble ? "Build kits" : "Take apart"},
                                          {"date", DateText(date)},
                                          {"periodKey", PeriodKey(date)},
                                          {"postedFlag", "N"},
                                          {"quantity", quantity},
                                          {"value", Cents(value)},
                                          {"quantityDivisor", kit.purchaseFactor},
                                          {"assemblyLetter", assemble ? "A" : "D"}});
  for (const Json& c : components) Add(records::kFileAssemblyComponents, c);
}

// The products the month's unposted billing, purchasing and assembly work
// moves when it is posted.
std::set<std::string> Builder::ProductsMovedByUnpostedWork() const {
  std::set<std::string> moved;
  // Reads back the records already stored, so it sees what this run wrote to those files.
  const auto each = [&](int file, auto take) {
    const auto found = company_->files.find(file);
    if (found == company_->files.end()) return;
    for (const auto& bytes : found->second) take(bytes);
  };
  for (const int file : {records::kFileBillingLines, records::kFilePurchasingLines}) {
    each(file, [&](const std::vector<std::uint8_t>& bytes) {
      records::BiPoLine line{};
      // Copies at most the structure's size into a zeroed structure, so a shorter record leaves
      // its other fields zero.
      std::memcpy(&line, bytes.data(), std::min(bytes.size(), sizeof line));
      if (line.IsProductLine() && records::UnpostedForPosting(line.postedFlag))
        moved.insert(std::string(records::Trimmed(line.item)));
    });
  }
  // Transaction numbers of the unposted assemblies; only their components count as moved.
  std::set<std::string> assemblies;
  each(records::kFileAssemblyHeaders, [&](const std::vector<std::uint8_t>& bytes) {
    records::AssemblyHeader h{};
    std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
    if (!records::UnpostedForPosting(h.postedFlag)) return;
    moved.insert(std::string(records::Trimmed(h.productCode)));
    assemblies.insert(std::string(records::Trimmed(h.transactionNumber)));
  });
  // Runs after the header pass, which fills `assemblies` first.
  each(records::kFileAssemblyComponents, [&](const std::vector<std::uint8_t>& bytes) {
    records::AssemblyComponent c{};
    std::memcpy(&c, bytes.data(), std::min(bytes.size(), sizeof c));
    if (assemblies.count(std::string(records::Trimmed(c.transactionNumber))))
      moved.insert(std::string(records::Trimmed(c.componentCode)));
  });
  return moved;
}

void Builder::AddPhysicalCounts() {
  // A count of some stocked products: most agree with the books, some not.
  // It was taken now, before the month's unposted work is posted, so it
  // counts only products that work leaves alone: a product it moves would
  // have its count refused by the posting in the month's order.
  const std::set<std::string> moved = ProductsMovedByUnpostedWork();
  const struct {
    const char* product;
    double difference;  // counted less on hand, in stock units
  } kCounts[] = {{"PAP-A4-500", -2}, {"PEN-BLK-12", 0}, {"STAPLES-5M", 5},
                 {"CLN-ALL-1G", 0},  {"DRL-18V", -1},   {"TAPE-MSK-24", 0}};
  int made = 0;
  for (const auto& count : kCounts) {
    const Product* p = FindProduct(count.product);
    // Template products that the company lacks, or that the unposted work moves, get no count.
    if (!p || moved.count(p->number)) continue;
    Add(records::kFilePhysicalCounts, Json{{"productCode", p->number},
                                           {"printedFlag", "N"},
                                           {"countedQuantity", std::max(0.0, p->quantity + count.difference)}});
    ++made;
  }
  // A scaled company without those products counts its first ones.
  const bool scaled = made == 0;
  // The fallback runs only when no template count was made, and counts at most the first six
  // products exactly as the books have them, skipping type 2 and moved ones.
  for (std::size_t i = 0; scaled && i < products_.size() && i < 6; ++i) {
    if (products_[i].type == 2 || moved.count(products_[i].number)) continue;
    Add(records::kFilePhysicalCounts, Json{{"productCode", products_[i].number},
                                           {"printedFlag", "N"},
                                           {"countedQuantity", products_[i].quantity}});
    ++made;
  }
  // Left false when no count could be made at all.
  counted_ = made > 0;
}

}  // namespace sample
