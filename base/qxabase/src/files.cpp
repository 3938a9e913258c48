// File sets and the temporary record files.
#include "qxabase/files.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "qxsys/user_folders.h"
#include "qxabase/app_block.h"
#include "qxabase/messages.h"
#include "qxabase/record_errors.h"
#include "records/dictionary.h"

namespace {

constexpr int kMsgFileSetList = 1941;  // %1 the problem
constexpr int kMsgTempFolder = 1943;   // %1 the folder

int OpenModeOf(int id) {
  switch (id & kFileModeMask) {
    case kFileModeShared: return kOpenShared;
    case kFileModeReadOnly: return kOpenReadOnly;
    case kFileModeExclusive: return kOpenExclusive;
    default: return kOpenNormal;
  }
}

// The largest record of a file the dictionary does not describe.
constexpr unsigned kUnknownRecordLength = 4096;

void RefuseList(const std::string& problem) {
  MsgShowArgsList(kMsgFileSetList, 0, 0, 1, {MsgArg{MsgArg::Kind::kText, problem.c_str(), 0, 0}});
}

// --- The temporary folder ----------------------------------------------------------

struct TempFolder {
  std::string path;
  pid_t owner = 0;
  bool failed = false;
};

TempFolder& Temp() {
  static TempFolder temp;
  return temp;
}

void RemoveTempFolder() {
  TempFolder& t = Temp();
  // A child made by fork inherits the path but not the folder's ownership.
  if (t.path.empty() || t.owner != ::getpid()) return;
  std::error_code ec;
  std::filesystem::remove_all(t.path, ec);
  t.path.clear();
}

}  // namespace

// --- File sets -----------------------------------------------------------------------

FileSet::~FileSet() { FileSetClose(this); }

BtrvHandle FileSet::HandleOf(int number) const {
  for (int i = 0; i < count; ++i)
    if (fileNo[i] == number) return handle[i];
  return 0;
}

namespace {

// The number of files of a list, checked: -1 after the message that says
// what is wrong with it.
int CheckedListLength(const int* list) {
  int n = 0;
  while (list && list[n] != 0) {
    if (n == kFileSetMaxFiles) {
      RefuseList("more than " + std::to_string(kFileSetMaxFiles) + " files were asked for at once");
      return -1;
    }
    const int number = list[n] & ~kFileModeMask;
    if (qxb::PathOf(number).empty()) {
      RefuseList(std::string("file ") + std::to_string(number) +
                 (SharedAppBlockGet()->companyPath[0] ? " is not a file of the company"
                                                      : " cannot be opened: no company is open"));
      return -1;
    }
    ++n;
  }
  if (n == 0) {
    RefuseList("no file was asked for");
    return -1;
  }
  return n;
}

// Opens the `n` files of a checked list into `set`.  On a failure the files
// opened before it are closed again, *failedFile names it and its status is
// returned; nothing is shown.
int OpenListedFiles(FileSet* set, const int* list, int n, int* failedFile) {
  for (int i = 0; i < n; ++i) {
    const int number = list[i] & ~kFileModeMask;
    BtrvHandle h = 0;
    const int status = FileOpenByNumber(&h, list[i]);
    if (status != kStatusOk) {
      FileSetClose(set);
      *failedFile = number;
      return status;
    }
    const records::FileDef* def = records::FindFile(number);
    const unsigned length = def ? def->recordLength : kUnknownRecordLength;
    set->fileNo[i] = number;
    set->handle[i] = h;
    set->recordLength[i] = length;
    set->record[i] = static_cast<std::uint8_t*>(std::calloc(length, 1));
    set->count = i + 1;
  }
  return kStatusOk;
}

constexpr char kWaitFilesInUse[] = "RSWaitFilesInUse";

}  // namespace

int FileSetOpenList(FileSet* set, const int* list) { return FileSetOpenListWaiting(set, list, 0); }

int FileSetOpenListWaiting(FileSet* set, const int* list, int waitMillis) {
  if (set == nullptr) return kStatusInvalidOperation;
  FileSetClose(set);
  const int n = CheckedListLength(list);
  if (n < 0) return kStatusInvalidOperation;
  int failed = 0;
  int status = OpenListedFiles(set, list, n, &failed);
  if (status == kStatusFileInUse && waitMillis > 0) {
    // Tries again at moments that differ between programs, so that two
    // programs waiting for each other's files do not keep meeting.
    std::minstd_rand jitter(static_cast<unsigned>(::getpid()));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    const int wait = MsgWaitOpen(kWaitFilesInUse, 0);
    while (status == kStatusFileInUse && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + jitter() % 40));
      MsgWaitStep(wait, 0);
      status = OpenListedFiles(set, list, n, &failed);
    }
    MsgWaitClose(wait);
  }
  if (status != kStatusOk) MsgRecordError(status, 1, kErrorOpOpen, failed, 0);
  return status;
}

void FileSetClose(FileSet* set) {
  if (set == nullptr) return;
  for (int i = 0; i < set->count; ++i) {
    // Closing on the way out: the status that brought us here is the one shown.
    if (set->handle[i] != 0) (void)BtrvClose(set->handle[i]);
    std::free(set->record[i]);
    set->handle[i] = 0;
    set->record[i] = nullptr;
    set->recordLength[i] = 0;
    set->fileNo[i] = 0;
  }
  set->count = 0;
}

// --- One file ------------------------------------------------------------------------------

