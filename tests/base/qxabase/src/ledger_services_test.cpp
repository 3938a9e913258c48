// Unposted counters and their list, the audit trail log, the adjustment
// account check and the time-billing link.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "records/support.h"
#include "records/transactions.h"
#include "test_support.h"

namespace {

// No fixture state of its own. Cases that need company files call LoadCompany themselves.
class LedgerServicesTest : public qxtest::BaseTest {};

TEST_F(LedgerServicesTest, UnpostedTransactionsAreListedPerLedger) {
  // Each counter is built with its ledger id, which GetLedgerID hands back.
  CUnpostTransCount gl(27), ar(7), billing(32);
  // The dates are added out of order. The listing still shows the range 03/02/25 - 03/20/25, so
  // the earliest and latest dates are kept whatever order they arrive in.
  ar.AddUnpostTrans(DateMake(2025, 3, 12));
  ar.AddUnpostTrans(DateMake(2025, 3, 2));
  ar.AddUnpostTrans(DateMake(2025, 3, 20));
  billing.AddUnpostTrans(DateMake(2025, 3, 5));
  EXPECT_EQ(0, gl.UnpostedTransactionsExists());
  EXPECT_NE(0, ar.UnpostedTransactionsExists());
  EXPECT_EQ(7, ar.GetLedgerID());
  EXPECT_EQ(3, ar.Count());
  Start("Enter");
  // The list ends with a null pointer. The return is the number of ledgers shown, here 2, because
  // gl has no entries.
  EXPECT_EQ(2, UnpostedListShow(&gl, &ar, &billing, nullptr));
  const std::string t = Transcript();
  EXPECT_NE(std::string::npos, t.find("Receivables               3   03/02/25 - 03/20/25")) << t;
  EXPECT_NE(std::string::npos, t.find("Billing                   1   03/05/25")) << t;
  EXPECT_EQ(std::string::npos, t.find("General Ledger")) << "a ledger without any is left out";
  // A 0 also ends the list. With only an empty ledger in it, nothing is shown and 0 comes back.
  EXPECT_EQ(0, UnpostedListShow(&gl, 0)) << "nothing to list shows nothing";
}

TEST_F(LedgerServicesTest, TheAuditLogNumbersItsEntries) {
  // The audit entries go to company file 75, which the case then reads back in key order.
  LoadCompany("twelve_periods.json");
  AuditLog log;
  log.SetUser("CONTROLLER-OF-ALL");
  EXPECT_STREQ("CONTROLLER-OF-", log.User()) << "a user id is 14 characters";
  ASSERT_EQ(0, log.RegTransactionLog(kEntityPhysicalInventory, kChangeModified, "IA1001"));
  ASSERT_EQ(0, log.RegTransactionLog(kEntityCustomer, kChangeAdded, "ALDER"));
  BtrvHandle h = 0;
  ASSERT_EQ(0, BtrvOpen(&h, FilePathGet(75), 0, 0));
  char key[255] = {};
  records::AuditLogEntry e{};
  ASSERT_EQ(0, BtrvGetOp(kOpGetFirst, h, key, &e));
  EXPECT_EQ(1, e.entryNumber);
  EXPECT_STREQ("CONTROLLER-OF-", e.userId);
  EXPECT_EQ(DateToday(), e.date);
  // A physical inventory entity is stored with type 33, the same value that GetEntityStringNames
  // gives as its id.
  EXPECT_EQ(33, e.entityType);
  EXPECT_STREQ("IA1001", e.reference);
  ASSERT_EQ(0, BtrvGetOp(kOpGetNext, h, key, &e));
  EXPECT_EQ(2, e.entryNumber);
  // The case is done with the file: closing it changes nothing it checks.
  (void)BtrvClose(h);

  char id[41], name[41], change[11];
  log.GetEntityStringNames(kEntityPhysicalInventory, id, name);
  EXPECT_STREQ("33", id);
  EXPECT_STREQ("Physical Inventory", name);
  // 1266 gives "66" and the name Vendor. An unknown type such as 99 falls back to "Entity 99", and
  // an unknown change type to "Change 42".
  log.GetEntityStringNames(1266, id, name);
  EXPECT_STREQ("66", id) << "the id is the type modulo 100";
  EXPECT_STREQ("Vendor", name);
  log.GetEntityStringNames(99, id, name);
  EXPECT_STREQ("Entity 99", name);
  log.GetChangeType(kChangeModified, change);
  EXPECT_STREQ("Changed", change);
  log.GetChangeType(42, change);
  EXPECT_STREQ("Change 42", change);
}

// Each entry takes the number after the log's last, however the logs of
// one program and its transactions interleave: two logs writing in one
// transaction, an aborted transaction's entry given again, an entry taken
// away between transactions.
TEST_F(LedgerServicesTest, TheAuditLogNumbersFollowTheLastEntryAcrossTransactions) {
  LoadCompany("twelve_periods.json");
  AuditLog a, b;
  // Reads every entry number in key order from a fresh handle. If the file cannot be opened, it
  // returns an empty list, so the comparisons fail instead of crashing.
  auto numbers = [] {
    std::vector<std::int32_t> out;
    BtrvHandle h = 0;
    if (BtrvOpen(&h, FilePathGet(75), 0, 0) != 0) return out;
    char key[255] = {};
    records::AuditLogEntry e{};
    for (int op = kOpGetFirst; BtrvGetOp(op, h, key, &e) == 0; op = kOpGetNext) out.push_back(e.entryNumber);
    // The case is done with the file: closing it changes nothing it checks.
    (void)BtrvClose(h);
    return out;
  };
  // a and b alternate inside one transaction and still get 1, 2, 3, 4 with no gap or repeat
  // between the two logs.
  ASSERT_EQ(0, BtrvTransaction(kOpBeginTransaction));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A1"));
  ASSERT_EQ(0, b.RegTransactionLog(kEntityCustomer, kChangeAdded, "B1"));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A2"));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A3"));
  ASSERT_EQ(0, BtrvTransaction(kOpEndTransaction));
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{1, 2, 3, 4}));

  ASSERT_EQ(0, BtrvTransaction(kOpBeginTransaction));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A4"));
  // After the abort, A4's number 4 is free again, and A5 inside the next committed transaction
  // takes 5.
  ASSERT_EQ(0, BtrvTransaction(kOpAbortTransaction));
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{1, 2, 3, 4})) << "the aborted entry is gone";
  ASSERT_EQ(0, BtrvTransaction(kOpBeginTransaction));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A5"));
  ASSERT_EQ(0, BtrvTransaction(kOpEndTransaction));
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 5})) << "its number is given again";

  // Another program takes the last two entries away.
  BtrvHandle h = 0;
  ASSERT_EQ(0, BtrvOpen(&h, FilePathGet(75), 0, 0));
  char key[255] = {};
  records::AuditLogEntry e{};
  for (int i = 0; i < 2; ++i) {
    // Each pass moves to the current last entry and deletes it: first 5, then 4, which leaves 1 to
    // 3. A6 then gets 4, B2 gets 5, and A7, written with no transaction open, gets 6.
    ASSERT_EQ(0, BtrvGetOp(kOpGetLast, h, key, &e));
    ASSERT_EQ(0, BtrvWriteOp(kOpDelete, h, nullptr, nullptr, 0));
  }
  // The case is done with the file: closing it changes nothing it checks.
  (void)BtrvClose(h);
  ASSERT_EQ(0, BtrvTransaction(kOpBeginTransaction));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A6"));
  ASSERT_EQ(0, b.RegTransactionLog(kEntityCustomer, kChangeAdded, "B2"));
  ASSERT_EQ(0, BtrvTransaction(kOpEndTransaction));
  ASSERT_EQ(0, a.RegTransactionLog(kEntityCustomer, kChangeAdded, "A7"));
  EXPECT_EQ(numbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})) << "outside a transaction as inside";
}

