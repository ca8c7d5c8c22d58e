#include "hp48/string_object.h"

#include <algorithm>
#include <cstdio>

#include "hp48/transfer_header.h"

namespace hp48 {

namespace {

constexpr int objectStart = transferHeaderSize;
constexpr int stringHeaderBytes = 5;  // prolog and length field
constexpr int prologNibbles = 5;

std::string prologText(uint32_t prolog) {
  char text[8];
  std::snprintf(text, sizeof text, "%05X", static_cast<unsigned>(prolog));
  if (prolog == grobProlog) return std::string(text) + ", a graphics object";
  return text;
}

}  // namespace

std::vector<uint8_t> makeStringTransferFile(std::span<const uint8_t> characters) {
  std::vector<uint8_t> file(transferHeader.begin(), transferHeader.end());
  file.resize(objectStart + stringHeaderBytes + characters.size());
  const std::span<uint8_t> bytes(file);
  writeNibbles(bytes, 2 * objectStart, prologNibbles, stringProlog);
  writeNibbles(bytes, 2 * objectStart + prologNibbles, 5,
               static_cast<uint32_t>(5 + 2 * characters.size()));
  std::copy(characters.begin(), characters.end(), file.begin() + objectStart + stringHeaderBytes);
  return file;
}

bool readStringTransferFile(std::span<const uint8_t> file, std::vector<uint8_t>& characters,
                            size_t& extraBytes, std::string& error) {
  if (!hasTransferSignature(file)) {
    error = "not an HP48 binary transfer file (it does not start with \"HPHP48\")";
    return false;
  }
  if (file.size() < objectStart + 3u) {
    error = "the transfer file ends before its object's prolog";
    return false;
  }
  const uint32_t prolog = readNibbles(file, 2 * objectStart, prologNibbles);
  if (prolog != stringProlog) {
    error = "the object is not a string: its prolog is " + prologText(prolog) + ", not 02A2C";
    return false;
  }
  if (file.size() < size_t{objectStart + stringHeaderBytes}) {
    error = "truncated string: the file ends within the length field";
    return false;
  }
  const uint32_t length = readNibbles(file, 2 * objectStart + prologNibbles, 5);
  if (length < 5 || (length - 5) % 2 != 0) {
    error = "bad string length field: " + std::to_string(length) +
            " nibbles is not 5 plus two a character";
    return false;
  }
  const size_t count = (length - 5) / 2;
  const size_t held = file.size() - (objectStart + stringHeaderBytes);
  if (held < count) {
    error = "truncated string: its length field counts " + std::to_string(count) +
            " characters, the file holds " + std::to_string(held);
    return false;
  }
  const auto first = file.begin() + objectStart + stringHeaderBytes;
  characters.assign(first, first + static_cast<std::ptrdiff_t>(count));
  extraBytes = held - count;
  return true;
}

}  // namespace hp48
