// The record-manager error box: the meaning of each status, the operation
// and the file it failed on, the damaged record's own line.
#include "qxabase/record_errors.h"

#include <cstdio>
#include <span>
#include <string>

#include "btrvc.h"
#include "internal.h"
#include "qxabase/app_block.h"
#include "qxabase/commands.h"
#include "qxabase/file_paths.h"
#include "records/amounts.h"
#include "records/dictionary.h"

namespace {

// Gives the sentence shown after "Error N:" for each status. A status not listed falls to a
// generic sentence, so the result is never null and RecordErrorTextFor can join it directly.
const char* StatusMeaning(int status) {
  switch (status) {
    case kStatusOk: return "no error";
    case kStatusInvalidOperation: return "the operation is not valid";
    case kStatusIoError: return "the file could not be read or written";
    case kStatusFileNotOpen: return "the file is not open";
    case kStatusKeyNotFound: return "the record was not found";
    case kStatusDuplicateKey: return "a record with this key exists already";
    case kStatusInvalidKeyNumber: return "the file has no such key";
    case kStatusInvalidPositioning: return "there is no current record";
    case kStatusEndOfFile: return "the end of the file was reached";
    case kStatusModifiableKey: return "a key that may not change was changed";
    case kStatusInvalidFileName: return "the file name is not valid";
    case kStatusFileNotFound: return "the file does not exist";
    case kStatusDiskFull: return "the disk is full";
    case kStatusKeyBufferTooShort: return "the key is too long";
    case kStatusDataBufferTooShort: return "the record is longer than expected";
    case kStatusInvalidRecordLength: return "the record length is not valid";
    case kStatusInvalidKeyLength: return "the key length is not valid";
    case kStatusNotARecordFile: return "the company's database is damaged or is not a company database";
    case kStatusTransactionActive: return "a transaction is already running";
    case kStatusNoTransaction: return "no transaction is running";
    case kStatusInvalidPosition: return "no record is stored at that position";
    case kStatusInconsistentKeyFlags: return "the key specification is inconsistent";
    case kStatusAccessDenied: return "this user may only read the company: it cannot be written here";
    case kStatusTooManyFiles: return "too many files are open";
    case kStatusInvalidCollatingSequence: return "the collating sequence is not valid";
    case kStatusKeyTypeError: return "the key type is not valid";
    case kStatusFileExists: return "the file exists already";
    case kStatusConflict: return "another user changed the record since it was read";
    case kStatusRecordInUse: return "another user is working with the record";
    case kStatusFileInUse: return "another user has the file open";
    case kStatusPermissionError: return "the operating system refused access to the file";
    case kStatusLogPending:
      return "the company's last changes are still in its log, which cannot be taken into its books where "
             "they may only be read";
    case kStatusNewerFormat: return "the company was written by a newer version of the program";
    case -6: return "the company folder cannot be opened";
    case kStatusDamagedRecord: return "a record holds an amount that cannot be right: the record is damaged";
    default: return "the record manager reported an error";
  }
}

// A locked operation carries kLockBias added to its code. An op in [kLockBias, 2*kLockBias) is
// reduced to its base and gets " for update". For example, kOpGetEqual + kLockBias reads "reading
// a record by its key for update".
std::string OperationText(int op) {
  const bool locked = op >= kLockBias && op < 2 * kLockBias;
  const int base = locked ? op - kLockBias : op;
  const char* what = nullptr;
  switch (base) {
    // The error-box open code and the record manager's open code share one text.
    case kErrorOpOpen:
    case kOpOpen: what = "opening the file"; break;
    case kErrorOpUnlock: what = "releasing its locks"; break;
    case kOpClose: what = "closing the file"; break;
    case kOpInsert: what = "adding a record"; break;
    case kOpUpdate: what = "updating a record"; break;
    case kOpDelete: what = "deleting a record"; break;
    case kOpGetEqual: what = "reading a record by its key"; break;
    case kOpGetNext: what = "reading the next record"; break;
    case kOpGetPrevious: what = "reading the previous record"; break;
    case kOpGetGreater:
    case kOpGetGreaterOrEqual: what = "looking a record up"; break;
    case kOpGetLess:
    case kOpGetLessOrEqual: what = "looking a record up backwards"; break;
    case kOpGetFirst: what = "reading the first record"; break;
    case kOpGetLast: what = "reading the last record"; break;
    case kOpCreate: what = "creating the file"; break;
    case kOpStat: what = "reading the file's statistics"; break;
    case kOpBeginTransaction: what = "beginning a transaction"; break;
    case kOpEndTransaction: what = "committing a transaction"; break;
    case kOpAbortTransaction: what = "undoing a transaction"; break;
    case kOpGetPosition:
    case kOpGetDirect: what = "reading a record by its position"; break;
    case kOpCreateIndex: what = "building a sort index"; break;
    case kOpDropIndex: what = "dropping a sort index"; break;
    default: break;
  }
  // An operation with no text is shown by its raw number, bias included: a locked unknown op gives
  // "operation N for update".
  std::string text = what ? what : "operation " + std::to_string(op);
  if (locked) text += " for update";
  return text;
}

// Only statuses the user can act on get a next step. Null means none, and RecordErrorTextFor then
// adds no advice line.
const char* StatusAdvice(int status) {
  switch (status) {
    case kStatusConflict:
    case kStatusRecordInUse:
    case kStatusFileInUse: return "Wait until the other user is done, then try again.";
    case kStatusFileNotFound:
    case -6: return "Check that the company folder is the right one and complete.";
    case kStatusNotARecordFile:
      return "Check that the company folder is the right one; a damaged company is restored from its backup.";
    case kStatusDamagedRecord: return "Correct the record, or restore the company from its backup.";
    case kStatusDiskFull: return "Make room on the disk that holds the company, then try again.";
    case kStatusAccessDenied:
      return "Nothing was changed.  Reports that only read the books run here; to change them, open the "
             "company where this user may write its folder (or have that right given), then try again.";
    case kStatusLogPending:
      return "Open the company once where it may be written (its log is then taken into its books), "
             "then use it here.";
    case kStatusNewerFormat: return "Open it with the version of the program that wrote it, or a newer one.";
    case kStatusIoError:
    case kStatusPermissionError: return "Check the disk and the rights on the company folder.";
    default: return nullptr;
  }
}

// The last damaged record RecordAmountsCheck met, for the error box that
// follows.
struct DamagedRecordText {
  // Holds the sentence RecordAmountsCheck built, "The record: key, its field value."
  std::string text;
};
// One per process. RecordAmountsCheck overwrites it, and RecordErrorText reads it only for
// kStatusDamagedRecord. The box therefore shows the last damaged record found.
DamagedRecordText& DamagedRecord() {
  static DamagedRecordText last;
  return last;
}

// A record as a user finds it: its key 0, each segment's text (numbers in
// decimal), blanks trimmed.
std::string KeyText(const records::FileDef& file, std::span<const std::uint8_t> image) {
  // Only key 0 names the record; a file with no keys gets "(no key)".
  if (file.keys.empty()) return "(no key)";
  std::string out;
  for (const records::KeySegment& s : file.keys[0].Segments()) {
    // A segment that reaches past the image ends the walk; the segments read before it are kept.
    if (s.offset + s.length > image.size()) break;
    std::string part;
    if (s.type == kKeyTypeString) {
      part.assign(reinterpret_cast<const char*>(image.data()) + s.offset, s.length);
      // The text is cut at its first NUL, then trimmed of blanks at both ends.
      part.resize(strnlen(part.c_str(), part.size()));
      while (!part.empty() && part.back() == ' ') part.pop_back();
      part.erase(0, std::min(part.size(), part.find_first_not_of(' ')));
    } else if (s.type == kKeyTypeInteger && s.length <= 8) {
      std::uint64_t raw = 0;
      // The segment's bytes fill the low bytes of raw on a little-endian host.
      std::memcpy(&raw, image.data() + s.offset, s.length);
      const unsigned shift = 64 - 8 * s.length;  // sign-extended from its length
      // For example, a 2-byte segment FF FF gives shift 48. Moving raw 0xFFFF left by 48 and then
      // arithmetically right by 48 gives -1.
      part = std::to_string(static_cast<std::int64_t>(raw << shift) >> shift);
    }
    // The segments are joined by single spaces; empty ones are left out.
    if (!part.empty()) out += (out.empty() ? "" : " ") + part;
  }
  // All segments being blank gives "(a blank key)", not an empty string.
  return out.empty() ? "(a blank key)" : out;
}

}  // namespace

