// Helpers of the report-writer tests: temporary folders, golden files of
// golden/ and a scripted screen with its transcript.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "qxabase/report.h"
#include "qxtest/files.h"
#include "qxtest/scripted_screen.h"

namespace reporttest {

using qxtest::ReadAll;
using qxtest::TempDir;
using qxtest::WriteAll;

// Compares with tests/base/qxabase/report/golden/<name>; QX_UPDATE_GOLDEN=1
// writes the file instead.
inline void ExpectGolden(const std::string& text, const std::string& name) {
  qxtest::ExpectGolden(text, "tests/base/qxabase/report/golden/" + name);
}

// A column of `kind` at print column `x`, printed by `format`, reading `value`.
inline TagReportColumn Column(ReportColumnKind kind, const char* format, int x, const void* value) {
  TagReportColumn c;
  c.kind = kind;
  std::snprintf(c.format, sizeof c.format, "%s", format);
  c.x = static_cast<std::uint16_t>(x);
  c.value = value;
  return c;
}

// Each test starts the script device on its keys, today fixed at 2025-03-15;
// a report still open at the end is closed.
class ScriptedReportTest : public ::testing::Test {
 protected:
  void Start(const std::string& keys) { screen_.Start(keys); }
  void SetUp() override { Start(""); }
  void TearDown() override {
    if (info_.run) (void)ReportClose(&info_);  // the delivery is not under test here
  }
  std::string Transcript() { return screen_.Finish(); }

  TempDir dir_{"qxreport"};
  qxtest::ScriptedScreen screen_{dir_.path().string(), qxtest::TestToday()};
  TagRepInfo info_{};
};

}  // namespace reporttest