TEST_F(LedgerServicesTest, TheAdjustmentAccountMustBeInTheChartOfAccounts) {
  LoadCompany("twelve_periods.json");
  char account[11] = {};
  // A blank account is filled in with the interface's account, 5100, and the call then returns
  // nonzero.
  EXPECT_NE(0, AccountExists(account));
  EXPECT_STREQ("5100", account) << "a blank account takes the interface's";
  std::strcpy(account, "7000");
  Start("Enter");
  // Both 7000 and 9999 return 0 after a box is answered with Enter. Only for 9999 does the
  // transcript name the account as missing from the chart.
  EXPECT_EQ(0, AccountExists(account)) << "an account not in use";
  std::strcpy(account, "9999");
  Start("Enter");
  EXPECT_EQ(0, AccountExists(account));
  EXPECT_NE(std::string::npos, Transcript().find("The adjustment account 9999 is not in the chart of accounts"));
}

// Each of the five fields set here shows up once, in this order, in the line the link writes:
// number, customer, invoice, date, reference.
records::TagRecPayHeader Receipt() {
  records::TagRecPayHeader h{};
  records::SetText(h.transactionNumber, "R-1001");
  records::SetText(h.custVendCode, "ALDER");
  records::SetText(h.invoiceNumber, "INV-77");
  records::SetText(h.reference, "CHK 5521");
  h.date = DateMake(2025, 3, 14);
  return h;
}

