"""Companies drawn at random, as fixtures for qxload.

`companies()` is a Hypothesis strategy of whole companies: a chart of
accounts of every kind (summary accounts, an inactive one, several
receivables and payables accounts), the fiscal periods of two years with
some of this year's closed, customers (open item, balance forward, cash;
charged finance charges or exempt), vendors (some of them 1099 vendors),
products of every type and costing, in fractions of their purchase unit and
in two warehouses, services, tax codes of one, several or no accounts, and
the unposted work of every ledger: G/L entries (some held, some deleted),
receivables and payables transactions with their open items, billing and
purchasing transactions of every type letter (paid on the spot by a check
in the register or not, linked to open invoices, with a header total that
agrees with its lines or not), purchase orders open and received,
assemblies and disassemblies, physical counts and inventory adjustments.

The books it draws hold the accountant's invariants: every posted G/L
transaction balances, the trial balance is zero, and the receivables,
payables and inventory accounts equal the customers', vendors' and stock
products' balances.  Each case also carries `shape`, the facts about it
that the known-fault list (known_faults.py) matches on.
"""
import datetime

from hypothesis import strategies as st

EPOCH = datetime.date(1899, 12, 31)  # day numbers count from here: day 1 is 1 January 1900
YEAR = 2025


def day_number(d):
    return (d - EPOCH).days


def iso(d):
    return d.isoformat()


def money(x):
    return round(x + 0.0, 2)


def tran_number(n):
    return "%10d" % n


# ---- Periods ------------------------------------------------------------------------

def month_periods(year, first_month=1):
    out = []
    for i in range(12):
        m = (first_month - 1 + i) % 12 + 1
        y = year + (first_month - 1 + i) // 12
        start = datetime.date(y, m, 1)
        end = (datetime.date(y + (m == 12), m % 12 + 1, 1) - datetime.timedelta(days=1))
        out.append((start, end))
    return out


def quarter_periods(year):
    return [(datetime.date(year, m, 1),
             datetime.date(year + (m == 10), (m + 2) % 12 + 1, 1) - datetime.timedelta(days=1))
            for m in (1, 4, 7, 10)]


def four_week_periods(first):
    return [(first + datetime.timedelta(days=28 * i), first + datetime.timedelta(days=28 * i + 27)) for i in range(13)]


# The fiscal calendars a company keeps: the calendar year in months, a year
# from July, quarters, or thirteen periods of four weeks.
CALENDARS = {
    "months": lambda: (month_periods(YEAR), month_periods(YEAR + 1)),
    "july": lambda: (month_periods(YEAR - 1, 7), month_periods(YEAR, 7)),
    "quarters": lambda: (quarter_periods(YEAR), quarter_periods(YEAR + 1)),
    "four weeks": lambda: (four_week_periods(datetime.date(YEAR - 1, 12, 29)),
                           four_week_periods(datetime.date(YEAR, 12, 28))),
}


class Periods:
    """The two fiscal years of a calendar's periods (entries 0.. of this
    year, 13.. of the next), the first `closed` of them closed."""

    def __init__(self, closed, calendar="months"):
        self.this_year, self.next_year = CALENDARS[calendar]()
        self.per_year = len(self.this_year)
        # (beyond this year's periods: next year's first ones closed too)
        self.closed = closed if closed <= self.per_year else self.per_year + 2
        self.all = self.this_year + self.next_year
        self.first_open = self.all[self.closed]

    def record(self):
        entries = []
        for i, (s, e) in enumerate(self.this_year):
            entries.append({"status": "C" if i < self.closed else "O", "label": s.strftime("%b %y").upper(),
                            "startDate": iso(s), "endDate": iso(e)})
        while len(entries) < 13:
            entries.append({})
        for i, (s, e) in enumerate(self.next_year):
            entries.append({"status": "C" if self.per_year + i < self.closed else "O",
                            "label": s.strftime("%b %y").upper(), "startDate": iso(s), "endDate": iso(e)})
        return {"key": "0Periods", "periodsPerYear": self.per_year, "nextOpenPeriod": self.closed + 1,
                "entries": entries}

    def key_of(self, d):
        for s, e in self.all:
            if s <= d <= e:
                return day_number(s)
        return 0

    def is_closed(self, d):
        return any(s <= d <= e for s, e in self.all[:self.closed])

    @property
    def today(self):
        return self.first_open[0] + datetime.timedelta(days=14)


@st.composite
def dates(draw, periods, where=None, tidy=False):
    """A date: in the first open period (most often), a later open one, a
    closed one, or outside both years; `tidy`: in an open period only."""
    choices = ["first"] * 5 + ["later"] * 2
    if not tidy:
        choices += (["closed"] * 2 if periods.closed else []) + ["outside"]
    where = where or draw(st.sampled_from(choices))
    if where == "first":
        s, e = periods.first_open
    elif where == "later":
        s, e = periods.all[min(periods.closed + draw(st.integers(1, 2)), len(periods.all) - 1)]
    elif where == "closed":
        s, e = periods.all[draw(st.integers(0, periods.closed - 1))]
    else:
        s, e = draw(st.sampled_from([(datetime.date(2024, 6, 1), datetime.date(2024, 6, 30)),
                                     (datetime.date(2027, 3, 1), datetime.date(2027, 3, 31))]))
    return s + datetime.timedelta(days=draw(st.integers(0, (e - s).days)))


amounts = st.integers(1, 500000).map(lambda c: c / 100.0)
small_amounts = st.integers(1, 30000).map(lambda c: c / 100.0)
quantities = st.integers(1, 40).map(float)

# ---- The chart of accounts ----------------------------------------------------------------

# code, name, kind, type; kinds 1, 5, 7 keep debit balances.
CHART = [
    ("1000", "Cash in bank", 1, "D"), ("1010", "Second bank", 1, "D"),
    ("1100", "Receivables", 1, "D"), ("1110", "Receivables, trade", 1, "D"),
    ("1300", "Inventory", 1, "D"), ("1500", "Equipment", 1, "D"), ("1510", "Depreciation", 7, "D"),
    ("1999", "Current assets", 1, "G"),
    ("2000", "Payables", 2, "D"), ("2010", "Payables, services", 2, "D"),
    ("2300", "State tax", 2, "D"), ("2310", "County tax", 2, "D"), ("2330", "Tax paid on purchases", 1, "D"),
    ("2999", "Liabilities", 2, "G"),
    ("3000", "Owner's equity", 3, "D"), ("3900", "Retained earnings", 3, "D"),
    ("4000", "Sales", 4, "D"), ("4100", "Sales returns", 4, "D"), ("4200", "Freight charged", 4, "D"),
    ("4300", "Finance charges", 4, "D"), ("4500", "Setup fees", 4, "D"), ("4600", "Other income", 6, "D"),
    ("5000", "Cost of goods sold", 5, "D"), ("5150", "Service components", 5, "D"),
    ("5200", "Inventory adjustments", 5, "D"), ("5400", "Discounts given", 5, "D"),
    ("6000", "Purchases", 5, "D"), ("6100", "Freight in", 5, "D"), ("6200", "Wages", 5, "D"),
    ("6900", "Old expense", 5, "D"),
    # The sales, returns and cost accounts of two departments, which the
    # distribution by customer or by item joins from the interface account
    # and the department of the customer, product or service.
    ("4000-E", "Sales east", 4, "D"), ("4100-E", "Returns east", 4, "D"), ("5000-E", "Cost east", 5, "D"),
    ("4000-W", "Sales west", 4, "D"), ("4100-W", "Returns west", 4, "D"), ("5000-W", "Cost west", 5, "D"),
]
DEPARTMENTS = ["", "", "-E", "-W"]
# Comment lines: a transaction line whose account begins with 'C' and is not
# in the chart is a comment in every ledger; it may carry any amount, and
# none of it reaches the ledger.
COMMENT_ACCOUNTS = ["CMEMO", "CNOTE"]
INACTIVE = "6900"
RECEIVABLES = ("1100", "1110")
PAYABLES = ("2000", "2010")


