/*
 * Decodes, checks and writes UTF-8. DecodeUtf8 holds the rules for a single character, and the
 * validity check and the search for a cut-off tail both rely on its status. AppendUtf8 goes the
 * other way and does not check its character.
 */
#include "platform/text/utf8.h"

namespace platform {

Utf8Char DecodeUtf8(std::string_view bytes) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x80) return {b, 1, Utf8Status::Valid};
  std::size_t size;
  char32_t ch;
  // The range the second byte must be in: it rules out overlong forms,
  // surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    size = 2;
    ch = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    size = 3;
    ch = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    // 0xED 0xA0 would begin U+D800, the first surrogate.
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    size = 4;
    ch = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {0, 1, Utf8Status::Invalid};
  }
  for (std::size_t k = 1; k < size; ++k) {
    // k is the number of bytes accepted so far, at least 1, so a caller that advances by the
    // length always moves on.
    if (k >= bytes.size()) return {0, k, Utf8Status::Incomplete};
    const auto c = static_cast<unsigned char>(bytes[k]);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return {0, k, Utf8Status::Invalid};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    ch = (ch << 6) | (c & 0x3F);
  }
  return {ch, size, Utf8Status::Valid};
}

std::size_t Utf8CompleteLength(std::string_view bytes) {
  // A character is at most four bytes: only the last three can start one
  // still cut short.
  const std::size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0xC0) continue;
    // Invalid bytes are not held back, only a start that more input could complete: "ab\xE2\x82"
    // gives 2.
    if (DecodeUtf8(bytes.substr(i)).status == Utf8Status::Incomplete) return i;
  }
  return bytes.size();
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(bytes.substr(i));
    if (c.status != Utf8Status::Valid) return false;
    i += c.length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace platform
