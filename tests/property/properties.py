"""The properties every command that writes keeps, read from two dumps of
the company (qxdump's "files"): the one before the command and the one
after.  Each check returns a list of `Violation`s; none means it holds.
"""
import collections
import datetime
import math
import struct
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import books_invariants  # noqa: E402

LARGEST = 9999999999.99
DEBIT_KINDS = books_invariants.DEBIT_KINDS


class Violation:
    def __init__(self, prop, detail):
        self.prop = prop
        self.detail = detail

    def __repr__(self):
        return "%s: %s" % (self.prop, self.detail)


def parse_date(text):
    if not text or text == "0":
        return None
    return datetime.date.fromisoformat(text)


iface = books_invariants.interface


def periods_of(files):
    rec = next((s for s in files.get("settings", []) if s["key"].strip() == "0Periods"), {})
    out = []
    for i, e in enumerate(rec.get("entries", [])):
        if e.get("startDate"):
            out.append((i, e.get("status"), parse_date(e["startDate"]), parse_date(e["endDate"])))
    return out


def closed_ranges(files):
    return [(s, e) for _, status, s, e in periods_of(files) if status == "C"]


def in_ranges(d, ranges):
    return d is not None and any(s <= d <= e for s, e in ranges)


# ---- The four invariants -------------------------------------------------------------------

def invariants(files, receivables=(), payables=()):
    """The accountant's invariants (tests/support/books_invariants.py):
    posted G/L transactions balance, the trial balance holds, and the
    receivables, payables and inventory control accounts hold what the
    customers, vendors and stock-carrying products hold.  `receivables`,
    `payables`: the chart's control accounts of each ledger beside the
    interface's and those the customers or vendors name (a customer purged
    takes its account out of neither the chart nor the ledger)."""
    return [Violation(prop, detail) for prop, detail in books_invariants.problems(files, receivables, payables)]


# ---- Closed periods -------------------------------------------------------------------------

PERIOD_ARRAYS = {"gl_accounts": ("code", ("periodAmounts",)),
                 "tax_codes": ("code", ("billingTaxable", "purchasingTaxable", "billingTax", "purchasingTax"))}


def entry_value(record, field, index):
    values = record.get(field, [])
    return round(values[index], 2) if index < len(values) else 0.0


def closed_periods_unchanged(before, after):
    """A closed period's amounts stay; nothing new is dated into one."""
    out = []
    closed_before = [(i, s) for i, status, s, _ in periods_of(before) if status == "C"]
    after_index = {s: i for i, _, s, _ in periods_of(after)}
    for file, (key, fields) in PERIOD_ARRAYS.items():
        later = {r[key]: r for r in after.get(file, [])}
        for r in before.get(file, []):
            other = later.get(r[key])
            if other is None:
                continue
            for i, start in closed_before:
                j = after_index.get(start)
                if j is None:
                    continue
                for f in fields:
                    if entry_value(r, f, i) != entry_value(other, f, j):
                        out.append(Violation("closed period", "%s %s %s of the closed period from %s: %.2f became %.2f"
                                             % (file, r[key], f, start, entry_value(r, f, i),
                                                entry_value(other, f, j))))
    # A record written dated into a closed period: one that was not there
    # before, field for field, but its amount.  A line left standing whose
    # amount alone moved is one paid down (a balance-forward close pays the
    # oldest forwarded lines off with the period's credits), which moves no
    # closed period's figures.
    ranges = closed_ranges(before)
    for file, date_field, ident in (("gl_lines", "date", ("journalCode", "transactionNumber")),
                                    ("gl_headers", "date", ("journalCode", "transactionNumber")),
                                    ("inventory_transactions", "date", ("productCode", "transactionNumber")),
                                    ("ar_open_invoices", "invoiceDate", ("code", "invoiceNumber")),
                                    ("ap_open_invoices", "invoiceDate", ("code", "invoiceNumber")),
                                    ("check_register", "date", ("bankAccount", "checkNumber"))):
        old = {canonical(r, but=("amount",)) for r in before.get(file, [])}
        for r in after.get(file, []):
            if canonical(r, but=("amount",)) in old:
                continue
            d = parse_date(r.get(date_field))
            if in_ranges(d, ranges):
                out.append(Violation("dated into a closed period", "%s %s written dated %s"
                                     % (file, " ".join(str(r.get(k, "")).strip() for k in ident), d)))
    # A transaction posted by the command whose date lies in a closed period.
    for file in POSTED_HEADERS:
        old = {ident_of(file, r): r for r in before.get(file, [])}
        for r in after.get(file, []):
            o = old.get(ident_of(file, r))
            if o is None or o.get("postedFlag") == r.get("postedFlag") or r.get("postedFlag") != "Y":
                continue
            d = parse_date(r.get("date"))
            if in_ranges(d, ranges):
                out.append(Violation("dated into a closed period", "%s %s of %s, in a closed period, was posted"
                                     % (file, ident_of(file, r), d)))
    return out


def canonical(record, but=()):
    return repr(sorted((k, v) for k, v in record.items() if k not in but))


# ---- Nothing lost -----------------------------------------------------------------------------

# How a record is known, file by file: the fields that name it.
IDENTS = {
    "gl_headers": ("journalCode", "transactionNumber"),
    "gl_lines": ("journalCode", "transactionNumber", "lineNumber"),
    "ar_headers": ("transactionNumber",), "ap_headers": ("transactionNumber",),
    "cash_headers": ("journalCode", "transactionNumber"),
    "billing_headers": ("typeLetter", "transactionNumber", "keyPart"),
    "purchasing_headers": ("typeLetter", "transactionNumber", "keyPart"),
    "order_headers": ("typeLetter", "transactionNumber", "keyPart"),
    "billing_lines": ("typeLetter", "transactionNumber", "keyPart", "sequence"),
    "purchasing_lines": ("typeLetter", "transactionNumber", "keyPart", "sequence"),
    "order_lines": ("typeLetter", "transactionNumber", "keyPart", "sequence"),
    "assembly_headers": ("transactionNumber",),
    "assembly_components": ("transactionNumber", "componentCode"),
    "customers": ("code",), "vendors": ("code",), "products": ("number",), "services": ("code",),
    "gl_accounts": ("code",), "tax_codes": ("code",), "salespersons": ("code",),
    "ar_open_invoices": ("code", "invoiceNumber", "itemNumber"),
    "ap_open_invoices": ("code", "invoiceNumber", "itemNumber"),
    "physical_counts": ("productCode",),
    "sales_history": ("typeLetter", "transactionNumber", "sequence", "customerCode", "date"),
    "inventory_transactions": ("productCode", "transactionNumber", "date", "kind", "source"),
    "check_register": ("bankAccount", "checkNumber", "transactionNumber"),
    "bills_of_materials": ("assemblyNumber", "componentNumber"),
    "settings": ("key",), "transaction_numbers": ("journalCode",),
    "ar_details": ("transactionNumber", "account", "side"), "ap_details": ("transactionNumber", "account", "side"),
    "cash_lines": ("journalCode", "transactionNumber", "invoiceNumber", "glAccount"),
    "ar_open_invoice_headers": ("code", "invoiceNumber"), "ap_open_invoice_headers": ("code", "invoiceNumber"),
    "vendor_1099_amounts": ("vendorCode", "taxYear"), "customer_addresses": ("code",),
    "message_codes": ("code",), "terms": ("code",), "billing_codes": ("code",), "purchasing_codes": ("code",),
}
POSTED_HEADERS = ("gl_headers", "ar_headers", "ap_headers", "billing_headers", "purchasing_headers",
                  "assembly_headers")

