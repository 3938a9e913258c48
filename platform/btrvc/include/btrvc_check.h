// btrvc_check: the consistency check of a folder's record database.
//
// Every key is stored three times (in the record's image, in its own column,
// in that column's index) and each file's layout twice (in the catalogue and
// in the programs' dictionary).  The check reads a folder's database through
// a connection of its own, in one read transaction, and says where these
// disagree; it writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "btrvc.h"

// A file whose catalogue entry BtrvCheckFolder compares: its name and the
// specification BtrvCreate is given for it (16 bytes, the key segments, the
// collating sequence when a segment asks for one).
struct BtrvExpectedFile {
  std::string name;
  std::vector<std::uint8_t> specification;
};

// Checks the record database of `folder` and changes nothing: SQLite's
// integrity check; every record's stored keys against the keys encoded from
// its image; the catalogue entry (record length, variable length, keys and
// their segments) of each file of `expected` that the folder holds against
// its specification.  Each discrepancy goes to `report` as one line.  0 when
// the check ran (whatever it found), 12 when the folder has no database, 30
// when its database is not one of ours, 98 when a newer version wrote it.
int BtrvCheckFolder(const char* folder, const std::vector<BtrvExpectedFile>& expected,
                    const std::function<void(const std::string&)>& report);