def gl_account(code, name, kind, type_, balance=0.0):
    rec = {"code": code, "name": name, "level": "1", "kind": kind, "type": type_, "currentBalance": money(balance),
           "beginningBalance": money(balance)}
    if code == INACTIVE:
        rec["activeFlag"] = "N"
    return rec


# ---- The company --------------------------------------------------------------------------

class Builder:
    """Collects the records of one company and the facts the known faults match."""

    def __init__(self, draw, periods):
        self.draw = draw
        self.periods = periods
        self.files = {}
        self.shape = set()
        self.item = 100
        self.numbers = {}
        self.balances = {code: 0.0 for code, *_ in CHART}
        # A tidy company's work still to post is dated in its open periods
        # (its closed periods and years can be closed again, the year too).
        self.tidy = draw(st.booleans())
        # (open-invoice file, code) -> [(invoice number, what is left of it, date)]
        self.invoices = {}
        # product number -> what was on hand when it was counted
        self.counted = {}

    def add(self, file, record):
        self.files.setdefault(file, []).append(record)
        return record

    def next_item(self):
        self.item += 1
        return self.item

    def next_tran(self, journal):
        n = self.numbers.get(journal, 1000) + 1
        self.numbers[journal] = n
        return n

    def date(self, where=None):
        return self.draw(dates(self.periods, where, self.tidy))

    def posts(self, account, side, amount):
        """What a posted amount did to an account's balance, in its natural sign."""
        kind = next(k for c, _, k, _ in CHART if c == account)
        debit_kind = kind in (1, 5, 7)
        self.balances[account] += amount if (side == "D") == debit_kind else -amount


# Names as users type them: apostrophes, ampersands, quotes, commas, a
# percent sign before a letter, braces, letters of the code page beyond
# ASCII, and the whole width of the field.
NAMES = ["@", "@", "O'Neil & Sons @", "100% natural foods @", "Müller Büro GmbH @", 'Smith, Jones "Legal" @',
         "{NAME} Printing @", "Señor Niño's Café @", "@" + "X" * 38]
DESCRIPTIONS = ["@", "@", "Paper 8½x11 @", "Cotton 100% @", 'Bolts ¼" zinc @', "{AMOUNT} kit @"]


def a_name(b, choices, plain):
    """A name from `choices` ("@" standing for `plain`, the record's own
    words), of no more than 40 characters."""
    return b.draw(st.sampled_from(choices)).replace("@", plain)[:40]


# Codes as users choose them: one the start of another, one with a hyphen.
CUSTOMER_CODES = ["C1", "C10", "C1-A", "C2"]
VENDOR_CODES = ["V1", "V10", "V2"]
PRODUCT_CODES = ["P1", "P10", "P1-B", "P2", "P3"]

PHONES = ["(360) 5550117", "(212) 5550188", "(646) 5550190", "(360) 5550231", ""]