# Lines and the header each belongs to: (line file, header file, fields of
# the line naming the header, the header's fields they match).
PAIRS = [
    ("gl_lines", "gl_headers", ("journalCode", "transactionNumber"), ("journalCode", "transactionNumber")),
    ("ar_details", "ar_headers", ("transactionNumber",), ("transactionNumber",)),
    ("ap_details", "ap_headers", ("transactionNumber",), ("transactionNumber",)),
    ("cash_lines", "cash_headers", ("journalCode", "transactionNumber"), ("journalCode", "transactionNumber")),
    ("billing_lines", "billing_headers", ("transactionNumber", "keyPart"), ("transactionNumber", "keyPart")),
    ("purchasing_lines", "purchasing_headers", ("transactionNumber", "keyPart"), ("transactionNumber", "keyPart")),
    ("order_lines", "order_headers", ("transactionNumber", "keyPart"), ("transactionNumber", "keyPart")),
    ("assembly_components", "assembly_headers", ("transactionNumber",), ("transactionNumber",)),
]


def ident_of(file, record):
    fields = IDENTS.get(file)
    if fields is None:
        return canonical(record)
    return tuple(str(record.get(f, "")).strip() for f in fields)


def removed(before, after, file):
    if file not in IDENTS:
        # A file whose records nothing names: a record is gone when no record
        # like it, field for field, is left (one for one).
        left = collections.Counter(canonical(r) for r in after.get(file, []))
        gone = []
        for r in before.get(file, []):
            if left[canonical(r)]:
                left[canonical(r)] -= 1
            else:
                gone.append(r)
        return gone
    now = {ident_of(file, r) for r in after.get(file, [])}
    return [r for r in before.get(file, []) if ident_of(file, r) not in now]


def awaits_receipts(line):
    return line.get("receiptLink", 0) != 0 and line.get("secondQuantity", 0) > 0 and \
        line.get("quantity", 0) < line.get("secondQuantity", 0)


def open_orders(files):
    """The purchase orders that still wait for goods: not closed, with a
    line linked to its receipts that received less than it ordered."""
    waiting = {(l["transactionNumber"].strip(), l.get("keyPart", 0)) for l in files.get("order_lines", [])
               if awaits_receipts(l)}
    return [h for h in files.get("order_headers", [])
            if h.get("closedFlag") not in ("Y",) and (h["transactionNumber"].strip(), h.get("keyPart", 0)) in waiting]


def nothing_lost(before, after, allowed):
    """`allowed(file, record)`: whether the command's rule removes it."""
    out = []
    for file in sorted(set(before) | set(after)):
        if file in ("audit_log", "autocomplete"):
            continue
        for r in removed(before, after, file):
            if not allowed(file, r):
                out.append(Violation("nothing lost", "%s %s is gone" % (file, ident_of(file, r))))
    for h in open_orders(before):
        key = ident_of("order_headers", h)
        if key not in {ident_of("order_headers", x) for x in after.get("order_headers", [])}:
            out.append(Violation("open purchase order", "open purchase order %s is gone" % (key,)))
    for line_file, header_file, lf, hf in PAIRS:
        headers_after = {tuple(str(h.get(f, "")).strip() for f in hf) for h in after.get(header_file, [])}
        headers_before = {tuple(str(h.get(f, "")).strip() for f in hf) for h in before.get(header_file, [])}
        lines_before = {tuple(str(l.get(f, "")).strip() for f in lf) for l in before.get(line_file, [])}
        lines_after = {tuple(str(l.get(f, "")).strip() for f in lf) for l in after.get(line_file, [])}
        for key in sorted(lines_after - headers_after):
            if key in headers_before or key not in lines_before:
                out.append(Violation("line without its header", "%s %s has no header in %s"
                                     % (line_file, key, header_file)))
        for key in sorted((headers_after & lines_before) - lines_after):
            out.append(Violation("header without its lines", "%s %s lost its lines in %s"
                                 % (header_file, key, line_file)))
    return out


# ---- Sound fields ------------------------------------------------------------------------------

def unsound_numbers(files):
    out = []

    def walk(value, where):
        if isinstance(value, bool):
            return
        if isinstance(value, (int, float)):
            if not math.isfinite(value) or abs(value) > LARGEST:
                out.append(Violation("money bound", "%s holds %r" % (where, value)))
        elif isinstance(value, dict):
            if "hex" in value and len(value) == 1:
                # The dumper writes as hex what its field's natural form cannot
                # hold: a number that is not finite or beyond the bound, or a
                # text without its terminator (which is no fault).
                raw = bytes.fromhex(value["hex"])
                if len(raw) in (4, 8):
                    number = struct.unpack("<d" if len(raw) == 8 else "<f", raw)[0]
                    if not math.isfinite(number) or abs(number) > LARGEST:
                        out.append(Violation("money bound", "%s holds %r" % (where, number)))
                return
            for k, v in value.items():
                walk(v, where + "." + k)
        elif isinstance(value, list):
            for i, v in enumerate(value):
                walk(v, "%s[%d]" % (where, i))

    for file, records in files.items():
        for n, r in enumerate(records):
            walk(r, "%s #%d" % (file, n + 1))
    return out


TEXT_FIELDS = {"customers": ("code", "name", "phone1", "phone2", "fax", "zipCode", "contact", "addressLines"),
               "vendors": ("code", "name", "phone1", "phone2", "fax", "zipCode", "idNumber"),
               "products": ("number", "description", "vendor", "warehouse", "bin"),
               "customer_addresses": ("code", "phones", "addressLines"),
               "services": ("code", "description"), "gl_accounts": ("code", "name")}


