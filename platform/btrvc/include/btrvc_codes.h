// The record manager's codes: the database file's name, the handle type,
// operation codes, statuses, key flags and types, file flags and the sizes
// of the blocks its calls exchange.  btrvc.h includes it; the client's own
// parts that need only the codes include it alone.
#pragma once

#include <cstddef>
#include <cstdint>

// The name of the database file the client keeps in each folder it uses.
inline constexpr char kRecordDatabaseName[] = "qxrecords.sqlite";

// A handle of an open record file; 0 is never a valid handle.
using BtrvHandle = std::uint16_t;

// Operation codes.
enum RecordOp : int {
  kOpOpen = 0,
  kOpClose = 1,
  kOpInsert = 2,
  kOpUpdate = 3,
  kOpDelete = 4,
  kOpGetEqual = 5,
  kOpGetNext = 6,
  kOpGetPrevious = 7,
  kOpGetGreater = 8,
  kOpGetGreaterOrEqual = 9,
  kOpGetLess = 10,
  kOpGetLessOrEqual = 11,
  kOpGetFirst = 12,
  kOpGetLast = 13,
  kOpCreate = 14,
  kOpStat = 15,
  kOpBeginTransaction = 19,
  kOpEndTransaction = 20,
  kOpAbortTransaction = 21,
  kOpGetPosition = 22,
  kOpGetDirect = 23,  // read the record at a stored position (see BtrvGetOp)
  kOpVersion = 26,
  kOpUnlock = 27,
  kOpReset = 28,
  kOpCreateIndex = 31,
  kOpDropIndex = 32,
};

// Added to a read operation: lock the record read (multiple no-wait lock).
// A record locked through another handle or process answers 84 to a locked
// read, an update or a delete; a plain read of it is allowed.  A handle keeps
// its locks (also across its own updates) until BtrvUnlock, the record's
// delete or its close; transactions do not release them.
constexpr int kLockBias = 400;

// Statuses.
enum RecordStatus : int {
  kStatusOk = 0,
  kStatusInvalidOperation = 1,
  kStatusIoError = 2,
  kStatusFileNotOpen = 3,
  kStatusKeyNotFound = 4,
  kStatusDuplicateKey = 5,
  kStatusInvalidKeyNumber = 6,
  kStatusInvalidPositioning = 8,  // update/delete without a current record
  kStatusEndOfFile = 9,
  kStatusModifiableKey = 10,       // update changed a key that may not change
  kStatusInvalidFileName = 11,
  kStatusFileNotFound = 12,
  kStatusDiskFull = 18,            // a write found no room on the disk
  kStatusKeyBufferTooShort = 21,
  kStatusDataBufferTooShort = 22,  // record longer than the caller's buffer
  kStatusInvalidRecordLength = 28,
  kStatusInvalidKeyLength = 29,
  kStatusNotARecordFile = 30,
  kStatusTransactionActive = 37,
  kStatusNoTransaction = 39,       // end/abort without a begin
  kStatusInvalidPosition = 43,     // stored position names no record
  kStatusInconsistentKeyFlags = 45,
  kStatusAccessDenied = 46,
  kStatusTooManyFiles = 47,
  kStatusInvalidCollatingSequence = 48,
  kStatusKeyTypeError = 49,
  kStatusFileExists = 59,
  kStatusConflict = 80,            // changed by another user since it was read
  kStatusRecordInUse = 84,         // locked by another handle or process
  kStatusFileInUse = 85,           // opened exclusively elsewhere
  kStatusPermissionError = 94,
  // A folder that may only be read whose database still has commits in its
  // write-ahead log: only a process that may write the folder can take them
  // into the database, and reading without them would show older books.
  kStatusLogPending = 97,
  // The folder's database was written by a newer version of the program
  // (its layout version is above the one this client knows): it is neither
  // read nor written.
  kStatusNewerFormat = 98,
};

// Open modes (BtrvOpen).  0 and 0x100 open for shared use; 0x400 asks for
// exclusive use and fails with 85 while another process has the file open;
// -2 (0xFFFE as u16) opens read-only (writes answer 46).  Handles of one
// process never exclude each other.  Any other mode answers 1.
constexpr int kOpenNormal = 0;
constexpr int kOpenShared = 0x100;
constexpr int kOpenExclusive = 0x400;
constexpr int kOpenReadOnly = -2;