@st.composite
def companies(draw):
    # This year's periods closed: none, some, or all (the year ready to close).
    calendar = draw(st.sampled_from(["months", "months", "months", "july", "quarters", "four weeks"]))
    periods = Periods(draw(st.sampled_from([0, 1, 2, 3, 6, 11, 12, 12, 13, 14])), calendar)
    b_calendar = "calendar:" + calendar
    b = Builder(draw, periods)
    b.shape.add(b_calendar)
    if b.tidy:
        b.shape.add("tidy")
    costing = draw(st.sampled_from("ALS"))
    on_line = draw(st.booleans())
    # How billing distributes sales, returns and cost: to the interface
    # accounts, by the customer's department, or line by line by the item's.
    gl_mode = draw(st.sampled_from([" ", " ", "C", "I"]))
    b.shape.add("distribution:" + gl_mode.strip())
    b.shape.add("costing:" + costing)
    if on_line:
        b.shape.add("gl on line")
    settings = [
        periods.record(),
        {"key": "0Interface", "glMode": gl_mode, "cashAccount": "1000", "receivablesAccount": "1100",
         "payablesAccount": "2000", "inventoryAccount": "1300", "costOfGoodsAccount": "5000",
         "salesAccount": "4000", "salesReturnsAccount": "4100", "financeChargeAccount": "4300",
         "receivablesDiscountAccount": "5400", "payablesDiscountAccount": "4600",
         "closingAccount": draw(st.sampled_from(["3900", "3900", "3900", ""])), "serviceComponentAccount": "5150",
         "freightAccount": "4200"},
        {"key": "0SysPrefs", "costingMethod": costing, "keepBackOrders": draw(st.sampled_from("YN")),
         "keepSalesHistory": draw(st.sampled_from("YN")), "glOnLine": "Y" if on_line else "N"},
        {"key": "0Company", "name": "Generated Books Co.", "phone": "(360) 5550100"},
    ]
    if draw(st.booleans()):
        # The posting options of each ledger (general, receivables, payables,
        # -, billing, purchasing, assembly, physical inventory): transactions
        # deleted once posted, no check before each, lines posted in detail.
        ledgers = []
        for number in range(8):
            delete, check, detail = (draw(st.sampled_from("NNY")), draw(st.sampled_from("YYN")),
                                     draw(st.sampled_from("NY")))
            ledgers.append({"deleteAfterPosting": delete, "checkFirst": check, "confirmUnprinted": "N",
                            "postInDetail": detail, "askIfUnflagged": "N"})
            for flag, name in ((delete == "Y", "deleted once posted"), (check == "N", "posted unchecked"),
                               (detail == "Y", "posted in detail")):
                if flag:
                    b.shape.add("ledger %d %s" % (number, name))
        settings.append({"key": "0PostOptions", "ledgers": ledgers})
    b.files["settings"] = settings
    b.files["terms"] = [{"code": "N30", "type": "D", "dueDays": 30},
                        {"code": "2N10", "type": "D", "termsText": "2%", "discountDays": 10, "dueDays": 30}]
    b.files["message_codes"] = [{"code": "THANK", "text": "Thank you"}, {"code": "PAST", "text": "Past due"}]
    b.files["salespersons"] = [{"code": "S1", "name": "Sam One", "rate": 5.0, "amount": 25.0,
                                "sales": [1000.0, 1200.0], "commissions": [50.0, 60.0]},
                               {"code": "S2", "name": "Sue Two", "rate": 4.5}]
    tax_codes = [
        {"code": "ST", "billingRate": 8.0, "purchasingRate": 5.0,
         "billingAccounts": [{"account": "2300", "rate": 5.0}, {"account": "2310", "rate": 3.0}],
         "purchasingAccount": {"account": "2330", "rate": 5.0}},
        {"code": "CT", "billingRate": 6.5, "billingAccounts": [{"account": "2300", "rate": 6.5}]},
        {"code": "EX"},
        # A rate and no account to book its tax to.
        {"code": "NA", "billingRate": 4.0, "purchasingRate": 3.0},
    ]
    # Amounts in the tax codes' past periods, closed ones among them.
    for t in tax_codes:
        t["billingTaxable"] = [money(draw(small_amounts)) for _ in range(3)]
        t["billingTax"] = [money(x * 0.08) for x in t["billingTaxable"]]
    b.files["tax_codes"] = tax_codes
    b.files["billing_codes"] = [{"code": "SETUP", "description": "Setup fee", "glAccount": "4500", "price": 45.0},
                                {"code": "FRT", "description": "Freight", "glAccount": "4200", "price": 12.5},
                                {"code": "DISC", "description": "Discount", "glAccount": "5400", "price": 0.0}]
    b.files["purchasing_codes"] = [{"code": "FRTIN", "description": "Freight in", "glAccount": "6100"}]

    customers = draw_customers(b)
    vendors = draw_vendors(b)
    products = draw_products(b)
    services = [{"code": "INSTALL", "description": "Installation", "unitOfMeasure": "HOUR", "unitFactor": 1,
                 "department": b.draw(st.sampled_from(DEPARTMENTS)),
                 "price": 65.0, "lastSaleDate": iso(b.date("closed" if periods.closed else "first")),
                 "salesDollars": [0, 100.0, 200.0]},
                {"code": "DELIVER", "description": "Delivery", "unitOfMeasure": "TRIP", "unitFactor": 1,
                 "price": 25.0}]
    b.files["services"] = services
    b.files["check_register"] = [
        {"bankAccount": "1000", "checkNumber": "3121", "transactionNumber": tran_number(1), "code": "V1",
         "name": "Check", "reference": "Payment", "status": "O", "entrySide": "C",
         "date": iso(periods.first_open[0]), "amount": 100.0, "kind": "O", "state": "N"},
        {"bankAccount": "1000", "checkNumber": "3122", "transactionNumber": tran_number(2), "code": "V1",
         "name": "Check", "reference": "Payment", "status": "O", "entrySide": "C",
         "date": iso(datetime.date(2024, 11, 3)), "amount": 50.0, "kind": "O", "state": "Y"},
        # A customer's check, entered as a deposit before its payment is
        # posted: only that customer's payment of that number marks it.
        {"bankAccount": "1000", "checkNumber": "5501", "transactionNumber": tran_number(3),
         "code": customers[0]["code"], "name": "Deposit", "reference": "Payment", "status": "O", "entrySide": "D",
         "date": iso(periods.first_open[0]), "amount": 80.0, "kind": "O", "state": "N"},
    ]

    draw_gl_transactions(b)
    draw_arap_transactions(b, customers, "ar", "AR")
    draw_arap_transactions(b, vendors, "ap", "AP")
    draw_billing(b, customers, products, services)
    draw_purchasing(b, vendors, products)
    draw_orders(b, vendors, products)
    draw_assemblies(b, products)
    draw_counts_and_adjustments(b, products)
    draw_cash(b, customers, vendors)
    if b.draw(st.integers(0, 3)):
        # The headers of the open invoices, kept in step with their lines
        # (a company from before the headers has none: they are made as
        # its invoices change).
        for lines, headers in (("ar_open_invoices", "ar_open_invoice_headers"),
                               ("ap_open_invoices", "ap_open_invoice_headers")):
            if b.files.get(lines):
                b.files[headers] = open_invoice_headers(b.files[lines], lines == "ap_open_invoices")
        b.shape.add("open invoice headers")

    # The subledgers' balances stand in their control accounts, and the
    # trial balance is closed by the owner's equity.
    ar = sum(c["balance"] for c in customers)
    ap = sum(v["balance"] for v in vendors)
    inv = sum(p["valueOnHand"] for p in products if p["productType"] in (1, 3))
    # Each receivables and payables account holds the balances of the
    # customers or vendors that book to it (the interface's when they name
    # none).
    for c in customers:
        b.balances[c["glAccount"] or "1100"] += c["balance"]
    for v in vendors:
        b.balances[v["glAccount"] or "2000"] += v["balance"]
    b.balances["1300"] += money(inv)
    for code in ("1000", "1010", "1500", "2300", "4000", "5000", "6000", "6200"):
        b.balances[code] += draw(amounts)
    debit = sum(v for c, v in b.balances.items() if next(k for cc, _, k, _ in CHART if cc == c) in (1, 5, 7))
    credit = sum(v for c, v in b.balances.items() if next(k for cc, _, k, _ in CHART if cc == c) not in (1, 5, 7))
    b.balances["3000"] += debit - credit
    accounts = []
    for code, name, kind, type_ in CHART:
        balance = money(b.balances[code]) if type_ == "D" else 0.0
        rec = gl_account(code, name, kind, type_, balance)
        # A balance is the year's beginning and the amounts of its periods,
        # closed ones among them; an income or expense account begins the
        # year at zero.
        if type_ == "D":
            spread = min(max(1, periods.closed), periods.per_year)
            amounts_ = [money(draw(small_amounts)) for _ in range(spread)]
            if kind in (4, 5):
                amounts_[-1] = money(balance - sum(amounts_[:-1]))
            rec["periodAmounts"] = amounts_
            rec["beginningBalance"] = money(balance - sum(amounts_))
        accounts.append(rec)
    b.files["gl_accounts"] = accounts
    b.files["transaction_numbers"] = [{"journalCode": j, "lastNumber": 1000 + draw(st.integers(0, 50))}
                                      for j in ("AP", "AR", "AS", "BI", "CD", "CR", "GJ", "IA", "PO", "IN")]
    if b.counted:
        # The counts' moment, as count entry keeps it: the last stock
        # activity number drawn when they were taken (none yet).
        b.files["transaction_numbers"].append({"journalCode": "COUNT", "lastNumber": 0})
    return {"fixture": {"comment": "a generated company", "files": b.files},
            "today": periods.today, "periods": periods, "shape": frozenset(b.shape), "counted": dict(b.counted)}


def applied(line, invoice_date):
    """A line applied to an invoice keeps the invoice's due date and second
    date; its own date is the one it was entered with."""
    line.update(dueDate=iso(invoice_date + datetime.timedelta(days=30)), secondDate=iso(invoice_date))
    return line


def open_item(code, number, item, date, amount, line_type="I", status="P", precedence="1", reference="Invoice"):
    return {"code": code, "invoiceNumber": number, "precedence": precedence, "reference": reference,
            "lineType": line_type, "status": status, "precedenceCode": precedence, "itemNumber": item,
            "dueDate": iso(date + datetime.timedelta(days=30)), "secondDate": iso(date), "invoiceDate": iso(date),
            "amount": money(amount), "precedenceByte": precedence}


def line_effect(line, payables):
    """What an open-invoice line adds to what its account owes, in cents
    (a credit adds to what a vendor is owed); the discount of a payment
    takes off too."""
    cents = round(line["amount"] * 100)
    t = line["lineType"]
    signed = -cents if t == "P" or (t == "C" and not payables) or (t == "D" and payables) else cents
    return signed - round(line.get("discount", 0.0) * 100), signed


def open_invoice_headers(lines, payables):
    by_invoice = {}
    for l in lines:
        by_invoice.setdefault((l["code"], l["invoiceNumber"]), []).append(l)
    out = []
    for (code, number), group in sorted(by_invoice.items()):
        first = next((l for l in group if l["lineType"] == "I"), group[0])
        balance = sum(line_effect(l, payables)[0] for l in group)
        amount = sum(max(line_effect(l, payables)[1], 0) for l in group)
        out.append({"code": code, "invoiceNumber": number, "invoiceDate": first["invoiceDate"],
                    "dueDate": first["dueDate"], "amount": amount / 100.0, "balance": balance / 100.0})
    return out


