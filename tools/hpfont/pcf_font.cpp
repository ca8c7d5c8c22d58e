#include "pcf_font.h"

#include <zlib.h>

namespace hpfont {

namespace {

// Table types and format bits of the PCF container.
constexpr uint32_t tableProperties = 1u << 0, tableAccelerators = 1u << 1, tableMetrics = 1u << 2,
                   tableBitmaps = 1u << 3, tableEncodings = 1u << 5, tableBdfAccelerators = 1u << 8;
constexpr uint32_t formatMask = 0xFFFFFF00u, compressedMetrics = 0x100u;
constexpr uint32_t byteOrderMsb = 1u << 2, bitOrderMsb = 1u << 3;
constexpr uint16_t noGlyph = 0xFFFF;
constexpr int maxGlyphWidth = 32;

// A bounds-checked cursor over one table; any read past the end sets failed.
struct Reader {
  std::string_view data;
  size_t pos = 0;
  bool bigEndian = false;
  bool failed = false;

  bool have(size_t n) {
    if (failed || pos > data.size() || data.size() - pos < n) failed = true;
    return !failed;
  }
  uint32_t u8() {
    if (!have(1)) return 0;
    return static_cast<uint8_t>(data[pos++]);
  }
  uint32_t u16() {
    const uint32_t a = u8(), b = u8();
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  }
  uint32_t u32() {
    const uint32_t a = u16(), b = u16();
    return bigEndian ? (a << 16 | b) : (b << 16 | a);
  }
  uint32_t lsb32() {  // the format words are always little-endian
    const bool keep = bigEndian;
    bigEndian = false;
    const uint32_t v = u32();
    bigEndian = keep;
    return v;
  }
};

struct TableEntry {
  uint32_t format = 0, size = 0, offset = 0;
  bool present = false;
};

// Opens a table: reads its format word and sets the byte order it declares. A table may end
// with the file before the size it declares; only the bytes actually read must be there.
bool openTable(std::string_view file, const TableEntry& t, Reader& r, uint32_t& format) {
  if (!t.present || t.offset > file.size()) return false;
  r = Reader{file.substr(t.offset, t.size)};
  format = r.lsb32();
  r.bigEndian = (format & byteOrderMsb) != 0;
  return !r.failed;
}

bool readProperties(std::string_view file, const TableEntry& t, PcfFont& font) {
  Reader r;
  uint32_t format = 0;
  if (!openTable(file, t, r, format)) return false;
  const uint32_t count = r.u32();
  if (r.failed || count > 10000) return false;
  struct Prop {
    uint32_t name, value;
    bool isString;
  };
  std::vector<Prop> props(count);
  for (Prop& p : props) {
    p.name = r.u32();
    p.isString = r.u8() != 0;
    p.value = r.u32();
  }
  if (count % 4 != 0) r.pos += 4 - count % 4;
  const uint32_t stringSize = r.u32();
  if (!r.have(stringSize)) return false;
  const std::string_view strings = r.data.substr(r.pos, stringSize);
  auto stringAt = [&](uint32_t offset) -> std::string {
    if (offset >= strings.size()) return {};
    const std::string_view s = strings.substr(offset);
    return std::string(s.substr(0, s.find('\0')));
  };
  for (const Prop& p : props) {
    font.properties[stringAt(p.name)] =
        p.isString ? stringAt(p.value) : std::to_string(static_cast<int32_t>(p.value));
  }
  return true;
}

// The font's ascent and descent, from the accelerator table.
bool readAccelerators(std::string_view file, const TableEntry& t, PcfFont& font) {
  Reader r;
  uint32_t format = 0;
  if (!openTable(file, t, r, format)) return false;
  r.pos += 8;  // seven flags and a pad byte
  font.fontAscent = static_cast<int32_t>(r.u32());
  font.fontDescent = static_cast<int32_t>(r.u32());
  return !r.failed && font.fontAscent >= 0 && font.fontDescent >= 0 &&
         font.fontAscent + font.fontDescent <= 64;
}

bool readMetrics(std::string_view file, const TableEntry& t, std::vector<PcfGlyph>& glyphs) {
  Reader r;
  uint32_t format = 0;
  if (!openTable(file, t, r, format)) return false;
  const bool compressed = (format & formatMask) == compressedMetrics;
  const uint32_t count = compressed ? r.u16() : r.u32();
  if (r.failed || count > 0x110000) return false;
  glyphs.resize(count);
  for (PcfGlyph& g : glyphs) {
    int left, right, ascent, descent;
    if (compressed) {
      left = static_cast<int>(r.u8()) - 0x80;
      right = static_cast<int>(r.u8()) - 0x80;
      r.u8();  // character width
      ascent = static_cast<int>(r.u8()) - 0x80;
      descent = static_cast<int>(r.u8()) - 0x80;
    } else {
      left = static_cast<int16_t>(r.u16());
      right = static_cast<int16_t>(r.u16());
      r.u16();
      ascent = static_cast<int16_t>(r.u16());
      descent = static_cast<int16_t>(r.u16());
      r.u16();  // attributes
    }
    g.leftBearing = left;
    g.width = right - left;
    g.ascent = ascent;
    g.descent = descent;
    if (g.width < 0 || g.width > maxGlyphWidth || ascent + descent < 0 || ascent + descent > 64)
      return false;
  }
  return !r.failed;
}

bool readBitmaps(std::string_view file, const TableEntry& t, std::vector<PcfGlyph>& glyphs) {
  Reader r;
  uint32_t format = 0;
  if (!openTable(file, t, r, format)) return false;
  const uint32_t count = r.u32();
  if (r.failed || count != glyphs.size()) return false;
  std::vector<uint32_t> offsets(count);
  for (uint32_t& o : offsets) o = r.u32();
  uint32_t sizes[4];
  for (uint32_t& s : sizes) s = r.u32();
  const uint32_t pad = 1u << (format & 3);
  const uint32_t unit = 1u << ((format >> 4) & 3);
  const bool msbBitFirst = (format & bitOrderMsb) != 0;
  // Units wider than a byte are stored in the file's byte order; bits are counted within them.
  const bool swapUnits = unit > 1 && ((format & byteOrderMsb) != 0) != msbBitFirst;
  const size_t dataStart = r.pos;
  const uint32_t dataSize = sizes[format & 3];
  if (r.failed || !r.have(dataSize)) return false;
  const std::string_view data = r.data.substr(dataStart, dataSize);

  for (uint32_t i = 0; i < count; ++i) {
    PcfGlyph& g = glyphs[i];
    const int height = g.ascent + g.descent;
    const uint32_t rowBytes = (static_cast<uint32_t>(g.width) + 7) / 8;
    const uint32_t stride = (rowBytes + pad - 1) / pad * pad;
    if (offsets[i] > data.size() || data.size() - offsets[i] < stride * height) return false;
    g.rows.assign(height, 0);
    for (int y = 0; y < height; ++y) {
      const size_t rowStart = offsets[i] + static_cast<size_t>(y) * stride;
      for (int x = 0; x < g.width; ++x) {
        size_t byteIndex = static_cast<size_t>(x / 8);
        if (swapUnits) byteIndex = byteIndex / unit * unit + (unit - 1 - byteIndex % unit);
        const uint8_t byte = static_cast<uint8_t>(data[rowStart + byteIndex]);
        const int bit = msbBitFirst ? 7 - x % 8 : x % 8;
        if ((byte >> bit) & 1) g.rows[y] |= 1u << x;
      }
    }
  }
  return true;
}

bool readEncodings(std::string_view file, const TableEntry& t, std::vector<PcfGlyph>& glyphs,
                   PcfFont& font) {
  Reader r;
  uint32_t format = 0;
  if (!openTable(file, t, r, format)) return false;
  const uint32_t minByte2 = r.u16(), maxByte2 = r.u16();
  const uint32_t minByte1 = r.u16(), maxByte1 = r.u16();
  r.u16();  // default character
  if (r.failed || minByte2 > maxByte2 || minByte1 > maxByte1 || maxByte2 > 255 || maxByte1 > 255)
    return false;
  for (uint32_t b1 = minByte1; b1 <= maxByte1; ++b1) {
    for (uint32_t b2 = minByte2; b2 <= maxByte2; ++b2) {
      const uint32_t index = r.u16();
      if (r.failed) return false;
      if (index == noGlyph) continue;
      if (index >= glyphs.size()) return false;
      font.glyphs[static_cast<char32_t>(b1 << 8 | b2)] = glyphs[index];
    }
  }
  return true;
}

}  // namespace

std::optional<PcfFont> parsePcfFont(std::string_view data, std::string& error) {
  Reader header{data};
  if (data.substr(0, 4) != std::string_view("\1fcp", 4)) {
    error = "not a PCF font";
    return std::nullopt;
  }
  header.pos = 4;
  const uint32_t tableCount = header.u32();
  TableEntry properties, accelerators, metrics, bitmaps, encodings;
  for (uint32_t i = 0; i < tableCount && !header.failed; ++i) {
    const uint32_t type = header.u32();
    TableEntry e{header.u32(), header.u32(), header.u32(), true};
    if (type == tableProperties) properties = e;
    if (type == tableBdfAccelerators || (type == tableAccelerators && !accelerators.present))
      accelerators = e;
    if (type == tableMetrics) metrics = e;
    if (type == tableBitmaps) bitmaps = e;
    if (type == tableEncodings) encodings = e;
  }
  PcfFont font;
  std::vector<PcfGlyph> glyphs;
  if (header.failed || !readProperties(data, properties, font) ||
      !readAccelerators(data, accelerators, font) || !readMetrics(data, metrics, glyphs) ||
      !readBitmaps(data, bitmaps, glyphs) || !readEncodings(data, encodings, glyphs, font)) {
    error = "damaged or incomplete PCF font";
    return std::nullopt;
  }
  return font;
}

std::optional<PcfFont> readPcfFont(const std::string& path, std::string& error) {
  gzFile in = gzopen(path.c_str(), "rb");  // reads plain files as they are too
  if (in == nullptr) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::string data;
  char chunk[65536];
  int n = 0;
  while ((n = gzread(in, chunk, sizeof chunk)) > 0) data.append(chunk, static_cast<size_t>(n));
  const bool ok = n == 0;
  gzclose(in);
  if (!ok) {
    error = "cannot decompress " + path;
    return std::nullopt;
  }
  std::optional<PcfFont> font = parsePcfFont(data, error);
  if (!font) error = path + ": " + error;
  return font;
}

}  // namespace hpfont