namespace {

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// What the last refused layout was, for the error box that tells of it.
struct LayoutProblem {
  int fileNo = 0;
  std::string text;
};
LayoutProblem& LastLayoutProblem() {
  static LayoutProblem problem;
  return problem;
}

// How the stored specification `stored` differs from the dictionary's
// `expected`: "" when it does not.  The counts (record count, distinct
// values) and the page size are not part of a layout.
std::string LayoutDifference(const std::vector<std::uint8_t>& stored, const std::vector<std::uint8_t>& expected) {
  if (U16At(stored, 0) != U16At(expected, 0))
    return "its records are " + std::to_string(U16At(stored, 0)) + " bytes long, this program's " +
           std::to_string(U16At(expected, 0)) + ".";
  if (U16At(stored, 10) != U16At(expected, 10))
    return (U16At(stored, 10) & kFileFlagVariableLength ? std::string("its records vary in length, this program's do not.")
                                                        : std::string("its records do not vary in length, this program's do."));
  if (stored[4] != expected[4])
    return "it has " + std::to_string(stored[4]) + " keys, this program's " + std::to_string(expected[4]) + ".";
  for (std::size_t at = kFileSpecSize; at < expected.size(); at += kKeySegmentSize) {
    // Position, length, flags, type and null value of each key segment.
    if (std::memcmp(&stored[at], &expected[at], 6) != 0 || stored[at + 10] != expected[at + 10] ||
        stored[at + 11] != expected[at + 11])
      return "its keys are not this program's.";
  }
  return "";
}

}  // namespace

int FileLayoutCheck(BtrvHandle handle, int fileNo) {
  const records::FileDef* def = records::FindFile(fileNo & ~kFileModeMask);
  if (def == nullptr) return kStatusOk;
  const std::vector<std::uint8_t> expected = records::CreateSpecification(*def);
  // Room for the dictionary's specification only: a stored one that needs
  // more (more key segments, a collating sequence) differs already.
  std::vector<std::uint8_t> stored(expected.size(), 0);
  const int status = BtrvGetSpecification(handle, stored.data(), static_cast<unsigned>(stored.size()));
  if (status != kStatusOk && status != kStatusDataBufferTooShort) return status;
  std::string difference = status == kStatusDataBufferTooShort ? "its keys are not this program's." : "";
  if (difference.empty()) difference = LayoutDifference(stored, expected);
  if (difference.empty()) return kStatusOk;
  LastLayoutProblem() = {def->number, "The file " + std::string(def->name) + " is not laid out as this program "
                                          "expects: " + difference};
  return kStatusNotARecordFile;
}

int FileOpenByNumber(BtrvHandle* handle, int fileNo) {
  if (handle == nullptr) return kStatusInvalidOperation;
  *handle = 0;
  const std::string path = qxb::PathOf(fileNo & ~kFileModeMask);
  if (path.empty()) return kStatusFileNotFound;
  BtrvHandle h = 0;
  if (const int status = BtrvOpen(&h, path.c_str(), OpenModeOf(fileNo), 0); status != kStatusOk) return status;
  if (const int status = FileLayoutCheck(h, fileNo); status != kStatusOk) {
    // Closing on the way out: the status that brought us here is the one shown.
    (void)BtrvClose(h);
    return status;
  }
  *handle = h;
  return kStatusOk;
}

namespace qxb {
std::string LayoutProblemText(int fileNo) {
  const LayoutProblem& p = LastLayoutProblem();
  return p.fileNo == (fileNo & ~kFileModeMask) ? p.text : std::string();
}
}  // namespace qxb

// --- Temporary record files ------------------------------------------------------------------

const char* TempFolderGet() {
  TempFolder& t = Temp();
  if (!t.path.empty() && t.owner == ::getpid()) return t.path.c_str();
  if (t.failed) return "";
  std::string pattern = qxb::JoinPath(qxsys::TemporaryFolder(), "qxa-work-XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    t.failed = true;
    MsgShowArgsList(kMsgTempFolder, 0, 0, 1, {MsgArg{MsgArg::Kind::kText, pattern.c_str(), 0, 0}});
    return "";
  }
  const bool first = t.owner == 0;
  t.path = buffer.data();
  t.owner = ::getpid();
  if (first) std::atexit(RemoveTempFolder);
  return t.path.c_str();
}

int TempFilePathGet(const char* name, char* pathOut, int* keyCount, void* keySpecs) {
  int keys = 0;
  std::vector<std::uint8_t> segments;
  if (name == nullptr || !qxb::TempFileKeys(name, &keys, &segments)) return 1;
  if (pathOut) {
    const std::string folder = TempFolderGet();
    std::snprintf(pathOut, 260, "%s", folder.empty() ? "" : qxb::JoinPath(folder, name).c_str());
  }
  if (keyCount) *keyCount = keys;
  if (keySpecs) std::memcpy(keySpecs, segments.data(), segments.size());
  return 0;
}

int FileCreate(int mode, BtrvHandle* handle, char* pathOut, const char* name, const void* fileSpec,
               const void* keySpecs) {
  if (handle == nullptr || name == nullptr || fileSpec == nullptr) return kStatusInvalidOperation;
  *handle = 0;
  const std::string folder = TempFolderGet();
  if (folder.empty()) return kStatusIoError;
  const std::string path = qxb::JoinPath(folder, name);
  if (pathOut) std::snprintf(pathOut, 260, "%s", path.c_str());
  int status = BtrvCreate(path.c_str(), fileSpec, keySpecs, true);
  int op = kOpCreate;
  if (status == kStatusOk) {
    op = kErrorOpOpen;
    status = BtrvOpen(handle, path.c_str(), OpenModeOf(mode), 0);
  }
  if (status != kStatusOk) {
    *handle = 0;
    qxb::ShowBox(qxb::RecordErrorTextFor(status, op, std::string("the work file ") + name), kCaptionError,
                 nullptr, 1, 0);
  }
  return status;
}