def texts_kept(before, after, changing=()):
    """No phone, code or text field changes, but those in `changing`
    ((file, field) pairs) -- the named field of a global change."""
    out = []
    for file, fields in TEXT_FIELDS.items():
        later = {ident_of(file, r): r for r in after.get(file, [])}
        for r in before.get(file, []):
            o = later.get(ident_of(file, r))
            if o is None:
                continue
            for f in fields:
                if (file, f) in changing:
                    continue
                if r.get(f, "") != o.get(f, ""):
                    out.append(Violation("text damaged", "%s %s %s: %r became %r"
                                         % (file, ident_of(file, r), f, r.get(f, ""), o.get(f, ""))))
    return out


def only_field_changed(before, after, file, fields):
    """Every record of every file as it was, but `fields` of `file`."""
    out = []
    for f in sorted(set(before) | set(after)):
        if f in ("audit_log", "autocomplete"):
            continue
        if f != file and f not in ("customer_addresses", "vendor_addresses"):
            if before.get(f, []) != after.get(f, []):
                out.append(Violation("only the named field", "file %s changed" % f))
            continue
        if f != file:
            continue
        for a, b in zip(before.get(f, []), after.get(f, [])):
            for k in set(a) | set(b):
                if k not in fields and a.get(k) != b.get(k):
                    out.append(Violation("only the named field", "%s %s %s: %r became %r"
                                         % (f, ident_of(f, a), k, a.get(k), b.get(k))))
    return out


# ---- Exactly once --------------------------------------------------------------------------------

def figures(files):
    """What a posting moves, for comparing a killed-and-rerun run with one
    that ran through."""
    out = {}
    for a in files.get("gl_accounts", []):
        out["gl " + a["code"]] = round(a.get("currentBalance", 0.0), 2)
    for f in ("customers", "vendors"):
        for r in files.get(f, []):
            out["%s %s" % (f, r["code"])] = round(r.get("balance", 0.0), 2)
    for p in files.get("products", []):
        out["product %s" % p["number"]] = (round(p.get("quantityOnHand", 0.0), 4), round(p.get("valueOnHand", 0.0), 2))
    for f in POSTED_HEADERS:
        for h in files.get(f, []):
            out["%s %s" % (f, ident_of(f, h))] = h.get("postedFlag")
    for f in ("physical_counts", "ar_open_invoices", "ap_open_invoices", "order_headers", "billing_headers"):
        out["count " + f] = len(files.get(f, []))
    return out


def differences(a, b):
    keys = sorted(set(a) | set(b))
    return ["%s: %r / %r" % (k, a.get(k), b.get(k)) for k in keys if a.get(k) != b.get(k)]


# ---- Price assignment ------------------------------------------------------------------------

def prices_assigned(before, after, expected):
    """`expected`: product number -> (how, price) for every listed product:
    "as it was" keeps its price exactly, "rule" and "typed" take the price
    given (to the double nearest it); a product not listed keeps its price."""
    out = []
    was = {p["number"]: p.get("sellingPrice", 0.0) for p in before.get("products", [])}
    for p in after.get("products", []):
        number, price = p["number"], p.get("sellingPrice", 0.0)
        how, want = expected.get(number, ("not listed", was.get(number, 0.0)))
        if how in ("as it was", "not listed"):
            good = price == want
        else:
            good = abs(price - want) <= 1e-9 * max(1.0, abs(want))
        if not good:
            out.append(Violation("price assignment", "product %s (%s): price %r, not %r" % (number, how, price, want)))
    return out


# The adjustment kinds that bring stock or value in; '5' is priced from the
# product, every other kind takes value out.
STOCK_IN_KINDS = ("1", "6", "7")


def adjustments_valued(before, after):
    """After inventory posting: each product's value moved by the amounts of
    the entered adjustments the run posted, in for a kind that brings value
    in and out for the others, whatever sign the amount was entered with.
    A product with a stock-out ('5', priced from the product) is left out."""
    posted = {}
    was = {(t["productCode"], t.get("transactionNumber")): t for t in before.get("inventory_transactions", [])
           if t.get("source") == "T" and t.get("postedFlag") == "N" and t.get("secondSource") != "D"}
    for t in after.get("inventory_transactions", []):
        key = (t["productCode"], t.get("transactionNumber"))
        if key in was and t.get("postedFlag") == "Y":
            posted.setdefault(t["productCode"], []).append(was[key])
    out = []
    value_before = {p["number"]: p.get("valueOnHand", 0.0) for p in before.get("products", [])}
    for p in after.get("products", []):
        moved = posted.get(p["number"])
        if not moved or any(t.get("kind") == "5" for t in moved):
            continue
        want = 0.0
        for t in moved:
            amount = abs(round(t.get("extendedAmount", 0.0), 2))
            want += amount if t.get("kind") in STOCK_IN_KINDS else -amount
        got = p.get("valueOnHand", 0.0) - value_before.get(p["number"], 0.0)
        if abs(got - want) > 0.006 * len(moved):
            out.append(Violation("adjustments valued", "product %s moved by %.2f, its adjustments %s by %.2f"
                                 % (p["number"], got, [(t.get("kind"), t.get("extendedAmount")) for t in moved],
                                    want)))
    return out


def selection_shown(listed, transcript):
    """A selection that lists products shows them; one that lists none says so."""
    said = "Nothing was selected" in transcript
    if listed == said:
        return [Violation("price assignment", "the selection lists %s, yet the screen %s"
                          % (("products", "says nothing was selected") if listed else ("none", "lists some")))]
    return []


# ---- Posting summaries --------------------------------------------------------------------------

def summary_ties(before, after, transcript):
    """The summary a posting shows ("Debits d, credits c.") is what it wrote
    to the ledger: the debits and credits of the G/L lines it wrote, and of
    the transactions it marked posted (but those deleted in entry, which are
    marked and post nothing)."""
    import re
    out = []
    shown = re.findall(r"Debits (-?[\d.]+), credits (-?[\d.]+)\.", transcript)
    if len(shown) != 1:
        return out
    old_lines = {ident_of("gl_lines", l) for l in before.get("gl_lines", [])}
    was_posted = {ident_of("gl_headers", h) for h in before.get("gl_headers", []) if h.get("postedFlag") == "Y"}
    now_posted = {ident_of("gl_headers", h)[:2] for h in after.get("gl_headers", [])
                  if h.get("postedFlag") == "Y" and ident_of("gl_headers", h) not in was_posted
                  and h.get("reference", "").strip() != "DELETED"}
    sides = {"D": 0.0, "C": 0.0}
    chart = chart_of(after)
    for l in after.get("gl_lines", []):
        key = ident_of("gl_lines", l)
        if is_comment(l.get("account"), chart):
            continue  # a comment: no amount of it is posted
        if key not in old_lines or key[:2] in now_posted:
            sides[l.get("side", "D")] = sides.get(l.get("side", "D"), 0.0) + l.get("amount", 0.0)
    debits, credits = (float(x) for x in shown[0])
    if round(debits - sides["D"], 2) != 0 or round(credits - sides["C"], 2) != 0:
        out.append(Violation("posting summary", "the summary shows debits %.2f, credits %.2f; the lines written "
                             "debit %.2f, credit %.2f" % (debits, credits, sides["D"], sides["C"])))
    return out


