// The parameter file C:\HP\KESTRA\TAVO.PAR: its layout, the record count taken from the file's
// size, the files refused at start-up, the run-time errors of a failed read or write, and a
// failed write that keeps the previous file.
#include "hp48/parameters.h"

#include <gtest/gtest.h>

#include "hp48/safe_save.h"
#include "hp48_fixture.h"

namespace hp48test {
namespace {

using hp48::EditorParameters;

// Path "D:\F", style characters 1 to 7, then the record bytes.
Bytes parameterFile(const Bytes& records, std::string_view path = "D:\\F") {
  return concat(
      {{static_cast<uint8_t>(path.size())}, bytesOf(path), {1, 2, 3, 4, 5, 6, 7}, records});
}

Bytes records(int k) {
  Bytes out;
  for (int i = 0; i < k; ++i)
    out.insert(out.end(), {uint8_t(i), uint8_t(0x10 + i % 200), uint8_t(4 * (1 + i % 3))});
  return out;
}

class ParametersTest : public DosTest {
 protected:
  fs::path file() const { return home / "TAVO.PAR"; }
  EditorParameters params;
};

TEST_F(ParametersTest, RecordCountComesFromTheSize) {
  struct Case {
    Bytes file;
    int count;
  };
  const Case cases[] = {
      {parameterFile({}), 0},
      {parameterFile(records(2)), 2},
      {parameterFile(concat({records(2), {9}})), 2},
      {parameterFile(concat({records(2), {9, 9}})), 2},
      {parameterFile(records(1), ""), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file.size() << " bytes");
    writeHostFile(file(), c.file);
    params = EditorParameters{};
    ASSERT_TRUE(hp48::loadParameters(params));
    const size_t n = c.file[0];
    EXPECT_EQ(params.defaultFontPath.view(),
              std::string(c.file.begin() + 1, c.file.begin() + 1 + n));
    EXPECT_EQ(params.specialChars, (hp48::SpecialChars{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(params.keyComboCount, c.count);
    for (int i = 0; i < c.count; ++i) {
      const hp48::KeyCombo& k = params.keyCombos[i];
      EXPECT_EQ((Bytes{k.character, k.scan, k.shift}),
                Bytes(c.file.begin() + n + 8 + 3 * i, c.file.begin() + n + 11 + 3 * i));
    }
    EXPECT_FALSE(params.parametersChanged);
  }
}

TEST_F(ParametersTest, RefusesFilesWithoutPathAndStyleCharacters) {
  const Bytes whole = parameterFile({});
  struct Case {
    Bytes file;
    bool pathRead;  // the path was read whole before the file ran out
  };
  const Case refused[] = {
      {{}, false},
      {{4}, false},                                      // the length byte alone
      {Bytes(whole.begin(), whole.begin() + 3), false},  // within the path
      {Bytes(whole.begin(), whole.end() - 1), true},     // n + 7: a style character missing
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::Message() << c.file.size() << " bytes");
    writeHostFile(file(), c.file);
    params.defaultFontPath.assign("C:\\KEPT");
    EXPECT_FALSE(hp48::loadParameters(params));
    // The length changes only once the path was read whole.
    EXPECT_EQ(params.defaultFontPath.length, c.pathRead ? 4 : 7);
  }
  fs::remove(file());
  EXPECT_FALSE(hp48::loadParameters(params));
  writeHostFile(file(), whole, 0444);  // mode 2 refuses it, also for root
  EXPECT_FALSE(hp48::loadParameters(params));
}

// A read that comes up short: before the records the file is refused as invalid; in the records
// the program ends with run-time error 100. A failed size or read ends it with the DOS code.
TEST_F(ParametersTest, AShortReadIsRefusedOrARunTimeErrorByWhereItFalls) {
  GTEST_FLAG_SET(death_test_style, "fast");
  writeHostFile(file(), parameterFile(records(2)));
  const char* names[] = {"the length byte", "the path", "the style characters"};
  for (int before = 0; before < 3; ++before) {
    SCOPED_TRACE(names[before]);
    dos().shortNextRead = 0;
    dos().readsBeforeShortRead = before;
    params = EditorParameters{};
    EXPECT_FALSE(hp48::loadParameters(params));
  }
  EXPECT_EXIT(
      {
        dos().shortNextRead = 5;  // a record and a half of the two
        dos().readsBeforeShortRead = 3;
        (void)hp48::loadParameters(params);   // ends the process
      },
      testing::ExitedWithCode(hp48::shortReadError), "");
  EXPECT_EXIT(
      {
        dos().failNextClose = pc::dos::error::writeFault;
        (void)hp48::loadParameters(params);
      },
      testing::ExitedWithCode(pc::dos::error::writeFault), "");
}

// The table holds 501 records: the rest of a longer file stays unread, and nothing is written
// past the table.
TEST_F(ParametersTest, ALongerFileFillsTheTable) {
  writeHostFile(file(), parameterFile(records(600)));
  params.parametersChanged = false;
  ASSERT_TRUE(hp48::loadParameters(params));
  EXPECT_EQ(params.keyComboCount, hp48::keyComboRoom);
  EXPECT_EQ(params.keyCombos[500].character, uint8_t(500));
  EXPECT_EQ(params.keyCombos[500].scan, uint8_t(0x10 + 500 % 200));
  EXPECT_FALSE(params.parametersChanged);
  hp48::saveParameters(params);
  EXPECT_EQ(readHostFile(file()), parameterFile(records(hp48::keyComboRoom)));
}

TEST_F(ParametersTest, SavesTheWholeFileAndDropsStrayBytes) {
  writeHostFile(file(), parameterFile(concat({records(3), {0xEE, 0xEE}})));
  ASSERT_TRUE(hp48::loadParameters(params));
  hp48::saveParameters(params);
  EXPECT_EQ(readHostFile(file()), parameterFile(records(3)));

  params.keyComboCount = 0;
  params.defaultFontPath.assign("C:\\HP\\KESTRA\\HPFONT7.GRB");
  params.specialChars = {'_', '|', '-', '+', '+', '+', '+'};
  hp48::saveParameters(params);
  const Bytes expected = concat({{24}, bytesOf("C:\\HP\\KESTRA\\HPFONT7.GRB"), bytesOf("_|-++++")});
  EXPECT_EQ(readHostFile(file()), expected);
  EditorParameters again;
  ASSERT_TRUE(hp48::loadParameters(again));
  EXPECT_EQ(again.defaultFontPath, params.defaultFontPath);
  EXPECT_EQ(again.keyComboCount, 0);
}

TEST_F(ParametersTest, SaveKeepsTheFilesPermissions) {
  writeHostFile(file(), parameterFile(records(1)), 0600);
  ASSERT_TRUE(hp48::loadParameters(params));
  params.keyComboCount = 0;
  hp48::saveParameters(params);
  EXPECT_EQ(readHostFile(file()), parameterFile({}));
  EXPECT_EQ(hostMode(file()), 0600u);
}

// Each failure ends the program with its number; the previous file is left as it was and no
// temporary file stays behind.
TEST_F(ParametersTest, AFailedSaveIsARunTimeErrorAndKeepsTheOldFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const Bytes old = parameterFile(records(2));
  writeHostFile(file(), old);
  ASSERT_TRUE(hp48::loadParameters(params));
  params.defaultFontPath.assign("C:\\HP\\KESTRA\\OTHER.GRB");

  EXPECT_EXIT(
      {
        dos().shortNextWrite = 3;
        hp48::saveParameters(params);
      },
      testing::ExitedWithCode(101), "");
  EXPECT_EXIT(
      {
        dos().failNextClose = pc::dos::error::writeFault;
        hp48::saveParameters(params);
      },
      testing::ExitedWithCode(pc::dos::error::writeFault), "");
  EXPECT_EXIT(
      {
        dos().failNextRename = pc::dos::error::accessDenied;
        hp48::saveParameters(params);
      },
      testing::ExitedWithCode(pc::dos::error::accessDenied), "");
  EXPECT_EQ(readHostFile(file()), old);
  EXPECT_EQ(namesIn(home), std::vector<std::string>{"TAVO.PAR"});

  ::chmod(file().c_str(), 0444);
  EXPECT_EXIT(hp48::saveParameters(params), testing::ExitedWithCode(pc::dos::error::accessDenied),
              "");
  EXPECT_EQ(readHostFile(file()), old);
  EXPECT_EQ(namesIn(home), std::vector<std::string>{"TAVO.PAR"});

  fs::remove_all(home);  // the directory is missing
  EXPECT_EXIT(hp48::saveParameters(params), testing::ExitedWithCode(pc::dos::error::pathNotFound),
              "");
}

}  // namespace
}  // namespace hp48test
