// The key script read from its file (QX_KEYS) as the program reads it: its
// keys come in order, a damaged script drives nothing, and a large script is
// read in memory that does not grow with it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal.h"
#include "qxtest/memory_limit.h"
#include "ravadodo.h"

namespace {

namespace fs = std::filesystem;

class KeyScriptFile : public testing::Test {
 protected:
  KeyScriptFile() : folder_(fs::temp_directory_path() / ("qx-keys-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
    ::setenv("QX_KEYS", (folder_ / "keys.txt").c_str(), 1);
    ::unsetenv("QX_TRANSCRIPT");
  }
  ~KeyScriptFile() override {
    ::unsetenv("QX_KEYS");
    fs::remove_all(folder_);
  }

  void WriteScript(const std::string& text) { std::ofstream(folder_ / "keys.txt", std::ios::binary) << text; }

  fs::path folder_;
};

// Every key the device hands out until the script runs out.
std::vector<KeyCode> AllKeys(rv::Device& device) {
  std::vector<KeyCode> keys;
  for (KeyCode k = device.Read(); k != kKeyClose; k = device.Read()) keys.push_back(k);
  return keys;
}

TEST_F(KeyScriptFile, KeysComeInOrderAndADamagedScriptDrivesNothing) {
  const struct {
    std::string script;
    std::vector<KeyCode> keys;
    bool closed;  // the device is one without keys
  } cases[] = {
      {"Enter Esc", {kKeyEnter, kKeyEsc}, false},
      {"\"ab\" # a comment \"c\"\nTab", {'a', 'b', kKeyTab}, false},
      // A character of two bytes, one of them escaped, is one key.
      {"\"\xC3\\\xA9\" Enter", {0x82, kKeyEnter}, false},
      {"\"a\\\"b\"", {'a', '"', 'b'}, false},
      // A script wrong at its end drives none of the keys before the fault.
      {"Enter Enter \"never closed", {}, true},
      {"Enter Enter Nonsense", {}, true},
      {"Enter " + std::string(100000, 'x'), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    WriteScript(c.script);
    testing::internal::CaptureStderr();
    auto device = rv::MakeScriptDeviceFromEnv();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(device->Closed(), c.closed);
    EXPECT_EQ(told.empty(), !c.closed) << told;
    EXPECT_EQ(AllKeys(*device), c.keys);
  }
}

TEST_F(KeyScriptFile, ALargeScriptIsReadInMemoryThatDoesNotGrowWithIt) {
  // 8 MB of typed text and key names: held as keys it would take hundreds
  // of megabytes; read as used it needs a buffer.
  constexpr std::size_t kLetters = 6'000'000;
  constexpr std::size_t kDowns = 400'000;
  std::string script = "\"" + std::string(kLetters, 'k') + "\"\n";
  for (std::size_t i = 0; i < kDowns; ++i) script += "Down ";
  script += "Enter\n";
  WriteScript(script);
  script.clear();
  script.shrink_to_fit();

  const qxtest::LimitedRun run = qxtest::RunWithMemoryHeadroom(64u << 20, [] {
    auto device = rv::MakeScriptDeviceFromEnv();
    std::size_t letters = 0, downs = 0, enters = 0, others = 0;
    for (KeyCode k = device->Read(); k != kKeyClose; k = device->Read()) {
      if (k == 'k') ++letters;
      else if (k == kKeyDown) ++downs;
      else if (k == kKeyEnter) ++enters;
      else ++others;
    }
    return letters == kLetters && downs == kDowns && enters == 1 && others == 0;
  });
  EXPECT_TRUE(run.finished) << run.how;
}

}  // namespace