# ---- Customers and vendors against their open items --------------------------------------------

SUBLEDGERS = (("customers", "ar_open_invoices", "ar_open_invoice_headers", False),
              ("vendors", "ap_open_invoices", "ap_open_invoice_headers", True))


def line_effect(line, payables):
    """What an open-invoice line adds to what its account owes, in cents, and
    its signed amount without the discount: a payment takes off (with its
    discount), a customer's credit and a vendor's debit take off, the rest
    adds."""
    cents = round(line.get("amount", 0.0) * 100)
    t = line.get("lineType")
    signed = -cents if t == "P" or (t == "C" and not payables) or (t == "D" and payables) else cents
    return signed - round(line.get("discount", 0.0) * 100), signed


def party_mismatches(files):
    """(file, code) -> what is wrong: an account (not a cash one) whose
    balance is not its period's start plus its debits less its credits (a
    vendor's credits add), or not what its posted open items add up to."""
    out = {}
    for parties, lines, _, payables in SUBLEDGERS:
        posted = collections.Counter()
        for l in files.get(lines, []):
            if l.get("status") in ("P", "F"):
                posted[l.get("code", "").strip()] += line_effect(l, payables)[0]
        for r in files.get(parties, []):
            if r.get("accountType") == "C":
                continue
            code = r.get("code", "").strip()
            balance = round(r.get("balance", 0.0) * 100)
            start, debits, credits = (round(r.get(f, 0.0) * 100) for f in
                                      ("periodStartBalance", "periodDebits", "periodCredits"))
            moved = credits - debits if payables else debits - credits
            problems = []
            if balance != start + moved:
                problems.append("balance %.2f, yet it began the period at %.2f and moved by %.2f"
                                % (balance / 100, start / 100, moved / 100))
            if balance != posted[code]:
                problems.append("balance %.2f, its posted open items %.2f" % (balance / 100, posted[code] / 100))
            if problems:
                out[(parties, code)] = "; ".join(problems)
    return out


def header_mismatches(files):
    """(file, code, invoice) -> what is wrong: an open-invoice header whose
    balance or amount is not what its invoice's lines add up to."""
    out = {}
    for _, lines, headers, payables in SUBLEDGERS:
        if headers not in files:
            continue
        sums = {}
        for l in files.get(lines, []):
            key = (l.get("code", "").strip(), l.get("invoiceNumber", "").strip())
            balance, signed = line_effect(l, payables)
            b, a = sums.get(key, (0, 0))
            sums[key] = (b + balance, a + max(signed, 0))
        for h in files.get(headers, []):
            key = (h.get("code", "").strip(), h.get("invoiceNumber", "").strip())
            want = sums.get(key)
            got = (round(h.get("balance", 0.0) * 100), round(h.get("amount", 0.0) * 100))
            if want is None:
                if got[0]:
                    out[(headers,) + key] = "balance %.2f, and the invoice has no lines" % (got[0] / 100)
            elif got[0] != want[0]:
                out[(headers,) + key] = "balance %.2f, its lines %.2f" % (got[0] / 100, want[0] / 100)
    return out


def non_cash_parties(files):
    return {(parties, r.get("code", "").strip()) for parties, *_ in SUBLEDGERS for r in files.get(parties, [])
            if r.get("accountType") != "C"}


def subledgers_kept(before, after):
    """Every customer and vendor (not a cash one) that agreed with its open
    items before the command still does, and so does every open-invoice
    header with its lines.  (An account made a cash one, or one no longer,
    answers for nothing it did as a cash account.)"""
    out = []
    checked = non_cash_parties(before)
    for check, prop in ((party_mismatches, "subledger"), (header_mismatches, "open invoice header")):
        was = check(before)
        for key, problem in sorted(check(after).items()):
            if key not in was and (check is header_mismatches or key in checked):
                out.append(Violation(prop, "%s: %s" % (" ".join(key), problem)))
    return out


# ---- The check register ---------------------------------------------------------------------------

def _check_number(text):
    t = str(text or "").strip()
    return int(t) if t.isdigit() else None


def _posted_now(before, after, file):
    """The headers of `file` that were unposted before and are posted after,
    or gone (deleted once posted)."""
    now = {ident_of(file, r): r for r in after.get(file, [])}
    out = []
    for r in before.get(file, []):
        if r.get("postedFlag", "N") not in ("N", "n"):
            continue
        later = now.get(ident_of(file, r))
        if later is None or later.get("postedFlag") in ("Y", "y"):
            out.append(r)
    return out


def _bipo_claim(h, number, cash):
    """The check a billing or purchasing transaction paid at entry: of its
    payment account, else the interface's cash account."""
    return ((str(h.get("paymentAccount", "")).strip() or cash).upper(), h.get("checkNumber", 0),
            "C" if number == 324 else "D", h.get("custVendCode", "").strip())


def _register_claims(before, after, number):
    """What posting `number` may mark in the check register: (bank, check
    number (a G/L check's as text), side, customer or vendor (None: any))
    of each check it posted."""
    claims = []
    if number == 320:
        # A check transaction's entry: the bank its first credit line takes,
        # the last eight characters of its number, on the check side, of
        # whoever it names.
        for h in _posted_now(before, after, "gl_headers"):
            # (One deleted in entry is marked posted, not posted.)
            if h.get("checkFlag") not in ("Y", "y") or "DELETED" in h.get("reference", ""):
                continue
            tran = (h["journalCode"].strip(), h["transactionNumber"].strip())
            credit = next((l for l in before.get("gl_lines", [])
                           if (l["journalCode"].strip(), l["transactionNumber"].strip()) == tran and
                           l.get("side") not in ("D", "d") and not is_comment(l.get("account"), chart_of(before))),
                          None)
            if credit is not None:
                claims.append((credit["account"].strip().upper(), tran[1][-8:], "C", None))
    elif number in (321, 322):
        ledger = "ar" if number == 321 else "ap"
        for h in _posted_now(before, after, ledger + "_headers"):
            tran = h["transactionNumber"].strip()
            for l in before.get(ledger + "_details", []):
                if l["transactionNumber"].strip() == tran and l.get("checkNumber", 0) > 0:
                    claims.append((l["account"].strip().upper(), l["checkNumber"],
                                   "D" if l.get("side") in ("D", "d") else "C", h.get("custVendCode", "").strip()))
    elif number in (324, 325):
        file = "purchasing_headers" if number == 324 else "billing_headers"
        cash = str(iface(before).get("cashAccount", "")).strip()
        claims = [_bipo_claim(h, number, cash) for h in _posted_now(before, after, file)
                  if h.get("checkNumber", 0) > 0]
    return claims