def draw_party_open_items(b, code, kind, account_type, file):
    """A customer's or vendor's posted open items; their sum is its balance.
    An open-item account's invoice may carry a posted payment (with or
    without a discount taken) or a credit; a payment received before any
    invoice stands as an ADVANCE item.  The invoices are noted in
    `b.invoices` for the transactions drawn later to apply to."""
    if account_type == "C":
        return 0.0
    payables = file == "ap_open_invoices"
    total = 0.0
    forwarded = set()
    for i in range(b.draw(st.integers(0, 3))):
        amount = b.draw(amounts)
        d = b.date(b.draw(st.sampled_from(["closed", "first"] if b.periods.closed else ["first"])))
        if account_type == "B":
            # A forwarded line is numbered by its date's day number, as the
            # end of period writes it: one a day, in date order.
            if d in forwarded:
                continue
            forwarded.add(d)
            b.add(file, dict(open_item(code, "%d" % day_number(d), b.next_item(), d, amount, status="F",
                                       reference="BALFORWARD"), origin="B"))
            total += amount
            continue
        number = "%s-%d" % (kind, 500 + i)
        b.add(file, open_item(code, number, b.next_item(), d, amount))
        total += amount
        left = amount
        later = d + datetime.timedelta(days=b.draw(st.integers(0, 20)))
        follow = b.draw(st.sampled_from(["none", "none", "payment", "discounted payment", "credit"]))
        if follow == "payment":
            paid = money(amount * b.draw(st.sampled_from([0.25, 0.5, 0.9])))
            b.add(file, applied(open_item(code, number, b.next_item(), later, paid, "P", "P", "4", "Payment"), d))
            left = money(left - paid)
        elif follow == "discounted payment":
            discount = money(amount * 0.02)
            paid = money(amount - discount)
            b.add(file, applied(dict(open_item(code, number, b.next_item(), later, paid, "P", "P", "4", "Payment"),
                                     discount=discount), d))
            left = 0.0
        elif follow == "credit":
            credit = money(min(amount, b.draw(small_amounts)))
            b.add(file, applied(open_item(code, number, b.next_item(), later, credit, "D" if payables else "C", "P",
                                          "2" if payables else "3", "Credit"), d))
            left = money(left - credit)
        if follow != "none":
            b.shape.add("posted invoice with a " + follow)
        total -= amount - left
        b.invoices.setdefault((file, code), []).append((number, money(left), d))
    if account_type != "B" and b.draw(st.integers(0, 5)) == 0:
        # A payment received before its invoice: an advance.
        amount = b.draw(small_amounts)
        d = b.date(b.draw(st.sampled_from(["closed", "first"] if b.periods.closed else ["first"])))
        b.add(file, open_item(code, "ADVANCE", b.next_item(), d, amount, "P", "P", "4", "Advance"))
        b.shape.add("posted advance")
        total -= amount
    return money(total)


def draw_customers(b):
    customers = []
    for i in range(b.draw(st.integers(1, 4))):
        code = CUSTOMER_CODES[i]
        account_type = b.draw(st.sampled_from("OOBC"))
        b.shape.add("customer:" + account_type)
        # The finance-charge rate (percent a month) and minimum: exempt, a
        # rate and a minimum, a rate alone, or a minimum alone.
        rate, minimum = b.draw(st.sampled_from([(0.0, 0.0), (0.0, 0.0), (1.5, 2.0), (1.5, 0.0), (0.0, 5.0),
                                                (1.5, 25.0)]))
        balance = draw_party_open_items(b, code, "INV", account_type, "ar_open_invoices")
        last = b.date(b.draw(st.sampled_from(["outside", "first"])))
        customers.append({
            "code": code, "termsCode": b.draw(st.sampled_from(["N30", "2N10", ""])), "taxCode": "ST",
            "messageCode": "THANK", "salesperson": "S1", "accountType": account_type,
            "financeChargeRate": rate, "minimumFinanceCharge": minimum, "department": b.draw(st.sampled_from(DEPARTMENTS)),
            "creditLimit": 5000.0, "periodStartBalance": balance, "balance": balance,
            "lastInvoiceDate": iso(last), "glAccount": b.draw(st.sampled_from(["", "1100", "1110"])),
            "name": a_name(b, NAMES, "Customer %d" % (i + 1)), "addressLines": ["%d Main Street" % (i + 1), "Port Alden, WA"],
            "zipCode": b.draw(st.sampled_from(["98370", "10001"])),
            "phone1": b.draw(st.sampled_from(PHONES)), "phone2": b.draw(st.sampled_from(PHONES)),
            "fax": b.draw(st.sampled_from(PHONES)), "contact": "Pat",
            "grossAmounts": [100.0, 200.0, 300.0], "invoiceCounts": [1, 2, 3],
        })
    # A customer whose account type is cash never carries a balance.
    b.files["customers"] = customers
    if b.draw(st.booleans()):
        b.files["customer_addresses"] = [{"code": customers[0]["code"], "addressLines": ["Ship to", "Dock 4"],
                                          "phones": [customers[0]["phone1"], "(212) 5550111", ""]}]
    return customers


def draw_vendors(b):
    vendors = []
    amounts_1099 = []
    for i in range(b.draw(st.integers(1, 3))):
        code = VENDOR_CODES[i]
        account_type = b.draw(st.sampled_from("OOB"))
        balance = draw_party_open_items(b, code, "BILL", account_type, "ap_open_invoices")
        is_1099 = b.draw(st.booleans())
        if is_1099:
            amounts_1099.append({"vendorCode": code, "taxYear": YEAR, "amount": b.draw(amounts)})
        vendors.append({
            "code": code, "termsCode": "N30", "taxCode": b.draw(st.sampled_from(["ST", "EX", "ST", "EX", "NA"])),
            "vendorType": "GOODS", "idNumber": "91-234567%d" % i, "accountType": account_type,
            "form1099": "Y" if is_1099 else "N", "periodStartBalance": balance, "balance": balance,
            "glAccount": b.draw(st.sampled_from(["", "2000", "2010"])), "name": a_name(b, NAMES, "Vendor %d" % (i + 1)),
            "zipCode": "98201", "phone1": b.draw(st.sampled_from(PHONES)), "fax": b.draw(st.sampled_from(PHONES)),
            "lastInvoiceDate": iso(b.date(b.draw(st.sampled_from(["outside", "first"])))),
        })
    b.files["vendors"] = vendors
    if amounts_1099:
        b.files["vendor_1099_amounts"] = amounts_1099
    return vendors


def draw_products(b):
    products = []
    count = b.draw(st.integers(2, 5))
    for i in range(count):
        ptype = b.draw(st.sampled_from([1, 1, 2, 3]))
        b.shape.add("product type %d" % ptype)
        # Stock kept in fractions of the purchase unit; a fraction of 0 (as
        # an old record may hold) counts as 1, for buying and selling alike.
        stored = b.draw(st.sampled_from([1, 1, 5, 12, 0]))
        divisor = max(stored, 1)
        if divisor != 1:
            b.shape.add("fractions")
        selling = b.draw(st.sampled_from([1, 1, 1, 0]))
        if 0 in (stored, selling):
            b.shape.add("zero fraction")
        # Most costs are a few dollars; some products are machines costing
        # thousands.
        cost = b.draw(st.one_of(st.integers(100, 9000), st.integers(100, 9000), st.integers(150000, 2500000))) / 100.0
        qty = float(b.draw(st.integers(0, 60))) if ptype != 2 else 0.0
        value = money(qty / divisor * cost) if ptype != 2 else 0.0
        committed = float(b.draw(st.integers(0, int(qty)))) if qty else 0.0
        products.append({
            "number": PRODUCT_CODES[i], "description": a_name(b, DESCRIPTIONS, "Product %d" % (i + 1)), "bin": "A-0%d" % i,
            "unitOfMeasure": "EACH", "sellingMeasure": "EACH", "vendor": "V1", "taxCode": "T",
            "department": b.draw(st.sampled_from(DEPARTMENTS)),
            "commissionable": "Y", "serialized": "N", "recallBy": "Y", "productType": ptype,
            # An assembly (master) is a stock product after the first.
            "assemblyFlag": "Y" if ptype != 2 and i > 0 and b.draw(st.integers(0, 2)) == 0 else "N",
            "purchaseUnitFactor": stored, "salesUnitFactor": selling, "minimumQuantity": 5, "reorderQuantity": 10,
            "lastSaleDate": iso(b.date(b.draw(st.sampled_from(["outside", "first"])))),
            "lastPurchaseDate": iso(b.date(b.draw(st.sampled_from(["outside", "first"])))),
            # A price of 4 decimals (a price assignment's margin leaves one).
            "sellingPrice": round(cost / divisor * 1.6 + 1, b.draw(st.sampled_from([2, 2, 4]))), "lastCost": cost,
            "standardCost": money(cost * 1.05), "averageCost": cost,
            "valueOnHand": value, "quantityOnHand": qty, "secondQuantityOnHand": committed,
            "quantityAvailable": qty - committed, "warehouse": b.draw(st.sampled_from(["MAI", "WST"])),
            # Last year's and this year's statistics (slots 1 and 2).
            "salesDollars": [10.0, 20.0, float(b.draw(st.integers(0, 2000)))],
            "salesUnits": [0.0, 4.0, float(b.draw(st.integers(0, 200)))],
            "purchaseUnits": [0.0, 6.0, float(b.draw(st.integers(0, 200)))],
            "purchaseDollars": [0.0, 60.0, float(b.draw(st.integers(0, 2000)))],
        })
    b.files["products"] = products
    # Bills of materials of the assemblies: stock components that are no
    # assemblies themselves.
    bills = []
    parts = [p for p in products if p["productType"] == 1 and p["assemblyFlag"] != "Y"]
    for p in products:
        if p["assemblyFlag"] == "Y" and parts:
            for c in parts[:2]:
                bills.append({"assemblyNumber": p["number"], "componentNumber": c["number"],
                              "unitsRequired": float(b.draw(st.integers(1, 3)))})
    if bills:
        b.files["bills_of_materials"] = bills
    return products