// Key segment specification, 16 bytes, little-endian:
//   u16 position (1-based byte offset in the record) at 0
//   u16 length at 2
//   u16 flags at 4 (kKeyFlag...)
//   u32 number of distinct key values at 6 (filled by BtrvStat, else 0)
//   u8  extended type at 10 (kKeyType...)
//   u8  null value at 11 (with kKeyFlagNullKey)
//   u8  reserved[4] at 12
// A key's segments follow one another; every segment but the key's last
// carries kKeyFlagSegmented.  The duplicates, modifiable and null-key flags
// of a key's segments must agree (else 45).  Without kKeyFlagExtendedType a
// segment is a string, or with kKeyFlagBinary an unsigned little-endian
// number of any length.  Integer and unsigned types take 1, 2, 4 or 8 bytes,
// floats 4 or 8, a key at most 255 bytes.  Keys sort as their type (negative
// numbers first, -0.0 equal to 0.0); a descending segment sorts backwards.
constexpr std::size_t kKeySegmentSize = 16;
enum KeyFlag : std::uint16_t {
  kKeyFlagDuplicates = 0x0001,
  kKeyFlagModifiable = 0x0002,
  kKeyFlagBinary = 0x0004,
  kKeyFlagNullKey = 0x0008,      // records whose segments are all null value are not indexed
  kKeyFlagSegmented = 0x0010,    // another segment of the same key follows
  kKeyFlagAltCollating = 0x0020, // compared through the alternate collating sequence
  kKeyFlagDescending = 0x0040,
  kKeyFlagSupplemental = 0x0080, // made by BtrvCreateIndex
  kKeyFlagExtendedType = 0x0100, // the extended type byte is meaningful
  kKeyFlagNoCase = 0x0400,       // string segment compared without case
};
enum KeyType : std::uint8_t {
  kKeyTypeString = 0,    // blank-padded text; trailing NULs equal blanks
  kKeyTypeInteger = 1,   // signed little-endian, 1, 2, 4 or 8 bytes (day numbers are 4)
  kKeyTypeFloat = 2,     // IEEE double (8) or float (4)
  kKeyTypeZString = 11,  // NUL-terminated text
  kKeyTypeUnsigned = 14, // unsigned little-endian, 1, 2, 4 or 8 bytes
};

// File specification for BtrvCreate, 16 bytes:
//   u16 record length at 0, u16 page size at 2, u8 number of keys at 4,
//   u8 file-format version at 5 (0 = current, kFormatVersionCurrent),
//   u32 record count at 6 (filled by BtrvStat), u16 file flags at 10,
//   u8 at 12: the key whose order the records are stored in, plus one (0:
//   the order they were inserted in; kFileSpecStorageKey), u8 at 13: how
//   (kFileSpecStorageForm), 2 reserved bytes.  BtrvStat fills the same 16
//   bytes followed by the key segments.
constexpr std::size_t kFileSpecSize = 16;
// Where a file specification names the key its records are stored in the
// order of: a walk along that key reads and writes neighbouring records.
// Any key but a null key may be named; the stored order changes no answer.
constexpr std::size_t kFileSpecStorageKey = 12;
// How a file stored in the order of a key is stored (0 unless byte 12 names
// a key): 0, its rows follow the key, reached through the key's index like
// any other, for a file whose walks along the key rewrite what they read (a
// posting marking its headers); 1, the table is the key's own tree, one
// step shorter from key to record, for a file read along the key far more
// than it is written (a transaction's lines read by their transaction).
constexpr std::size_t kFileSpecStorageForm = 13;
enum StorageForm : std::uint8_t {
  kStorageRowsByKey = 0,
  kStorageKeyTree = 1,
};
constexpr std::uint8_t kFormatVersionCurrent = 0x70;  // 112
enum FileFlag : std::uint16_t {
  kFileFlagVariableLength = 0x0001,  // records may be shorter or longer than the record length
};

// The alternate collating sequence: 0xAC, an 8-character name, 256 bytes.
constexpr std::size_t kCollatingSequenceSize = 265;

// The record-manager paths block: four 144-byte folders (program, base data,
// data dictionary, company) at 0, 144, 288, 432; zeros to 864; i32 0 at 864;
// i32 1 at 868.
constexpr std::size_t kPathsBlockSize = 872;
constexpr std::size_t kPathsFolderSize = 144;
