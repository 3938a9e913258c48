// A posting benchmark at several sizes: for each size, the command as the
// user runs it, the same command in this program, and raw SQLite doing the
// same work, each figure beside the others.
//
// The benchmark first installs this build (`cmake --install` into its own
// folder).  For each size n (a list from the environment) the benchmark's
// company (`company(n)`) is written in a child process:
//   - "cmd": as a user's company is, its fixture (fixture::WriteFixture)
//     loaded by the installed qxload (up to kLoaderLimit records; beyond, by
//     the loader's own writer, fixture::WriteCompany, which qxload calls
//     after reading the fixture, so that the loader's memory does not weigh
//     on a shared machine); then the installed qxa15 runs the command, `qxa15
//     <company> /only /cmd:N`, on a key script (QX_KEYS) with its transcript
//     (QX_TRANSCRIPT), timed from its start to its exit (start-up and the
//     final checkpoint included) with its peak resident memory;
//   - "qxa": the same company written by fixture::WriteCompany, and the same
//     command run in a child of this program through its screen on the
//     script device (the in-process figure, without start-up);
//   - each raw side: its own database loaded from the same company, and its
//     work timed in a child process (peak memory of that child).
// Each run is a benchmark of one iteration in manual time
// ("<name>/<run>/<n>"); the table at the end gives per size the time per unit
// and the peak memory of each run, and the command's ratio to each raw side.
// A run that fails (its transcript lacks the summary, or a raw side's check
// fails) is reported as an error, never as a time.
//
// Header only, for the programs of bench/posting and bench/periodic.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "btrvc.h"
#include "fixture/company.h"

extern char** environ;

namespace benchsupport {

// Records above this many are written by the loader's writer instead of
// qxload (whose parsed fixture takes some 4 KiB a record).
constexpr std::size_t kLoaderLimit = 1500000;

// The sizes of a run: `variable` ("10000,100000"), else `fallback`.
inline std::vector<int> SizesFromEnv(const char* variable, const char* fallback) {
  const char* env = std::getenv(variable);
  std::vector<int> sizes;
  std::istringstream in(env ? env : fallback);
  for (std::string item; std::getline(in, item, ',');)
    if (const int n = std::atoi(item.c_str()); n > 0) sizes.push_back(n);
  return sizes;
}

struct ChildResult {
  bool ok = false;
  double seconds = 0;    // as the run measured its work
  double peakMiB = 0;    // the process's peak resident memory, all of it
  double ownMiB = 0;     // ... the highest seen of its own (peakMiB less the files below)
  double mappedMiB = 0;  // ... the highest seen of the run's data files mapped into it
  std::string note;      // why it failed
};

// The folder whose files a run works on: pages of those files mapped into a
// run's process (the record database read through a memory map) are the
// kernel's page cache, shared and reclaimable, and are told apart from the
// process's own memory.
inline std::string& DataFolder() {
  static std::string folder;
  return folder;
}

// Resident KiB of the mappings of files under DataFolder() (except the
// installed programs) in process `pid` now; -1 when the process is gone.
// Reading smaps walks the process's page tables under its memory lock: it is
// read seldom, since a process that maps memory as it goes (a parser that
// allocates as it reads) waits on it.
inline long MappedDataKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  if (!in) return -1;
  const std::string& data = DataFolder();
  long mapped = 0;
  bool dataFile = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line.compare(0, 4, "Rss:") == 0) {
      if (dataFile) mapped += std::atol(line.c_str() + 4);
    } else if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // A mapping's first line: "start-end perms offset dev inode path".
      const std::size_t slash = line.find('/');
      const std::string path = slash == std::string::npos ? "" : line.substr(slash);
      dataFile = !data.empty() && path.rfind(data + "/", 0) == 0 && path.find("/install/") == std::string::npos;
    }
  }
  return mapped;
}