def fraction(p, field="purchaseUnitFactor"):
    """A product's buying (or selling) fraction as everything reads it: below 1 counts as 1."""
    return max(p.get(field, 1) or 1, 1)


def comment_line(b):
    """A billing or purchasing comment line (kind 5) under a comment
    account, carrying an amount that counts nowhere."""
    b.shape.add("comment line")
    return {"lineKind": 5, "item": b.draw(st.sampled_from(COMMENT_ACCOUNTS + [""])), "quantity": 0.0,
            "secondQuantity": 0.0, "amount": b.draw(st.sampled_from([0.0, 77.77, -12.5]))}


def with_comment(b, lines):
    """A ledger transaction's (account, side, amount) lines, now and then
    with a comment line among them: any side, any amount."""
    if b.draw(st.integers(0, 3)):
        return lines
    b.shape.add("comment line")
    at = b.draw(st.integers(0, len(lines)))
    comment = (b.draw(st.sampled_from(COMMENT_ACCOUNTS)), b.draw(st.sampled_from("DC")),
               b.draw(st.sampled_from([77.77, 999.99, 0.01])))
    return lines[:at] + [comment] + lines[at:]


def gl_pair(b, file, journal, number, date, debit, credit, amount, line_key="lineNumber"):
    for n, (account, side) in enumerate(((debit, "D"), (credit, "C")), 1):
        b.add(file, {("journalCode" if file == "gl_lines" else "ledgerCode"): journal,
                     "transactionNumber": tran_number(number), **({line_key: n} if line_key else {}),
                     "account": account, "description": "Generated line", "side": side,
                     "amount": money(amount), "date": iso(date)})


def draw_gl_transactions(b):
    for _ in range(b.draw(st.integers(0, 3))):
        n = b.next_tran("GJ")
        d = b.date()
        hold = b.draw(st.sampled_from(["", "", "", "REVIEW"]))
        deleted = b.draw(st.integers(0, 9)) == 0
        if hold:
            b.shape.add("held G/L entry")
        # An entry of two lines, one split over several accounts, or a check
        # written from the ledger (its credit to the bank).
        shape = b.draw(st.sampled_from(["pair", "pair", "split", "check"]))
        b.add("gl_headers", {"journalCode": "GJ", "transactionNumber": tran_number(n), "date": iso(d),
                             "reference": "DELETED" if deleted else ("Check %d" % (3200 + n % 100) if shape == "check"
                                                                      else b.draw(st.sampled_from(
                                                                          ["Entry", "Rent 100%", "O'Neil", "Büro"]))),
                             "postedFlag": "N", "sourceFlag": "N", "checkFlag": "Y" if shape == "check" else "N",
                             "holdText": hold})
        if shape == "pair":
            debit, credit = b.draw(st.sampled_from([("6200", "1000"), ("1500", "2300"), ("6000", "1010")]))
            amount = b.draw(amounts)
            lines = [(debit, "D", amount), (credit, "C", amount)]
        else:
            parts = [b.draw(small_amounts) for _ in range(b.draw(st.integers(2, 3)))]
            accounts = ["6200", "6100", "6000"]
            lines = [(accounts[i], "D", a) for i, a in enumerate(parts)]
            lines.append(("1000" if shape == "check" else "2300", "C", money(sum(money(a) for a in parts))))
            if shape == "check":
                # The check printed before its entry is posted stands open in
                # the register: of its bank, or of another bank by the same
                # number (which stays as it is).
                printed = b.draw(st.sampled_from(["", "", "1000", "1010"]))
                if printed:
                    b.files["check_register"].append(
                        {"bankAccount": printed, "checkNumber": str(n), "transactionNumber": "PRINTED",
                         "code": "", "name": "Check", "reference": "Printed", "status": "O", "entrySide": "C",
                         "date": iso(d), "amount": money(sum(money(a) for a in parts)), "kind": "O",
                         "state": "N"})
                    b.shape.add("G/L check printed in the register" + (" of another bank" if printed != "1000"
                                                                       else ""))
            b.shape.add("G/L " + shape)
        for number, (account, side, amount) in enumerate(with_comment(b, lines), 1):
            b.add("gl_lines", {"journalCode": "GJ", "transactionNumber": tran_number(n), "lineNumber": number,
                               "account": account, "description": "Generated line", "side": side,
                               "amount": money(amount), "date": iso(d)})
    # A posted transaction of a closed period, whose amounts are in the accounts.
    if b.periods.closed:
        n = b.next_tran("GJ")
        d = b.date("closed")
        amount = b.draw(amounts)
        b.add("gl_headers", {"journalCode": "GJ", "transactionNumber": tran_number(n), "date": iso(d),
                             "reference": "Posted", "postedFlag": "Y", "sourceFlag": "N", "checkFlag": "N"})
        gl_pair(b, "gl_lines", "GJ", n, d, "6200", "1010", amount)
        b.posts("6200", "D", amount)
        b.posts("1010", "C", amount)


def gl_lines(b, file, journal, number, date, lines, check=0):
    """The detail lines of a receivables or payables transaction: (account,
    side, amount) each; `check`, a check number the bank's line carries."""
    for account, side, amount in lines:
        line = {"ledgerCode": journal, "transactionNumber": tran_number(number), "account": account,
                "description": "Generated line", "side": side, "amount": money(amount), "date": iso(date)}
        if check and account == "1000":
            line["checkNumber"] = check
        b.add(file, line)


