#include "kermit/init_params.h"

#include <algorithm>

namespace kermit {

namespace {

// The shortest packet worth sending data in; a smaller MAXL is taken as a broken field.
constexpr int minUsefulLength = 10;

uint8_t agreedEighthBitPrefix(uint8_t mine, uint8_t theirs) {
  if (isPrefixChar(mine) && (theirs == 'Y' || theirs == mine)) return mine;
  if (mine == 'Y' && isPrefixChar(theirs)) return theirs;
  return 0;
}

}  // namespace

std::vector<uint8_t> encodeInit(const InitParams& p) {
  return {toChar(p.maxLength),
          toChar(p.timeout),
          toChar(p.padCount),
          controlOf(p.padChar),
          toChar(p.endOfLine),
          p.controlPrefix,
          p.eighthBit,
          static_cast<uint8_t>('0' + p.checkType),
          p.repeat};
}

InitParams decodeInit(std::span<const uint8_t> data) {
  InitParams p;
  // A field is given when present and printable; a blank, like a missing one, is not. 0 then.
  const auto field = [&](size_t i) -> uint8_t {
    return i < data.size() && data[i] > ' ' && data[i] < 127 ? data[i] : 0;
  };
  if (const uint8_t c = field(0); c != 0 && unChar(c) >= minUsefulLength)
    p.maxLength = std::min(unChar(c), maxPacketLength);
  if (const uint8_t c = field(1)) p.timeout = unChar(c);
  if (const uint8_t c = field(2)) p.padCount = unChar(c);
  if (const uint8_t c = field(3)) p.padChar = controlOf(c);
  // An end of line must be a control character, and never the MARK that starts a packet.
  if (const uint8_t c = field(4); c != 0 && unChar(c) < 32 && unChar(c) != mark)
    p.endOfLine = static_cast<uint8_t>(unChar(c));
  if (const uint8_t c = field(5); isPrefixChar(c)) p.controlPrefix = c;
  if (const uint8_t c = field(6); c == 'Y' || c == 'N' || isPrefixChar(c)) p.eighthBit = c;
  if (const uint8_t c = field(7); c >= '1' && c <= '3') p.checkType = c - '0';
  if (const uint8_t c = field(8); isPrefixChar(c)) p.repeat = c;
  return p;
}

InitParams answerInit(const InitParams& mine, const InitParams& theirs) {
  InitParams answer = mine;
  answer.checkType = isCheckType(theirs.checkType) ? theirs.checkType : 1;
  const bool repeatUsable = isPrefixChar(theirs.repeat) && theirs.repeat != theirs.controlPrefix &&
                            theirs.repeat != mine.controlPrefix;
  answer.repeat = isPrefixChar(mine.repeat) && repeatUsable ? theirs.repeat : ' ';
  if (isPrefixChar(theirs.eighthBit)) {
    answer.eighthBit = mine.eighthBit == 'N' ? 'N' : 'Y';
  } else if (theirs.eighthBit == 'Y') {
    answer.eighthBit = isPrefixChar(mine.eighthBit) ? mine.eighthBit : 'N';
  } else {
    answer.eighthBit = 'N';
  }
  return answer;
}

Session negotiate(const InitParams& mine, const InitParams& theirs) {
  Session s;
  s.checkType = mine.checkType == theirs.checkType ? mine.checkType : 1;
  const uint8_t eighthBit = agreedEighthBitPrefix(mine.eighthBit, theirs.eighthBit);
  const uint8_t repeat =
      isPrefixChar(mine.repeat) && mine.repeat == theirs.repeat ? mine.repeat : 0;
  const bool usable = repeat != eighthBit && repeat != mine.controlPrefix &&
                      repeat != theirs.controlPrefix;
  s.sending = {mine.controlPrefix, eighthBit, usable ? repeat : uint8_t{0}};
  s.receiving = {theirs.controlPrefix, eighthBit, usable ? repeat : uint8_t{0}};
  s.sendLength = theirs.maxLength;
  s.framing = {theirs.padCount, theirs.padChar, theirs.endOfLine};
  return s;
}

}  // namespace kermit
