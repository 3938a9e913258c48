/*
 * Hands a PDF to the system's print command on its standard input, taken either from memory or
 * from an open file descriptor. Print builds the argument list from the environment and the title,
 * and the two PrintPdf overloads differ only in where that input comes from.
 */
#include "automation/wordprocessor/printer.h"

#include <cstdlib>
#include <vector>

#include "qxsys/run_program.h"

namespace qx::automation::wordprocessor {

namespace {

std::string Print(const qxsys::ProgramInput& input, const std::string& title) {
  const char* command = std::getenv("QXOFFICE_LP");
  const char* printer = std::getenv("QXOFFICE_PRINTER");
  const bool named = command && *command;
  std::vector<std::string> argv{named ? command : "lp"};
  if (printer && *printer) {
    argv.push_back("-d");
    argv.push_back(printer);
  }
  std::string jobTitle = title;
  for (char& c : jobTitle) {
    // Control bytes such as a newline become blanks, so the job title stays on one line; an empty
    // title is sent as "document".
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  argv.push_back("-t");
  argv.push_back(jobTitle.empty() ? "document" : jobTitle);
  qxsys::ProgramOptions options;
  // The missing-program message is given only for the default command, because it speaks of lp by
  // name.
  if (!named) options.whenMissing = "lp is not installed (Debian package cups-client), so nothing can be printed.";
  return qxsys::RunProgram(argv, input, options);
}

}  // namespace

std::string PrintPdf(const std::string& pdf, const std::string& title) {
  return Print(qxsys::ProgramInput{pdf, -1}, title);
}

std::string PrintPdf(int fd, const std::string& title) { return Print(qxsys::ProgramInput{{}, fd}, title); }

}  // namespace qx::automation::wordprocessor
