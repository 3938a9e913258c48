// Files by number: their folders, paths and table names.
#include "qxabase/file_paths.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "internal.h"
#include "qxabase/app_block.h"
#include "qxsys/user_folders.h"
#include "records/dictionary.h"

namespace {

// Files beyond the company's, by number: their names and folders.
enum class Folder { kCompany, kBaseData, kDictionary };
struct SystemFile {
  int number;
  const char* name;
  Folder folder;
};
constexpr SystemFile kSystemFiles[] = {
    {kFileBaseConvert, "QXAMAST.DB", Folder::kBaseData},
    {kFileColumnDictionary, "WQXACCOL.DB", Folder::kDictionary},
    {kFileFieldDictionary, "QXAFIELD.DB", Folder::kDictionary},
    {96, "QXAFORM.DB", Folder::kBaseData},
    {97, "QXAFFLD.DB", Folder::kBaseData},
    {98, "QXAREP.DB", Folder::kBaseData},
    {99, "QXARCOL.DB", Folder::kBaseData},
    {100, "QXARFNT.DB", Folder::kBaseData},
};

const SystemFile* FindSystemFile(int number) {
  for (const SystemFile& f : kSystemFiles)
    if (f.number == number) return &f;
  return nullptr;
}

std::string FolderOf(Folder folder) {
  const SharedAppBlock* app = SharedAppBlockGet();
  switch (folder) {
    case Folder::kCompany: return app->companyPath;
    case Folder::kBaseData: return qxb::BaseDataFolder();
    case Folder::kDictionary: return app->dictFolder;
  }
  return "";
}

// The folder of the user's remembered report values for the company in
// `company`: they are the user's, not the books', so they live in the
// user's state folder, one folder per company (its name and a hash of its
// path, so that two companies of one name stay apart).
std::string RememberedValuesFolder(const std::string& company) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : company) hash = (hash ^ c) * 1099511628211ull;
  std::string name = company.substr(company.find_last_of('/') + 1);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  }
  if (name.size() > 40) name.resize(40);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(hash));
  return qxsys::UserStateFolder() + "/remembered/" + (name.empty() || name[0] == '.' ? "company" : name) + suffix;
}

}  // namespace

namespace qxb {

std::string PathOf(int fileNo) {
  fileNo &= ~kFileModeMask;
  if (fileNo == records::kFileReportMru) {
    const std::string company = FolderOf(Folder::kCompany);
    if (company.empty()) return "";
    return JoinPath(RememberedValuesFolder(company), records::FindFile(fileNo)->name);
  }
  if (const records::FileDef* f = records::FindFile(fileNo)) {
    const std::string folder = FolderOf(Folder::kCompany);
    return folder.empty() ? std::string() : JoinPath(folder, f->name);
  }
  if (const SystemFile* f = FindSystemFile(fileNo)) {
    const std::string folder = FolderOf(f->folder);
    return folder.empty() ? std::string() : JoinPath(folder, f->name);
  }
  return "";
}

}  // namespace qxb

const char* FilePathGet(int fileNo) {
  static char ring[8][512];
  static int next = 0;
  char* out = ring[next];
  next = (next + 1) % 8;
  if (FilePathGet(fileNo, out, sizeof ring[0]) != 0) out[0] = '\0';
  return out;
}

int FilePathGet(int fileNo, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  out[0] = '\0';
  const std::string path = qxb::PathOf(fileNo);
  if (path.empty() || path.size() >= static_cast<std::size_t>(size)) return -1;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}

unsigned FileRecordLength(int fileNo) {
  const records::FileDef* f = records::FindFile(fileNo & ~kFileModeMask);
  return f ? f->recordLength : 0;
}

const char* FileTableName(int fileNo) {
  fileNo &= ~kFileModeMask;
  if (const records::FileDef* f = records::FindFile(fileNo)) return f->name;
  if (const SystemFile* f = FindSystemFile(fileNo)) return f->name;
  return "";
}
