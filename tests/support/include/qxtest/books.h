// The accountant's invariants over a company, as tests/support/books_invariants.py
// checks them on a dump: every posted G/L transaction balances, the trial
// balance holds, and the receivables, payables and inventory accounts equal
// the customers', vendors' and stock-carrying products' balances.  The one
// checker serves every test: the tests written in bash run the script on
// qxdump's output, the Python ones import it, and these run it on a dump of
// their own (CompanyTest::CheckBooks dumps the company it built), so the
// rules are written once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qxtest {

// What the checker found.
struct BooksReport {
  bool hold = false;   // every invariant holds
  std::string report;  // the figures and each problem, as the checker prints them
};

// What a test's company answers to, beside what every company does.
struct BooksRules {
  // The unposted G/L transactions balance too: those a posting leaves for
  // the G/L posting when the ledger is not on line.
  bool everyTransaction = false;
  // False for a small chart that holds only the accounts the postings
  // touch (the test checks each account's move instead).
  bool trialBalance = true;
  // Control accounts beside the interface's and the parties' own: a
  // company whose interface names none still has its ledgers' accounts.
  std::vector<std::string> receivables = {};
  std::vector<std::string> payables = {};
};

// Runs the checker on the dump at `dumpFile` (the form qxdump writes).  A
// checker that cannot be run reports so, with `hold` false.
BooksReport CheckBooksDump(const std::filesystem::path& dumpFile, const BooksRules& rules = {});

}  // namespace qxtest
