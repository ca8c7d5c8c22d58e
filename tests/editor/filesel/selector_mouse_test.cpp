// The selector by mouse: the regions, single and double clicks, and the arrows that scroll while
// the button is held.
#include "editor/filesel/selector.h"
#include "selector_fixture.h"

namespace filesel_test {
namespace {

using Names = std::vector<std::string>;

// Every region's edges: the cells just inside each side and just outside it, as the screen
// draws the parts (lists in columns 7-22 and 30-45, rows 9-21; the name box 7-73, rows 4-6; the
// drives 7-27 on row 0; each arrow with the cell left of it, down to or up from its box edge).
TEST(MouseRegions, EndWhereTheScreenDrawsEachPart) {
  using R = filesel::MouseRegion;
  struct Case {
    int column, row;
    R region;
  };
  const Case cases[] = {
      {7, 9, R::directoryList},  {22, 9, R::directoryList}, {7, 21, R::directoryList},
      {22, 21, R::directoryList}, {23, 9, R::none},          {22, 8, R::none},
      {12, 22, R::none},         {30, 9, R::fileList},      {45, 9, R::fileList},
      {30, 21, R::fileList},     {45, 21, R::fileList},     {46, 15, R::none},
      {44, 8, R::none},          {44, 22, R::none},         {29, 15, R::none},
      {7, 4, R::nameField},      {73, 4, R::nameField},     {7, 6, R::nameField},
      {73, 6, R::nameField},     {74, 5, R::none},          {6, 5, R::none},
      {40, 3, R::none},          {40, 7, R::none},          {7, 0, R::driveList},
      {27, 0, R::driveList},     {6, 0, R::none},           {28, 0, R::none},
      {7, 1, R::none},           {6, 7, R::directoryUp},    {7, 7, R::directoryUp},
      {6, 8, R::directoryUp},    {7, 8, R::directoryUp},    {5, 7, R::none},
      {8, 7, R::none},           {6, 6, R::none},           {6, 9, R::none},
      {6, 22, R::directoryDown}, {7, 23, R::directoryDown}, {5, 22, R::none},
      {8, 23, R::none},          {6, 21, R::none},          {6, 24, R::none},
      {29, 7, R::fileUp},        {30, 8, R::fileUp},        {28, 7, R::none},
      {31, 7, R::none},          {29, 22, R::fileDown},     {30, 23, R::fileDown},
      {28, 23, R::none},         {31, 23, R::none},         {29, 24, R::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filesel::findMouseRegion(c.column, c.row), c.region)
        << "column " << c.column << ", row " << c.row;
  }
}

TEST_F(SelectorTest, AClickInTheFileListFillsTheNameAndADoubleClickReturnsIt) {
  EXPECT_EQ(run("<click 35 11> <snap one> <dclick 40 12>"), "README.TXT");
  EXPECT_EQ(bar("one"), fileBar(2));
  EXPECT_EQ(nameField("one"), "NOTES.TXT");
}

TEST_F(SelectorTest, ADoubleClickInTheDirectoryListEntersIt) {
  EXPECT_EQ(run("<dclick 12 9> <snap alpha> <dclick 33 9>"), "INNER.TXT");
  EXPECT_EQ(pathLine("alpha"), "D:\\ALPHA\\*.*");
  EXPECT_EQ(bar("alpha"), directoryBar(0));
  EXPECT_EQ(filesel::selectorDirectory().view(), "D:\\ALPHA");
}

TEST_F(SelectorTest, AClickOnARowWithoutANameOnlyMovesTheFocus) {
  run("<Down> <Down> <click 35 20> <snap same> <click 10 20> <snap dirs> <click 44 21>"
      " <snap files> <Esc>");
  EXPECT_EQ(bar("same"), fileBar(2));        // the focus was there: nothing changes
  EXPECT_EQ(bar("dirs"), directoryBar(0));
  EXPECT_EQ(bar("files"), fileBar(0));
  EXPECT_EQ(nameField("files"), "DATA.BIN");
}

TEST_F(SelectorTest, ClicksOutsideEveryRegionAreIgnored) {
  run("<Down> <click 50 15> <click 0 0> <click 79 24> <click 23 9> <click 74 5> <snap after>"
      " <Esc>");
  EXPECT_EQ(bar("after"), fileBar(1));
  EXPECT_EQ(nameField("after"), "FONT.HP");
}

TEST_F(SelectorTest, AClickInTheDriveListPutsTheBarOnItsSlot) {
  struct Case {
    int column, slot;
  };
  // Column 27 is in the drive list's region too: the slot after D:, that is E:.
  for (const Case c : {Case{7, 0}, Case{11, 0}, Case{12, 5}, Case{22, 15}, Case{26, 15},
                       Case{27, 20}}) {
    run("<click " + std::to_string(c.column) + " 0> <snap drive> <Esc>");
    EXPECT_EQ(bar("drive"), driveBar(c.slot)) << "column " << c.column;
  }
}

TEST_F(SelectorTest, TheSlotAfterDSelectsNoDriveAndTheKeysBringTheBarBack) {
  run("<click 27 0> <Right> <snap stays> <Enter> <snap e> <Tab> <Tab> <Tab> <click 27 0> <Left>"
      " <snap left> <Esc>");
  EXPECT_EQ(bar("stays"), driveBar(20));
  EXPECT_EQ(pathLine("e"), "D:\\*.*");       // there is no E:
  EXPECT_EQ(bar("left"), driveBar(15));
}

TEST_F(SelectorTest, ADoubleClickInTheDriveListChangesDrive) {
  EXPECT_EQ(run("<dclick 8 0> <snap a> <Enter>"), "DISK.TXT");
  EXPECT_EQ(pathLine("a"), "A:\\*.*");
  EXPECT_EQ(filesel::selectorDirectory().view(), "A:\\");
}

TEST_F(SelectorTest, AClickInTheNameFieldPlacesTheCursor) {
  struct Case {
    int column, row, cursor;
  };
  const Case cases[] = {
      {8, 5, 0},  {10, 5, 2},  {17, 5, 9},
      {18, 5, 10},   // just after the name
      {60, 5, 10},   // further right: at the end
      {7, 5, 10},    // the box's left edge: at the end
      {73, 5, 10},   // the box's right edge
      {11, 4, 3},    // the box's top line belongs to the field
      {11, 6, 3},
  };
  for (const Case& c : cases) {
    run("<click " + std::to_string(c.column) + " " + std::to_string(c.row) +
            "> <snap cursor> <Esc>",
        "README.TXT");
    EXPECT_EQ(bar("cursor"), nameBar(c.cursor, 1)) << c.column << "," << c.row;
  }
  // A typed character lands where the click put the cursor.
  EXPECT_EQ(run("<click 10 5> \"X\" <Enter>", "README.TXT"), "REXDME.TXT");
}

TEST_F(SelectorTest, ADoubleClickInTheNameFieldSelectsTheWholeName) {
  run("<dclick 30 5> <snap all> <Tab> <Tab> <Tab> <Tab> <Backspace> <dclick 30 5> <snap none>"
      " <Esc>");
  EXPECT_EQ(bar("all"), nameBar(0, 8));       // DATA.BIN, from the file list
  EXPECT_EQ(nameField("none"), "");
  EXPECT_EQ(bar("none"), Bar{});              // an empty name: a bar of width 0, no cell lit
  // Typing after the double click replaces the name.
  EXPECT_EQ(run("<dclick 30 5> \"NEW\" <Enter>", "README.TXT"), "NEW");
}

TEST_F(SelectorTest, TheArrowsScrollOneStepPerClickAndKeepScrollingWhileHeld) {
  run(R"(<Tab> "MANY\\" <Enter> <click 30 23> <snap one> <click 29 22> <snap two>
         <press 30 23> <wait 30> <release> <snap held> <click 30 7> <snap up>
         <click 7 23> <snap dir> <click 6 8> <snap dirup> <Esc>)");
  EXPECT_EQ(bar("one"), fileBar(1));
  EXPECT_EQ(nameField("one"), "F02.TXT");
  EXPECT_EQ(bar("two"), fileBar(2));
  EXPECT_EQ(bar("held"), fileBar(7));         // a step at the press, then one every 7 retraces
  EXPECT_EQ(bar("up"), fileBar(6));
  EXPECT_EQ(bar("dir"), directoryBar(1));     // the focus moves, from the top row
  EXPECT_EQ(bar("dirup"), directoryBar(0));
}

TEST_F(SelectorTest, HoldingAnArrowScrollsTheListPastItsLastRow) {
  std::string script = R"(<Tab> "MANY\\" <Enter> <press 30 22> <wait 200> <release> <snap end>)";
  script += " <press 30 8> <wait 200> <release> <snap top> <Esc>";
  run(script);
  EXPECT_EQ(bar("end"), fileBar(12));
  EXPECT_EQ(files("end").back(), "F20.TXT");
  EXPECT_EQ(bar("top"), fileBar(0));
  EXPECT_EQ(files("top").front(), "F01.TXT");
}

TEST_F(SelectorTest, WithoutAMouseDriverTheKeyboardAloneWorks) {
  start("<click 35 12> <Down> <Enter>");
  machine->machine().mouse.installed = false;
  EXPECT_EQ(choose(), "FONT.HP");
  EXPECT_TRUE(machine->host().finished());
}

}  // namespace
}  // namespace filesel_test