// Resident KiB of process `pid` now, all of it (VmRSS) and the part that is
// pages of mapped files (RssFile), counters the kernel keeps; total -1 when
// the process is gone.
struct Resident {
  long total = -1, files = 0;
};
inline Resident ResidentKiB(pid_t pid) {
  Resident r;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 6, "VmRSS:") == 0) r.total = std::atol(line.c_str() + 6);
    else if (line.compare(0, 8, "RssFile:") == 0) r.files = std::atol(line.c_str() + 8);
  }
  return r;
}

// Waits for child `pid` as wait4 does, looking at its memory meanwhile
// (ownMiB and mappedMiB of `r`).  The data files' pages are counted in
// smaps now and then (often at first, while the program's libraries are
// being mapped, then every 200 ms), each count with the other files' pages
// beside it.  The resident memory is read every 5 ms, and its own part is
// what is left of it without the file pages beyond the other files' last
// count: pages the run maps as it reads between two counts are never taken
// for its own memory.
inline void WaitWatching(pid_t pid, int* status, struct rusage* usage, ChildResult& r) {
  long ownKiB = 0, mappedKiB = 0, otherFilesKiB = 0;
  for (int tick = 0;; ++tick) {
    if (tick < 40 ? tick % 4 == 0 : tick % 40 == 0) {
      const long data = MappedDataKiB(pid);
      const Resident now = ResidentKiB(pid);
      if (data >= 0 && now.total > 0) {
        otherFilesKiB = std::max(otherFilesKiB, now.files - data);
        mappedKiB = std::max(mappedKiB, data);
      }
    }
    if (const Resident now = ResidentKiB(pid); now.total > 0)
      ownKiB = std::max(ownKiB, now.total - std::max(0L, now.files - otherFilesKiB));
    const pid_t done = wait4(pid, status, WNOHANG, usage);
    if (done == pid || done < 0) break;
    usleep(5000);
  }
  r.ownMiB = static_cast<double>(ownKiB) / 1024.0;
  r.mappedMiB = static_cast<double>(mappedKiB) / 1024.0;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` (its seconds, negative on a failure) in a child process that
// shares no record-manager connection with this one.
inline ChildResult InChild(const std::function<double()>& work) {
  // Every handle closed; a group this process still held and could not
  // commit is lost, and the runs measured after it would not be the same.
  if (const int status = BtrvReset(); status != kStatusOk) {
    ChildResult r;
    r.note = "the record manager's reset failed (status " + std::to_string(status) + ")";
    return r;
  }
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const double seconds = work();
    const ssize_t written = write(fds[1], &seconds, sizeof seconds);
    _exit(written == sizeof seconds && seconds >= 0 ? 0 : 1);
  }
  close(fds[1]);
  ChildResult r;
  int status = 0;
  struct rusage usage{};
  WaitWatching(pid, &status, &usage, r);
  double seconds = -1;
  const bool got = read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
  close(fds[0]);
  r.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.seconds = seconds;
  r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  if (!r.ok) r.note = "the run failed";
  return r;
}

// Runs a program with `args` and `env` (added to this process's), its
// standard output and error into `output`.  Times it from its start to its
// exit.  ok: it exited 0.
inline ChildResult RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                              const std::string& output) {
  std::vector<std::string> environment(env);
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage{};
  ChildResult r;
  WaitWatching(pid, &status, &usage, r);
  r.seconds = SecondsSince(start);
  r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!r.ok) r.note = args[0] + " exited with " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return r;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program found on PATH, or "".
inline std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::istringstream in(path ? path : "");
  for (std::string dir; std::getline(in, dir, ':');) {
    const std::string file = dir + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

// A raw-SQLite side: its database made from the company, then its work.
struct RawSide {
  std::string name;  // "nav", "floor"
  std::function<void(const std::string& path, const fixture::CompanyImage& company)> load;
  // The work's seconds, negative when it did not do all of it.
  std::function<double(const std::string& path, int n)> run;
};

// Another program doing comparable work on a file made from the company
// (a plain-text accounting tool's balance report).
struct OtherTool {
  std::string name;
  std::string program;  // found on PATH; "" leaves it out
  std::function<void(const std::string& path, const fixture::CompanyImage& company)> write;
  std::function<std::vector<std::string>(const std::string& path)> args;
};

struct PostingBench {
  std::string label; // of its benchmarks and table: "post-entry", "billing-late"
  std::string unit;  // "transaction"
  int command = 0;
  std::string keys;  // the key script, tokens separated by blanks
  std::string today;        // QX_TODAY of the command: "2025-03-15"
  std::int32_t todayDate = 0;  // the same day, for the in-process run
  std::function<fixture::CompanyImage(int n)> company;
  std::string order;  // the order its company is dated in ("" : DatedOrder())
  // The text the transcript shows when the command did all its work.
  std::function<std::string(int n)> summary;
  // Runs the command in this process on the company in `folder` (the
  // application block pointed at it already, SetUpCommand); its seconds,
  // negative when it did not do all its work.
  std::function<double(const std::string& folder, int n)> inProcess;
  std::vector<RawSide> raws;
  std::vector<OtherTool> tools;
};

namespace sized {

// What the runs of one bench share.
struct Bench {
  const PostingBench* spec = nullptr;
  std::map<int, std::map<std::string, ChildResult>> results;  // size -> run -> result
  std::vector<std::string> runs;                               // in the order printed
};

struct State {
  std::string root;
  std::string qxa15, qxload;  // the installed programs
  std::vector<Bench> benches;
  const PostingBench* generatedFor = nullptr;
  int generated = 0;
};

inline State& TheState() {
  static State s;
  return s;
}

// The files of a run start with the bench's label and the size.
inline std::string Prefix(const PostingBench& b, int n) { return b.label + "-" + std::to_string(n) + "-"; }
inline std::string Folder(const PostingBench& b, int n, const std::string& what) {
  return TheState().root + "/" + Prefix(b, n) + what;
}

inline std::size_t Records(const fixture::CompanyImage& c) {
  std::size_t n = 0;
  for (const auto& [file, images] : c.files) n += images.size();
  return n;
}

inline void RemoveSize(const PostingBench& b, int n) {
  std::error_code ec;
  std::vector<std::filesystem::path> made;
  for (const auto& entry : std::filesystem::directory_iterator(TheState().root, ec))
    if (entry.path().filename().string().rfind(Prefix(b, n), 0) == 0) made.push_back(entry.path());
  for (const auto& path : made) std::filesystem::remove_all(path, ec);
}

// Writes everything the runs of size n start from, in a child so that this
// process never holds the company.
inline bool Generate(const PostingBench& b, int n) {
  State& s = TheState();
  if (s.generated == n && s.generatedFor == &b) return true;
  if (s.generated != 0) RemoveSize(*s.generatedFor, s.generated);
  s.generated = 0;
  const ChildResult made = InChild([&b, n]() -> double {
    if (!b.order.empty()) DatedOrderSetting() = b.order;
    const fixture::CompanyImage c = b.company(n);
    fixture::Problem problem;
    if (!fixture::WriteCompany(c, Folder(b, n, "qxa"), fixture::WriteOptions{true}, &problem)) {
      std::fprintf(stderr, "%s\n", problem.Text().c_str());
      return -1;
    }
    if (Records(c) <= kLoaderLimit) {
      const std::string fixture = Folder(b, n, "company.json");
      {
        std::ofstream out(fixture);
        fixture::WriteFixture(c, out, "generated by the benchmark");
      }
      const ChildResult loaded =
          RunProgram({TheState().qxload, fixture, Folder(b, n, "cmd")}, {}, Folder(b, n, "qxload.out"));
      std::filesystem::remove(fixture);
      if (!loaded.ok) {
        std::fprintf(stderr, "qxload: %s\n", ReadText(Folder(b, n, "qxload.out")).c_str());
        return -1;
      }
    } else if (!fixture::WriteCompany(c, Folder(b, n, "cmd"), fixture::WriteOptions{true}, &problem)) {
      std::fprintf(stderr, "%s\n", problem.Text().c_str());
      return -1;
    }
    for (const RawSide& raw : b.raws) raw.load(Folder(b, n, raw.name + ".sqlite"), c);
    for (const OtherTool& tool : b.tools)
      if (!tool.program.empty()) tool.write(Folder(b, n, tool.name + ".input"), c);
    return 0;
  });
  if (made.ok) {
    s.generated = n;
    s.generatedFor = &b;
  }
  return made.ok;
}

inline ChildResult RunCommand(const PostingBench& b, int n) {
  const std::string keys = Folder(b, n, "keys"), transcript = Folder(b, n, "transcript.txt");
  {
    std::ofstream out(keys);
    out << b.keys << "\n";
  }
  ChildResult r = RunProgram({TheState().qxa15, Folder(b, n, "cmd"), "/only", "/cmd:" + std::to_string(b.command)},
                             {"QX_TODAY=" + b.today, "QX_KEYS=" + keys, "QX_TRANSCRIPT=" + transcript,
                              "XDG_CONFIG_HOME=" + Folder(b, n, "config"), "XDG_STATE_HOME=" + Folder(b, n, "state")},
                             Folder(b, n, "qxa15.out"));
  if (r.ok && ReadText(transcript).find(b.summary(n)) == std::string::npos) {
    r.ok = false;
    r.note = "the transcript lacks \"" + b.summary(n) + "\"";
  }
  return r;
}

inline void RunOne(benchmark::State& state, Bench& bench, int n, const std::string& what) {
  const PostingBench& b = *bench.spec;
  for (auto _ : state) {
    if (!Generate(b, n)) {
      state.SkipWithError("the company could not be generated");
      return;
    }
    // What the generation and the runs before wrote goes to disk before this
    // run starts its clock: a company is on disk long before it is posted,
    // and the run's own syncs would otherwise wait on that writing.
    ::sync();
    ChildResult r;
    if (what == "cmd") {
      r = RunCommand(b, n);
    } else if (what == "qxa") {
      r = InChild([&b, n]() -> double {
        SetUpCommand(Folder(b, n, "qxa"), b.keys.c_str(), b.todayDate, b.command);
        return b.inProcess(Folder(b, n, "qxa"), n);
      });
    } else {
      for (const RawSide& raw : b.raws)
        if (raw.name == what) r = InChild([&b, &raw, n] { return raw.run(Folder(b, n, raw.name + ".sqlite"), n); });
      for (const OtherTool& tool : b.tools)
        if (tool.name == what) r = RunProgram(tool.args(Folder(b, n, tool.name + ".input")), {}, "/dev/null");
    }
    bench.results[n][what] = r;
    if (!r.ok) {
      state.SkipWithError(r.note.empty() ? "the run failed" : r.note.c_str());
      return;
    }
    state.SetIterationTime(r.seconds);
    state.counters["us_per_" + b.unit] = r.seconds * 1e6 / n;
    state.counters["peak_MiB"] = r.peakMiB;
    state.counters["own_MiB"] = r.ownMiB;
    state.counters["mapped_MiB"] = r.mappedMiB;
  }
}

inline void PrintTable(const Bench& s) {
  const PostingBench& b = *s.spec;
  std::printf("\n%s (dated in %s order; MiB: the process's own, the data files mapped into it)\n%10s",
              b.label.c_str(), b.order.empty() ? DatedOrder() : b.order.c_str(), (b.unit + "s").c_str());
  for (const std::string& run : s.runs) std::printf(" %12s %8s %8s", (run + " us").c_str(), "MiB", "map MiB");
  for (const std::string& run : s.runs)
    if (run != "cmd") std::printf(" %10s", ("cmd/" + run).c_str());
  std::printf("\n");
  for (const auto& [n, results] : s.results) {
    std::printf("%10d", n);
    for (const std::string& run : s.runs) {
      const auto it = results.find(run);
      if (it == results.end() || !it->second.ok)
        std::printf(" %12s %8s %8s", "-", "-", "-");
      else
        std::printf(" %12.2f %8.1f %8.1f", it->second.seconds * 1e6 / n, it->second.ownMiB, it->second.mappedMiB);
    }
    const auto cmd = results.find("cmd");
    for (const std::string& run : s.runs) {
      if (run == "cmd") continue;
      const auto it = results.find(run);
      if (cmd == results.end() || !cmd->second.ok || it == results.end() || !it->second.ok || it->second.seconds <= 0)
        std::printf(" %10s", "-");
      else
        std::printf(" %10.2f", cmd->second.seconds / it->second.seconds);
    }
    std::printf("\n");
  }
}

// The work of a bench dated in one of several orders: its label without
// the order ("post" of "post-entry").
inline std::string WorkOf(const PostingBench& b) {
  const std::string suffix = "-" + b.order;
  const std::string& l = b.label;
  return l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0
             ? l.substr(0, l.size() - suffix.size())
             : l;
}

}  // namespace sized

// The orders a benchmark of several dated orders runs, one company of each
// per size: QX_BENCH_ORDERS="entry,late,random" (the default), or the one
// QX_BENCH_ORDER names.
inline std::vector<std::string> DatedOrdersFromEnv() {
  std::vector<std::string> orders;
  if (const char* list = std::getenv("QX_BENCH_ORDERS")) {
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
      if (!item.empty()) orders.push_back(item);
  } else if (std::getenv("QX_BENCH_ORDER")) {
    orders.push_back(DatedOrder());
  } else {
    orders = {"entry", "late", "random"};
  }
  return orders;
}

// The closing table of benches that do the same work dated in several
// orders (RunSizedBenches, then this): per size and bench the time per unit
// of each run of `columns` ("-" for one that did not run or failed), the
// command's memory, the command against each run of `against` and against
// the same work dated in entry order.
inline void PrintOrders(const std::vector<std::string>& columns, const std::vector<std::string>& against) {
  const auto& benches = sized::TheState().benches;
  std::set<int> sizes;
  for (const auto& b : benches)
    for (const auto& [n, results] : b.results) sizes.insert(n);
  if (sizes.empty()) return;  // nothing ran (fixtures written only)
  // One unit for the table, when every bench counts its work in it.
  std::string unit = benches.front().spec->unit;
  for (const auto& b : benches)
    if (b.spec->unit != unit) unit = "transaction";
  std::printf("\nall orders (us per %s; MiB: the command's own, the company file mapped into it)\n", unit.c_str());
  std::printf("%10s %-20s", (unit + "s").c_str(), "bench");
  for (const std::string& run : columns) std::printf(" %10s", (run + " us").c_str());
  std::printf(" %8s %8s", "MiB", "map MiB");
  for (const std::string& run : against) std::printf(" %12s", ("cmd/" + run).c_str());
  std::printf(" %12s\n", "cmd/entry");
  // The command's seconds per work and size, dated in entry order.
  std::map<std::pair<std::string, int>, double> entrySeconds;
  for (const auto& b : benches)
    if (b.spec->order == "entry")
      for (const auto& [n, results] : b.results)
        if (auto it = results.find("cmd"); it != results.end() && it->second.ok)
          entrySeconds[{sized::WorkOf(*b.spec), n}] = it->second.seconds;
  for (const int n : sizes) {
    for (const auto& b : benches) {
      const auto at = b.results.find(n);
      if (at == b.results.end()) continue;
      const auto& results = at->second;
      auto seconds = [&](const std::string& run) {
        const auto it = results.find(run);
        return it == results.end() || !it->second.ok ? 0.0 : it->second.seconds;
      };
      auto ratio = [&](double over) -> std::string {
        if (seconds("cmd") <= 0 || over <= 0) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", seconds("cmd") / over);
        return text;
      };
      std::printf("%10d %-20s", n, b.spec->label.c_str());
      for (const std::string& run : columns) {
        if (seconds(run) <= 0)
          std::printf(" %10s", "-");
        else
          std::printf(" %10.2f", seconds(run) * 1e6 / n);
      }
      const auto cmd = results.find("cmd");
      const bool cmdOk = cmd != results.end() && cmd->second.ok;
      std::printf(" %8.1f %8.1f", cmdOk ? cmd->second.ownMiB : 0.0, cmdOk ? cmd->second.mappedMiB : 0.0);
      for (const std::string& run : against) std::printf(" %12s", ratio(seconds(run)).c_str());
      const auto entry = entrySeconds.find({sized::WorkOf(*b.spec), n});
      std::printf(" %12s\n", ratio(entry == entrySeconds.end() ? 0.0 : entry->second).c_str());
    }
  }
}

// The program of a sized posting benchmark of one or more benches (each its
// own company): sizes from `sizesVariable` (else `defaultSizes`);
// QX_BENCH_KEEP=<folder> makes the companies there and leaves them (those of
// the last size run).  `name` names the temporary folder.  Returns 0, or 1
// when a fixture could not be written.
inline int RunSizedBenches(int argc, char** argv, const char* name, const std::vector<PostingBench>& benches,
                           const char* sizesVariable, const char* defaultSizes) {
  sized::State& s = sized::TheState();
  // QX_BENCH_FIXTURE=<folder>: each bench's company of the first size is
  // written there as a fixture (for compare_postings.sh), and nothing runs.
  if (const char* folder = std::getenv("QX_BENCH_FIXTURE")) {
    const std::vector<int> sizes = SizesFromEnv(sizesVariable, defaultSizes);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    for (const PostingBench& b : benches) {
      const std::string path = std::string(folder) + "/" + name + "-" + b.label + ".json";
      std::ofstream out(path);
      if (!b.order.empty()) DatedOrderSetting() = b.order;
      fixture::WriteFixture(b.company(sizes.empty() ? 1000 : sizes.front()), out, "generated by " + std::string(name));
      out.close();
      if (!out) {
        std::fprintf(stderr, "%s: the fixture %s could not be written\n", name, path.c_str());
        return 1;
      }
      std::printf("%s:%s\n", path.c_str(), b.today.c_str());
    }
    return 0;
  }
  const char* keep = std::getenv("QX_BENCH_KEEP");
  std::string pattern = std::filesystem::temp_directory_path().string() + "/" + name + "-XXXXXX";
  s.root = keep ? std::string(keep) : std::string(mkdtemp(pattern.data()));
  std::filesystem::create_directories(s.root);
  DataFolder() = std::filesystem::canonical(s.root).string();
  const ChildResult installed =
      RunProgram({QX_CMAKE, "--install", QX_BUILD_DIR, "--prefix", s.root + "/install"}, {}, s.root + "/install.log");
  if (!installed.ok) std::fprintf(stderr, "cmake --install failed:\n%s", ReadText(s.root + "/install.log").c_str());
  s.qxa15 = s.root + "/install/program/qxa15";
  s.qxload = s.root + "/install/program/qxload";
  s.benches.resize(benches.size());
  for (std::size_t i = 0; i < benches.size(); ++i) {
    sized::Bench& b = s.benches[i];
    b.spec = &benches[i];
    b.runs = {"cmd", "qxa"};
    for (const RawSide& raw : b.spec->raws) b.runs.push_back(raw.name);
    for (const OtherTool& tool : b.spec->tools)
      if (!tool.program.empty()) b.runs.push_back(tool.name);
  }
  for (const int n : SizesFromEnv(sizesVariable, defaultSizes)) {
    for (sized::Bench& b : s.benches) {
      for (const std::string& run : b.runs) {
        const std::string benchmarkName = b.spec->label + "/" + run + "/" + std::to_string(n);
        sized::Bench* bench = &b;
        benchmark::RegisterBenchmark(benchmarkName.c_str(),
                                     [bench, n, run](benchmark::State& st) { sized::RunOne(st, *bench, n, run); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const sized::Bench& b : s.benches) sized::PrintTable(b);
  if (!keep) {
    std::error_code ec;
    std::filesystem::remove_all(s.root, ec);
  }
  return 0;
}

}  // namespace benchsupport
