#!/usr/bin/env python3
"""The layer checker on small trees of its own: each kind of fault is found
and named by file, line and include; a tree that keeps its layers passes."""

import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

# A tree that keeps its layers: a library of the bottom layer, one of the
# stored layouts above it, one of the base services above that.
CLEAN = {
    "platform/screen/include/screen/window.h": "#pragma once\n",
    "platform/screen/src/window.cpp": '#include "screen/window.h"\n',
    "records/include/records/masters.h": "#pragma once\n",
    "base/qxabase/include/qxabase/files.h": '#include "records/masters.h"\n#include "screen/window.h"\n',
    "base/qxabase/src/files.cpp": '#include "qxabase/files.h"\n',
}

CASES = [
    # name, files added to the clean tree, expected result, text of the report
    ("a tree that keeps its layers", {}, 0, "layers kept"),
    ("a lower layer includes a higher one",
     {"platform/screen/src/window.cpp": '#include "screen/window.h"\n#include "qxabase/files.h"\n'}, 1,
     'platform/screen/src/window.cpp:2: #include "qxabase/files.h": layer platform includes '
     "base/qxabase/include/qxabase/files.h of the higher layer base"),
    ("an include climbs out of its library folder",
     {"base/other/src/other.cpp": '#include "../../qxabase/include/qxabase/files.h"\n'}, 1,
     'base/other/src/other.cpp:1: #include "../../qxabase/include/qxabase/files.h": climbs out of base/other'),
    ("a header and another component's source include each other",
     {"base/qxabase/include/qxabase/posting.h": '#include "qxabase/files.h"\n',
      "base/qxabase/src/files.cpp": '#include "qxabase/files.h"\n#include "qxabase/posting.h"\n'}, 1,
     "circle of 2 components: base/qxabase:files -> base/qxabase:posting -> base/qxabase:files"),
    ("two library folders of one layer include each other",
     {"base/menus/src/menu.cpp": '#include "qxabase/files.h"\n',
      "base/menus/include/menus/menu.h": "#pragma once\n",
      "base/qxabase/src/files.cpp": '#include "qxabase/files.h"\n#include "menus/menu.h"\n'}, 1,
     "circle of 2 library folders: base/menus -> base/qxabase -> base/menus"),
]

failures = 0
for name, extra, expected, text in CASES:
    with tempfile.TemporaryDirectory() as root:
        for rel, body in {**CLEAN, **extra}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(body)
        run = subprocess.run([sys.executable, CHECKER, "--no-known-circles", root], capture_output=True, text=True)
        if run.returncode != expected or text not in run.stdout:
            failures += 1
            print(f"FAIL {name}: exit {run.returncode} (wanted {expected}), wanted the report to hold\n"
                  f"  {text}\nit said:\n{run.stdout}{run.stderr}")
sys.exit(1 if failures else 0)
