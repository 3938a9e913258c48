// Work run in a child process whose address space may grow only so far
// beyond what it had when it started: the tests that show a job of many
// records or keys needs memory that does not grow with them.  The limit is
// set well above what the job's fixed part needs and far below what memory
// held for every record would take, so that such growth ends the child
// (an allocation refused) while the sound job finishes.
//
// Header only; no library beyond the C library.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include "qxtest/sanitizer.h"

namespace qxtest {

// The process's address space now, in bytes (/proc/self/statm).
inline std::size_t AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// How a limited run ended: `finished` when `job` returned true within the
// limit; else `how` says what happened instead ("job failed", "out of
// memory: std::bad_alloc", "killed by signal 6", ...).
struct LimitedRun {
  bool finished = false;
  std::string how;
};

// Runs `job` in a child process whose address space may grow `headroom`
// bytes beyond its size at the fork.  The child ends with _exit, so it runs
// no destructor or handler of the test's own.
inline LimitedRun RunWithMemoryHeadroom(std::size_t headroom, const std::function<bool()>& job) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return {false, "fork failed"};
  if (child == 0) {
    // Threads the job starts (a library's worker) share the one heap rather
    // than each reserving an arena of its own, so that the limit measures
    // what is allocated, not what is reserved.
    ::mallopt(M_ARENA_MAX, 1);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = AddressSpaceBytes() + headroom;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    int code = 1;
    try {
      code = job() ? 0 : 1;
    } catch (const std::bad_alloc&) {
      code = 2;
    } catch (...) {
      code = 4;
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return {false, "the child was lost"};
  }
  if (WIFEXITED(status)) {
    switch (WEXITSTATUS(status)) {
      case 0: return {true, "finished"};
      case 1: return {false, "job failed"};
      case 2: return {false, "out of memory: std::bad_alloc"};
      case 3: return {false, "the limit could not be set"};
      default: return {false, "exit status " + std::to_string(WEXITSTATUS(status))};
    }
  }
  return {false, "killed by signal " + std::to_string(WTERMSIG(status))};
}

}  // namespace qxtest
