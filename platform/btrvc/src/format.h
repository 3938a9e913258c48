// The stored layout of a folder's record database: what marks a database as
// the client's own, its layout version, and the names of a file's columns.
// Each record file is the table f<catalogue id> (pos, image, k0, k1, ...):
// column k<n> holds key n encoded from the image (NULL for a null key), and
// each key column has its own index.  Records are stored in the order of
// their position, the rowid; or, for a file whose specification names a key
// to store them by (version 2 on), the table (by_k<n>, pos, image, k0, ...)
// stores them in rowids that follow key n, or the table (pos, image, k0, ...)
// without rowid is key n's tree, keyed by (k<n>, pos).  Either way the
// position is a column with a unique index, and each key with duplicates is
// indexed on (key, position).
#pragma once

#include <string>
#include <string_view>

namespace btrvc {

inline constexpr int kApplicationId = 0x51585243;  // "QXRC"
// PRAGMA user_version of a database of the present layout.  Version 2
// may hold files stored in the order of a key, which version 1 cannot write.
inline constexpr int kSchemaVersion = 2;

// A file's name as the catalogue finds it: ASCII letters in upper case.
inline std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

inline std::string KeyColumn(int n) { return "k" + std::to_string(n); }
// The rowid of a file stored in the order of key n.
inline std::string StoredRowid(int n) { return "by_k" + std::to_string(n); }

}  // namespace btrvc