def _claims_entry(claim, entry):
    """Whether a check of `claim` may mark `entry`: its bank, number and side,
    and its customer or vendor unless the entry names none."""
    bank, check, side, code = claim
    party = str(entry.get("code", "")).strip().upper()
    number = str(entry.get("checkNumber", "")).strip()
    return (bank == str(entry.get("bankAccount", "")).strip().upper() and
            (check == number if isinstance(check, str) else check == _check_number(number)) and
            (side == "D") == (entry.get("entrySide") == "D") and entry.get("entrySide") != "V" and
            (code is None or not party or party == code.upper()))


def _register_changes(before, after):
    """The register's entries the command wrote anew, and those it marked
    posted."""
    was = {ident_of("check_register", r): r for r in before.get("check_register", [])}
    new, marked = [], []
    for r in after.get("check_register", []):
        old = was.get(ident_of("check_register", r))
        if old is None:
            new.append(r)
        elif old.get("state") not in ("Y", "y") and r.get("state") in ("Y", "y"):
            marked.append(r)
    return new, marked


def register_marks_explained(before, after, number):
    """A posting marks a check-register entry posted only for a check it
    posted itself: of the entry's bank, number and side (a deposit taken,
    or a check paid), by the entry's customer or vendor (or an entry that
    names none; a G/L check transaction names none)."""
    if number not in (320, 321, 322, 324, 325):
        return []
    claims = _register_claims(before, after, number)
    out = []
    for r in _register_changes(before, after)[1]:
        if not any(_claims_entry(c, r) for c in claims):
            out.append(Violation("check register", "command %d marked %s check %s (%s, side %s) posted, "
                                 "yet posted no such check of its own" % (
                                     number, str(r.get("bankAccount", "")).strip(),
                                     str(r.get("checkNumber", "")).strip(),
                                     str(r.get("code", "")).strip().upper() or "no party", r.get("entrySide", ""))))
    return out


def payments_registered(before, after, number):
    """Each payment a billing or purchasing posting took at entry reaches
    the check register, for the bank reconciliation: its own open entry,
    marked posted, or a new entry of its transaction, customer or vendor,
    side and amount."""
    if number not in (324, 325):
        return []
    file = "purchasing_headers" if number == 324 else "billing_headers"
    side = "C" if number == 324 else "D"
    new, marked = _register_changes(before, after)
    cash = str(iface(before).get("cashAccount", "")).strip()
    out = []
    for h in _posted_now(before, after, file):
        paid = round(h.get("amountPaid", 0.0), 2)
        if paid == 0:
            continue
        tran, party = h["transactionNumber"].strip(), h.get("custVendCode", "").strip()
        entered = any(r.get("transactionNumber", "").strip() == tran and str(r.get("code", "")).strip() == party and
                      r.get("entrySide") == side and abs(r.get("amount", 0.0) - paid) < 0.005 for r in new)
        # Its own entry, printed or entered before.
        own = h.get("checkNumber", 0) > 0 and any(_claims_entry(_bipo_claim(h, number, cash), r) for r in marked)
        if not entered and not own:
            out.append(Violation("check register", "command %d posted %s %s %s with %.2f paid at entry, and the "
                                 "register holds no entry of that payment" % (
                                     number, h.get("typeLetter", ""), tran, party, paid)))
    return out


# ---- Finance charges -----------------------------------------------------------------------------

def is_advance(number):
    return number.lstrip(" ").upper().startswith("ADVANCE")


def finance_charges_bounded(before, after, as_of):
    """Each finance charge the run wrote: on an invoice that was past due on
    the as-of date and owed something (its lines summed as the charge sums
    them: invoices, debits and charges add, credits and payments with their
    discount take off), never an advance, of a customer that is not a cash
    one, and at most the customer's rate for 30 days on that balance; a
    charge on an invoice of its own ("FC" and a day number) at most the
    customer's minimum."""
    out = []
    old = collections.Counter(canonical(l) for l in before.get("ar_open_invoices", []))
    customers = {c.get("code", "").strip(): c for c in before.get("customers", [])}
    invoices = {}
    for l in before.get("ar_open_invoices", []):
        invoices.setdefault((l.get("code", "").strip(), l.get("invoiceNumber", "").strip().upper()), []).append(l)
    for l in after.get("ar_open_invoices", []):
        if old[canonical(l)]:
            old[canonical(l)] -= 1
            continue
        if l.get("lineType") != "F":
            continue
        code, number = l.get("code", "").strip(), l.get("invoiceNumber", "").strip()
        c = customers.get(code, {})
        where = "customer %s invoice %s: a charge of %.2f" % (code, number, l.get("amount", 0.0))
        if c.get("accountType") == "C":
            out.append(Violation("finance charge", where + " on a cash customer"))
        lines = invoices.get((code, number.upper()))
        if is_advance(number):
            out.append(Violation("finance charge", where + " on an advance"))
            continue
        if lines is None:
            if number.startswith("FC") and round(l.get("amount", 0.0), 2) > round(c.get("minimumFinanceCharge", 0.0), 2):
                out.append(Violation("finance charge", where + ", above the minimum %.2f"
                                     % c.get("minimumFinanceCharge", 0.0)))
            continue
        owed = 0
        for x in lines:
            cents = round(x.get("amount", 0.0) * 100)
            if x.get("lineType") == "C":
                owed -= cents
            elif x.get("lineType") == "P":
                owed -= cents + round(x.get("discount", 0.0) * 100)
            else:
                owed += cents
        invoice_lines = [x for x in lines if x.get("lineType") == "I"]
        due = parse_date(min(invoice_lines, key=lambda x: x.get("invoiceDate", ""))["dueDate"]
                         if invoice_lines else lines[0].get("dueDate"))
        if owed <= 0:
            out.append(Violation("finance charge", where + ", yet the invoice owed %.2f" % (owed / 100)))
        elif due is None or due >= as_of:
            out.append(Violation("finance charge", where + ", yet the invoice is due %s, the as-of date %s"
                                 % (due, as_of)))
        else:
            # In cents, a cent above the rate's figure at most (its rounding),
            # so that a half cent (10.125 charged 10.13) is no fault.
            rate = c.get("financeChargeRate", 0.0)
            figure = rate * owed * 30 / 3000
            if round(l.get("amount", 0.0) * 100) > math.floor(figure) + 1:
                out.append(Violation("finance charge", where + ", above %.2f: the rate %.2f for 30 days on %.2f"
                                     % (figure / 100, rate, owed / 100)))
    return out


