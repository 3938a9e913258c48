#!/usr/bin/env bash
# Report links and parameter strings through the installed programs, as a
# browser and a user hand them over.  The command line's UTF-8 becomes the
# books' code page 437 where it enters, so that a value with letters beyond
# ASCII selects what the report itself would: the product listing's links
# to a product's activity, followed by the link handler (qxaurl), open that
# product, and a parameter string on the command line selects by such a
# value.  A character the books cannot hold is refused.  A link's company
# part is only ever the folder to open.
#
#   links_cli_test.sh <build folder>
# Exit status 0 passed, 1 failed, 77 skipped (the program is not built).
set -uo pipefail
. "$(dirname "$0")/../support/installed_tree.sh"
installed_tree_begin "$1" qxlinkscli

# The sample company and two products more: one whose number and
# description hold accented letters, one whose number holds a quote.
"$program/qxdump" "$work/company" >"$work/sample.json" || fail "qxdump"
python3 - "$work/sample.json" "$work/odd.json" <<'PY' || fail "the fixture"
import copy, json, sys
books = json.load(open(sys.argv[1]))
products = books["files"]["products"]
for number, description in [("ÉCLAIR-Ü", "Crème brûlée"), ("O'HARA", "Plain quote")]:
    product = copy.deepcopy(products[0])
    product.update(number=number, description=description)
    for field in ["valueOnHand", "quantityOnHand", "secondQuantityOnHand", "quantityAvailable"]:
        product[field] = 0
    product.pop("noteFile", None)
    products.append(product)
json.dump(books, open(sys.argv[2], "w"), ensure_ascii=False)
PY
"$program/qxload" "$work/odd.json" "$work/odd" >/dev/null || fail "qxload"
mkdir -p "$work/run"
cd "$work/run" || fail "cd"
echo Esc >"$work/esc.keys"

# qx <program> <argument>...: an installed program run from $work/run,
# today 03/15/25, standard error kept in $work/err.txt.
qx() {
  local name=$1
  shift
  QX_TODAY=2025-03-15 XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
    timeout 60 "$program/$name" "$@" </dev/null 2>"$work/err.txt"
}

qx qxa15 "$work/odd" /only /cmd:350 "/param:input='default' output='list.htm'" >/dev/null ||
  { cat "$work/err.txt"; fail "the product listing: exit status $?"; }

# Each product's activity link, followed as a browser hands it over.
for number in "O'HARA" "ÉCLAIR-Ü"; do
  encoded=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1].replace("'"'"'", "'"''"'"), safe=""))' "$number")
  url=$(grep -o 'href="qxa:359[^"]*"' list.htm | sed 's/href="//; s/"$//; s/&amp;/\&/g' |
    grep -F "sortfrom%3D%27$encoded%27" | head -1)
  [ -n "$url" ] || fail "$number: the listing has no activity link"
  rm -f "$work/link.txt"
  QX_KEYS="$work/esc.keys" QX_TRANSCRIPT="$work/link.txt" qx qxaurl "$url" >/dev/null ||
    { cat "$work/err.txt"; fail "$number: qxaurl exit status $?"; }
  grep -qF "Sort by Product Number From $number To $number" "$work/link.txt" ||
    { cat "$work/link.txt"; fail "$number: the link did not select the product"; }
  grep -q "Nothing was selected" "$work/link.txt" && fail "$number: the link selected nothing"
done

# The same values as a parameter string of the command line, and an output
# file whose name holds an accented letter, written under that name.
qx qxa15 "$work/odd" /only /cmd:350 \
  "/param:input='default' sortfrom='ÉCLAIR-Ü' sortto='ÉCLAIR-Ü' output='éclair.htm'" >/dev/null ||
  { cat "$work/err.txt"; fail "by number: exit status $?"; }
[ -s "éclair.htm" ] || { ls; fail "by number: no file éclair.htm"; }
grep -q "ÉCLAIR-Ü" "éclair.htm" || fail "by number: the product is not listed"
qx qxa15 "$work/odd" /only /cmd:350 \
  "/param:input='default' sortfld='Description' sortfrom='Crème' sortto='Crème z' output='by-description.htm'" \
  >/dev/null || { cat "$work/err.txt"; fail "by description: exit status $?"; }
grep -q "ÉCLAIR-Ü" by-description.htm || fail "by description: the product is not listed"

# A letter the books cannot hold: the command line is refused, nothing runs.
qx qxa15 "$work/odd" /only /cmd:350 "/param:input='default' sortfrom='книги' output='none.htm'" >/dev/null
status=$?
[ "$status" = 2 ] || { cat "$work/err.txt"; fail "a letter the books cannot hold: exit status $status, 2 expected"; }
grep -qF '(U+043A), a character the books cannot hold' "$work/err.txt" || { cat "$work/err.txt"; fail "the refusal does not name the letter"; }
[ -e none.htm ] && fail "a refused parameter text wrote a file"
# A web page's link whose company part names an option: with the company
# of QxAcArgs.ini at hand (the run would go ahead on it), the link may not
# choose the file a report is written to, nor print the version in place
# of the run.  The company part is only ever the folder to open.
printf '/FILES:%s\n' "$work/company" >"$program/QxAcArgs.ini"
echo "my own notes, not to be lost" >notes.txt
for company in "/output:$work/run/notes.txt" "/output:$work/elsewhere.htm" /version; do
  rm -f "$work/link.txt"
  QX_KEYS="$work/esc.keys" QX_TRANSCRIPT="$work/link.txt" \
    qx qxaurl "qxa:337?kind=1&p=input%3D%27default%27&co=$company" >"$work/out.txt"
  status=$?
  [ "$status" = 0 ] && { cat "$work/out.txt" "$work/err.txt"; fail "co=$company: the run went ahead"; }
  grep -q "Quarlex Accounting" "$work/out.txt" && fail "co=$company: the version was printed"
done
[ "$(cat notes.txt)" = "my own notes, not to be lost" ] || fail "a link's company part overwrote a file of the user's"
[ -e "$work/elsewhere.htm" ] && fail "a link's company part chose the report's file"
rm "$program/QxAcArgs.ini"
echo "passed"
