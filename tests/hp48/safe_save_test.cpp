// The save that never loses the previous file: a new file beside it, put in place only when
// complete, and every fault leaving the directory as it was.
#include "hp48/safe_save.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "hp48_fixture.h"

namespace hp48test {
namespace {

namespace error = pc::dos::error;

class SafeSaveTest : public DosTest {
 protected:
  uint16_t save(std::string_view name, const Bytes& a, const Bytes& b = {}) {
    return hp48::saveFileSafely(name, {std::span<const uint8_t>(a), std::span<const uint8_t>(b)});
  }
};

TEST_F(SafeSaveTest, WritesThePartsInOrder) {
  ASSERT_EQ(save("D:\\NEW.TXT", bytesOf("abc"), bytesOf("def")), 0);
  EXPECT_EQ(readHostFile(drive / "NEW.TXT"), bytesOf("abcdef"));
  ASSERT_EQ(save("D:\\NEW.TXT", {}, bytesOf("x")), 0);  // replaced whole, not patched
  EXPECT_EQ(readHostFile(drive / "NEW.TXT"), bytesOf("x"));
  EXPECT_EQ(namesIn(drive), std::vector<std::string>{"NEW.TXT"});
}

// A DOS write moves at most 65535 bytes; a larger part goes in several, and a short one of
// them still fails the save.
TEST_F(SafeSaveTest, APartLargerThanOneWriteGoesWhole) {
  Bytes large(200000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 256);
  ASSERT_EQ(save("D:\\BIG.PNG", bytesOf("head"), large), 0);
  EXPECT_EQ(readHostFile(drive / "BIG.PNG"), concat({bytesOf("head"), large}));
  dos().shortNextWrite = 1000;
  EXPECT_EQ(save("D:\\BIG.PNG", large), hp48::shortWriteError);
  EXPECT_EQ(readHostFile(drive / "BIG.PNG").size(), 200004u);
}

TEST_F(SafeSaveTest, EachFaultKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* what;
    void (*inject)(pc::Dos&);
    uint16_t result;
  };
  const Case cases[] = {
      {"short first write", [](pc::Dos& d) { d.shortNextWrite = 0; }, hp48::shortWriteError},
      {"close fails", [](pc::Dos& d) { d.failNextClose = error::writeFault; }, error::writeFault},
      {"replace fails", [](pc::Dos& d) { d.failNextRename = error::accessDenied; },
       error::accessDenied},
  };
  writeHostFile(drive / "OLD.TXT", bytesOf("the previous text"), 0640);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.inject(dos());
    EXPECT_EQ(save("D:\\OLD.TXT", bytesOf("new"), bytesOf("er")), c.result);
    EXPECT_EQ(readHostFile(drive / "OLD.TXT"), bytesOf("the previous text"));
    EXPECT_EQ(hostMode(drive / "OLD.TXT"), 0640u);
    EXPECT_EQ(namesIn(drive), std::vector<std::string>{"OLD.TXT"});
  }
  ASSERT_EQ(save("D:\\OLD.TXT", bytesOf("new")), 0);
  EXPECT_EQ(readHostFile(drive / "OLD.TXT"), bytesOf("new"));
  EXPECT_EQ(hostMode(drive / "OLD.TXT"), 0640u) << "the replaced file keeps its permissions";
}

TEST_F(SafeSaveTest, RefusesWhatCreateCouldNotTruncate) {
  writeHostFile(drive / "RO.TXT", bytesOf("locked"), 0444);
  fs::create_directory(drive / "DIR");
  EXPECT_EQ(save("D:\\RO.TXT", bytesOf("x")), error::accessDenied);
  EXPECT_EQ(save("D:\\DIR", bytesOf("x")), error::accessDenied);
  EXPECT_EQ(readHostFile(drive / "RO.TXT"), bytesOf("locked"));
  EXPECT_EQ(save("D:\\NODIR\\A.TXT", bytesOf("x")), error::pathNotFound);
  EXPECT_EQ(namesIn(drive), (std::vector<std::string>{"DIR", "RO.TXT"}));

  // A read-only directory refuses the temporary file, so neither a new nor a replaced file.
  writeHostFile(drive / "DIR" / "OLD.TXT", bytesOf("old"));
  ::chmod((drive / "DIR").c_str(), 0555);
  EXPECT_EQ(save("D:\\DIR\\OLD.TXT", bytesOf("x")), error::accessDenied);
  EXPECT_EQ(save("D:\\DIR\\NEW.TXT", bytesOf("x")), error::accessDenied);
  ::chmod((drive / "DIR").c_str(), 0755);
  EXPECT_EQ(namesIn(drive / "DIR"), std::vector<std::string>{"OLD.TXT"});
  EXPECT_EQ(readHostFile(drive / "DIR" / "OLD.TXT"), bytesOf("old"));
}

