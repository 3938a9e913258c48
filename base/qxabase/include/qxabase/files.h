// Files by number: file sets and temporary record files (their paths and
// table names are in file_paths.h, included here).
//
// A command names the record-manager files it needs by `RecordFileNo`
// (records/dictionary.h) and opens them together as a file set; the set is
// closed on every way out (its destructor closes it too, so a set that goes
// out of scope is never left open).  Temporary record files live in a folder
// of this program's own that is removed when it ends.
//
// Record files are not operating-system files: whether one exists, and
// deleting or renaming one, go through the record manager (BtrvFileExists,
// BtrvFileDelete, BtrvFileRename with the path that FilePathGet or FileCreate
// gives).
#pragma once

#include <cstdint>
#include <type_traits>

#include "btrvc.h"
#include "qxabase/file_paths.h"

// --- File sets ------------------------------------------------------------------

inline constexpr int kFileSetMaxFiles = 19;

// The files of one command, in the order of its list.  Not copyable; closed
// by FileSetClose or when it goes out of scope.
struct FileSet {
  FileSet() = default;
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet();

  int count = 0;                                // files open; 0 when closed
  int fileNo[kFileSetMaxFiles] = {};            // RecordFileNo of each, mode bits removed
  BtrvHandle handle[kFileSetMaxFiles] = {};     // in list order
  std::uint8_t* record[kFileSetMaxFiles] = {};  // a zeroed buffer of the file's record length
  unsigned recordLength[kFileSetMaxFiles] = {};

  // The handle of the first file of the set numbered `fileNo`; 0 when none.
  BtrvHandle HandleOf(int fileNo) const;
};

// Opens the files of the zero-ended list (1 to 19 numbers, each optionally
// ORed with one open mode) into `set`, their handles in list order; a file
// named twice gets two handles.  Returns 0, or the record-manager status of
// the first file that failed: the files opened before it are closed again
// and the record-manager error box has named the file.  Each file is opened
// as FileOpenByNumber opens it (a file laid out otherwise than the data
// dictionary says answers 30).  A list that is
// empty, longer than 19 or names a file the system does not know is refused
// with a message (status 1).  A set that is still open is closed first.
[[nodiscard]] int FileSetOpenList(FileSet* set, const int* zeroEndedList);

// FileSetOpenList for a command that must have its files while another
// program may hold one of them for a while (a posting of the same company
// opens them for itself alone): a file that another program has open in a
// mode that excludes this one (85) is waited for, up to `waitMillis`, under
// a wait window.  Meanwhile the files opened are closed again and the whole
// list is tried again, so that a program never holds some of its files
// while it waits for the rest.  Then as FileSetOpenList: 0, or the status of
// the file that failed after the error box.  A `waitMillis` of 0 waits for
// nothing.
[[nodiscard]] int FileSetOpenListWaiting(FileSet* set, const int* zeroEndedList, int waitMillis);

// FileSetOpen(&set, 27 | mode, 26 | mode, 23, 1 | mode, 0): the list as the
// callers write it, ended by 0.
template <class... Ids>
[[nodiscard]] int FileSetOpen(FileSet* set, Ids... ids) {
  static_assert(((std::is_integral_v<Ids> || std::is_enum_v<Ids>) && ...), "file numbers are ints");
  const int list[] = {static_cast<int>(ids)..., 0};
  return FileSetOpenList(set, list);
}

// Closes every file of the set and frees its buffers.  Closing a set twice,
// or one that never opened, does nothing.
void FileSetClose(FileSet* set);

// --- One file -----------------------------------------------------------------------

// Opens file `fileNo` (optionally ORed with one open mode of a file-set list)
// into *handle, checked as FileLayoutCheck checks it.  0, or the status
// (nothing is left open, nothing is shown; 12 for a number without a path).
[[nodiscard]] int FileOpenByNumber(BtrvHandle* handle, int fileNo);

// 0 when the file open on `handle` is laid out as the data dictionary lays
// out file `fileNo` (its record length, whether its records vary in length,
// its keys' segments), or when the dictionary does not know the number.  A
// file laid out otherwise (another version's, or damaged) would have its
// records read into and written from buffers of another size: 30, and the
// record-manager error box of that file then says what differs.
[[nodiscard]] int FileLayoutCheck(BtrvHandle handle, int fileNo);

// --- Temporary record files ----------------------------------------------------------

// The folder of this program's temporary record files (made on first use,
// removed when the program ends).  "" when it cannot be made.
const char* TempFolderGet();

// For a temporary file the data dictionary defines ("TEMPCUST.DB",
// "TEMPCSVD.DB"): the file's path in the temporary folder into `pathOut`
// (at least 260 bytes; may be null) and its key specification as BtrvCreate
// takes it (16-byte segments) into `keySpecs` (may be null; room for 8
// segments), the number of keys into *keyCount (may be null).  Returns 0, or
// 1 when the dictionary does not know the name (nothing is written).
[[nodiscard]] int TempFilePathGet(const char* name, char* pathOut, int* keyCount, void* keySpecs);

// Creates the temporary record file `name` in the temporary folder from a
// 16-byte file specification and its key segments (as BtrvCreate takes
// them; a file of that name made earlier and closed since is replaced) and
// opens it with `mode` (0 or 0x100 shared, 0x400 exclusive) into *handle;
// the full path goes into `pathOut` (at least 260 bytes).  Returns 0, or the
// record-manager status after the error box (nothing is left open).
[[nodiscard]] int FileCreate(int mode, BtrvHandle* handle, char* pathOut, const char* name, const void* fileSpec,
               const void* keySpecs);
