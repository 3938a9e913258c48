"""The accountant's invariants over a company dumped by qxdump: the one
checker of the books that every test uses (the Python and shell tests import
or run it, the C++ tests run it on a dump of their own through
qxtest/books.h, the property test after every command).

    books_invariants.py [--every-transaction] [--without-trial-balance]
                        [--receivables A,B] [--payables A,B] <dump.json>

Checks that:
- every G/L line has its header: a header of the line's journal and
  transaction number (a line whose header is gone, or was never written,
  is counted by no transaction, and a header made later with that number
  would take it over);
- every posted G/L transaction's debits equal its credits (with
  --every-transaction, or `every_transaction`, the unposted ones too: a
  test whose transactions were all written by postings, which leave them for
  the G/L posting when the ledger is not on line, wants those balanced as
  well, where one entered by hand may be unfinished; a comment line,
  on an account that begins with 'C' and is not in the chart, carries no
  amount and is left out, as every journal and summary leaves it out);
- the trial balance holds: the detail accounts' balances, kept in their
  natural sign, sum to the same on the debit-balance kinds 1, 5 and 7 as on
  the others (--without-trial-balance, or `trial_balance=False`, for a test
  whose small chart holds only the accounts its postings touch, which
  checks instead that each account moved by exactly its posted lines);
- the receivables accounts together (the interface's, every customer's own
  and any the caller names) hold the customers' balances, the payables
  accounts the vendors' the same way, and the inventory account of
  "0Interface" the value on hand of the products that carry stock (types 1
  and 3: a non-inventory product, type 2, is never in the inventory
  account).  A control account the interface names must be in the chart;
  a ledger with no control account at all has nothing to answer to and is
  passed over.

`problems(files, receivables=(), payables=())` takes the dump's "files" and
returns (invariant, detail) pairs, empty when every invariant holds;
`check(files, ...)` returns the details alone and prints the figures.  As a
program: exit status 0 when every invariant holds, 1 otherwise.
"""
import argparse
import collections
import json
import sys

DEBIT_KINDS = (1, 5, 7)
STOCK_TYPES = (1, 3)  # the product types that carry stock

# The names of the invariants, as `problems` reports them.
HEADED = "G/L line with its header"
BALANCED = "balanced G/L"
TRIAL_BALANCE = "trial balance"
RECEIVABLES = "receivables control"
PAYABLES = "payables control"
INVENTORY = "inventory control"


def carries_stock(product):
    return product.get("productType", 0) in STOCK_TYPES


def interface(files):
    return next((s for s in files.get("settings", []) if s["key"].strip() == "0Interface"), {})


def chart_of(files):
    return {a["code"].strip().upper() for a in files.get("gl_accounts", [])}


def is_comment(account, chart):
    """A line whose account begins with 'C' and is not in the chart is a
    comment, in every ledger: it carries no amount anywhere."""
    code = str(account or "").strip().upper()
    return code.startswith("C") and code not in chart


def without_comments(files):
    """The files with the G/L's comment lines left out."""
    chart = chart_of(files)
    lines = files.get("gl_lines", [])
    kept = [l for l in lines if not is_comment(l.get("account"), chart)]
    if len(kept) == len(lines):
        return files
    return dict(files, gl_lines=kept)


def _headerless(files):
    # Numbers are stored right-aligned and codes blank-padded: compared trimmed.
    def key(record):
        return record["journalCode"].strip(), record["transactionNumber"].strip()
    headers = {key(h) for h in files.get("gl_headers", [])}
    lines = collections.Counter(key(line) for line in files.get("gl_lines", []) if key(line) not in headers)
    return [(HEADED, "G/L %s %s: %d line(s) without a header" % (journal, number, count))
            for (journal, number), count in sorted(lines.items())]


def _unbalanced(files, every_transaction):
    sides = collections.defaultdict(lambda: [0.0, 0.0])
    for line in without_comments(files).get("gl_lines", []):
        key = (line["journalCode"], line["transactionNumber"])
        sides[key][0 if line["side"] == "D" else 1] += line.get("amount", 0.0)
    out = []
    for header in files.get("gl_headers", []):
        if header.get("postedFlag") != "Y" and not every_transaction:
            continue
        key = (header["journalCode"], header["transactionNumber"])
        debits, credits = sides.get(key, (0.0, 0.0))
        if round(debits - credits, 2) != 0:
            out.append((BALANCED, "G/L %s %s: debits %.2f, credits %.2f"
                        % (key[0], key[1].strip(), debits, credits)))
    return out


