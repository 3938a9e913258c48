// The record manager as it ships: built without its fault switches, it
// neither reads QX_BTRV_TEST from the environment nor takes a switch from a
// caller, so no user's setting can make it fail on purpose.
#include <gtest/gtest.h>

#include <cstdlib>

#include "btrvc.h"

namespace {

TEST(BtrvcShipped, NoFaultSwitchReachesTheLibrary) {
  // Set before the library's first call, when a test build would read it.
  ASSERT_EQ(setenv("QX_BTRV_TEST", "resident=0 version=6.1", 1), 0);
  EXPECT_EQ(BtrvCheckResident(""), kStatusOk);
  int major = 0, minor = 0, third = 0;
  EXPECT_EQ(BtrvGetVersion(&major, &minor, &third), kStatusOk);
  EXPECT_EQ(major, 7);

  struct Case {
    const char* name;
    const char* spec;
    int status;
  };
  const Case cases[] = {
      {"a switch a caller asks for", "resident=0", kStatusInvalidOperation},
      {"an injected failure", "fail=0:*:1:2", kStatusInvalidOperation},
      {"switching everything off", "", kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BtrvTestSwitch(c.spec), c.status);
    EXPECT_EQ(BtrvCheckResident(""), kStatusOk);
  }
}

}  // namespace
