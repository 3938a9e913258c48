#!/usr/bin/env bash
# The exit statuses the README and the manual page list, each run as a user
# or a scheduled job runs it: an installed tree, the sample company of
# 03/15/25, no terminal, from a folder of the user's.  Each row names the
# status, what standard error must hold (each text on one of its lines) and
# a file that must (or must not) be there afterwards.
#
#   exit_status_table_test.sh <build folder>
# Exit status 0 passed, 1 failed, 77 skipped (the program is not built).
set -uo pipefail
. "$(dirname "$0")/../support/installed_tree.sh"
installed_tree_begin "$1" qxexittable
user=$work/user
mkdir -p "$user/reports" "$work/empty" "$work/elsewhere" "$work/absolute"
printf 'Esc\n' >"$user/esc.keys"
printf 'F10\nEnter\nEnter\nEsc\n' >"$user/billing.keys"
# The 1099s of last year as batch B2024 with "Print 1096", the forms'
# preview closed, then the 1096 screen left with Esc.
printf '%s\n' Enter Enter '"2024"' Enter '"600"' Enter '"Y"' Enter '"B2024"' F10 Esc Esc >"$user/1099.keys"
ln -s "$work/elsewhere" "$user/outlink"
head -c 4096 /dev/zero >"$user/books.dat"
# An installation whose common folder lost a library.
cp -a "$work/install" "$work/broken"
rm "$work/broken/common/libQxa-5.so.15"

aging="/param:input='default' output"
# Each row: name | exit status | texts of standard error (";;" between
# them; a run on a key script shows its messages on the screen, not there)
# | a file that must exist afterwards ("!" first: must not) | the command,
# run in $user by bash.
rows=$(cat <<EOF
0 a report written|0||reports/aging.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='reports/aging.htm'"
0 nothing to do|0|Nothing was selected or printed.||"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='none.htm' cvbeg='X100' cvend='X900'"
0 an absolute output typed on the command line|0||$work/absolute/aging.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='$work/absolute/aging.htm'"
0 the version|0|||"\$program/qxa15" --version
1 a library of the common folder missing|1|The file $work/broken/common/libQxa-5.so.15 cannot be located.;;Please re-install the application.||"\$work/broken/program/qxa15" "\$work/company" /only /cmd:337 "$aging='broken.htm'"
1 the same through the launcher|1|libQxa-5.so.15 cannot be located.;;Please re-install the application.||"\$work/broken/program/qxl15" "\$work/company" /only /cmd:337 "$aging='broken.htm'"
2 an unknown option|2|Unknown option "/x:1".||"\$program/qxa15" "\$work/company" /x:1
2 a fixed date that does not exist|2|QX_TODAY=2025-02-30 is not a day from 1900-01-01 to 9999-12-31 written yyyy-mm-dd.|!today.htm|QX_TODAY=2025-02-30 "\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='today.htm'"
2 a parameter text the books cannot hold|2|a character the books cannot hold||"\$program/qxa15" "\$work/company" /only /cmd:337 "/param:cdno='книги'"
3 a company folder that does not exist|3|The folder $work/nowhere does not exist.||"\$program/qxa15" "\$work/nowhere" /only /cmd:337 "$aging='a.htm'"
3 a file named as the company|3|$user/books.dat is a file, not a folder||"\$program/qxa15" "$user/books.dat" /only /cmd:337 "$aging='a.htm'"
3 a folder that holds no company|3|holds no company||"\$program/qxa15" "\$work/empty" /only /cmd:337 "$aging='a.htm'"
3 Esc at the opening command (no company named)|3|||QX_KEYS=esc.keys "\$program/qxa15"
4 a parameter string refused|4|is not a field of this report.;;The report is not run.|!bad.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='bad.htm' sortfld='Shoe Size'"
4 a range refused|4|comes after the "to" value.|!range.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='range.htm' dayspast='1' dpdfrom='90' dpdto='1'"
4 unposted work in the way|4|||QX_KEYS=billing.keys "\$program/qxa15" "\$work/company" /only /cmd:325
4 its screen left with Esc|4|||QX_KEYS=esc.keys "\$program/qxa15" "\$work/company" /only /cmd:337
4 a 1099 run whose 1096 was left|4|||QX_KEYS=1099.keys "\$program/qxa15" "\$work/company" /only /cmd:348
4 an output that climbs out of the start folder|4|lies outside the folder the program was started in.|!$work/x.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='../x.htm'"
4 an output through a link that leads out|4|lies outside the folder the program was started in.|!$work/elsewhere/x.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='outlink/x.htm'"
4 /output through a link that leads out|4|lies outside the folder the program was started in.|!$work/elsewhere/y.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "/param:input='default'" /output:outlink/y.htm
4 an output in a folder that does not exist|4|does not exist|!nofolder/x.htm|"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='nofolder/x.htm'"
4 an output that names no HTML file|4|is not a file this report writes||"\$program/qxa15" "\$work/company" /only /cmd:337 "$aging='aging.txt'"
4 a command outside this system|4|is not part of this system||"\$program/qxa15" "\$work/company" /only /cmd:121
4 an id that names no command|4|Command 999 does not exist.||"\$program/qxa15" "\$work/company" /only /cmd:999
4 a screen waiting for keys without terminal or key script|4|||"\$program/qxa15" "\$work/company" /only /cmd:320
EOF
)

# The README's and the manual page's tables: each status the rows run.
readme=$(dirname "$0")/../../README.md
for status in 0 1 2 3 4; do
  grep -q "^- $status " "$readme" || fail "the README lists no exit status $status"
  groff_status=$(grep -A1 "^\.TP" "$work/install/share/man/man1/qxa15.1" | grep -c "^\.B $status\$")
  [ "$groff_status" -ge 1 ] || fail "the manual page lists no exit status $status"
  grep -q "^$status " <<<"$rows" || fail "no row runs exit status $status"
done

while IFS='|' read -r name status said file command; do
  (cd "$user" && env QX_TODAY=2025-03-15 XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
     timeout 60 bash -c "program='$program' work='$work'; $command" </dev/null >"$work/out.txt" 2>"$work/err.txt")
  got=$?
  [ "$got" = "$status" ] || { cat "$work/err.txt"; fail "$name: exit status $got, $status expected"; }
  if [ -n "$said" ]; then
    IFS=';' read -ra lines <<<"${said//;;/;}"
    for line in "${lines[@]}"; do
      grep -qF -- "$line" "$work/err.txt" || { cat "$work/err.txt"; fail "$name: \"$line\" not said"; }
    done
  fi
  if [ -n "$file" ]; then
    case $file in
      !*) path=${file#!}; [[ $path == /* ]] || path=$user/$path
          [ ! -e "$path" ] || fail "$name: $path was written" ;;
      *) path=$file; [[ $path == /* ]] || path=$user/$path
         [ -s "$path" ] || { cat "$work/err.txt"; fail "$name: $path was not written"; } ;;
    esac
  fi
  echo "$name: as expected"
done <<<"$rows"

# The 1099 run that was not done kept its batch as it was: not transmitted.
"$program/qxdump" "$work/company" form_1099_batches | python3 -c '
import json, sys
batches = json.load(sys.stdin)["files"]["form_1099_batches"]
b = [x for x in batches if x["name"].strip() == "B2024"]
assert b, "no batch B2024 kept"
assert b[0]["form1096"] == "N", "batch B2024 marked as transmitted: %r" % b[0]
' || fail "the 1099 batch"
echo "passed"
