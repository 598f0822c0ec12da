/*
 * Translates text between code page 437 bytes and Unicode or UTF-8, with one table as the source
 * for both directions. The reverse lookup is built from that table on first use, and the other
 * functions stand on it with different strictness. Host names accept only bytes from 0x80 up for
 * their non-ASCII characters and fall back to the untouched name, while text for the screen takes
 * a look-alike or '?' so that a cell is filled regardless.
 */
#include "platform/text/cp437.h"

#include <unordered_map>

namespace platform {

// Indexed by the byte. Bytes 0x00 and 0x20 both hold U+0020, which the reverse map has to allow
// for.
const char32_t Cp437ToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

int UnicodeToCp437(char32_t ch) {
  // Built once, by the first call, and only read after that.
  static const std::unordered_map<char32_t, uint8_t> reverse = [] {
    std::unordered_map<char32_t, uint8_t> m;
    // Stopping at 1 leaves out byte 0, whose entry is also U+0020; otherwise a space would come
    // back as 0x00 instead of 0x20.
    for (int i = 255; i >= 1; --i) m[Cp437ToUnicode[i]] = static_cast<uint8_t>(i);
    // Control characters typed or written as themselves keep their code.
    for (int i = 1; i < 0x20; ++i) m[static_cast<char32_t>(i)] = static_cast<uint8_t>(i);
    // The table gives byte 0x7F the house, U+2302, so U+007F itself needs this entry; both
    // characters then lead to 0x7F.
    m[0x7F] = 0x7F;
    return m;
  }();
  auto it = reverse.find(ch);
  // U+0000 was never entered, so it gives -1 like a character the code page lacks.
  return it == reverse.end() ? -1 : it->second;
}

namespace {

bool allAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Decodes the UTF-8 text into characters; false when it is not valid UTF-8.
bool decodeUtf8(std::string_view s, std::u32string& out) {
  // ShownText passes the same buffer for one part after another, so the old characters must go.
  // After a false return it holds those decoded before the bad byte.
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8(s.substr(i));
    if (c.status != Utf8Status::Valid) return false;
    out.push_back(c.ch);
    i += c.length;
  }
  return true;
}

// True when some character of the text is UTF-8 encoded: a valid sequence
// of two bytes or more.
bool holdsUtf8Character(std::string_view s) {
  // Tries each offset instead of skipping by sequence length, so a stray 437 byte does not hide
  // what follows: in "\x82\xC3\xA9" the 0x82 fails and the pair after it is found.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80 && DecodeUtf8(s.substr(i)).status == Utf8Status::Valid)
      return true;
  return false;
}

// The 437 byte of a non-ASCII character of a name, or -1. Only the upper
// half counts: the PC pictures in 0x01-0x1F and 0x7F are control codes in
// a text (and cannot be typed).
int upperHalfByte(char32_t ch) {
  int b = UnicodeToCp437(ch);
  // The bullet U+2022 maps to 0x07 and so gives -1 here, though Cp437CellFor accepts it. A lookup
  // that failed with -1 takes the same way out.
  return b >= 0x80 ? b : -1;
}

}  // namespace

std::string HostNameToText(std::string_view hostName) {
  if (allAscii(hostName)) return std::string(hostName);
  std::u32string chars;
  // Bytes that are not UTF-8 cannot be mapped, so the name is handed on as it came.
  if (!decodeUtf8(hostName, chars)) return std::string(hostName);
  std::string text;
  for (char32_t ch : chars) {
    if (ch < 0x80) {
      text += static_cast<char>(ch);
      continue;
    }
    int b = upperHalfByte(ch);
    // All or nothing: a half-converted name would mix 437 bytes with UTF-8 and name no file.
    // "\xC5\x82odz" therefore keeps all five bytes, as U+0142 has no 437 byte.
    if (b < 0) return std::string(hostName);  // keeps the bytes that name it
    text += static_cast<char>(b);
  }
  return text;
}

std::string TextToHostName(std::string_view text) {
  // The UTF-8 test must come before the conversion, or a name that HostNameToText kept as host
  // bytes would be encoded a second time.
  if (allAscii(text) || holdsUtf8Character(text)) return std::string(text);
  return Cp437ToUtf8(text);
}

std::string ShownText(std::string_view text) {
  std::string shown;
  std::u32string chars;
  std::size_t i = 0;
  for (;;) {
    // Splitting at these two bytes cannot cut a character, because every byte of a multi-byte
    // UTF-8 sequence is 0x80 or above. Each part is judged alone, so one undecodable directory
    // name does not change how the rest of the path shows.
    std::size_t j = text.find_first_of("\\/", i);
    // With no separator left, npos as the count takes the rest. After a trailing separator i
    // equals the size, which substr allows, and the last part is empty.
    std::string_view part = text.substr(i, j == std::string_view::npos ? j : j - i);
    if (allAscii(part) || !decodeUtf8(part, chars)) {
      shown += part;
    } else {
      for (char32_t ch : chars) {
        int b = ch < 0x80 ? static_cast<int>(ch) : upperHalfByte(ch);
        shown += b < 0 ? '?' : static_cast<char>(b);
      }
    }
    if (j == std::string_view::npos) break;
    shown += text[j];
    i = j + 1;
  }
  return shown;
}

uint8_t Cp437CellFor(char32_t ch) {
  int mapped = UnicodeToCp437(ch);
  // The code page's own byte wins over the look-alikes below. It may be a low one: a newline comes
  // back as 0x0A.
  if (mapped >= 0) return static_cast<uint8_t>(mapped);
  switch (ch) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B:  // single quotes
    case 0x2032: case 0x2035: case 0x02BC:               // primes, apostrophe
      return '\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x201F:  // double quotes
    case 0x2033: case 0x2036:
      return '"';
    case 0x2039: return '<';
    case 0x203A: return '>';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013:  // hyphens and dashes
    case 0x2014: case 0x2015: case 0x2212: case 0x2043:  // minus, hyphen bullet
      return '-';
    case 0x2026: return '.';  // one cell holds one of its three dots
    case 0x2023: case 0x25E6: case 0x25CF:  // bullets
      return 0x07;
    case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006:  // blanks
    case 0x2007: case 0x2008: case 0x2009: case 0x200A: case 0x202F:
    case 0x205F: case 0x3000:
      return ' ';
    case 0x02C6: return '^';
    case 0x02DC: return '~';
    case 0x00D7: return 'x';  // multiplication sign
    default:
      return '?';
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // Only an estimate: an upper-half character takes two or three bytes in UTF-8, and the string
  // grows if needed.
  out.reserve(text.size() * 2);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // The table is passed by for low bytes because it holds pictures there: 0x0D would turn into
    // the note U+266A.
    if (b < 0x80) out += c;
    else AppendUtf8(out, Cp437ToUnicode[b]);
  }
  return out;
}

std::string Utf8ToCp437Cells(std::string_view text) {
  std::string cells;
  cells.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // ASCII skips Cp437CellFor, which also keeps a zero byte as it is; the lookup would make it
    // '?'.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      cells += text[i++];
      continue;
    }
    const Utf8Char c = DecodeUtf8(text.substr(i));
    const bool valid = c.status == Utf8Status::Valid;
    cells += static_cast<char>(valid ? Cp437CellFor(c.ch) : '?');
    i += valid ? c.length : 1;
  }
  return cells;
}

}  // namespace platform
