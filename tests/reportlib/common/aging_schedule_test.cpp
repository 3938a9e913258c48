// The aging schedule: the check that the seven periods follow one another,
// and "0Schedule" read and written for one set, the other set untouched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "aging_schedule.h"
#include "btrvc.h"
#include "cv_params.h"
#include "fixture/company.h"
#include "qxabase/app_block.h"
#include "qxabase/files.h"
#include "qxabase/messages.h"
#include "ravadodo.h"
#include "records/dictionary.h"

namespace {

struct Days {
  int from, to;
};

// Only the customer set is filled, in order from the first period, and any period not given stays
// zero.
records::AgingSchedule Schedule(std::initializer_list<Days> days) {
  records::AgingSchedule s{};
  int i = 0;
  for (const Days& d : days) {
    s.customerPeriods[i].fromDays = static_cast<std::int16_t>(d.from);
    s.customerPeriods[i].toDays = static_cast<std::int16_t>(d.to);
    ++i;
  }
  return s;
}

// The result is -1 for a sound schedule, or else the index of the first bad period. The first
// period's ends fix the direction, and each later period must begin one day past the previous end
// in that direction (60 then 61, or 151 then 150). A first period with equal ends fails at 0, as
// in the all-zero empty schedule.
TEST(AgingPeriods, MustFollowOneAnotherInTheFirstPeriodsDirection) {
  const struct {
    const char* name;
    records::AgingSchedule schedule;
    int bad;
  } cases[] = {
      {"ascending", Schedule({{0, 30}, {31, 60}, {61, 90}, {91, 120}, {121, 150}, {151, 180}, {181, 9999}}), -1},
      {"overlapping", Schedule({{0, 30}, {30, 60}, {61, 90}, {91, 120}, {121, 150}, {151, 180}, {181, 9999}}), 1},
      {"a gap", Schedule({{0, 30}, {31, 60}, {62, 90}, {91, 120}, {121, 150}, {151, 180}, {181, 9999}}), 2},
      {"mirrored", Schedule({{9999, 181}, {180, 151}, {150, 121}, {120, 91}, {90, 61}, {60, 31}, {30, 0}}), -1},
      {"mirrored, then ascending", Schedule({{9999, 181}, {180, 151}, {150, 121}, {120, 91}, {90, 61}, {60, 31}, {0, 30}}), 6},
      {"a first period with equal ends", Schedule({{0, 0}, {1, 60}, {61, 90}, {91, 120}, {121, 150}, {151, 180}, {181, 9999}}), 0},
      {"an empty schedule", Schedule({}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bad, AgingPeriodsBadIndex(c.schedule.customerPeriods)) << c.name;
}

class ScheduleRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qxscheduleXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The shared block is reset whole before the two folders are set, so each case starts from
    // defaults.
    SharedAppBlock* app = SharedAppBlockGet();
    *app = SharedAppBlock{};
    AppBlockTextSet(app->baseDataFolder, kFolderFieldSize, (std::string(QX_SOURCE_DIR) + "/data").c_str());
    AppBlockTextSet(app->companyPath, kFolderFieldSize, dir_.c_str());
    TextStoreReset();
    ScreenResetForTest("", nullptr);
  }
  void TearDown() override {
    // Closing every handle between cases: what follows checks its own statuses.
    (void)BtrvReset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes a company holding only the settings file, built from the given records, into this
  // case's folder, and stops the case if parsing or writing fails.
  void WriteCompany(const fixture::Json& settings) {
    fixture::Json f{{"files", {{"settings", settings}}}};
    fixture::CompanyImage image;
    fixture::Problem problem;
    ASSERT_TRUE(fixture::ParseFixture(f, &image, &problem)) << problem.Text();
    ASSERT_TRUE(fixture::WriteCompany(image, dir_, fixture::WriteOptions{true}, &problem)) << problem.Text();
  }
  // Seven periods labelled with the prefix and 1 to 7, thirty days apart: the second runs from 30
  // to 59.
  static fixture::Json Periods(const char* prefix) {
    fixture::Json a = fixture::Json::array();
    for (int i = 0; i < 7; ++i)
      a.push_back({{"label", std::string(prefix) + std::to_string(i + 1)}, {"fromDays", i * 30}, {"toDays", i * 30 + 29}});
    return a;
  }
  std::string dir_;
};

TEST_F(ScheduleRecordTest, TheVendorReportWritesItsOwnSetAndKeepsTheCustomers) {
  WriteCompany(fixture::Json::array({{{"key", "0Schedule"}, {"customerPeriods", Periods("C")}, {"vendorPeriods", Periods("V")}}}));
  records::AgingSchedule schedule{};
  CustVendReportParams p{};
  p.menuId = kMenuVendorAging;
  p.schedule = &schedule;
  // Reading with false fills both sets into the buffer, whichever report asks.
  ASSERT_EQ(0, AgingScheduleRecord(&p, false));
  EXPECT_STREQ("V1", AgingPeriodsOf(&schedule, kMenuVendorAging)[0].label);
  EXPECT_STREQ("C1", AgingPeriodsOf(&schedule, kMenuCustomerAging)[0].label);

  records::SetText(schedule.vendorPeriods[0].label, "Fresh");
  // The report's buffer may hold anything in the other set: only its own
  // set is the report's to store.
  records::SetText(schedule.customerPeriods[0].label, "Fresh");
  std::memcpy(schedule.key, "garbage garbage", 15);
  // Writing with true stores the vendor set only. The customer label and the garbled key in the
  // buffer must not reach the file, as the read-back below checks.
  ASSERT_EQ(0, AgingScheduleRecord(&p, true));

  records::AgingSchedule stored{};
  p.schedule = &stored;
  ASSERT_EQ(0, AgingScheduleRecord(&p, false));
  EXPECT_STREQ("Fresh", stored.vendorPeriods[0].label);
  EXPECT_STREQ("C1", stored.customerPeriods[0].label);
  EXPECT_EQ(0, std::memcmp(stored.key, "0Schedule      ", 15));
}

TEST_F(ScheduleRecordTest, AMissingRecordIsReportedAndNothingIsWritten) {
  WriteCompany(fixture::Json::array());
  // For this case only, screen output goes to a transcript file in the company folder; it is
  // switched off again at the end.
  ScreenResetForTest("", (dir_ + "/transcript.txt").c_str());
  records::AgingSchedule schedule{};
  records::SetText(schedule.customerPeriods[0].label, "Kept");
  CustVendReportParams p{};
  p.menuId = kMenuCustomerAging;
  p.schedule = &schedule;
  // The empty settings file has no "0Schedule" record, so the read returns the key-not-found
  // status and leaves the buffer as it was.
  EXPECT_EQ(kStatusKeyNotFound, AgingScheduleRecord(&p, false));
  EXPECT_STREQ("Kept", schedule.customerPeriods[0].label) << "the buffer keeps its contents";
  EXPECT_EQ(kStatusKeyNotFound, AgingScheduleRecord(&p, true)) << "never inserted";
  ScreenResetForTest("", nullptr);
}

}  // namespace