def draw_arap_transactions(b, parties, ledger, code):
    """Receivables or payables transactions of every letter: invoices (some
    with their tax on a line of its own), debits, credits and payments; a
    payment or credit applied to an invoice already posted (settling it
    whole, part of it, more than it, or paying it less the discount), a
    payment in advance, or one standing alone."""
    customer = ledger == "ar"
    file = "%s_open_invoices" % ledger
    reduces = "CP" if customer else "DP"
    for _ in range(b.draw(st.integers(0, 4))):
        party = b.draw(st.sampled_from(parties))
        if party["accountType"] == "C":
            continue
        letter = b.draw(st.sampled_from("IICDPP"))
        n = b.next_tran(code)
        d = b.date()
        amount = b.draw(amounts)
        control = party["glAccount"] or ("1100" if customer else "2000")
        item = b.next_item()
        precedence = {"I": "1", "D": "2", "C": "3", "P": "4"}[letter]
        number = "%s-%d" % (code, n)
        invoice_date = d
        discount = 0.0
        invoices = b.invoices.get((file, party["code"]), [])
        target = "own"
        if letter in reduces and invoices and b.draw(st.integers(0, 2)):
            target = "applied"
        elif letter == "P" and party["accountType"] != "B" and b.draw(st.integers(0, 4)) == 0:
            target = "advance"
        if target == "applied":
            i = b.draw(st.integers(0, len(invoices) - 1))
            number, left, invoice_date = invoices[i]
            how = b.draw(st.sampled_from(["whole", "part", "more", "discount"] if letter == "P" else
                                         ["whole", "part", "more"]))
            if how == "discount" and left > 1:
                discount = money(left * 0.02)
                amount = money(left - discount)
            elif how == "whole" and left > 0:
                amount = left
            elif how == "more":
                amount = money(max(left, 0) + b.draw(small_amounts))
            elif left > 0.02:
                amount = money(left / 2)
            invoices[i] = (number, money(left - amount - discount), invoice_date)
            b.shape.add("%s %s applied: %s" % (ledger, letter, how))
        elif target == "advance":
            number = b.draw(st.sampled_from(["ADVANCE", "ADVANCE2", "advance"]))
            b.shape.add("%s advance payment" % ledger)
        lines = None
        if customer:
            if letter == "P":
                lines = [("1000", "D", amount), ("5400", "D", discount), (control, "C", amount + discount)]
            elif letter == "I" and b.draw(st.integers(0, 2)) == 0:
                tax = money(amount * 0.08)
                lines = [(control, "D", amount + tax), ("4000", "C", amount), ("2300", "C", tax)]
                b.shape.add("ar invoice with tax")
            else:
                debit, credit = {"I": (control, "4000"), "D": (control, "4000"), "C": ("4100", control)}[letter]
        else:
            if letter == "P":
                lines = [(control, "D", amount + discount), ("1000", "C", amount), ("4600", "C", discount)]
            elif letter == "I" and b.draw(st.integers(0, 2)) == 0:
                tax = money(amount * 0.05)
                lines = [("6000", "D", amount), ("2330", "D", tax), (control, "C", amount + tax)]
                b.shape.add("ap invoice with tax")
            else:
                debit, credit = {"I": ("6000", control), "C": ("6000", control), "D": (control, "6000")}[letter]
        if lines is None:
            lines = [(debit, "D", amount), (credit, "C", amount)]
        lines = [l for l in lines if money(l[2]) != 0]
        total = money(sum(a for acct, side, a in lines if acct == control))
        lines = with_comment(b, lines)
        b.add("%s_headers" % ledger, {
            "transactionNumber": tran_number(n), "custVendCode": party["code"], "invoiceNumber": number,
            "reference": {"I": "Invoice", "C": "Credit", "D": "Debit", "P": "Payment"}[letter],
            "typeLetter": letter, "postedFlag": "N", "date": iso(d), "invoiceDate": iso(d),
            "dueDate": iso(d + datetime.timedelta(days=30)), "periodKey": b.periods.key_of(d),
            "openItemNumber": item})
        check = 0
        if not customer and letter == "P":
            # A payment by a check the register holds (printed before the
            # payment was posted; V1's own, or another vendor's number), or
            # by one it does not.
            check = b.draw(st.sampled_from([0, 3121, 4321]))
            if check:
                b.shape.add("ap payment by check %s" % ("in the register" if check == 3121 else "not in the register"))
        elif customer and letter == "P":
            # A customer's check: the number of a deposit the register holds
            # (its own or another customer's), of a vendor's check there, or
            # of none.
            check = b.draw(st.sampled_from([0, 5501, 3121, 4321]))
            if check:
                b.shape.add("ar payment by check %s" % {5501: "of a deposit in the register",
                                                        3121: "of a vendor's check in the register",
                                                        4321: "not in the register"}[check])
        gl_lines(b, "%s_details" % ledger, code, n, d, lines, check)
        entered = open_item(party["code"], number, item, d, money(total - discount), letter, "N", precedence,
                            "Entered")
        if discount:
            entered["discount"] = discount
            b.shape.add("%s payment less discount" % ledger)
        if target == "applied":
            applied(entered, invoice_date)
        b.add(file, entered)
        if letter == "I" and party["accountType"] != "B":
            invoices.append((number, total, d))
            b.invoices[(file, party["code"])] = invoices


def tax_of(b, code, taxable, purchasing):
    rate = {"ST": 5.0 if purchasing else 8.0, "CT": 0.0 if purchasing else 6.5, "EX": 0.0,
            "NA": 3.0 if purchasing else 4.0}[code]
    return money(taxable * rate / 100.0)


def draw_billing(b, customers, products, services):
    for _ in range(b.draw(st.integers(0, 4))):
        customer = b.draw(st.sampled_from(customers))
        letter = b.draw(st.sampled_from("IIIRC"))
        b.shape.add("billing " + letter)
        n = b.next_tran("BI")
        d = b.date()
        lines = []
        for seq in range(1, b.draw(st.integers(1, 4)) + 1):
            kind = b.draw(st.sampled_from(["product", "product", "service", "code", "comment"]))
            if kind == "product":
                p = b.draw(st.sampled_from(products))
                q = b.draw(quantities)
                if letter == "I" and p["productType"] != 2 and q > p["quantityOnHand"] and b.draw(st.booleans()):
                    back = q - p["quantityOnHand"]
                    b.shape.add("back order")
                else:
                    back = 0.0
                if p["productType"] == 2:
                    b.shape.add("billing non-stock line")
                lines.append({"lineKind": 1, "item": p["number"], "quantity": q, "backOrderedQuantity": back,
                              "amount": money(q * p["sellingPrice"]), "taxable": True})
            elif kind == "service":
                s = b.draw(st.sampled_from(services))
                q = b.draw(quantities)
                lines.append({"lineKind": 6, "item": s["code"], "quantity": q, "amount": money(q * s["price"])})
            elif kind == "code":
                # A priced code: a setup fee, freight, or a discount entered
                # as a negative amount.
                code, amount = b.draw(st.sampled_from([("SETUP", 45.0), ("SETUP", 45.0), ("FRT", 12.5),
                                                       ("DISC", -5.0), ("DISC", -12.35)]))
                if amount < 0:
                    b.shape.add("billing negative line")
                lines.append({"lineKind": 4, "item": "  " + code, "quantity": 1.0, "amount": amount})
            else:
                lines.append(comment_line(b))
        gross = money(sum(l["amount"] for l in lines if l["lineKind"] != 5))
        taxable = money(sum(l["amount"] for l in lines if l.get("taxable")))
        tax_code = b.draw(st.sampled_from(["ST", "CT", "EX", "ST", "CT", "EX", "NA"]))
        if tax_code == "NA":
            b.shape.add("tax code without accounts")
        tax = tax_of(b, tax_code, taxable, False)
        if tax and letter == "C":
            b.shape.add("credit memo with tax")
        freight = b.draw(st.sampled_from([0.0, 0.0, 15.0]))
        total = money(gross + tax + freight)
        if b.draw(st.integers(0, 7)) == 0:
            total = money(total + b.draw(st.sampled_from([-10.0, 0.01, 25.0])))
            b.shape.add("billing total disagrees")
        header = {"typeLetter": letter, "transactionNumber": tran_number(n), "custVendCode": customer["code"],
                  "documentCode": "AR", "closedFlag": "N", "entryFlag": "Y", "journalPrinted": "N",
                  "postedFlag": "N", "periodKey": b.periods.key_of(d), "date": iso(d), "taxCode": tax_code,
                  "taxableAmount": taxable, "tax": tax, "grossAmount": gross, "total": total, "netToPay": total,
                  "name": customer["name"], "freight": freight}
        paid_on_spot = customer["accountType"] == "C" or b.draw(st.integers(0, 4)) == 0
        if paid_on_spot and letter == "I":
            header.update(amountPaid=total, netToPay=0.0, checkNumberText="1043", paymentReference="Check")
            b.shape.add("billing paid on the spot")
        elif letter in "RC" and customer["accountType"] != "C" and b.draw(st.integers(0, 3)) == 0:
            # A return or credit memo with a payment taken at entry, booked
            # as every payment from the customer is: the credit and the
            # payment stand in the open items, linked to the transaction.
            paid = money(total * b.draw(st.sampled_from([0.5, 1.0])))
            first, second = b.next_item(), b.next_item()
            header.update(amountPaid=paid, netToPay=money(total - paid), checkNumberText="1045",
                          paymentReference="Check", firstLinkedInvoice=first, secondLinkedInvoice=second)
            b.add("ar_open_invoices", open_item(customer["code"], "%d" % n, first, d, total, "C", "N", "3", "Entered"))
            b.add("ar_open_invoices", open_item(customer["code"], "%d" % n, second, d, paid, "P", "N", "4", "Entered"))
            b.shape.add("billing return paid at entry")
        elif letter == "I" and b.draw(st.integers(0, 4)) == 0:
            # Part paid at entry: the invoice and the payment stand in the
            # open items, linked to the transaction.
            paid = money(total * b.draw(st.sampled_from([0.25, 0.5])))
            header.update(amountPaid=paid, netToPay=money(total - paid), checkNumberText="1044",
                          paymentReference="Check")
            first, second = b.next_item(), b.next_item()
            header.update(firstLinkedInvoice=first, secondLinkedInvoice=second)
            b.add("ar_open_invoices", open_item(customer["code"], "%d" % n, first, d, total, "I", "N", "1", "Entered"))
            b.add("ar_open_invoices", open_item(customer["code"], "%d" % n, second, d, paid, "P", "N", "4", "Entered"))
            b.shape.add("billing part paid")
        elif letter == "I" or customer["accountType"] != "C" or b.draw(st.booleans()):
            # What an account customer was billed and did not pay stands in
            # its open items.
            item = b.next_item()
            header["firstLinkedInvoice"] = item
            b.add("ar_open_invoices", open_item(customer["code"], "%d" % n, item, d, total,
                                                "I" if letter == "I" else "C", "N",
                                                "1" if letter == "I" else "3", "Entered"))
            b.shape.add("billing linked open invoice")
        b.add("billing_headers", header)
        for seq, l in enumerate(lines, 1):
            b.add("billing_lines", {"typeLetter": letter, "transactionNumber": tran_number(n), "sequence": seq,
                                    "lineKind": l["lineKind"], "item": l["item"],
                                    "description": a_name(b, DESCRIPTIONS, "Line %d" % seq),
                                    "salesFraction": 1, "periodKey": b.periods.key_of(d), "amount": l["amount"],
                                    "quantity": l["quantity"], "backOrderedQuantity": l.get("backOrderedQuantity", 0.0),
                                    "postedFlag": "N"})