# ---- The accounts and the ledger's lines ---------------------------------------------------------

def account_mismatches(files):
    """code -> what is wrong: a detail account whose current balance is not
    its beginning balance and the amounts of its periods (this year's and
    next year's, both in the balance until the year close rolls them)."""
    out = {}
    for a in files.get("gl_accounts", []):
        if a.get("type") != "D":
            continue
        periods = round(sum(a.get("periodAmounts", [])) * 100)
        begin, current = round(a.get("beginningBalance", 0.0) * 100), round(a.get("currentBalance", 0.0) * 100)
        if current != begin + periods:
            out[a["code"]] = "balance %.2f, yet it began at %.2f and its periods hold %.2f" % (
                current / 100, begin / 100, periods / 100)
    return out


def accounts_kept(before, after):
    """Every account whose balance agreed with its periods still does."""
    was = account_mismatches(before)
    return [Violation("account periods", "%s: %s" % (code, problem))
            for code, problem in sorted(account_mismatches(after).items()) if code not in was]


def posted_line_amounts(files):
    """ident of each G/L line of a posted transaction (not one deleted in
    entry) -> (account, its amount in the account's natural sign, in
    cents)."""
    kinds = {a["code"].strip(): a.get("kind", 0) for a in files.get("gl_accounts", [])}
    # A transaction deleted in entry is marked posted, and posts nothing.
    posted = {ident_of("gl_headers", h) for h in files.get("gl_headers", [])
              if h.get("postedFlag") == "Y" and h.get("reference", "").strip() != "DELETED"}
    out = {}
    for l in files.get("gl_lines", []):
        if ident_of("gl_lines", l)[:2] not in posted:
            continue
        account = l.get("account", "").strip()
        amount = round(l.get("amount", 0.0) * 100)
        debit = (l.get("side") == "D") == (amount >= 0)
        natural = abs(amount) if debit == (kinds.get(account) in DEBIT_KINDS) else -abs(amount)
        key = ident_of("gl_lines", l)
        account_, sum_ = out.get(key, (account, 0))
        out[key] = (account, sum_ + natural)
    return out


def ledger_explained(before, after):
    """What each account moved by is what the lines the command posted (or
    added to a posted transaction) move it by: no amount reaches an account
    without a posted G/L line that says so.  Lines that went (a purge, a
    transaction deleted) take nothing back."""
    was, now = posted_line_amounts(before), posted_line_amounts(after)
    moved = collections.Counter()
    for key, (account, amount) in now.items():
        old = was.get(key)
        if old is None:
            moved[account] += amount
        elif old[0] == account:
            moved[account] += amount - old[1]
        else:
            moved[account] += amount
            moved[old[0]] -= old[1]
    balances_before = {a["code"].strip(): round(a.get("currentBalance", 0.0) * 100) for a in before.get("gl_accounts", [])}
    out = []
    for a in after.get("gl_accounts", []):
        code = a["code"].strip()
        delta = round(a.get("currentBalance", 0.0) * 100) - balances_before.get(code, 0)
        if delta != moved[code]:
            out.append(Violation("ledger explained", "account %s moved by %.2f, the posted lines by %.2f"
                                 % (code, delta / 100, moved[code] / 100)))
    return out


def control_differences(files):
    """account -> what it holds less the balances of the customers or vendors
    that book to it (their own account, else the interface's)."""
    accounts = {a["code"].strip(): round(a.get("currentBalance", 0.0) * 100) for a in files.get("gl_accounts", [])}
    i = iface(files)
    out = {}
    for parties, field in (("customers", "receivablesAccount"), ("vendors", "payablesAccount")):
        default = i.get(field, "").strip()
        owed = collections.Counter()
        for r in files.get(parties, []):
            owed[r.get("glAccount", "").strip() or default] += round(r.get("balance", 0.0) * 100)
        for code in set(owed) | {default}:
            if code:
                out[(parties, code)] = accounts.get(code, 0) - owed[code]
    return out


def control_accounts_kept(before, after):
    """Each command moves every receivables and payables account by what it
    moves the balances of the customers or vendors that book to it."""
    was, now = control_differences(before), control_differences(after)
    out = []
    for key in sorted(set(was) | set(now)):
        if was.get(key, 0) != now.get(key, 0):
            out.append(Violation("control account", "account %s holds %.2f more than its %s owe, %.2f before"
                                 % (key[1], now.get(key, 0) / 100, key[0], was.get(key, 0) / 100)))
    return out


# ---- Comment lines ---------------------------------------------------------------------------------

chart_of = books_invariants.chart_of
is_comment = books_invariants.is_comment
without_comments = books_invariants.without_comments


def comments_kept_out(before, after):
    """No posting writes a comment line's amount into the G/L: every line a
    command added to the G/L under a posted transaction is on an account of
    the chart (a G/L transaction posted as it was entered keeps its comment
    lines as its journal printed them; they move no account)."""
    chart = chart_of(after)
    was = {ident_of("gl_lines", l) for l in before.get("gl_lines", [])}
    posted = {ident_of("gl_headers", h) for h in after.get("gl_headers", [])
              if h.get("postedFlag") == "Y" and h.get("reference", "").strip() != "DELETED"}
    out = []
    for l in after.get("gl_lines", []):
        key = ident_of("gl_lines", l)
        if key in was or key[:2] not in posted:
            continue
        if str(l.get("account", "")).strip().upper() not in chart:
            out.append(Violation("comment lines", "G/L %s %s line %s: %s %s %.2f, an account not in the chart"
                                 % (key[0], key[1], key[2], l.get("account", "").strip(), l.get("side"),
                                    l.get("amount", 0.0))))
    return out


# ---- Quantities on hand and committed ----------------------------------------------------------------

QUANTITY_TOLERANCE = 0.00005  # quantities are kept to four decimals


carries_stock = books_invariants.carries_stock


def posted_now(before, after, file):
    """The headers of `file` unposted before and posted (or, deleted once
    posted, gone) after."""
    return _posted_now(before, after, file)


