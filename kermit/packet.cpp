#include "kermit/packet.h"

#include <algorithm>

namespace kermit {

namespace {

// The smallest LEN: SEQ, TYPE and a one-character check.
constexpr int minPacketLength = 3;

// packet: LEN to the end of the check, which is of the given type.
bool checkMatches(std::span<const uint8_t> packet, int type) {
  if (packet.size() < static_cast<size_t>(3 + type)) return false;
  const BlockCheck check = blockCheck(packet.first(packet.size() - type), type);
  return std::equal(check.chars.begin(), check.chars.begin() + check.length,
                    packet.end() - type);
}

}  // namespace

uint16_t crc16(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return crc;
}

BlockCheck blockCheck(std::span<const uint8_t> covered, int type) {
  BlockCheck check;
  check.length = type;
  if (type == 3) {
    const uint16_t crc = crc16(covered);
    check.chars = {toChar((crc >> 12) & 0x0F), toChar((crc >> 6) & 0x3F), toChar(crc & 0x3F)};
    return check;
  }
  unsigned sum = 0;
  for (const uint8_t b : covered) sum += b;
  if (type == 2) {
    check.chars[0] = toChar((sum >> 6) & 0x3F);
    check.chars[1] = toChar(sum & 0x3F);
  } else {
    check.length = 1;
    check.chars[0] = toChar((sum + ((sum & 0xC0) >> 6)) & 0x3F);
  }
  return check;
}

void appendPacket(const Packet& packet, int checkType, const Framing& framing,
                  std::vector<uint8_t>& line) {
  line.insert(line.end(), static_cast<size_t>(framing.padCount), framing.padChar);
  const size_t start = line.size();
  line.push_back(mark);
  line.push_back(toChar(static_cast<int>(packet.data.size()) + 2 + checkType));
  line.push_back(toChar(packet.seq % sequenceModulus));
  line.push_back(packet.type);
  line.insert(line.end(), packet.data.begin(), packet.data.end());
  const BlockCheck check =
      blockCheck(std::span<const uint8_t>(line).subspan(start + 1), checkType);
  line.insert(line.end(), check.chars.begin(), check.chars.begin() + check.length);
  line.push_back(framing.endOfLine);
}

uint8_t withParity(uint8_t byte, Parity parity) {
  const uint8_t low = byte & 0x7F;
  const bool oddOnes = (__builtin_popcount(low) & 1) != 0;
  switch (parity) {
    case Parity::none: return byte;
    case Parity::odd: return oddOnes ? low : low | 0x80;
    case Parity::even: return oddOnes ? low | 0x80 : low;
    case Parity::mark: return low | 0x80;
    case Parity::space: return low;
  }
  return byte;
}

ReadResult readPacketByte(PacketReader& reader, uint8_t byte, int checkType, Packet& packet) {
  if (byte == mark) {
    reader.pending.clear();
    reader.inPacket = true;
    return ReadResult::nothing;
  }
  if (!reader.inPacket) return ReadResult::nothing;
  std::vector<uint8_t>& p = reader.pending;   // LEN, then the LEN characters it counts
  p.push_back(byte);
  const int length = unChar(p[0]);
  if (length < minPacketLength || length > maxReadLength) {
    reader.inPacket = false;
    return ReadResult::damaged;
  }
  if (p.size() < static_cast<size_t>(length) + 1) return ReadResult::nothing;
  reader.inPacket = false;

  const uint8_t type = p[2];
  int found = 0;
  if (type == 'S' || type == 'I') {
    found = checkMatches(p, 1) ? 1 : 0;
  } else if (checkMatches(p, checkType)) {
    found = checkType;
  } else if (type == 'E') {
    for (int t = 1; t <= 3 && found == 0; ++t) found = checkMatches(p, t) ? t : 0;
  }
  const int seq = unChar(p[1]);
  if (found == 0 || seq < 0 || seq >= sequenceModulus) return ReadResult::damaged;
  packet.seq = seq;
  packet.type = type;
  packet.data.assign(p.begin() + 3, p.end() - found);
  return ReadResult::packet;
}

}  // namespace kermit
