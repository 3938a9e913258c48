#!/usr/bin/env bash
# qxsample, qxdump, qxload and qxdict as a user runs them.
#   programs_test.sh <qxsample> <qxload> <qxdump> <qxdict>
set -euo pipefail
sample=$1 load=$2 dump=$3 dict=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The sample company, dumped, loaded into a second folder and dumped again,
# gives the same text; its fixture loads to the same company.
"$sample" --date 2025-04-17 --fixture "$work/sample.json" "$work/first"
"$dump" "$work/first" > "$work/first.json"
"$load" "$work/first.json" "$work/second"
"$dump" "$work/second" > "$work/second.json"
cmp -s "$work/first.json" "$work/second.json" || fail "the reloaded company dumps differently"
"$load" "$work/sample.json" "$work/third"
"$dump" "$work/third" | cmp -s - "$work/first.json" || fail "the sample's fixture loads differently"

# Named files only.
"$dump" "$work/first" customers 29 > "$work/some.json"
grep -q '"customers"' "$work/some.json" || fail "customers missing from the named dump"
grep -q '"settings"' "$work/some.json" || fail "settings missing from the named dump"
! grep -q '"products"' "$work/some.json" || fail "products in a dump that did not name them"

# A bad fixture: refused with file, record and field, and no folder made.
echo '{"files": {"customers": [{"code": "A"}, {"code": "B", "balanse": 1}]}}' > "$work/bad.json"
set +e
"$load" "$work/bad.json" "$work/bad" 2> "$work/bad.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "a bad fixture gave status $status"
grep -q 'customers (22), record 2, field balanse' "$work/bad.err" || fail "message: $(cat "$work/bad.err")"
[ ! -e "$work/bad" ] || fail "a refused fixture made its folder"

# Loading over a company needs --replace.
set +e
"$load" "$work/first.json" "$work/second" 2> /dev/null
status=$?
set -e
[ "$status" -eq 1 ] || fail "loading over a company without --replace gave status $status"
"$load" --replace "$work/bad.json" "$work/second" 2> /dev/null && fail "a bad fixture replaced a company"
"$dump" "$work/second" | cmp -s - "$work/first.json" || fail "a refused replace changed the company"

# A write that finds the disk full (the record manager's fault switch gives
# its status): refused naming the disk and what to do, nothing left behind.
# Each tool and failure: name|command|switch.
while IFS='|' read -r name command failure; do
  [ -n "$name" ] || continue
  rm -rf "$work/full"
  set +e
  QX_BTRV_TEST="$failure" $command "$work/full" > /dev/null 2> "$work/full.err"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$name: status $status"
  grep -q "the disk that holds .*full.* make room on it" "$work/full.err" || fail "$name: $(cat "$work/full.err")"
  [ ! -e "$work/full" ] || fail "$name: left $(ls "$work/full")"
done <<CASES
qxload, a file's creation|$load $work/first.json|fail=14:*:3:18
qxload, the commit|$load $work/first.json|commit=1:18
qxsample, the commit|$sample --date 2025-04-17|commit=1:18
CASES

# A company another program holds: qxdump says so and what to do, not only
# the record manager's status.
set +e
QX_BTRV_TEST="fail=0:*:1:85" "$dump" "$work/first" > /dev/null 2> "$work/held.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "qxdump of a held company: status $status"
grep -q "another program holds the company in $work/first (status 85); try again once it has ended" "$work/held.err" ||
  fail "qxdump of a held company: $(cat "$work/held.err")"

# A dictionary whose commit fails is reported, and no folder of empty
# dictionaries is left for the build to install.
for failure in commit=1:18 commit=2:18; do
  rm -rf "$work/dict" "$work/dict.new"
  set +e
  QX_BTRV_TEST="$failure" "$dict" "$work/dict" 2> "$work/dict.err"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "qxdict with $failure: status $status"
  grep -q "could not be written" "$work/dict.err" || fail "qxdict with $failure: $(cat "$work/dict.err")"
  [ ! -e "$work/dict/qxrecords.sqlite" ] || fail "qxdict with $failure left a dictionary"
done
"$dict" "$work/dict" || fail "qxdict"
[ -s "$work/dict/qxrecords.sqlite" ] || fail "qxdict wrote nothing"

# The check as a user runs it: the sample company is sound (nothing
# printed, status 0); a stored key changed with sqlite3 is printed, status 1.
out=$("$dump" --check "$work/first") || fail "the check refused the sample company: $out"
[ -z "$out" ] || fail "the check found something in the sample company: $out"
cp -r "$work/first" "$work/changed"
python3 - "$work/changed/qxrecords.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for (n,) in db.execute("SELECT id FROM qx_catalog WHERE key_count > 0 ORDER BY id").fetchall():
    if db.execute("UPDATE f%d SET k0 = X'00' WHERE pos = (SELECT min(pos) FROM f%d)" % (n, n)).rowcount:
        break
db.commit()
PY
set +e
"$dump" --check "$work/changed" > "$work/check.out" 2> "$work/check.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "the check of a changed key gave status $status"
grep -q 'is not the key of the record' "$work/check.out" || fail "the check said: $(cat "$work/check.out" "$work/check.err")"

# Usage errors.
set +e
"$load" > /dev/null 2>&1; [ $? -eq 2 ] || fail "qxload without arguments"
"$dump" --check > /dev/null 2>&1; [ $? -eq 2 ] || fail "qxdump --check without a folder"
"$dump" "$work/first" widgets > /dev/null 2>&1; [ $? -eq 1 ] || fail "qxdump of an unknown file"
"$sample" --customers many "$work/x" > /dev/null 2>&1; [ $? -eq 2 ] || fail "qxsample with a bad size"
set -e
echo "programs behave"