// Builds the text for a record-manager error: which file, which operation, and the extra detail a
// status calls for.
std::string RecordErrorText(int status, int operation, int fileNo) {
  if (fileNo == 0) {
    // No file of its own (a transaction spans every file it wrote): the
    // company's database is what failed.
    const std::string company = SharedAppBlockGet()->companyPath;
    std::string books = "the company's books";
    // The database path is added only when the company path is set.
    if (!company.empty()) books += " (" + qxb::JoinPath(company, kRecordDatabaseName) + ")";
    return qxb::RecordErrorTextFor(status, operation, books, "");
  }
  std::string file = "file " + std::to_string(fileNo);
  const char* name = FileTableName(fileNo);
  if (name && *name) file += std::string(" (") + name + ")";
  // A damaged database is one file for all the record files of a folder:
  // the user is told which.
  std::string detail;
  const std::string path = FilePathGet(fileNo);
  // The database sits in the folder of the file's path, taken up to the last '/'. A path with no
  // slash gives no database line.
  const std::size_t slash = path.rfind('/');
  if (status == kStatusNotARecordFile && slash != std::string::npos)
    detail = "The database: " + qxb::JoinPath(path.substr(0, slash), kRecordDatabaseName);
  if (status == kStatusNotARecordFile) {
    // For a status meaning the file is not a record file, a layout problem from LayoutProblemText
    // replaces the database line when there is one.
    if (const std::string layout = qxb::LayoutProblemText(fileNo); !layout.empty()) detail = layout;
  }
  // The damaged-record sentence is used for this status only, and it comes from the last
  // RecordAmountsCheck.
  if (status == kStatusDamagedRecord) detail = DamagedRecord().text;
  return qxb::RecordErrorTextFor(status, operation, file, detail);
}

