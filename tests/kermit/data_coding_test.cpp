// The data field's prefixes: control, 8th-bit and repeat prefixing, worked out byte by byte,
// the capacity that never cuts a unit, fields no encoder makes, and every byte value through
// each combination of prefixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kermit/data_coding.h"

namespace {

using kermit::Prefixes;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::string encoded(std::string_view bytes, const Prefixes& p, size_t capacity = 1000) {
  std::vector<uint8_t> field;
  const std::vector<uint8_t> in = bytesOf(bytes);
  EXPECT_EQ(kermit::encodeData(in, p, capacity, field), in.size());
  return {field.begin(), field.end()};
}

const Prefixes controlOnly{'#', 0, 0};
const Prefixes eighthBit{'#', '&', 0};
const Prefixes repeats{'#', 0, '~'};
const Prefixes all{'#', '&', '~'};

TEST(KermitDataCoding, UnitsOfEachByte) {
  struct Case {
    std::string bytes;
    Prefixes prefixes;
    std::string field;
  };
  const Case cases[] = {
      {"A", controlOnly, "A"},
      // Control characters travel as # and the character 64 away, with or without the 8th bit.
      {std::string("\x00\x1F\x7F", 3), controlOnly, "#@#_#?"},
      {"\x80\x9B\xFF", controlOnly, "#\xC0#\xDB#\xBF"},
      // The control prefix itself, and its 8th-bit partner.
      {"#\xA3", controlOnly, "###\xA3"},
      // & and ~ are plain characters unless they are prefixes in use.
      {"&~", controlOnly, "&~"},
      {"\xC1\x80&\xA6", eighthBit, "&A&#@#&&#&"},
      {"~", repeats, "#~"},
      // Runs of three or more take a count; shorter ones do not pay.
      {"aa", repeats, "aa"},
      {"aaaa", repeats, "~$a"},
      {std::string(5, '\0'), repeats, "~%#@"},
      {std::string(95, 'a'), repeats, "~~aa"},   // a count holds 94 at most
      {std::string(3, '\x81'), all, "~#&#A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(encoded(c.bytes, c.prefixes), c.field);
    std::vector<uint8_t> back;
    ASSERT_TRUE(kermit::decodeData(bytesOf(c.field), c.prefixes, back));
    EXPECT_EQ(back, bytesOf(c.bytes));
  }
}

TEST(KermitDataCoding, ACapacityNeverCutsAUnit) {
  const std::vector<uint8_t> bytes = bytesOf("ab\x01" "cd");
  std::vector<uint8_t> field;
  EXPECT_EQ(kermit::encodeData(bytes, controlOnly, 3, field), 2u);   // "ab", not "ab#"
  EXPECT_EQ(std::string(field.begin(), field.end()), "ab");
  field.clear();
  EXPECT_EQ(kermit::encodeData(bytes, controlOnly, 4, field), 3u);
  field.clear();
  EXPECT_EQ(kermit::encodeData(bytesOf("xxxxx"), repeats, 2, field), 0u);   // "~%x" is 3
}

TEST(KermitDataCoding, FieldsNoEncoderMakes) {
  // Prefixes or a count that end the field, and a count of 0.
  for (const std::string_view field : {"ab#", "~", "~$", "&", "~$&", "~ a"}) {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(kermit::decodeData(bytesOf(field), all, bytes)) << field;
  }
  // A prefixed character that is no control partner stands for itself.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(kermit::decodeData(bytesOf("#a#1"), controlOnly, bytes));
  EXPECT_EQ(bytes, bytesOf("a1"));
}

TEST(KermitDataCoding, EveryByteValueComesBack) {
  std::vector<uint8_t> bytes;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b));
  }
  bytes.insert(bytes.end(), 200, 0x00);
  bytes.insert(bytes.end(), 7, '~');
  for (const Prefixes& p : {controlOnly, eighthBit, repeats, all, Prefixes{'`', '>', '%'}}) {
    std::vector<uint8_t> back;
    size_t taken = 0;
    while (taken < bytes.size()) {
      std::vector<uint8_t> field;
      const size_t n = kermit::encodeData(std::span(bytes).subspan(taken), p, 89, field);
      ASSERT_GT(n, 0u);
      ASSERT_LE(field.size(), 89u);
      for (const uint8_t c : field) {
        // With the 8th-bit prefix the field is 7-bit; without, only bytes above 159 keep theirs.
        if (p.eighthBit != 0) {
          EXPECT_LT(c, 0x80);
        }
        EXPECT_FALSE((c & 0x7F) < 32 || (c & 0x7F) == 127) << int(c);
      }
      ASSERT_TRUE(kermit::decodeData(field, p, back));
      taken += n;
    }
    EXPECT_EQ(back, bytes);
  }
}

}  // namespace
