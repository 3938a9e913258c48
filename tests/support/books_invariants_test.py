#!/usr/bin/env python3
"""The checker of the books (books_invariants.py) on small companies of its
own, each case one rule kept or broken.  Every test of the books trusts this
checker, so a rule it stops checking is a fault every one of them misses.

Which products carry stock is read from the fixture's own product types
here (types 1 and 3 carry stock, type 2 does not), never from the checker's
or the program's rule, so a checker that took the rule wrong is caught.

    books_invariants_test.py

Exit status 0 passed, 1 failed.
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import books_invariants  # noqa: E402

# The products of the company: (number, type, value on hand).
PRODUCTS = [("INV", 1, 30.0), ("NONINV", 2, 7.0), ("ASSEMBLED", 3, 20.0)]
STOCK_VALUE = sum(value for _, kind, value in PRODUCTS if kind != 2)  # what the fixture says carries stock


def company():
    """A company whose books agree: A/R 1100 holds the customers' 150, A/P
    2000 the vendor's 80, inventory 1300 the stock products' value, and one
    posted transaction (a comment line among its lines) balances."""
    files = {
        "settings": [{"key": "0Interface", "receivablesAccount": "1100", "payablesAccount": "2000",
                      "inventoryAccount": "1300"}],
        "gl_accounts": [
            {"code": "1100", "type": "D", "kind": 1, "currentBalance": 150.0},
            {"code": "1110", "type": "D", "kind": 1, "currentBalance": 0.0},
            {"code": "1300", "type": "D", "kind": 1, "currentBalance": STOCK_VALUE},
            {"code": "2000", "type": "D", "kind": 2, "currentBalance": 80.0},
            {"code": "C100", "type": "D", "kind": 1, "currentBalance": 0.0},
            {"code": "1000", "type": "H", "kind": 1, "currentBalance": 999.0},  # a heading: no balance counts
            {"code": "3000", "type": "D", "kind": 3, "currentBalance": 150.0 + STOCK_VALUE - 80.0},
        ],
        "gl_headers": [{"journalCode": "GJ", "transactionNumber": "1", "postedFlag": "Y"},
                       {"journalCode": "GJ", "transactionNumber": "2", "postedFlag": "N"}],
        "gl_lines": [
            {"journalCode": "GJ", "transactionNumber": "1", "account": "1100", "side": "D", "amount": 40.0},
            {"journalCode": "GJ", "transactionNumber": "1", "account": "3000", "side": "C", "amount": 40.0},
            {"journalCode": "GJ", "transactionNumber": "1", "account": "CNOTE", "side": "D", "amount": 5.0},
            # Entered and not posted: unfinished, yet balanced.
            {"journalCode": "GJ", "transactionNumber": "2", "account": "1100", "side": "D", "amount": 9.0},
            {"journalCode": "GJ", "transactionNumber": "2", "account": "3000", "side": "C", "amount": 9.0},
        ],
        "customers": [{"code": "ACME", "balance": 100.0}, {"code": "BETA", "balance": 50.0}],
        "vendors": [{"code": "RIVER", "balance": 80.0}],
        "products": [{"number": n, "productType": t, "valueOnHand": v} for n, t, v in PRODUCTS],
    }
    return files


def account(files, code):
    return next(a for a in files["gl_accounts"] if a["code"] == code)


def move(files, code, amount):
    """Moves account `code` and the equity account by `amount`: the trial balance still holds."""
    account(files, code)["currentBalance"] += amount
    equity = account(files, "3000")
    equity["currentBalance"] += amount if account(files, code)["kind"] in (1, 5, 7) else -amount


def unbalance_posted(f):
    f["gl_lines"][1]["amount"] = 30.0


def unbalance_unposted(f):
    f["gl_lines"][4]["amount"] = 8.0


def comment_in_the_chart(f):
    f["gl_lines"][2]["account"] = "C100"


def a_line_without_its_header(f):
    # Written under the number of a header that was never kept: it balances
    # nothing and no transaction counts it.
    f["gl_lines"] += [
        {"journalCode": "BI", "transactionNumber": "      1001", "account": "1100", "side": "D", "amount": 5.0},
        {"journalCode": "BI", "transactionNumber": "      1001", "account": "3000", "side": "C", "amount": 5.0}]


def a_header_padded_otherwise(f):
    f["gl_headers"][0]["transactionNumber"] = "         1"
    f["gl_headers"][0]["journalCode"] = "GJ     "


def trial_balance_off(f):
    account(f, "3000")["currentBalance"] += 0.01


def customer_books_to_its_own(f):
    f["customers"][1]["glAccount"] = "1110"
    move(f, "1100", -50.0)
    move(f, "1110", 50.0)


def customer_own_account_left_empty(f):
    f["customers"][1]["glAccount"] = "1110"
    move(f, "1110", 50.0)


def an_extra_receivables_account(f):
    move(f, "1100", -20.0)
    move(f, "1110", 20.0)


def non_stock_value_in_inventory(f):
    move(f, "1300", next(v for _, kind, v in PRODUCTS if kind == 2))


def assembled_value_left_out(f):
    move(f, "1300", -next(v for _, kind, v in PRODUCTS if kind == 3))


def vendors_owed_more(f):
    f["vendors"][0]["balance"] = 81.0


def interface_account_not_in_chart(f):
    f["settings"][0]["payablesAccount"] = "2999"


def no_control_accounts(f):
    f["settings"][0].update(receivablesAccount="", payablesAccount="", inventoryAccount="")
    f["customers"][0]["balance"] = 1.0
    f["vendors"][0]["balance"] = 2.0
    f["products"][0]["valueOnHand"] = 3.0


def nothing(f):
    pass


CASES = [
    # name, change to the company, (receivables, payables) named beside the interface's,
    # every transaction, the invariants broken
    ("the company as it is", nothing, ((), ()), False, []),
    ("a posted transaction that does not balance", unbalance_posted, ((), ()), False, [books_invariants.BALANCED]),
    ("an unposted one that does not balance", unbalance_unposted, ((), ()), False, []),
    ("an unposted one that does not balance, every transaction asked", unbalance_unposted, ((), ()), True,
     [books_invariants.BALANCED]),
    ("a line on a 'C' account of the chart is no comment", comment_in_the_chart, ((), ()), False,
     [books_invariants.BALANCED]),
    ("a G/L line whose header is missing, though its lines balance", a_line_without_its_header, ((), ()), False,
     [books_invariants.HEADED]),
    ("a header padded otherwise still holds its lines", a_header_padded_otherwise, ((), ()), False, []),
    ("the trial balance a cent off", trial_balance_off, ((), ()), False, [books_invariants.TRIAL_BALANCE]),
    ("a customer booking to its own account", customer_books_to_its_own, ((), ()), False, []),
    ("a customer's own account holding more than the customers owe", customer_own_account_left_empty, ((), ()),
     False, [books_invariants.RECEIVABLES]),
    ("a receivables account the caller names, not given", an_extra_receivables_account, ((), ()), False,
     [books_invariants.RECEIVABLES]),
    ("a receivables account the caller names, given", an_extra_receivables_account, (("1110",), ()), False, []),
    ("a product without stock valued in the inventory account", non_stock_value_in_inventory, ((), ()), False,
     [books_invariants.INVENTORY]),
    ("an assembled product's stock left out of the inventory account", assembled_value_left_out, ((), ()), False,
     [books_invariants.INVENTORY]),
    ("the vendors owed more than the payables account holds", vendors_owed_more, ((), ()), False,
     [books_invariants.PAYABLES]),
    ("a control account the interface names is not in the chart", interface_account_not_in_chart, ((), ()), False,
     [books_invariants.PAYABLES]),
    ("no control account named: nothing to answer to", no_control_accounts, ((), ()), False, []),
]


def test_the_rules(failures):
    for name, change, (receivables, payables), every, want in CASES:
        files = company()
        change(files)
        original = copy.deepcopy(files)
        found = books_invariants.problems(files, receivables, payables, every_transaction=every)
        got = sorted(invariant for invariant, _ in found)
        if got != sorted(want):
            failures.append("%s: broken %s, expected %s (%s)" % (name, got, sorted(want), found))
        if files != original:
            failures.append("%s: the checker changed the files it read" % name)


def test_the_program(failures):
    """As a program on a dump: its exit status and what it prints."""
    for name, change, argument, status, said in (
            ("holds", nothing, [], 0, "invariants hold"),
            ("broken", unbalance_posted, [], 1, "G/L GJ 1: debits 40.00, credits 30.00"),
            ("every transaction", unbalance_unposted, ["--every-transaction"], 1,
             "G/L GJ 2: debits 9.00, credits 8.00"),
            ("a line without its header", a_line_without_its_header, [], 1,
             "G/L BI 1001: 2 line(s) without a header"),
            ("without the trial balance", trial_balance_off, ["--without-trial-balance"], 0, "invariants hold"),
            ("a receivables account named", an_extra_receivables_account, ["--receivables", "1110"], 0,
             "invariants hold"),
            ("a payables account named", vendors_owed_more, ["--payables", "2999,2000"], 1,
             "payables: accounts 2000+2999 hold 80.00, the vendors 81.00")):
        files = company()
        change(files)
        with tempfile.NamedTemporaryFile("w", suffix=".json") as dump:
            json.dump({"files": files}, dump)
            dump.flush()
            done = subprocess.run([sys.executable, os.path.join(HERE, "books_invariants.py")] + argument +
                                  [dump.name], capture_output=True, text=True)
        if done.returncode != status or said not in done.stdout:
            failures.append("program, %s: status %d, said %r" % (name, done.returncode, done.stdout))


if __name__ == "__main__":
    failed = []
    test_the_rules(failed)
    test_the_program(failed)
    print("\n".join("FAILED: " + f for f in failed) if failed else "passed")
    sys.exit(1 if failed else 0)
