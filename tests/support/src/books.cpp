/*
 * Checks the books of a company dump by running the source tree's Python invariants script on it,
 * keeping what the script printed and reading the verdict from its exit status.
 */
#include "qxtest/books.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "qxtest/files.h"

namespace qxtest {

namespace {

// Joins the codes with commas and no blanks: {"1100","1200"} gives "1100,1200".
std::string Joined(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& code : codes) out += (out.empty() ? "" : ",") + code;
  return out;
}

}  // namespace

BooksReport CheckBooksDump(const std::filesystem::path& dumpFile, const BooksRules& rules) {
  std::string command = "python3 '" + SourceDir() + "/tests/support/books_invariants.py'";
  if (rules.everyTransaction) command += " --every-transaction";
  if (!rules.trialBalance) command += " --without-trial-balance";
  if (!rules.receivables.empty()) command += " --receivables '" + Joined(rules.receivables) + "'";
  if (!rules.payables.empty()) command += " --payables '" + Joined(rules.payables) + "'";
  // Standard error is merged into the output, so the report also holds the script's complaints.
  command += " '" + dumpFile.string() + "' 2>&1";
  BooksReport out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    out.report = "cannot run: " + command;
    return out;
  }
  std::array<char, 4096> chunk{};
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.report.append(chunk.data(), n);
  const int status = pclose(pipe);
  // The books hold only when the script ran and exited with status 0; a crash or a signal leaves
  // hold false.
  out.hold = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace qxtest
