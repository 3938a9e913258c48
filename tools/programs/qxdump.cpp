// qxdump: prints the record files of a company folder as a fixture.
//
//   qxdump <company folder> [file...]
//   qxdump --check <company folder>
//
// Files are named by number or name; without any, every file of the company
// that holds records is printed.  The output is a fixture that qxload takes
// back, giving the same records byte for byte.  Exit status: 0 printed,
// 1 refused (unknown file, unreadable company), 2 bad usage.  -h or --help
// prints the usage (standard output, status 0).
//
// --check prints nothing for a sound company; otherwise one line for each
// discrepancy it finds (SQLite's integrity check, a stored key that is not
// the key of its record, a catalogue entry that is not the dictionary's),
// and ends with status 1.  It only reads the company.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "fixture/company.h"

namespace {

constexpr char kUsage[] =
    "usage: qxdump <company folder> [file...]\n"
    "Prints the company's record files as a fixture (JSON) that qxload takes back;\n"
    "files are named by name or number, every file with records when none is named.\n"
    "  --check  check the company instead (database integrity, every stored key\n"
    "           against its record, the files' layouts against the dictionary):\n"
    "           prints each discrepancy, status 1 when there is one\n"
    "  -h, --help  print this text and end\n";

// qxdump --check <company folder>
int Check(const char* folder) {
  std::vector<std::string> found;
  fixture::Problem problem;
  if (!fixture::CheckCompany(folder, &found, &problem)) {
    std::fprintf(stderr, "qxdump: %s\n", problem.Text().c_str());
    return 1;
  }
  for (const std::string& line : found) std::printf("%s: %s\n", folder, line.c_str());
  if (!found.empty()) std::fprintf(stderr, "qxdump: %s: %zu discrepancies found\n", folder, found.size());
  return found.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
    if (argc != 3) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return Check(argv[2]);
  }
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<int> files;
  for (int i = 2; i < argc; ++i) {
    const records::FileDef* file = fixture::FileByNameOrNumber(argv[i]);
    if (!file) {
      std::fprintf(stderr, "qxdump: %s: no file of the company has this name or number\n", argv[i]);
      return 1;
    }
    files.push_back(file->number);
  }
  fixture::CompanyImage company;
  fixture::Problem problem;
  if (!fixture::ReadCompany(argv[1], files, &company, &problem)) {
    std::fprintf(stderr, "qxdump: %s\n", problem.Text().c_str());
    return 1;
  }
  fixture::WriteFixture(company, std::cout);
  std::cout.flush();
  return std::cout.good() ? 0 : 1;
}