// The temporary name is one nothing uses: a user's file of that name survives.
TEST_F(SafeSaveTest, NeverTakesAnExistingFileAsTheTemporary) {
  writeHostFile(drive / "~SAV0000.TMP", bytesOf("mine"));
  writeHostFile(drive / "~SAV0001.TMP", bytesOf("mine too"));
  ASSERT_EQ(save("D:\\OUT.TXT", bytesOf("out")), 0);
  EXPECT_EQ(readHostFile(drive / "~SAV0000.TMP"), bytesOf("mine"));
  EXPECT_EQ(readHostFile(drive / "~SAV0001.TMP"), bytesOf("mine too"));
  EXPECT_EQ(readHostFile(drive / "OUT.TXT"), bytesOf("out"));
  EXPECT_EQ(namesIn(drive).size(), 3u);
}

TEST_F(SafeSaveTest, SavesRelativeToTheCurrentDirectory) {
  fs::create_directory(drive / "SUB");
  ASSERT_TRUE(pc::dos::changeDirectory("SUB"));
  ASSERT_EQ(save("A.TXT", bytesOf("1")), 0);
  ASSERT_EQ(save("..\\B.TXT", bytesOf("2")), 0);
  EXPECT_EQ(readHostFile(drive / "SUB" / "A.TXT"), bytesOf("1"));
  EXPECT_EQ(readHostFile(drive / "B.TXT"), bytesOf("2"));
  EXPECT_EQ(namesIn(drive / "SUB"), std::vector<std::string>{"A.TXT"});
}

// A file reached through a symbolic link from another file system: a small tmpfs mounted for the
// test where that is allowed, else /dev/shm when it is another file system than the drive's.
class LinkAcrossFileSystemsTest : public SafeSaveTest {
 protected:
  void SetUp() override {
    SafeSaveTest::SetUp();
    other = base / "other";
    fs::create_directory(other);
    if (::mount("tavo-test", other.c_str(), "tmpfs", 0, "size=1m") == 0) {
      mounted = true;
    } else {
      shm = std::make_unique<testsupport::TempDir>("/dev/shm");
      other = shm->path();
    }
    struct stat a {}, b {};
    if (::stat(drive.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev)
      GTEST_SKIP() << "no second file system: tmpfs cannot be mounted and /dev/shm is not one";
  }
  void TearDown() override {
    if (mounted) ::umount2(other.c_str(), MNT_DETACH);
  }

  // C: maps the other file system, so the real file has a DOS name.
  void mapOtherAsC() {
    pc::DosConfig config = dos().config;
    config.driveRoots[2] = other.string();
    const uint8_t drive = dos().currentDrive;
    pc::initDos(dos(), config);
    dos().currentDrive = drive;
  }

  fs::path other;
  bool mounted = false;
  std::unique_ptr<testsupport::TempDir> shm;
};

TEST_F(LinkAcrossFileSystemsTest, TheNewFileIsWrittenBesideTheFileTheLinkLeadsTo) {
  mapOtherAsC();
  writeHostFile(other / "REAL.TXT", bytesOf("old"), 0640);
  fs::create_symlink(other / "REAL.TXT", drive / "LINK.TXT");
  ASSERT_EQ(save("D:\\LINK.TXT", bytesOf("new")), 0);
  EXPECT_TRUE(fs::is_symlink(drive / "LINK.TXT"));
  EXPECT_EQ(readHostFile(other / "REAL.TXT"), bytesOf("new"));
  EXPECT_EQ(hostMode(other / "REAL.TXT"), 0640u);
  EXPECT_EQ(namesIn(drive), std::vector<std::string>{"LINK.TXT"});
  EXPECT_EQ(namesIn(other), std::vector<std::string>{"REAL.TXT"});
}

// Where no drive reaches the real file the save cannot put a new file beside it: it fails as a
// whole, the old file kept and nothing left behind.
TEST_F(LinkAcrossFileSystemsTest, ALinkToAPlaceNoDriveNamesFailsCleanly) {
  writeHostFile(other / "REAL.TXT", bytesOf("old"));
  fs::create_symlink(other / "REAL.TXT", drive / "LINK.TXT");
  EXPECT_NE(save("D:\\LINK.TXT", bytesOf("new")), 0);
  EXPECT_EQ(readHostFile(other / "REAL.TXT"), bytesOf("old"));
  EXPECT_EQ(namesIn(drive), std::vector<std::string>{"LINK.TXT"});
  EXPECT_EQ(namesIn(other), std::vector<std::string>{"REAL.TXT"});
}

}  // namespace
}  // namespace hp48test
