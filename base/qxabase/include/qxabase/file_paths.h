// Files by number: where each lives and what it is called.
//
// The company's files live in the company folder (SharedAppBlock::
// companyPath); the base files (93, 96-100) in the base-data folder; the
// journal column dictionary (94) and the field dictionary (95) in the
// data-dictionary folder.  A file number may carry one open mode of a
// file-set list (files.h); the paths and names here ignore it.
//
// This knows nothing of opening files or of telling the user about them, so
// that the record-manager error box (record_errors.h), which names a file by
// its path and table name, sits below the file sets that show it.
#pragma once

// Open modes ORed into a file number of a file-set list (27 | 0x400).
inline constexpr int kFileModeShared = 0x100;     // shared use
inline constexpr int kFileModeReadOnly = 0x200;   // read only: writes answer 46
inline constexpr int kFileModeExclusive = 0x400;  // exclusive use: 85 while another program has it open
inline constexpr int kFileModeMask = 0x700;

// File numbers beyond the company's files.
inline constexpr int kFileBaseConvert = 93;       // the base file converted once at start-up
inline constexpr int kFileColumnDictionary = 94;  // WQXACCOL.DB, the journals' column dictionary
inline constexpr int kFileFieldDictionary = 95;   // the data dictionary of fields (DictQueryInit)
inline constexpr int kFileBaseFirst = 96;         // base files 96-100, opened at start-up
inline constexpr int kFileBaseLast = 100;

// The full path of file `fileNo` (mode bits ignored): its folder (above) and
// its name.  "" for a number the system does not know, or when its folder is
// not set.  The company's files are in the company folder, except the
// remembered report values (records::kFileReportMru), which are the user's:
// in $XDG_STATE_HOME/quarlex/remembered/<company folder's name>-<hash of its
// path>.  The text lives until eight more calls of FilePathGet.
const char* FilePathGet(int fileNo);

// The same into `out` (`size` bytes).  Returns 0, or −1 when the number is
// unknown or the path does not fit.
[[nodiscard]] int FilePathGet(int fileNo, char* out, int size);

// The record length the data dictionary gives file `fileNo` (mode bits
// ignored; the longest record of a variable-length file): the size of the
// buffer a record of it is read into.  0 for a number the dictionary does
// not know.
unsigned FileRecordLength(int fileNo);

// The table name of file `fileNo` (mode bits ignored): its name in the data
// dictionary ("customers", "WQXACCOL.DB").  "" for an unknown number.  The
// text is constant.
const char* FileTableName(int fileNo);