def draw_purchasing(b, vendors, products):
    for _ in range(b.draw(st.integers(0, 3))):
        vendor = b.draw(st.sampled_from(vendors))
        letter = b.draw(st.sampled_from("IIR"))
        b.shape.add("purchasing " + letter)
        n = b.next_tran("PO")
        d = b.date()
        lines = []
        for seq in range(1, b.draw(st.integers(1, 3)) + 1):
            if b.draw(st.integers(0, 5)) == 0:
                lines.append(comment_line(b))
                continue
            if b.draw(st.integers(0, 3)) == 0:
                lines.append({"lineKind": 4, "item": "  FRTIN", "quantity": 1.0, "secondQuantity": 1.0,
                              "amount": money(b.draw(small_amounts))})
                continue
            if letter == "I" and b.draw(st.integers(0, 5)) == 0:
                # A service bought (booked to cost of goods).
                q = float(b.draw(st.integers(1, 4)))
                lines.append({"lineKind": 6, "item": "DELIVER", "quantity": q, "secondQuantity": q,
                              "amount": money(q * 25.0)})
                b.shape.add("purchasing service line")
                continue
            p = b.draw(st.sampled_from(products))
            if p["productType"] == 2:
                b.shape.add("purchasing non-stock line")
            q = float(b.draw(st.integers(1, 4)) * fraction(p))
            if letter == "R":
                q = min(q, p["quantityOnHand"]) or float(fraction(p))
            unit_cost = money(p["lastCost"] * b.draw(st.sampled_from([1.0, 0.9, 1.2])))
            lines.append({"lineKind": 1, "item": p["number"], "quantity": q, "secondQuantity": q,
                          "purchaseUnitCost": unit_cost,
                          "amount": money(q / fraction(p) * unit_cost)})
        gross = money(sum(l["amount"] for l in lines if l["lineKind"] != 5))
        tax_code = vendor["taxCode"]
        tax = tax_of(b, tax_code, gross, True)
        total = money(gross + tax)
        if b.draw(st.integers(0, 7)) == 0:
            total = money(total + 10.0)
            b.shape.add("purchasing total disagrees")
        header = {"typeLetter": letter, "transactionNumber": tran_number(n), "custVendCode": vendor["code"],
                  "documentCode": "MR", "closedFlag": "N", "entryFlag": "Y", "journalPrinted": "N",
                  "postedFlag": "N", "periodKey": b.periods.key_of(d), "date": iso(d), "taxCode": tax_code,
                  "taxableAmount": gross if tax else 0.0, "tax": tax, "grossAmount": gross, "total": total,
                  "netToPay": total, "name": vendor["name"], "onAccountFlag": "Y"}
        if b.draw(st.integers(0, 6)) == 0:
            header.update(onAccountFlag="N", offsetAccount="6000")
            b.shape.add("purchasing off account")
        elif letter == "I" and b.draw(st.integers(0, 3)) == 0:
            in_register = b.draw(st.booleans())
            header.update(amountPaid=total, netToPay=0.0, paymentReference="Check",
                          checkNumberText="3121" if in_register else "7777",
                          checkNumber=3121 if in_register else 7777)
            b.shape.add("purchasing paid by a check " + ("in the register" if in_register else "not in the register"))
        elif letter == "R" and b.draw(st.integers(0, 3)) == 0:
            # A return with a payment made at entry, booked as every payment
            # to the vendor is: the return and the payment stand in the open
            # items, linked to the transaction.
            paid = money(total * b.draw(st.sampled_from([0.5, 1.0])))
            first, second = b.next_item(), b.next_item()
            header.update(amountPaid=paid, netToPay=money(total - paid), paymentReference="Check",
                          checkNumberText="7779", firstLinkedInvoice=first, secondLinkedInvoice=second)
            b.add("ap_open_invoices", open_item(vendor["code"], "P%d" % n, first, d, total, "D", "N", "2", "Entered"))
            b.add("ap_open_invoices", open_item(vendor["code"], "P%d" % n, second, d, paid, "P", "N", "4", "Entered"))
            b.shape.add("purchasing return paid at entry")
        elif letter == "I" and b.draw(st.integers(0, 4)) == 0:
            # Part paid at entry by a new check: the bill and the payment
            # stand in the open items, linked to the transaction.
            paid = money(total * 0.5)
            first, second = b.next_item(), b.next_item()
            header.update(amountPaid=paid, netToPay=money(total - paid), paymentReference="Check",
                          checkNumberText="7778", firstLinkedInvoice=first, secondLinkedInvoice=second)
            b.add("ap_open_invoices", open_item(vendor["code"], "P%d" % n, first, d, total, "I", "N", "1", "Entered"))
            b.add("ap_open_invoices", open_item(vendor["code"], "P%d" % n, second, d, paid, "P", "N", "4", "Entered"))
            b.shape.add("purchasing part paid")
        else:
            item = b.next_item()
            header["firstLinkedInvoice"] = item
            b.add("ap_open_invoices", open_item(vendor["code"], "P%d" % n, item, d, total,
                                                "I" if letter == "I" else "D", "N",
                                                "1" if letter == "I" else "2", "Entered"))
        b.add("purchasing_headers", header)
        for seq, l in enumerate(lines, 1):
            b.add("purchasing_lines", {"typeLetter": letter, "transactionNumber": tran_number(n), "sequence": seq,
                                       "lineKind": l["lineKind"], "item": l["item"],
                                    "description": a_name(b, DESCRIPTIONS, "Line %d" % seq),
                                       "salesFraction": 1, "periodKey": b.periods.key_of(d),
                                       "amount": l["amount"], "quantity": l["quantity"],
                                       "secondQuantity": l["secondQuantity"],
                                       "purchaseUnitCost": l.get("purchaseUnitCost", 0.0), "postedFlag": "N"})


