// btrvc: the record-manager client.
//
// A record file is a set of fixed- (or variable-) length records, each with a
// 4-byte position, reachable in the order of any of its keys.  A key is one or
// more segments (offset, length, type, flags) of the record; records with equal
// keys follow in position order.  The client keeps all the record files of one
// folder in one SQLite database in that folder (`qxrecords.sqlite`, WAL
// journal); a path handed to the client names a folder and a file name (the
// last slash or backslash separates them; the folder is taken as written), and
// file names compare without regard to ASCII case.
// Beside the database, `qxrecords.lock` carries what the processes sharing the
// folder tell each other: record locks and open modes are kernel byte-range
// locks on it (so a killed process never leaves anything locked), and a
// commit counter lets each process notice another's changes.
//
// Every call returns a record-manager status (RecordStatus: 0 = success).  No
// exception leaves this library.  A handle is only used by the thread that
// opened it (the system has one UI thread); the client serialises its calls.
// A child made by fork starts with no handles and no transaction.
//
// Positioning follows the record manager's rules: a handle has a current key
// (BtrvSetKey) and, after a successful read, insert or update, a current
// record.  Get next/previous continue from the current record in the current
// key's order, also when the current record was deleted or its key changed
// meanwhile (through any handle: the walk goes on from the record's new place).
// A read that fails (4, 9, 22, 84, ...) leaves the handle where it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "btrvc_codes.h"

// ---- Presence and session ----------------------------------------------

// 0 when the record manager can be used from `programFolder`; 20 when it is
// not resident (only the test switch makes it so).
[[nodiscard]] int BtrvCheckResident(const char* programFolder);

// The record manager's version.  The interface level this client offers is
// reported as its version: 7.0 (third 0), unless a test switch says otherwise.
[[nodiscard]] int BtrvGetVersion(int* major, int* minor, int* third);

// Closes every handle of the process, releases every lock and aborts an open
// transaction; the transactions a group holds (BtrvGroupBegin) are
// committed first.  0, or the status of a group's commit that failed: that
// group is then taken back whole, as any failed group commit is.  Handles,
// locks and the transaction are gone either way.
[[nodiscard]] int BtrvReset();

// Keeps the four folders of the paths block.  A path given to BtrvOpen or
// BtrvCreate that names no folder is taken from the company folder (the
// current folder while none is set).
[[nodiscard]] int BtrvSetPaths(const void* block872);

// ---- Files -------------------------------------------------------------

// Opens `path` (folder + file name).  12 when the file or its folder does not
// exist or the folder has no database, 85 when `mode` is exclusive and
// another process has it open or when another process has it open
// exclusively, 30 when the folder's database is damaged or not one of ours
// (any call may answer 30 when it meets a damaged part of the database), 97
// when the folder may only be read and its database's log still holds
// commits (kStatusLogPending), 98 when a newer version of the program wrote
// the database (kStatusNewerFormat).  A database of an older layout version
// is brought up to date, in one transaction, when it is first opened.
// `owner` is reserved (pass 0).
[[nodiscard]] int BtrvOpen(BtrvHandle* handle, const char* path, int mode, int owner);

// Closes a handle, releasing its locks.  Closing 0 or a closed handle gives 3.
[[nodiscard]] int BtrvClose(BtrvHandle handle);

// Creates an empty record file: a 16-byte file specification, then the key
// segments (16 bytes each, as many as the keys need), then, when a segment
// carries kKeyFlagAltCollating, the 265-byte collating sequence.  59 when the
// file exists (unless `replace` is true; 85 when it is open anywhere),
// 28/29/45/48/49 for a bad specification, 12 when the folder does not exist.
// The database is made in the folder when it has none.  Byte 5 of the file
// specification is stored as the file's format version (0 = current); the
// client reads and writes every version alike.  Record positions are never
// reused while the file's last record remains.
[[nodiscard]] int BtrvCreate(const char* path, const void* fileSpec, const void* keySpecs, bool replace = false);

// File statistics into `buffer` (capacity `length`): the 16-byte file
// specification with the record count, then every key segment with its key's
// number of distinct values, then the collating sequence when the file has
// one.  22 when the buffer is too short.  Counting reads the whole file.
[[nodiscard]] int BtrvStat(BtrvHandle handle, void* buffer, unsigned length);

// The file's specification as BtrvStat gives it, without reading a record:
// the record count and the keys' numbers of distinct values are 0.  22 when
// the buffer is too short.
[[nodiscard]] int BtrvGetSpecification(BtrvHandle handle, void* buffer, unsigned length);

// Whether a record file exists (0) or not (12); 30 when the folder's
// database is damaged or not one of ours.
[[nodiscard]] int BtrvFileExists(const char* path);
// Deletes a record file that no handle has open (85 otherwise, also when
// another process has it open).  12 when there is none.
[[nodiscard]] int BtrvFileDelete(const char* path);
// Renames a record file, replacing `to` in one step when it exists (the
// replaced file is gone only once the rename is complete).  Both paths must
// name the same folder (else 11); neither file may be open (85).
[[nodiscard]] int BtrvFileRename(const char* from, const char* to);

