// The colours the monitor shows for the editing screen: the pixel bits through the editor's
// palette, rendered as the hosts render them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"
#include "pc/render.h"

namespace {

using displaytest::DisplayTest;

constexpr uint32_t black = 0x000000, white = 0xFFFFFF, green = 0x00FF00, blue = 0x0000FF,
                   cyan = 0x00FFFF, red = 0xFF0000, yellow = 0xFFFF00, orange = 0xFFAA00;

struct Probe {
  const char* what;
  int x, y;
  uint32_t insert, overwrite;
};

// A screen as the editor builds it: the margin on the template page, the text area copied from
// there, one character at column 21 whose ink covers the margin (x 131) in its top row and the
// cell's left pixel (x 126) in its second row.
class EditingScreen : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    font.glyphRows.fill(0);
    font.glyphRows[8 * 1 + 0] = 0x04;
    font.glyphRows[8 * 1 + 1] = 0x80;
    display::selectDrawPage(display::templatePage);
    display::drawVerticalLine(display::marginX, display::marginColour);
    display::copyVideo(display::pageAddress(3), display::pageAddress(0), display::textAreaBytes);
    display::selectDrawPage(0);
    display::showPage(0);
    setText(std::string(21, ' ') + "\x01");
    display::drawTextLines(0, 0, 1);
  }

  uint32_t shown(int x, int y) {
    pc::renderScreen(tm.machine(), frame);
    return frame.pixels[y * frame.width + x];
  }

  // Each probe in both modes of the palette.
  void expectColours(const std::vector<Probe>& probes) {
    for (bool insert : {true, false}) {
      display::setEditorPalette(insert);
      for (const auto& p : probes) {
        EXPECT_EQ(shown(p.x, p.y), insert ? p.insert : p.overwrite)
            << p.what << (insert ? " (insert)" : " (overwrite)");
      }
    }
  }

  pc::Frame frame;
};

TEST_F(EditingScreen, TextAndMarginWithoutCursor) {
  expectColours({
      {"background", 127, 1, black, black},
      {"ink", 126, 1, white, white},
      {"margin", 131, 2, green, green},
      {"margin in the status area", 131, 190, black, black},
      {"ink over the margin", 131, 0, white, white},
  });
}

TEST_F(EditingScreen, CursorIsBlueWithCyanInkOrSolidRed) {
  display::cursorOn(126, 0);
  expectColours({
      {"cursor cell", 127, 1, blue, red},
      {"ink under the cursor", 126, 1, cyan, red},
      {"margin under the cursor", 131, 2, green, green},
      {"ink over the margin under the cursor", 131, 0, cyan, red},
      {"next cell", 132, 1, black, black},
  });
  display::cursorOff(126, 0);
  expectColours({{"cell after cursorOff", 127, 1, black, black}, {"ink", 126, 1, white, white}});
}

TEST_F(EditingScreen, HighlightKeepsTheMarginGreen) {
  display::highlightBlock(0, 0, 106, 0);
  const std::vector<Probe> highlighted = {
      {"highlight", 127, 1, yellow, yellow},
      {"ink in the highlight", 126, 1, orange, orange},
      {"margin in the highlight", 131, 2, green, green},
      {"ink over the margin in the highlight", 131, 0, orange, orange},
      {"right edge", 639, 3, yellow, yellow},
      {"row below", 127, 8, black, black},
  };
  expectColours(highlighted);
  display::cursorOn(126, 0);
  expectColours({
      {"cursor in the highlight", 127, 1, blue, red},
      {"ink under the cursor in the highlight", 126, 1, cyan, red},
      {"margin under the cursor in the highlight", 131, 2, green, green},
  });
}

}  // namespace
