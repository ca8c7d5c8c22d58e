// Kermit packets on a serial line, as the calculator exchanges them: short packets only.
//
//   MARK LEN SEQ TYPE DATA... CHECK... EOL
//
// MARK is SOH; LEN, SEQ and the check characters are numbers made printable by adding 32. LEN
// counts the characters after it up to the end of the check (at most 94), SEQ runs modulo 64. The
// block check covers LEN to the last data character; EOL is whatever the receiver asked for and is
// not counted. Nothing here does I/O: the bytes come in and go out through the caller.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kermit {

constexpr uint8_t mark = 0x01;
constexpr int maxPacketLength = 94;   // the largest LEN of a short packet
// The largest LEN taken: some senders count the packet one longer than the receiver's MAXL
// (C-Kermit, told 94, sends LEN 95, the character DEL).
constexpr int maxReadLength = 95;
constexpr int sequenceModulus = 64;

constexpr uint8_t toChar(int n) { return static_cast<uint8_t>(n + 32); }
constexpr int unChar(uint8_t c) { return c - 32; }
// A control character and its printable partner, each the other's.
constexpr uint8_t controlOf(uint8_t c) { return c ^ 64; }

// The block check types: 1 a 6-bit sum (one character), 2 a 12-bit sum (two), 3 a 16-bit CRC
// (three). The check type is also the number of its characters.
constexpr bool isCheckType(int type) { return type >= 1 && type <= 3; }

// CRC-CCITT as Kermit computes it: reflected polynomial 0x8408, starting at 0.
uint16_t crc16(std::span<const uint8_t> bytes);

// The check characters over covered (LEN to the last data character), 8 bits of each counted.
struct BlockCheck {
  std::array<uint8_t, 3> chars{};
  int length = 0;
};
BlockCheck blockCheck(std::span<const uint8_t> covered, int type);

struct Packet {
  int seq = 0;
  uint8_t type = 'N';
  std::vector<uint8_t> data;   // the data field as it travels, prefixes and all
};

// What the receiving side asked of the packets it gets: padding before each, and its end of line.
struct Framing {
  int padCount = 0;
  uint8_t padChar = 0;
  uint8_t endOfLine = '\r';
};

// The largest data field that fits a packet of at most maxLength (a LEN value) with the check.
constexpr size_t dataCapacity(int maxLength, int checkType) {
  return static_cast<size_t>(maxLength - 2 - checkType);
}

// Appends the padding, the packet and its end of line to line. The caller keeps the data field
// within dataCapacity(maxPacketLength, checkType).
void appendPacket(const Packet& packet, int checkType, const Framing& framing,
                  std::vector<uint8_t>& line);

// Software parity on an 8-bit line: the eighth bit carries the parity of the other seven, so the
// line runs 7 data bits with parity as the calculator's does when its parity is set.
enum class Parity { none, odd, even, mark, space };
uint8_t withParity(uint8_t byte, Parity parity);

// Packets picked out of the bytes that arrive. Bytes before a MARK (line noise, an echo, another
// program's greeting) are skipped; a MARK inside a packet starts a new one, as after a line hit.
struct PacketReader {
  std::vector<uint8_t> pending;   // from LEN on, while a packet is being read
  bool inPacket = false;
};

enum class ReadResult { nothing, packet, damaged };

// Takes one byte. packet: a whole packet with a good check ended here (in packet). damaged: a
// packet ended with a bad check or an impossible length, and should be asked for again. The check
// is of type checkType, except for S and I packets, which always carry type 1, and E packets,
// which are taken with whichever type fits: the other side's last word must get through even when
// it stopped before the check types were agreed.
ReadResult readPacketByte(PacketReader& reader, uint8_t byte, int checkType, Packet& packet);

}  // namespace kermit
