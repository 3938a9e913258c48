// qxa15, the starter of the main program.
//
// The main program (qxa15-main beside it) is linked against the libraries
// of the common folder: were one missing, the system's loader would refuse
// to start it with a message of its own (status 127) before any check of
// ours ran.  The starter links none of them.  It looks for each library the
// main program loads from the common folder (the parent folder's "common"),
// and for the main program itself; a file that is not there is reported as
// the component check reports it ("The file ... cannot be located.", then
// "Please re-install the application.", on standard error; status 1).
// Otherwise it becomes the main program, with the same arguments and
// environment: the main program's own start-up checks the rest (versions,
// the screens data, libQxa-3.so).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "component_files.h"

namespace {

constexpr char kMainProgram[] = "qxa15-main";
constexpr int kExitStartupFailed = 1;

int Missing(const std::string& path) {
  std::fprintf(stderr, "%s: The file %s cannot be located.\n", program_invocation_short_name, path.c_str());
  std::fprintf(stderr, "%s: Please re-install the application.\n", program_invocation_short_name);
  return kExitStartupFailed;
}

// The folder of the file `path`, without its last slash ("/" for the root).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const char* name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

}  // namespace

int main(int, char** argv) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    std::fprintf(stderr, "%s: cannot find the program's own folder: %s\n", program_invocation_short_name,
                 std::strerror(errno));
    return kExitStartupFailed;
  }
  self[length] = '\0';
  const std::string program = FolderOf(self);
  const std::string common = Join(FolderOf(program), "common");
  for (const qxa::Component& c : qxa::kComponents) {
    if (c.folder != qxa::Folder::kCommon) continue;
    const std::string path = Join(common, c.file);
    if (::access(path.c_str(), R_OK) != 0) return Missing(path);
  }
  const std::string main = Join(program, kMainProgram);
  ::execv(main.c_str(), argv);
  if (errno == ENOENT) return Missing(main);
  std::fprintf(stderr, "%s: cannot start %s: %s\n", program_invocation_short_name, main.c_str(),
               std::strerror(errno));
  std::fprintf(stderr, "%s: Please re-install the application.\n", program_invocation_short_name);
  return kExitStartupFailed;
}