// The mode bits are masked off fileNo before the dictionary lookup. A file not in the dictionary,
// or a null image, passes as kStatusOk.
int RecordAmountsCheck(int fileNo, const void* image, unsigned length) {
  const records::FileDef* file = records::FindFile(fileNo & ~kFileModeMask);
  if (file == nullptr || image == nullptr) return kStatusOk;
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(image), length);
  records::UnsoundNumber unsound;
  if (!records::FindUnsoundNumber(*file, bytes, &unsound)) return kStatusOk;
  char value[48];
  // %.6g keeps the value short: for example, 1234567.89 prints as 1.23457e+06.
  std::snprintf(value, sizeof value, "%.6g", unsound.value);
  // Kept for the error box that follows; RecordErrorText shows it when the status is
  // kStatusDamagedRecord.
  DamagedRecord().text = "The record: " + KeyText(*file, bytes) + ", its " + unsound.field + " " + value + ".";
  return kStatusDamagedRecord;
}

namespace qxb {
// Gives "Error N: meaning,\nwhile operation of file.", then a detail line if one is given and an
// advice line if the status has one. For example, kStatusKeyNotFound on a locked get-equal of file
// 3 gives "...the record was not found,\nwhile reading a record by its key for update of file 3."
// with no advice line.
std::string RecordErrorTextFor(int status, int operation, const std::string& file, const std::string& detail) {
  std::string text = "Error " + std::to_string(status) + ": " + StatusMeaning(status) + ",\nwhile " +
                     OperationText(operation) + " of " + file + ".";
  if (!detail.empty()) text += "\n" + detail;
  if (const char* advice = StatusAdvice(status)) text += std::string("\n") + advice;
  return text;
}
}  // namespace qxb

// The unnamed ints are ignored. The status is returned unchanged, so a caller can return it
// straight on.
int MsgRecordError(int status, int, int operation, int fileNo, int) {
  // A record the command needs could not be read or written: whatever it
  // does next, it has not done all its work.
  CommandNotDone();
  qxb::ShowBox(RecordErrorText(status, operation, fileNo), kCaptionError, nullptr, 1, 0);
  return status;
}

// Shows the same text as MsgRecordError, but with the caller's button set and default button. It
// returns what AskWithSet returns, not the status.
int MsgRecordErrorPost(int buttonSet, int defaultButton, int status, int operation, int fileNo, int) {
  CommandNotDone();
  return qxb::AskWithSet(RecordErrorText(status, operation, fileNo), kCaptionError, buttonSet, defaultButton, 0);
}
