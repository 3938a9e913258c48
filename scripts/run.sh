#!/usr/bin/env bash
# Installs what the program needs when something is missing (install-deps.sh
# program), builds the program alone (no tests, no benchmarks) in build/run,
# installs it under out/install, makes the sample company in out/company
# when it is missing, and starts the program on it through the launcher.
# Arguments are passed on to the program; relative paths among them are
# taken from the folder this script was started in, e.g.
#   bash scripts/run.sh /only /cmd:337 /param:"input='default' output='aging.htm'"
# writes aging.htm in the current folder.  QX_COMPANY names another company
# folder (a relative one from the current folder too).  What the set-up and
# the build print goes to standard error, the build's own lines to
# build/run/build.log: standard output holds only what the program prints.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
bash "$root/scripts/install-deps.sh" program >&2

# Its own build folder: test.sh's builds carry other options, and neither
# command ever reconfigures the other's.
build=$root/build/run
mkdir -p "$build"
echo "Building the program in $build (a few minutes the first time; its lines: $build/build.log)" >&2

# The build's lines go to its log; the user sees how far it has come: the
# step on one line in a terminal, a line at each tenth of the steps else.
progress() {
  local line shown=-1
  : >"$build/build.log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$build/build.log"
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    local step=${BASH_REMATCH[1]} steps=${BASH_REMATCH[2]}
    if [ -t 2 ]; then
      printf '\r  step %s of %s' "$step" "$steps" >&2
    elif [ $((step * 10 / steps)) -gt "$shown" ]; then
      shown=$((step * 10 / steps))
      printf '  step %s of %s\n' "$step" "$steps" >&2
    fi
  done
  if [ -t 2 ]; then printf '\n' >&2; fi
  return 0
}

if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF &&
       cmake --build "$build" -j "$jobs" &&
       cmake --install "$build" --prefix "$root/out/install"; } 2>&1 | progress; then
  tail -n 40 "$build/build.log" >&2
  echo "The build failed; its lines are in $build/build.log." >&2
  exit 1
fi

program="$root/out/install/program"
company="${QX_COMPANY:-$root/out/company}"
if [ ! -e "$company/qxrecords.sqlite" ]; then
  echo "Making the sample company in $company" >&2
  "$program/qxsample" "$company" >&2
fi
exec "$program/qxl15" "$company" "$@"
