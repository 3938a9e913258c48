/*
 * Reads whole files and writes files through the POSIX calls, so that no partly written file takes
 * a real name. WriteTemporary creates a uniquely named file in the target folder with an exclusive
 * create, then writes and flushes it. ReplaceFile renames that file over the path. WriteNewFile
 * first claims a free name with an exclusive create and then renames onto it. SyncFolder flushes
 * the folder after each rename, and every failure after the temporary exists unlinks it.
 */
#include "automation/wordprocessor/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace qx::automation::wordprocessor {

namespace {

// Joins `what` with the system's text for the error number and ends the sentence with a full stop.
std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error) + "."; }

// Closes a descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Writes `bytes` to a new temporary file in `folder` and flushes it; sets
// *name.  Permissions are those of `existing` when given.
std::string WriteTemporary(const std::string& folder, std::string_view bytes, const struct stat* existing,
                           std::string* name) {
  std::random_device random;
  Descriptor file;
  // The suffix is eight hex digits of a random number. O_EXCL makes a taken name fail with EEXIST,
  // and then another suffix is tried, up to 100 times; any other error stops at once.
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    *name = folder + "/.qxsave-" + suffix + ".tmp";
    file.fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0 && errno != EEXIST) {
      return SystemError("Cannot create a file in the folder \"" + folder + "\"", errno);
    }
  }
  if (file.fd < 0) return "Cannot create a temporary file in the folder \"" + folder + "\".";
  // Keeps the existing file's permission and special bits (07777); otherwise the mode is 0666 less
  // the umask.
  if (existing) ::fchmod(file.fd, existing->st_mode & 07777);
  std::string error;
  for (std::size_t done = 0; done < bytes.size() && error.empty();) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A write of 0 bytes counts as an error, so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = SystemError("Cannot write \"" + *name + "\"", errno);
    else done += static_cast<std::size_t>(n);
  }
  // EINVAL means the file cannot be synced at all, and it is taken as success.
  if (error.empty() && ::fsync(file.fd) != 0 && errno != EINVAL) {
    error = SystemError("Cannot flush \"" + *name + "\"", errno);
  }
  // The descriptor is closed by its holder on return; only a failed temporary is removed.
  if (!error.empty()) ::unlink(name->c_str());
  return error;
}

// Flushes the folder entry so the rename itself reaches the disk; failures are ignored.
void SyncFolder(const std::string& folder) {
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);  // some file systems refuse; the rename stands anyway
}

// Gives the complete file `temporary` the first free name of stem +
// extension, stem + "-2" + extension, ... in `folder`.  The name is claimed
// with an exclusive create, so a file that exists (or appears meanwhile) is
// never replaced; the complete file then takes the claimed name in one
// rename.
std::string NameNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                        const std::string& temporary, std::string* path) {
  // Tries n from 1 to 9999. If "letter.docx" is taken, the next try is "letter-2.docx".
  for (int n = 1; n <= 9999; ++n) {
    const std::string name = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
    // The exclusive create claims the name; the empty claim file is then replaced by the rename.
    Descriptor claim{::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (claim.fd < 0) {
      if (errno == EEXIST) continue;
      const int error = errno;
      ::unlink(temporary.c_str());
      return SystemError("Cannot create \"" + name + "\"", error);
    }
    // On failure both the temporary and the empty claim file are removed, so neither is left
    // behind.
    if (::rename(temporary.c_str(), name.c_str()) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      ::unlink(name.c_str());
      return SystemError("Cannot create \"" + name + "\"", error);
    }
    SyncFolder(folder);
    *path = name;
    return {};
  }
  ::unlink(temporary.c_str());
  return "The folder \"" + folder + "\" has no free name for \"" + stem + extension + "\".";
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // For example, "a/b.docx" gives "a", "/b.docx" gives "/" and "b.docx" gives ".".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string ReadWholeFile(const std::string& path, std::size_t limit, std::string* bytes) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return SystemError("\"" + path + "\"", errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return SystemError("\"" + path + "\"", errno);
  if (!S_ISREG(info.st_mode)) return "\"" + path + "\" is not a file.";
  // The size is checked once from fstat and again while reading, in case the file grows. limit >>
  // 20 shows the limit in whole megabytes.
  if (static_cast<std::size_t>(info.st_size) > limit) {
    return "\"" + path + "\" is larger than " + std::to_string(limit >> 20) + " MB.";
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("Cannot read \"" + path + "\"", errno);
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > limit) return "\"" + path + "\" is larger than " + std::to_string(limit >> 20) + " MB.";
  }
  *bytes = std::move(data);
  return {};
}

std::string ReplaceFile(const std::string& path, std::string_view bytes) {
  // A path ending in a slash names no file.
  if (path.empty() || path.back() == '/') return "The file name is empty.";
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return "\"" + path + "\" is a folder.";
  const std::string folder = FolderOf(path);
  std::string temporary;
  // The temporary is made in the target's folder, so the rename stays within one file system.
  if (std::string error = WriteTemporary(folder, bytes, exists ? &existing : nullptr, &temporary); !error.empty()) {
    return error;
  }
  // rename replaces the file at `path` in one step, so readers see the old or the new content.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return SystemError("Cannot replace \"" + path + "\"", error);
  }
  SyncFolder(folder);
  return {};
}

std::string WriteNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                         std::string_view bytes, std::string* path) {
  std::string temporary;
  if (std::string error = WriteTemporary(folder, bytes, nullptr, &temporary); !error.empty()) return error;
  return NameNewFile(folder, stem, extension, temporary, path);
}

std::string WriteNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                         const std::function<std::string(const std::string& temporary)>& write, std::string* path) {
  std::string temporary;
  // Creates an empty, flushed temporary whose path `write` fills. `write` may replace the file at
  // that path, so it is reopened by name below.
  if (std::string error = WriteTemporary(folder, {}, nullptr, &temporary); !error.empty()) return error;
  std::string error = write(temporary);
  if (error.empty()) {
    // What `write` left there is flushed before the file takes its name.
    Descriptor file{::open(temporary.c_str(), O_RDONLY | O_CLOEXEC)};
    // fsync on a read-only descriptor still flushes the file's data; errno here comes from open or
    // fsync, whichever failed.
    if (file.fd < 0 || (::fsync(file.fd) != 0 && errno != EINVAL)) error = SystemError("Cannot flush \"" + temporary + "\"", errno);
  }
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return error;
  }
  return NameNewFile(folder, stem, extension, temporary, path);
}

}  // namespace qx::automation::wordprocessor
