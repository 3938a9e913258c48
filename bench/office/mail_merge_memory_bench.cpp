// The memory a mail merge takes at two sizes: 1,000 and 4,000 records of a
// letter merged to a new document (the .docx written record by record) and
// to the printer's PDF (laid out record by record), each size in a child
// process of its own so that its peak is its own.  "peak_MB" (the child's
// largest resident size) stays level from 1,000 to 4,000 records when the
// memory does not grow with them; "file_MB" is what was written.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "automation/wordprocessor/data_source.h"
#include "automation/wordprocessor/pdf_file.h"
#include "automation/wordprocessor/word_document.h"

namespace {

namespace wp = qx::automation::wordprocessor;
namespace fs = std::filesystem;

// A letter of a few paragraphs, about a page, with the customer's name.
std::unique_ptr<wp::WordDocument> Letter() {
  auto letter = wp::WordDocument::Blank();
  letter->TypeText("Dear customer,", false, false);
  for (int i = 0; i < 12; ++i) {
    letter->TypeParagraph();
    letter->TypeText("Your statement for this month shows the invoices, payments and credits of your account; "
                     "please pay the balance due by the date printed at its foot.",
                     false, false);
  }
  return letter;
}

wp::DataSource Customers(std::size_t n) {
  wp::DataSource data;
  data.fields = {"Name"};
  for (std::size_t i = 0; i < n; ++i) data.records.push_back({"Customer " + std::to_string(i + 1)});
  return data;
}

// Runs `work` in a child; the child's peak resident size in MB, or -1.
template <typename Work>
double ChildPeakMb(Work work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Measure(benchmark::State& state, bool toPrinter) {
  const auto records = static_cast<std::size_t>(state.range(0));
  const auto letter = Letter();
  const wp::DataSource data = Customers(records);
  const fs::path file = fs::temp_directory_path() / ("qx-merge-bench-" + std::to_string(::getpid()));
  double peak = 0;
  for (auto _ : state) {
    peak = ChildPeakMb([&] {
      if (!toPrinter) {
        bool refused = false;
        return letter->WriteMerge(data, 0, records - 1, false, file.string(), &refused).empty();
      }
      std::FILE* out = std::fopen(file.c_str(), "wb");
      if (!out) return false;
      {
        std::unique_ptr<wp::PdfWriter> writer;
        for (std::size_t r = 0; r < records; ++r) {
          std::string error;
          const wp::FlowDocument flow = letter->Merge(data, r, r, false, &error)->Flow();
          if (!writer) writer = std::make_unique<wp::PdfWriter>(::fileno(out), flow.page, "Letter");
          else writer->NewPage();
          writer->Add(flow);
        }
        writer->Finish();
      }
      return std::fclose(out) == 0;
    });
  }
  state.counters["peak_MB"] = peak;
  std::error_code ec;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(file, ec)) / (1 << 20);
  fs::remove(file, ec);
}

void BM_MergeToNewDocumentMemory(benchmark::State& state) { Measure(state, false); }
void BM_MergeToPrinterMemory(benchmark::State& state) { Measure(state, true); }

}  // namespace

BENCHMARK(BM_MergeToNewDocumentMemory)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeToPrinterMemory)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