// What receivables posting does for one posted receipt.
int HandOver(const records::TagRecPayHeader& header) {
  void* context = TimeLinkRecordOpen();
  void* entry = TimeLinkRecordNew();
  char buffer[64] = {};
  // Each step runs only while the one before it returned 0, and the first nonzero status ends the
  // loop.
  int status = TimeLinkFieldSetInt(1, 5, &header, 0);
  if (status == 0) status = TimeLinkFieldSet(12, context, buffer);
  while (status == 0) {
    // The entry's first byte picks the call: 'E' goes to TimeLinkRecordKey, anything else to
    // TimeLinkRecordRef.
    status = *static_cast<const char*>(entry) == 'E' ? TimeLinkRecordKey(entry) : TimeLinkRecordRef(entry);
    if (status != 0) return status;
    status = TimeLinkFieldSet(6, context, buffer);
  }
  // Only a final status of 9 leads to saving and closing the record. Any other nonzero status is
  // handed back unchanged.
  return status == 9 ? TimeLinkRecordClose(1, 4, 0, TimeLinkRecordSave(context)) : status;
}

TEST_F(LedgerServicesTest, TheTimeLinkIsInactiveUnlessConfigured) {
  // With no folder configured, init succeeds and Ready reports 1, yet the link stays inactive.
  TimeLinkConfigure(nullptr);
  EXPECT_EQ(0, TimeLinkInit());
  EXPECT_EQ(1, TimeLinkReady());
  EXPECT_EQ(0, TimeLinkActive());
}

TEST_F(LedgerServicesTest, AConfiguredLinkReceivesEachPostedReceipt) {
  const std::string folder = dir_ + "/timebilling";
  std::filesystem::create_directories(folder);
  TimeLinkConfigure(folder.c_str());
  ASSERT_EQ(1, TimeLinkActive());
  ASSERT_EQ(1, TimeLinkReady());
  ASSERT_EQ(0, TimeLinkConnect(1, company_.c_str(), ""));
  ASSERT_EQ(0, HandOver(Receipt()));
  TimeLinkEnd(1, 1);
  TimeLinkFlush();
  TimeLinkRelease();
  // One posted receipt gives one tab-separated line ending in a newline. The date is written as
  // year-month-day.
  EXPECT_EQ("AR\tR-1001\tALDER\tINV-77\t2025-03-14\tCHK 5521\n", qxtest::ReadAll(folder + "/qxtimelink.txt"));

  // A folder that does not exist makes Ready 0 and Connect fail. The error text that follows says
  // the folder cannot be found.
  TimeLinkConfigure((dir_ + "/gone").c_str());
  Start("Enter");
  EXPECT_EQ(0, TimeLinkReady());
  EXPECT_NE(0, TimeLinkConnect(1, nullptr, ""));
  char error[200];
  EXPECT_GT(TimeLinkErrorText(error, sizeof error), 0);
  EXPECT_NE(nullptr, std::strstr(error, "cannot be found"));
  // The configuration is cleared so that later cases start with the link inactive.
  TimeLinkConfigure(nullptr);
}

TEST_F(LedgerServicesTest, ARecorderStandsInForTheLinkInTests) {
  std::vector<std::string> calls;
  TimeLinkConfigure(nullptr);
  // With a recorder set, the link counts as active even with no folder, and each call is appended
  // to calls instead of being carried out.
  TimeLinkSetRecorder(&calls);
  EXPECT_EQ(1, TimeLinkActive());
  TimeLinkInit();
  TimeLinkConnect(1, "/company", "");
  HandOver(Receipt());
  // An end flag of 0 is recorded as abandoned.
  TimeLinkEnd(1, 0);
  TimeLinkRelease();
  TimeLinkSetRecorder(nullptr);
  EXPECT_EQ((std::vector<std::string>{"TimeLinkInit", "TimeLinkConnect /company",
                                      "write AR\tR-1001\tALDER\tINV-77\t2025-03-14\tCHK 5521",
                                      "TimeLinkEnd abandoned", "TimeLinkRelease"}),
            calls);
}

}  // namespace