def quantity_moves(before, after, number, counted=None):
    """What command `number` moves each product's quantity on hand (offset
    338) and committed quantity (offset 346) by, from the work it posted:
    product number -> list of (on-hand change, sale quantity released from
    commitment) in the order posted.

    The rules: a billing sale of a stock product ships its quantity out and
    releases as much of its commitment (never below nothing); a billing
    return or credit memo takes its quantity back into stock; a purchase
    brings its quantity in, a purchase return takes it out; an assembly
    brings the assembled quantity in (whole purchase units of its product)
    and takes each product component's needs out
    (a disassembly the reverse); an adjustment of quantity in ('1', '6')
    brings it in, of quantity out ('2', '5') takes it out, a change of value
    ('7', '8') moves none; a count moves its product by its count against
    what was on hand when it was counted (`counted`).  Nothing else moves
    either quantity."""
    products = {p["number"].strip(): p for p in before.get("products", [])}
    moves = collections.defaultdict(list)

    def stock(code):
        p = products.get(str(code).strip())
        return p is not None and carries_stock(p)

    if number in (324, 325):
        headers, lines = (("purchasing_headers", "purchasing_lines") if number == 324
                          else ("billing_headers", "billing_lines"))
        for h in posted_now(before, after, headers):
            if h.get("reference", "").strip() == "DELETED":
                continue
            tran = (h.get("typeLetter"), h["transactionNumber"].strip(), h.get("keyPart", 0))
            sale = number == 325 and h.get("typeLetter") == "I"
            into = (h.get("typeLetter") == "I") == (number == 324)
            for l in before.get(lines, []):
                if (l.get("typeLetter"), l["transactionNumber"].strip(), l.get("keyPart", 0)) != tran:
                    continue
                if not 1 <= l.get("lineKind", 0) <= 3 or not stock(l.get("item")):
                    continue
                q = l.get("quantity", 0.0)
                moves[l["item"].strip()].append((q if into else -q, q if sale else 0.0))
    elif number == 326:
        for h in posted_now(before, after, "assembly_headers"):
            if h.get("reference", "").strip() == "DELETED":
                continue
            sign = -1.0 if h.get("assemblyLetter") == "D" else 1.0
            tran = h["transactionNumber"].strip()
            if stock(h.get("productCode")):
                # (An assembly counts whole purchase units of its product;
                # its components' needs are in stock units.)
                unit = max(products[h["productCode"].strip()].get("purchaseUnitFactor", 1) or 1, 1)
                moves[h["productCode"].strip()].append((sign * h.get("quantity", 0.0) * unit, 0.0))
            for c in before.get("assembly_components", []):
                if c["transactionNumber"].strip() == tran and stock(c.get("componentCode")):
                    moves[c["componentCode"].strip()].append((-sign * c.get("quantityNeeded", 0.0), 0.0))
    elif number == 328:
        was = {ident_of("inventory_transactions", t): t for t in before.get("inventory_transactions", [])
               if t.get("source") == "T" and t.get("postedFlag", "N") in ("N", "n", "")}
        for t in after.get("inventory_transactions", []):
            old = was.get(ident_of("inventory_transactions", t))
            if old is None or t.get("postedFlag") not in ("Y", "y") or not stock(old["productCode"]):
                continue
            q = abs(old.get("quantity", 0.0))
            kind = old.get("kind")
            moved = q if kind in ("1", "6") else -q if kind in ("2", "5") else 0.0
            moves[old["productCode"].strip()].append((moved, 0.0))
    elif number == 327:
        left = {ident_of("physical_counts", c) for c in after.get("physical_counts", [])}
        for c in before.get("physical_counts", []):
            code = c["productCode"].strip()
            if ident_of("physical_counts", c) in left or not stock(code):
                continue
            base = counted_on_hand(c, counted or {})
            # (None: what it moves by is not known.)
            moves[code].append((None if base is None else c.get("countedQuantity", 0.0) - base, 0.0))
    return moves


def counted_on_hand(count, counted):
    """What was on hand when a count was taken, as the test noted it when it
    drew the count (None: not known).  The count record keeps no such
    quantity; the count file keeps its moment instead, and a posting sets a
    count against what was on hand then or refuses it."""
    return counted.get(count["productCode"].strip())


def quantities_moved(before, after, number, counted=None):
    """Each product's quantity on hand moves exactly by what the command
    posted, and its committed quantity only by the billing sales it posted,
    down to nothing and never below."""
    moves = quantity_moves(before, after, number, counted)
    was = {p["number"].strip(): p for p in before.get("products", [])}
    out = []
    for p in after.get("products", []):
        code = p["number"].strip()
        old = was.get(code)
        if old is None:
            continue
        on_hand, committed = old.get("quantityOnHand", 0.0), old.get("secondQuantityOnHand", 0.0)
        for moved, released in moves.get(code, []):
            on_hand = None if on_hand is None or moved is None else on_hand + moved
            if released:
                committed = max(0.0, committed - released)
        got_on_hand, got_committed = p.get("quantityOnHand", 0.0), p.get("secondQuantityOnHand", 0.0)
        what = "count" if number == 327 else "movements"
        if on_hand is not None and abs(got_on_hand - on_hand) > QUANTITY_TOLERANCE:
            out.append(Violation("quantity on hand", "product %s: on hand %r became %r, its %s %r give %r"
                                 % (code, old.get("quantityOnHand", 0.0), got_on_hand, what,
                                    [m for m, _ in moves.get(code, [])], on_hand)))
        if abs(got_committed - committed) > QUANTITY_TOLERANCE:
            out.append(Violation("committed quantity", "product %s: committed %r became %r, its sales %r give %r"
                                 % (code, old.get("secondQuantityOnHand", 0.0), got_committed,
                                    [r for _, r in moves.get(code, []) if r], committed)))
    return out


# ---- Prices and costs ----------------------------------------------------------------------------------

PRICE_FIELDS = ("sellingPrice", "lastCost", "standardCost", "averageCost")


def prices_not_negative(before, after):
    """No command leaves a product's price or cost below zero (one that was
    so before is its own story)."""
    was = {p["number"].strip(): p for p in before.get("products", [])}
    out = []
    for p in after.get("products", []):
        old = was.get(p["number"].strip(), {})
        for f in PRICE_FIELDS:
            if round(p.get(f, 0.0), 4) < 0 and not round(old.get(f, 0.0), 4) < 0:
                out.append(Violation("price not negative", "product %s: %s %r became %r"
                                     % (p["number"].strip(), f, old.get(f), p.get(f))))
    return out


