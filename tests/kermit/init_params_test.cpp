// The Send-Init fields: read from C-Kermit's own S packet and from short ones, written as this
// side asks, and what two sides agree on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kermit/init_params.h"

namespace {

using kermit::InitParams;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

InitParams asked(uint8_t eighthBit, int check, uint8_t repeat) {
  InitParams p;
  p.maxLength = 94;
  p.eighthBit = eighthBit;
  p.checkType = check;
  p.repeat = repeat;
  return p;
}

TEST(KermitInitParams, ReadFromCKermitsSendInit) {
  // The fields C-Kermit sends, capabilities, window and the rest after REPT.
  const InitParams p = kermit::decodeInit(bytesOf("~/ @-#Y3~^>J)0___C\"U1A"));
  EXPECT_EQ(p.maxLength, 94);
  EXPECT_EQ(p.timeout, 15);
  EXPECT_EQ(p.padCount, 0);
  EXPECT_EQ(p.padChar, 0);
  EXPECT_EQ(p.endOfLine, '\r');
  EXPECT_EQ(p.controlPrefix, '#');
  EXPECT_EQ(p.eighthBit, 'Y');
  EXPECT_EQ(p.checkType, 3);
  EXPECT_EQ(p.repeat, '~');
}

TEST(KermitInitParams, MissingBlankAndBrokenFieldsTakeTheDefaults) {
  const InitParams defaults;
  EXPECT_EQ(defaults.maxLength, 80);
  EXPECT_EQ(defaults.eighthBit, 'N');
  // Nothing, blanks, a MAXL too short for any data.
  for (const std::string_view data : {"", "         ", "("}) {
    const InitParams p = kermit::decodeInit(bytesOf(data));
    EXPECT_EQ(p.maxLength, 80) << data;
    EXPECT_EQ(p.checkType, 1) << data;
    EXPECT_EQ(p.repeat, ' ') << data;
  }
  // TIME 5 and NPAD 3 are taken; the end of line 'A' is no control character, the control
  // prefix 'A' and the repeat prefix 'X' no prefix characters, '4' no check type, '*' no
  // answer to 8th-bit prefixing.
  const InitParams p = kermit::decodeInit(bytesOf("\"%#!!A*4X"));
  EXPECT_EQ(p.timeout, 5);
  EXPECT_EQ(p.padCount, 3);
  EXPECT_EQ(p.endOfLine, '\r');
  EXPECT_EQ(p.controlPrefix, '#');
  EXPECT_EQ(p.eighthBit, '*');   // a prefix character: the one they ask for
  EXPECT_EQ(p.checkType, 1);
  EXPECT_EQ(p.repeat, ' ');
  EXPECT_EQ(kermit::decodeInit(bytesOf("~% @-#X")).eighthBit, 'N');
}

TEST(KermitInitParams, WrittenAsThisSideAsks) {
  InitParams p = asked('Y', 3, '~');
  p.timeout = 5;
  const std::vector<uint8_t> data = kermit::encodeInit(p);
  EXPECT_EQ(std::string(data.begin(), data.end()), "~% @-#Y3~");
  const InitParams back = kermit::decodeInit(data);
  EXPECT_EQ(back.maxLength, 94);
  EXPECT_EQ(back.timeout, 5);
  EXPECT_EQ(back.checkType, 3);
}

TEST(KermitInitParams, WhatTwoSidesAgreeOn) {
  struct Case {
    uint8_t myBin, theirBin;
    int myCheck, theirCheck;
    uint8_t myRepeat, theirRepeat;
    uint8_t bin;
    int check;
    uint8_t repeat;
  };
  const Case cases[] = {
      {'Y', 'Y', 3, 3, '~', '~', 0, 3, '~'},     // both willing: no 8th-bit prefix needed
      {'&', 'Y', 1, 1, '~', ' ', '&', 1, 0},     // I ask, they are willing
      {'Y', '&', 2, 2, ' ', '~', '&', 2, 0},     // they ask, I am willing
      {'&', '&', 3, 1, '~', '~', '&', 1, '~'},   // the same prefix both ways; checks differ
      {'&', 'N', 2, 3, '~', '~', 0, 1, '~'},     // they refuse
      {'N', '&', 3, 3, '~', '~', 0, 3, '~'},     // I refuse
      {'&', '$', 3, 3, '~', '%', 0, 3, 0},       // two different prefixes: none
      {'&', 'Y', 3, 3, '&', '&', '&', 3, 0},     // a repeat prefix that is the 8th-bit one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.myBin)) + static_cast<char>(c.theirBin));
    const kermit::Session s = kermit::negotiate(asked(c.myBin, c.myCheck, c.myRepeat),
                                                asked(c.theirBin, c.theirCheck, c.theirRepeat));
    EXPECT_EQ(s.sending.eighthBit, c.bin);
    EXPECT_EQ(s.receiving.eighthBit, c.bin);
    EXPECT_EQ(s.checkType, c.check);
    EXPECT_EQ(s.sending.repeat, c.repeat);
  }
}

TEST(KermitInitParams, EachSideDecodesWithTheOthersControlPrefix) {
  InitParams mine = asked('Y', 1, ' '), theirs = asked('Y', 1, ' ');
  theirs.controlPrefix = '`';
  theirs.maxLength = 40;
  theirs.endOfLine = '\n';
  theirs.padCount = 2;
  const kermit::Session s = kermit::negotiate(mine, theirs);
  EXPECT_EQ(s.sending.control, '#');
  EXPECT_EQ(s.receiving.control, '`');
  EXPECT_EQ(s.sendLength, 40);
  EXPECT_EQ(s.framing.endOfLine, '\n');
  EXPECT_EQ(s.framing.padCount, 2);
}

TEST(KermitInitParams, AReceiversAnswer) {
  struct Case {
    uint8_t myBin, theirBin, answerBin;
    uint8_t myRepeat, theirRepeat, answerRepeat;
  };
  const Case cases[] = {
      {'Y', 'Y', 'N', '~', '~', '~'},   // nobody needs 8th-bit prefixing
      {'&', 'Y', '&', '~', ' ', ' '},   // a line with parity here asks for it
      {'Y', '&', 'Y', '~', '%', '%'},   // their prefixes are taken
      {'N', '&', 'N', ' ', '~', ' '},
  };
  for (const Case& c : cases) {
    InitParams theirs = asked(c.theirBin, 2, c.theirRepeat);
    const InitParams answer = kermit::answerInit(asked(c.myBin, 3, c.myRepeat), theirs);
    EXPECT_EQ(answer.eighthBit, c.answerBin);
    EXPECT_EQ(answer.repeat, c.answerRepeat);
    EXPECT_EQ(answer.checkType, 2);   // the sender's choice
    EXPECT_EQ(kermit::negotiate(answer, theirs).checkType, 2);
  }
}

}  // namespace