// ---- Keys and positions ------------------------------------------------

// Chooses the key that later reads of `handle` follow.  `setting` is kept for
// callers (−1 or 0) and does not change the behaviour.  The current record
// stays current: get next continues from it in the new key's order.
[[nodiscard]] int BtrvSetKey(BtrvHandle handle, int keyNumber, int setting);
// The handle's current key number, or −1 for a closed handle.
int BtrvGetKey(BtrvHandle handle);

// op 23: stores the current record's position into `position4` (8 without a
// current record).
// op 0: makes the record at that position current again (for get next and
// update), on the handle's current key; 43 when no such record exists, 30
// when its stored length is damaged (as BtrvGetOp).
[[nodiscard]] int BtrvPosition(int op, BtrvHandle handle, void* position4);

// ---- Reads and writes -----------------------------------------------------

// Reads by `op` (5, 6, 7, 8, 9, 10, 11, 12, 13, 23, each optionally plus
// kLockBias).  For 5 and 8-11 the key buffer holds the key to look for (21
// without one); on success the key buffer receives the found record's key
// image on the current key, and the record buffer the record.  For 23 the
// first 4 bytes of the record buffer hold the position to read (43 when no
// record is there).  Among equal keys 5, 8 and 9 find the first in position
// order, 10, 11 and 13 the last.  Not found: 4 for 5, 9 for the others; 6 and
// 7 answer 8 before the handle has a place on the key.  `length` is the
// capacity of the record buffer; 0 means the file's record length.  A longer
// record answers 22 with as much as fits.  `lengthRead`, when given, receives
// the record's length (variable-length files), also with 22.  A stored record
// of a length its file cannot hold (a fixed-length file's not its record
// length, a variable-length file's shorter than its keys reach) was damaged
// outside the client: 30, nothing copied, the handle where it was.
[[nodiscard]] int BtrvGetOp(int op, BtrvHandle handle, void* keyBuffer, void* record, unsigned length = 0,
              unsigned* lengthRead = nullptr);

// Writes by `op`: 2 inserts `record` (the key buffer, when given, receives its
// key), 3 updates the current record, 4 deletes the current record.  `length`
// 0 means the file's record length.  A fixed-length file stores exactly its
// record length (22 when `length` is shorter); a variable-length file stores
// `length` bytes, which must hold every key (else 22).  5 for a duplicate on
// a unique key, 8 without a current record (also after its delete), 10 when
// an update changes a key without kKeyFlagModifiable, 46 on a read-only
// handle, 84 when another handle or process locks the record, 80 when the
// record was changed or deleted since this handle read it.  A refused write
// changes nothing.
[[nodiscard]] int BtrvWriteOp(int op, BtrvHandle handle, void* keyBuffer, const void* record, unsigned length = 0);

// Releases the handle's locks: −2 every lock, −1 the current record's lock.
[[nodiscard]] int BtrvUnlock(int mode, BtrvHandle handle);

// 19 begins, 20 commits, 21 aborts a transaction over every file the process
// has open.  A committed transaction is whole after a crash; an uncommitted
// one leaves nothing.  37 for a second begin, 39 for an end or abort without
// a begin.  A folder's database joins the transaction at its first write and
// then keeps other processes' writes to that folder waiting (84 after 5
// seconds); each folder commits as a unit, one after another.  Creating,
// deleting and renaming files are part of the transaction.  While grouping
// is on (below), 20 ends the transaction and its group commits it later.
[[nodiscard]] int BtrvTransaction(int op);

// The number of the process's transaction in hand (19 ... 20 or 21), each
// begin counted from 1; 0 outside one.  While one number lasts, the process
// holds the write lock of each folder it has written in it, so what it wrote
// there stays as it wrote it until the transaction ends.
std::uint64_t BtrvTransactionNumber();

// A stamp of the file `handle` has open: given anew whenever this process
// writes the file, through any handle, or an abort puts it back, and never
// given to another file or again to this one; 0 for a handle not open.  It
// does not see other processes' writes: while the transaction number in
// which this process last wrote the file and the stamp both stay the same,
// the file is as this process left it.
std::uint64_t BtrvFileStamp(BtrvHandle handle);

// ---- Grouped commits --------------------------------------------------------------
//
// A run that ends many small transactions one after another (a posting run)
// may have them committed in groups.  While grouping is on, each transaction
// (19 ... 20) is a savepoint inside one longer write transaction of each
// folder it writes; that write transaction commits once it holds `units`
// ended transactions or has been open `millis` milliseconds (looked at as
// each transaction ends), and whenever BtrvGroupCommit or BtrvGroupEnd asks.
// Each transaction stays whole: 21 takes back its own writes only, and a
// crash leaves every transaction either whole or absent.  What changes is
// when an ended transaction becomes durable: when its group commits.  A crash
// before that takes the whole group back, every transaction in it and none
// in part.  A group commit that fails takes its whole group back too, and
// the call that made it (20, BtrvGroupCommit, BtrvGroupEnd, or a write
// outside a transaction, which commits the group before it) answers its
// status.  Other processes see a group's transactions when it commits, and
// their writes to the folder wait meanwhile; a process that waits is let in
// between two groups.  A write outside a transaction commits the folder's
// group first, so that it is kept as surely as without grouping.