def _trial_balance(files, figures):
    debit_side = credit_side = 0.0
    for a in files.get("gl_accounts", []):
        if a.get("type") != "D":
            continue
        if a.get("kind", 0) in DEBIT_KINDS:
            debit_side += a.get("currentBalance", 0.0)
        else:
            credit_side += a.get("currentBalance", 0.0)
    figures.append("trial balance       debit kinds %14.2f   others    %14.2f" % (debit_side, credit_side))
    if round(debit_side - credit_side, 2) != 0:
        return [(TRIAL_BALANCE, "trial balance: debit-balance accounts %.2f, the others %.2f"
                 % (debit_side, credit_side))]
    return []


def _controls(files, receivables, payables, figures):
    iface = interface(files)
    balances = {a["code"].strip(): a.get("currentBalance", 0.0) for a in files.get("gl_accounts", [])}
    out = []
    ledgers = (
        (RECEIVABLES, "receivables", iface.get("receivablesAccount", "").strip(), files.get("customers", []),
         "customers", "balance", receivables, True),
        (PAYABLES, "payables", iface.get("payablesAccount", "").strip(), files.get("vendors", []),
         "vendors", "balance", payables, True),
        (INVENTORY, "inventory", iface.get("inventoryAccount", "").strip(),
         [p for p in files.get("products", []) if carries_stock(p)], "products", "valueOnHand", (), False))
    for invariant, name, named, subledger, what, field, extra, own in ledgers:
        if named and named not in balances:
            out.append((invariant, "%s: account %s is not in the chart of accounts" % (name, named)))
            continue
        # A customer or vendor books to its own account when it names one.
        codes = {named} | set(extra)
        if own:
            codes |= {r.get("glAccount", "").strip() for r in subledger}
        codes.discard("")
        if not codes:
            figures.append("%-11s account (none named)" % name)
            continue
        held = round(sum(balances.get(c, 0.0) for c in codes), 2)
        total = round(sum(r.get(field, 0.0) for r in subledger), 2)
        accounts = "+".join(sorted(codes))
        figures.append("%-11s account %-6s %14.2f   %-9s %14.2f" % (name, accounts, held, what, total))
        if held != total:
            holds = "accounts %s hold" % accounts if len(codes) > 1 else "account %s holds" % accounts
            out.append((invariant, "%s: %s %.2f, the %s %.2f" % (name, holds, held, what, total)))
    return out


def problems(files, receivables=(), payables=(), figures=None, every_transaction=False, trial_balance=True):
    """(invariant, detail) for each invariant that does not hold.
    `receivables`, `payables`: control accounts of each ledger beside the
    interface's and those the customers or vendors name (a customer purged
    takes its account out of neither the chart nor the ledger).  The figures
    compared are added to `figures` when given."""
    figures = [] if figures is None else figures
    balance = _trial_balance(files, figures) if trial_balance else []
    return _headerless(files) + _unbalanced(files, every_transaction) + balance + _controls(files, receivables, payables, figures)


def check(files, receivables=(), payables=(), every_transaction=False, trial_balance=True):
    figures = []
    found = problems(files, receivables, payables, figures, every_transaction, trial_balance)
    print("\n".join(figures))
    return [detail for _, detail in found]


def main(argv):
    parser = argparse.ArgumentParser(description="The accountant's invariants over a dumped company.")
    parser.add_argument("dump")
    parser.add_argument("--every-transaction", action="store_true")
    parser.add_argument("--without-trial-balance", action="store_true")
    parser.add_argument("--receivables", default="", help="control accounts beside the interface's, A,B")
    parser.add_argument("--payables", default="", help="control accounts beside the interface's, A,B")
    args = parser.parse_args(argv)
    found = check(json.load(open(args.dump))["files"], [c for c in args.receivables.split(",") if c],
                  [c for c in args.payables.split(",") if c], args.every_transaction,
                  not args.without_trial_balance)
    print("\n".join(found) if found else "invariants hold")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