# ---- The statistics rolls --------------------------------------------------------------------------------

ROLLED_FILES = {369: "customers", 374: "vendors", 384: "products"}


def fiscal_year(files):
    """The first day of the year the periods call this year."""
    periods = periods_of(files)
    return periods[0][2] if periods else None


def roll_not_repeated(before, after, number, again_answered):
    """A statistics roll of a year already rolled rolls nothing unless its
    question was answered Yes: last year's figures are never rolled away
    twice unseen."""
    if again_answered:
        return []
    file = ROLLED_FILES[number]
    if before.get(file) != after.get(file):
        return [Violation("roll repeated", "command %d rolled the %s a second time in the fiscal year of %s, "
                          "no question answered" % (number, file, fiscal_year(before)))]
    return []


# ---- Journals against their postings ------------------------------------------------------------------------

AMOUNT = r"-?[\d,]*\d\.\d\d(?![\d.])"


def journal_summary(transcript, gl=False):
    """The G/L amounts a journal printed: account -> [debits, credits] in
    cents, read off the columns of its "General Ledger Summary" (`gl`: of
    the G/L journal's own transaction lines, which are its ledger), or None
    when it printed none.  An amount belongs to the column whose heading it
    ends under."""
    import re
    body = transcript[transcript.find("preview: "):] if "preview: " in transcript else ""
    if not gl:
        at = body.find("General Ledger Summary")
        if at < 0:
            return None
        body = body[at:]
    out = collections.defaultdict(lambda: [0, 0])
    columns = None
    for line in body.splitlines():
        heading = re.search(r"Debits?\s+Credits?", line)
        if heading:
            debit_end = line.index("Debit") + len(re.match(r"Debits?", line[line.index("Debit"):]).group(0))
            credit_end = heading.end()
            # The account column: the line's start in a summary, under
            # "Number" after the date in the G/L journal.
            account_at = line.find("Number", line.find("Date")) if gl else 0
            columns = (account_at, debit_end, credit_end)
            continue
        if columns is None or "totals" in line or line.startswith("---"):
            continue
        account_at, debit_end, credit_end = columns
        token = re.match(r"\s*(\S+)", line[account_at:account_at + 12]) if account_at >= 0 else None
        if token is None or (gl and line[account_at:account_at + 1] == " "):
            continue
        for m in re.finditer(AMOUNT, line):
            cents = round(float(m.group(0).replace(",", "")) * 100)
            if abs(m.end() - debit_end) <= 2:
                out[token.group(1)][0] += cents
            elif abs(m.end() - credit_end) <= 2:
                out[token.group(1)][1] += cents
    return out


def written_summary(before, after):
    """The G/L lines a posting wrote (or posted, for a G/L posting): account
    -> [debits, credits] in cents."""
    chart = chart_of(after)
    old_lines = {ident_of("gl_lines", l) for l in before.get("gl_lines", [])}
    was_posted = {ident_of("gl_headers", h) for h in before.get("gl_headers", []) if h.get("postedFlag") == "Y"}
    now_posted = {ident_of("gl_headers", h) for h in after.get("gl_headers", [])
                  if h.get("postedFlag") == "Y" and ident_of("gl_headers", h) not in was_posted
                  and h.get("reference", "").strip() != "DELETED"}
    out = collections.defaultdict(lambda: [0, 0])
    for l in after.get("gl_lines", []):
        key = ident_of("gl_lines", l)
        if (key in old_lines and key[:2] not in now_posted) or is_comment(l.get("account"), chart):
            continue
        out[l.get("account", "").strip()][0 if l.get("side") == "D" else 1] += round(l.get("amount", 0.0) * 100)
    return out


def journal_ties(printed, before, after, transcript, status):
    """A journal printed just before its posting shows, account by account
    and side by side, the G/L amounts the posting then writes: when the
    posting posted all it was shown (it asked nothing and was not stopped)."""
    if printed is None or status != 0 or "answer: [Skip]" in transcript or "answer: [Stop]" in transcript:
        return []
    written = written_summary(before, after)
    chart = chart_of(before)
    out = []
    for account in sorted(a for a in set(printed) | set(written) if not is_comment(a, chart)):
        shown, wrote = printed.get(account, [0, 0]), written.get(account, [0, 0])
        if shown != wrote:
            out.append(Violation("journal ties", "account %s: the journal showed debits %.2f, credits %.2f; the "
                                 "posting wrote debits %.2f, credits %.2f" % (account, shown[0] / 100, shown[1] / 100,
                                                                             wrote[0] / 100, wrote[1] / 100)))
    return out


def sound_gl_posted(before, after, d, transcript):
    """A G/L posting dated in an open period posts every sound transaction
    of that period: not held or deleted, its lines (comments aside) on
    active detail accounts of the chart, debits equal to credits.  (A run
    stopped at a question is left out.)"""
    if "answer: [Stop]" in transcript:
        return []
    period = next(((s, e) for _, status, s, e in periods_of(before) if s <= d <= e and status != "C"), None)
    if period is None:
        return []
    chart = chart_of(before)
    usable = {a["code"].strip().upper() for a in before.get("gl_accounts", [])
              if a.get("type") == "D" and a.get("activeFlag", "Y") != "N"}
    lines = collections.defaultdict(list)
    for l in before.get("gl_lines", []):
        lines[(l["journalCode"].strip(), l["transactionNumber"].strip())].append(l)
    posted = {ident_of("gl_headers", h) for h in after.get("gl_headers", []) if h.get("postedFlag") == "Y"}
    left = {ident_of("gl_headers", h) for h in after.get("gl_headers", [])}
    out = []
    for h in before.get("gl_headers", []):
        key = ident_of("gl_headers", h)
        when = parse_date(h.get("date"))
        if (h.get("postedFlag") == "Y" or str(h.get("holdText", "")).strip()
                or h.get("reference", "").strip() == "DELETED" or when is None
                or not period[0] <= when <= period[1]):
            continue
        kept = [l for l in lines.get(key, []) if not is_comment(l.get("account"), chart)]
        sides = [0, 0]
        for l in kept:
            sides[0 if l.get("side") == "D" else 1] += round(l.get("amount", 0.0) * 100)
        sound = kept and sides[0] == sides[1] and all(
            l.get("account", "").strip().upper() in usable and parse_date(l.get("date")) in (None, when)
            for l in kept)
        if sound and key in left and key not in posted:
            out.append(Violation("sound G/L transaction posted", "G/L %s %s of %s, sound (debits %.2f, credits "
                                 "%.2f), was left unposted" % (key[0], key[1], when, sides[0] / 100, sides[1] / 100)))
    return out