// Turns grouping on with these bounds, clamped to 1..100000 transactions
// and 1..1000 ms (a test switch may put its own in their place).  Returns 0.
[[nodiscard]] int BtrvGroupBegin(int units, int millis);
// Commits the group of every folder.  A folder that the transaction in hand
// has written keeps its group open, and commits it as that transaction ends
// (20 or 21).  0, or the status of a failed commit.
[[nodiscard]] int BtrvGroupCommit();
// BtrvGroupCommit, then grouping off.  0, or the status of a failed commit.
[[nodiscard]] int BtrvGroupEnd();

// Puts a handle's key of reference back when the scope ends, however it
// ends (the handle's position is not kept).
class BtrvKeyScope {
 public:
  explicit BtrvKeyScope(BtrvHandle handle) : handle_(handle), key_(BtrvGetKey(handle)) {}
  ~BtrvKeyScope() {
    // A destructor has no way to report; the key was valid when the scope
    // began, and the next read through the handle shows any failure.
    if (key_ >= 0) (void)BtrvSetKey(handle_, key_, -1);
  }
  BtrvKeyScope(const BtrvKeyScope&) = delete;
  BtrvKeyScope& operator=(const BtrvKeyScope&) = delete;

 private:
  BtrvHandle handle_;
  int key_;
};

// The process's transaction for one scope: Begin starts it, Commit ends it,
// and it is aborted on every other way out (a failed commit included).
class BtrvTransactionScope {
 public:
  BtrvTransactionScope() = default;
  BtrvTransactionScope(const BtrvTransactionScope&) = delete;
  BtrvTransactionScope& operator=(const BtrvTransactionScope&) = delete;
  ~BtrvTransactionScope() {
    // Aborting on a way out: the failure that led here is the one shown.
    if (open_) (void)BtrvTransaction(kOpAbortTransaction);
  }
  // The record manager's status of the begin.
  [[nodiscard]] int Begin() {
    const int status = BtrvTransaction(kOpBeginTransaction);
    open_ = status == kStatusOk;
    return status;
  }
  // The record manager's status of the end; on a failure the transaction
  // is still aborted when the scope ends.
  [[nodiscard]] int Commit() {
    const int status = BtrvTransaction(kOpEndTransaction);
    if (status == kStatusOk) open_ = false;
    return status;
  }

 private:
  bool open_ = false;
};

// ---- Supplementary indexes ------------------------------------------------

// Adds a key to an open file from key segments (and a collating sequence when
// a segment asks for one), `length` bytes in all.  The new key's number is
// one past the file's last key (and past the handle's other added keys).  The
// index belongs to the handle: other handles answer 6 for its number; it is
// dropped by BtrvDropIndex, when the handle is closed, and never outlives the
// process (it lives in the process's temporary storage).  Duplicates are
// always allowed on it.  Writes through any handle of the process keep it
// current; records another process adds meanwhile are not on it.
[[nodiscard]] int BtrvCreateIndex(BtrvHandle handle, unsigned length, const void* specification);
// Drops a key that BtrvCreateIndex made on this handle (6 for any other).
// When it was the current key, key 0 becomes current.
[[nodiscard]] int BtrvDropIndex(BtrvHandle handle, int keyNumber);

// The client's case-folding collating sequence (265 bytes): compares as the
// system's one text rule (ASCII and code-page-437 letters without case).
[[nodiscard]] int BtrvGetCollatingSequence(void* buffer265);

// ---- Test switches ----------------------------------------------------------

// Makes the client answer as a test needs, until switched off.  `spec` is a
// blank-separated list of settings, the same as the QX_BTRV_TEST environment
// variable that the client reads when it first runs:
//   resident=0            BtrvCheckResident fails
//   version=6.1           BtrvGetVersion reports that version
//   fail=<op>:<file>:<n>:<status>
//                         the n-th call (from 1) of operation op on the file
//                         named <file> answers <status> and changes nothing;
//                         op is the code as the caller passes it (405 is not
//                         5), with 0 open, 1 close, 14 create, 15 stat, 22
//                         BtrvPosition(23), 27 unlock, 31/32 index; <file> is
//                         the name without folder, any case, or * for every
//                         file (and for 19/20/21, which name none)
//   commit=<n>:<status>   the n-th commit of a folder's write transaction
//                         (from 1) fails with <status>: its writes are rolled
//                         back as a full disk would leave them
//   group=<units>:<ms>    the bounds of every group, whatever BtrvGroupBegin
//                         asks (not clamped)
// An empty or null spec switches everything off.  0, or 1 for a bad spec
// (the settings stay as they were).
[[nodiscard]] int BtrvTestSwitch(const char* spec);
