// Packets on the line: the three block checks, the packet bytes, software parity, and the reader
// that picks packets out of what arrives. The lines below are packets that C-Kermit put on a
// line, or worked out by hand where the comment shows the sums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kermit/packet.h"

namespace {

using kermit::Packet;
using kermit::ReadResult;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::string lineOf(const Packet& p, int check, kermit::Framing framing = {}) {
  std::vector<uint8_t> line;
  kermit::appendPacket(p, check, framing, line);
  return {line.begin(), line.end()};
}

struct Read {
  std::vector<Packet> packets;
  int damaged = 0;
};

Read readAll(std::string_view line, int check) {
  kermit::PacketReader reader;
  Read r;
  for (const char c : line) {
    Packet p;
    switch (kermit::readPacketByte(reader, static_cast<uint8_t>(c), check, p)) {
      case ReadResult::packet: r.packets.push_back(p); break;
      case ReadResult::damaged: ++r.damaged; break;
      case ReadResult::nothing: break;
    }
  }
  return r;
}

TEST(KermitPacket, CrcIsTheKermitCrc) {
  // The published check value of CRC-16/KERMIT.
  EXPECT_EQ(kermit::crc16(bytesOf("123456789")), 0x2189);
  EXPECT_EQ(kermit::crc16({}), 0);
}

TEST(KermitPacket, PacketsAsTheyTravel) {
  struct Case {
    Packet packet;
    int check;
    std::string line;
  };
  const Case cases[] = {
      // Type 1: LEN '#' 35 + SEQ ' ' 32 + 'Y' 89 = 156; (156 + (156 & 192) / 64) & 63 = 30, '>'.
      {{0, 'Y', {}}, 1, "\x01# Y>\r"},
      // Type 2: '$' 36 + 32 + 'N' 78 = 146 = 2 * 64 + 18: '"' and '2'.
      {{0, 'N', {}}, 2, "\x01$ N\"2\r"},
      // Type 3, as C-Kermit sent them.
      {{2, 'Y', {}}, 3, "\x01%\"Y.5!\r"},
      {{3, 'Z', {}}, 3, "\x01%#Z,X\"\r"},
      {{2, 'D', bytesOf("hello")}, 3, "\x01*\"Dhello\"VL\r"},
      {{0, 'E', bytesOf("File not found")}, 1, "\x01" "1 EFile not found&\r"},
      {{0, 'S', bytesOf("~/ @-#Y3~^>J)0___C\"U1A")}, 1,
       "\x01" "9 S~/ @-#Y3~^>J)0___C\"U1A=\r"},
      // The sequence number runs modulo 64.
      {{64 + 3, 'Y', {}}, 3, "\x01%#Y/R9\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(lineOf(c.packet, c.check), c.line);
    const Read r = readAll(c.line, c.check);
    ASSERT_EQ(r.packets.size(), 1u);
    EXPECT_EQ(r.packets[0].seq, c.packet.seq % 64);
    EXPECT_EQ(r.packets[0].type, c.packet.type);
    EXPECT_EQ(r.packets[0].data, c.packet.data);
  }
}

TEST(KermitPacket, PaddingComesFirstAndTheEndOfLineIsTheReceivers) {
  EXPECT_EQ(lineOf({0, 'Y', {}}, 1, {2, 0x00, '\n'}), std::string("\0\0\x01# Y>\n", 8));
}

TEST(KermitPacket, SoftwareParity) {
  // 'A' 0x41 has two bits set, 'C' 0x43 three; the eighth bit makes the count even or odd.
  struct Case {
    kermit::Parity parity;
    uint8_t a, c;
  };
  const Case cases[] = {
      {kermit::Parity::none, 0x41, 0x43},  {kermit::Parity::even, 0x41, 0xC3},
      {kermit::Parity::odd, 0xC1, 0x43},   {kermit::Parity::mark, 0xC1, 0xC3},
      {kermit::Parity::space, 0x41, 0x43},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kermit::withParity('A', c.parity), c.a);
    EXPECT_EQ(kermit::withParity('C', c.parity), c.c);
    EXPECT_EQ(kermit::withParity(0xC1, c.parity), c.parity == kermit::Parity::none ? 0xC1 : c.a);
  }
}

TEST(KermitPacket, TheReaderSkipsNoiseAndResynchronises) {
  // C-Kermit greets with "kermit -ir" before its S packet.
  Read r = readAll("kermit -ir\r\x01# Y>\r\r\n\x01%\"Y.5!\r", 1);
  EXPECT_EQ(r.packets.size(), 1u);   // the second has a type 3 check
  EXPECT_EQ(r.damaged, 1);
  // A packet cut short by a new MARK is dropped; the new one counts.
  r = readAll("\x01*\"Dhel\x01%\"Y.5!\r", 3);
  ASSERT_EQ(r.packets.size(), 1u);
  EXPECT_EQ(r.packets[0].type, 'Y');
  EXPECT_EQ(r.damaged, 0);
  // A bad check, and lengths no packet has, are damage.
  EXPECT_EQ(readAll("\x01*\"Dhellp\"VL\r", 3).damaged, 1);
  EXPECT_EQ(readAll("\x01\"xx", 3).damaged, 1);
  EXPECT_EQ(readAll("\x01\x80xx", 3).damaged, 1);
}

TEST(KermitPacket, ChecksThatDoNotFollowTheAgreedType) {
  // S (and I) always carry type 1, whatever was agreed.
  const std::string s = lineOf({0, 'S', bytesOf("~/ @-#Y3~")}, 1);
  EXPECT_EQ(readAll(s, 3).packets.size(), 1u);
  EXPECT_EQ(readAll(lineOf({0, 'S', bytesOf("~/ @-#Y3~")}, 3), 3).damaged, 1);
  // An error packet gets through with any type; its data is what it says.
  for (int type = 1; type <= 3; ++type) {
    const Read r = readAll(lineOf({5, 'E', bytesOf("Disk full")}, type), 3);
    ASSERT_EQ(r.packets.size(), 1u) << type;
    EXPECT_EQ(r.packets[0].data, bytesOf("Disk full"));
  }
  // Another packet with another type than agreed is damage.
  EXPECT_EQ(readAll(lineOf({5, 'D', bytesOf("data")}, 1), 3).damaged, 1);
}

TEST(KermitPacket, TheLongestPacketsTaken) {
  // Told MAXL 94, C-Kermit sends LEN 95 (DEL); it is taken. 96 and more are not short packets.
  Packet p{1, 'D', std::vector<uint8_t>(90, 'x')};
  const std::string line = lineOf(p, 3);
  ASSERT_EQ(line[1], '\x7F');
  EXPECT_EQ(readAll(line, 3).packets.size(), 1u);
  EXPECT_EQ(kermit::dataCapacity(94, 3), 89u);
}

}  // namespace
