// One field's definition in the data dictionary: its value type and the
// 85-byte definition the dictionary queries fill (qxabase/dictionary.h), on
// their own so that the field tables can be built without the queries.
#pragma once

#include <cstddef>
#include <cstdint>

// Value types of a field definition.
enum DictValueType : std::int16_t {
  kDictChar = 1,     // one character
  kDictText = 2,     // text (NUL-ended or blank-padded)
  kDictDate = 3,     // int32 day number
  kDictInt16 = 4,    // 16-bit whole number
  kDictInt32 = 5,    // 32-bit whole number
  kDictFloat = 9,    // 4-byte float
  kDictAmount = 10,  // 8-byte float printed with 2 decimals
  kDictDouble = 11,  // 8-byte float printed by its format
};

// Flags of a field definition.
inline constexpr std::uint8_t kDictNoCase = 0x01;  // a text compared without regard to letter case

#pragma pack(push, 1)
// One field's definition, 85 bytes, as DictQueryJoin fills it.
struct DictFieldDef {
  char tableName[12];        // the dictionary table, NUL-ended (cut at 11)
  std::int16_t fieldNumber;
  std::uint8_t keyType;      // the record manager's KeyType of the value
  std::uint8_t flags;        // kDictNoCase
  std::int16_t decimals;     // amounts and numbers: decimals printed
  std::int16_t offset;       // the value's offset in the record
  std::int16_t length;       // the value's width in bytes
  std::int16_t valueType;    // DictValueType
  char caption[41];          // the field's caption ("Customer Code")
  std::uint8_t reserved;
  char format[19];           // printf format of the value ("%-10s", "%11.2f")
};
#pragma pack(pop)
static_assert(sizeof(DictFieldDef) == 85);
static_assert(offsetof(DictFieldDef, offset) == 18);
static_assert(offsetof(DictFieldDef, valueType) == 22);
static_assert(offsetof(DictFieldDef, format) == 66);