def draw_orders(b, vendors, products):
    link = 7000
    stock = [p for p in products if p["productType"] != 2] or products
    for _ in range(b.draw(st.integers(0, 3))):
        vendor = b.draw(st.sampled_from(vendors))
        n = b.next_tran("PO")
        d = b.date(b.draw(st.sampled_from(["first", "closed"] if b.periods.closed else ["first"])))
        state = b.draw(st.sampled_from(["open", "received", "closed"]))
        b.shape.add("purchase order " + state)
        header = {"typeLetter": "O", "transactionNumber": tran_number(n), "custVendCode": vendor["code"],
                  "closedFlag": "Y" if state == "closed" else "N", "postedFlag": "N",
                  "periodKey": b.periods.key_of(d), "date": iso(d), "taxCode": "EX", "name": vendor["name"]}
        gross = 0.0
        lines = []
        for seq in range(1, b.draw(st.integers(1, 2)) + 1):
            p = b.draw(st.sampled_from(stock))
            link += 1
            ordered = float(b.draw(st.integers(2, 10)))
            received = ordered if state != "open" else float(b.draw(st.integers(0, int(ordered) - 1)))
            amount = money(ordered / fraction(p) * p["lastCost"])
            gross += amount
            lines.append({"typeLetter": "O", "transactionNumber": tran_number(n), "sequence": seq, "lineKind": 1,
                          "item": p["number"], "description": "Ordered", "salesFraction": 1,
                          "periodKey": b.periods.key_of(d), "receiptLink": link, "amount": amount,
                          "secondQuantity": ordered, "quantity": received, "purchaseUnitCost": p["lastCost"],
                          "postedFlag": "N"})
        header.update(grossAmount=money(gross), total=money(gross), netToPay=money(gross))
        b.add("order_headers", header)
        for l in lines:
            b.add("order_lines", l)


def draw_assemblies(b, products):
    bills = b.files.get("bills_of_materials", [])
    by_number = {p["number"]: p for p in products}
    for assembly in [p for p in products if p["assemblyFlag"] == "Y"]:
        if not b.draw(st.booleans()):
            continue
        parts = [x for x in bills if x["assemblyNumber"] == assembly["number"]]
        if not parts:
            continue
        letter = b.draw(st.sampled_from("AD"))
        b.shape.add("assembly " + letter)
        n = b.next_tran("AS")
        d = b.date()
        q = float(b.draw(st.integers(1, 3)))
        value = 0.0
        comps = []
        for part in parts:
            c = by_number[part["componentNumber"]]
            needed = q * part["unitsRequired"]
            cost = money(needed / fraction(c) * c["averageCost"])
            value += cost
            comps.append({"transactionNumber": tran_number(n), "componentCode": c["number"], "overrideFlag": "N",
                          "consumeLetter": letter, "quantityAvailable": c["quantityOnHand"],
                          "quantityNeeded": needed,
                          "newQuantityOnHand": c["quantityOnHand"] + (needed if letter == "D" else -needed),
                          "cost": cost})
        # Now and then a header whose value is not what its components cost:
        # the posting must refuse it rather than part the inventory account
        # from the products.
        if b.draw(st.integers(0, 7)) == 0:
            value += 1.0
            b.shape.add("assembly value unlike its components")
        b.add("assembly_headers", {"transactionNumber": tran_number(n), "productCode": assembly["number"],
                                   "reference": "Build" if letter == "A" else "Take apart", "date": iso(d),
                                   "periodKey": b.periods.key_of(d), "postedFlag": "N", "quantity": q,
                                   "value": money(value), "quantityDivisor": 1, "assemblyLetter": letter})
        for c in comps:
            b.add("assembly_components", c)


def draw_counts_and_adjustments(b, products):
    # The counts are taken first, before any of the work drawn with the
    # company is posted: mostly near what is on hand, now and then anything.
    for p in products:
        if p["productType"] != 2 and b.draw(st.integers(0, 1)) == 0:
            on_hand = p["quantityOnHand"]
            counted = b.draw(st.one_of(st.integers(-3, 3).map(lambda d: max(on_hand + d, 0.0)),
                                       st.integers(0, 70).map(float)))
            b.add("physical_counts", {"productCode": p["number"], "printedFlag": "N",
                                      "countedQuantity": float(counted)})
            b.counted[p["number"]] = on_hand
            b.shape.add("physical count")
    for _ in range(b.draw(st.integers(0, 3))):
        p = b.draw(st.sampled_from(products))
        n = b.next_tran("IA")
        d = b.date()
        # Quantity in and out, transfers in and out, the value raised or
        # lowered; the amount of a value change entered with either sign.
        kind = b.draw(st.sampled_from("15156278"))
        stock_in = kind in "167"
        q = 0.0 if kind in "78" else float(b.draw(st.integers(1, 10)))
        if p["productType"] == 2:
            b.shape.add("adjustment of a non-stock product")
        if kind not in "15":
            b.shape.add("adjustment of kind " + kind)
        signed = q if stock_in else -q
        rec = {"productCode": p["number"], "transactionNumber": tran_number(n), "periodKey": b.periods.key_of(d),
               "date": iso(d), "kind": kind, "source": "T",
               "reference": "Found" if stock_in else "Damaged", "quantity": signed,
               "salesUnitFactor": 1, "unitDivisor": fraction(p),
               "formattedQuantity": signed, "warehouse": p["warehouse"], "glAccount": "5200",
               "postedFlag": "N"}
        if kind in "78":
            amount = money(float(b.draw(st.integers(1, 2000))) / 100)
            rec.update(extendedAmount=amount if b.draw(st.booleans()) else -amount)
        elif kind != "5":
            rec.update(unitCost=p["lastCost"], extendedAmount=money(q / fraction(p) * p["lastCost"]))
        b.add("inventory_transactions", rec)


def draw_cash(b, customers, vendors):
    """Cash receipts and disbursements, posted (their amounts among the
    accounts' balances), unposted or deleted: the purge's own work."""
    for _ in range(b.draw(st.integers(0, 3))):
        receipt = b.draw(st.booleans())
        journal = "CR" if receipt else "CD"
        party = b.draw(st.sampled_from(customers if receipt else vendors))
        n = b.next_tran(journal)
        d = b.date()
        state = b.draw(st.sampled_from(["posted", "posted", "unposted", "deleted"]))
        b.shape.add("cash " + state)
        amount = b.draw(small_amounts)
        b.add("cash_headers", {"journalCode": journal, "transactionNumber": tran_number(n), "bankAccount": "1000",
                               "depositNumber": "%d" % (500 + n % 100),
                               "reference": "DELETED" if state == "deleted" else "Cash",
                               "paidToCode": party["code"], "side": "R" if receipt else "P", "typeLetter": "C",
                               "paidToType": "C" if receipt else "V", "distribution": "G",
                               "postedFlag": "Y" if state == "posted" else "N", "date": iso(d),
                               "periodKey": b.periods.key_of(d), "amount": amount, "payeeName": party["name"]})
        b.add("cash_lines", {"journalCode": journal, "transactionNumber": tran_number(n), "text": "Cash line",
                             "glAccount": "4600" if receipt else "6200", "side": "R" if receipt else "P",
                             "amount": amount})
