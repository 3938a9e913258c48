// The stored layout of a folder's record database: what marks a database as
// the client's own, its layout version, and the names of a file's columns.
// Each record file is the table f<catalogue id> (pos, image, k0, k1, ...):
// column k<n> holds key n encoded from the image (NULL for a null key), and
// each key column has its own index.
#pragma once

#include <string>
#include <string_view>

namespace btrvc {

inline constexpr int kApplicationId = 0x51585243;  // "QXRC"
// PRAGMA user_version of a database of the present layout.
inline constexpr int kSchemaVersion = 1;

// A file's name as the catalogue finds it: ASCII letters in upper case.
inline std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

inline std::string KeyColumn(int n) { return "k" + std::to_string(n); }

}  // namespace btrvc
