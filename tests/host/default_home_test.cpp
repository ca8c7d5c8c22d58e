// The first start: a user's home behind C:\HP\KESTRA that does not exist yet receives the
// installed defaults; a home that exists is never touched.
#include "host/default_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& s, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary) << s;
  ::chmod(p.c_str(), mode);
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults = base / "share" / "tavo";
    home = base / "user" / "tavo";
    fs::create_directories(defaults);
    writeFile(defaults / "TAVO.PAR", "default parameters", 0444);  // as packages install them
    writeFile(defaults / "HPFONT8.GRB", "font 8", 0444);
    writeFile(defaults / "HPFONT6.GRB", "font 6", 0444);
  }
  bool seed() { return host::seedKestraHome(home.string(), defaults.string()); }

  testsupport::TempDir temp;
  fs::path base = temp.path();
  fs::path defaults, home;
};

TEST_F(SeedTest, AFreshHomeGetsEveryDefaultFileWritable) {
  ASSERT_TRUE(seed());
  for (const char* name : {"TAVO.PAR", "HPFONT8.GRB", "HPFONT6.GRB"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(home / name), readFile(defaults / name));
    EXPECT_TRUE((fs::status(home / name).permissions() & fs::perms::owner_write) !=
                fs::perms::none);
  }
}

TEST_F(SeedTest, AHomeWithAParameterFileIsLeftAlone) {
  fs::create_directories(home);
  writeFile(home / "tavo.par", "the user's own");  // DOS finds it whatever its case
  ASSERT_TRUE(seed());
  EXPECT_EQ(readFile(home / "tavo.par"), "the user's own");
  EXPECT_FALSE(fs::exists(home / "HPFONT8.GRB"));
  EXPECT_FALSE(fs::exists(home / "TAVO.PAR"));
}

TEST_F(SeedTest, AnExistingHomeWithoutParameterFileIsNotFilledIn) {
  // The user's own directory: its fonts stay, and no parameter file appears, so the editor says
  // that TAVO.PAR is missing rather than starting on settings the user did not choose.
  fs::create_directories(home);
  writeFile(home / "HPFONT8.GRB", "edited by the user");
  EXPECT_FALSE(seed());
  EXPECT_EQ(readFile(home / "HPFONT8.GRB"), "edited by the user");
  EXPECT_FALSE(fs::exists(home / "TAVO.PAR"));
  EXPECT_FALSE(fs::exists(home / "HPFONT6.GRB"));
}

TEST_F(SeedTest, WithoutDefaultsNothingIsCreated) {
  fs::remove(defaults / "TAVO.PAR");
  EXPECT_FALSE(seed());
  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(host::seedKestraHome(home.string(), (base / "nowhere").string()));
  EXPECT_FALSE(host::seedKestraHome(home.string(), ""));
  EXPECT_FALSE(fs::exists(home));
}

}  // namespace
