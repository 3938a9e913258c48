// The SQLite file system the record manager opens its databases with: the
// machine's own, except for two kinds of file.
//
// - A statement journal (the undo of a savepoint) is kept in memory.  Every
//   process's transaction is a savepoint, and SQLite copies each page it
//   first changes inside one to the statement journal.  On disk that is a
//   temporary file written twice a page and never read unless the savepoint
//   is rolled back: two system calls a page, most of a posting's time.  Here
//   the journal lives in memory up to a bound and moves to a temporary file
//   when it grows past it (1 MiB), so a transaction of any size still fits.
// - The write-ahead log's appends are gathered (64 KiB at most) and handed
//   to the machine in one write.  SQLite writes each frame as two writes, a
//   24-byte header and its page, at offsets that straddle the machine's
//   pages, so a commit of a thousand pages cost two thousand system calls
//   that each dirtied two pages of the kernel's cache.  What is gathered is
//   written before the log is read, synced, measured, cut or closed, and as
//   soon as a commit's last frame is in: a commit is in the kernel's hands
//   when SQLite publishes it to other connections, as before.
#pragma once

namespace btrvc {

// The name to pass to sqlite3_open_v2; registered on the first call (not as
// the default, so other users of SQLite in the process are untouched).
// Nullptr when it could not be registered: SQLite's default is used then.
const char* RecordsVfsName();

}  // namespace btrvc
