/*
 * Reads output with a state machine whose position outlasts each call: next() consumes bytes until
 * one completes a token, and the caller passes the returned end back in as the next start. Outside
 * a sequence it yields runs of text and single controls; ESC leaves that ground state and the byte
 * completing a sequence returns to it. A sequence's details stay in members behind the accessors,
 * and a later sequence overwrites them, so they must be read before the next call.
 */
#include "platform/programs/output_tokens.h"

namespace platform {
namespace {

constexpr unsigned char Bel = 0x07, Can = 0x18, Sub = 0x1A, Esc = 0x1B, Del = 0x7F;

bool isControl(unsigned char c) { return c < 0x20 || c == Del; }

}  // namespace

void OutputTokens::startCsi() {
  state_ = State::CsiLeader;
  leader_ = 0;
  intermediate_ = tooMany_ = false;
  // One argument is counted from the start, left out until a digit comes: ESC [ m has a count of 1
  // and argument(0) gives the caller's default.
  arguments_ = 1;
  values_[0] = -1;
}

OutputTokens::Token OutputTokens::next(const char* bytes, std::size_t from, std::size_t length) {
  endedString_ = false;
  for (std::size_t i = from; i < length; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool inString = state_ == State::String || state_ == State::StringEscape;
    if (state_ == State::Ground) {
      if (!isControl(c)) {
        std::size_t end = i + 1;
        while (end < length) {
          const auto d = static_cast<unsigned char>(bytes[end]);
          if (d < 0x20 || d == Del) break;
          ++end;
        }
        return {Kind::Text, end};
      }
      if (c != Esc) return {Kind::Control, i + 1};
    }
    // What ends or restarts a sequence, wherever it is.
    if (c == Can || c == Sub) {
      endedString_ = inString;
      state_ = State::Ground;
      return {Kind::Cancelled, i + 1};
    }
    if (c == Esc) {
      if (inString) {
        state_ = State::StringEscape;
      } else {
        state_ = State::Escape;
        intermediate_ = false;
        // Not set for an ESC inside a string, so there it still marks the ESC that opened the
        // string.
        sequenceStart_ = i;
      }
      continue;
    }
    // BEL gets past this only in State::String, where it ends the string; right after an ESC in a
    // string it is ignored like other controls.
    if (isControl(c) && !(inString && c == Bel && state_ == State::String)) {
      if (inString) return {Kind::Ignored, i + 1};
      return {Kind::Control, i + 1};  // acted on, the sequence goes on
    }
    switch (state_) {
      case State::Ground:
        break;
      case State::Escape:
        if (c >= 0x20 && c <= 0x2F) {
          intermediate_ = true;
        } else if (c >= 0x30 && c < Del) {
          if (c == '[') {
            startCsi();
          } else if (c == ']' || c == 'P' || (!intermediate_ && (c == 'X' || c == '^' || c == '_'))) {
            state_ = State::String;
          } else {
            state_ = State::Ground;
            final_ = static_cast<char>(c);
            leader_ = 0;
            return {Kind::Escape, i + 1};
          }
        }
        // Bytes from 0x80 up keep it waiting for its final byte.
        break;
      case State::CsiLeader:
        if (c >= 0x3C && c <= 0x3F) {
          if (leader_ == 0) leader_ = static_cast<char>(c);
          break;
        }
        state_ = State::CsiArguments;
        [[fallthrough]];
      case State::CsiArguments:
        if (c >= '0' && c <= '9') {
          if (tooMany_) return {Kind::Ignored, i + 1};
          int32_t& value = values_[static_cast<std::size_t>(arguments_ - 1)];
          // -1 means no digit yet, so the first digit replaces it. From 6553 on a further digit
          // gives 65535, which keeps the multiplication from overflowing.
          value = value < 0 ? c - '0' : (value >= 6553 ? 65535 : value * 10 + (c - '0'));
          break;
        }
        if (c == ';' || c == ':') {
          if (arguments_ >= MaxArguments) {
            tooMany_ = true;
            return {Kind::Ignored, i + 1};
          }
          values_[static_cast<std::size_t>(arguments_++)] = -1;
          break;
        }
        // The same byte is judged again as an intermediate or final: in ESC [ 1 ? the late "?" is
        // neither, and cancels the sequence.
        state_ = State::CsiIntermediate;
        [[fallthrough]];
      case State::CsiIntermediate:
        if (c >= 0x20 && c <= 0x2F) {
          intermediate_ = true;
          break;
        }
        state_ = State::Ground;
        if (c >= 0x40 && c <= 0x7E) {
          final_ = static_cast<char>(c);
          return {Kind::Csi, i + 1};
        }
        return {Kind::Cancelled, i + 1};
      case State::String:
        if (c == Bel) {
          state_ = State::Ground;
          endedString_ = true;
          return {Kind::String, i + 1};
        }
        break;
      case State::StringEscape:
        endedString_ = true;
        if (c == '\\') {
          state_ = State::Ground;
          return {Kind::String, i + 1};
        }
        // Any other byte ends the string and is read as the byte after ESC.
        state_ = State::Escape;
        intermediate_ = false;
        // The byte is not consumed: the next call reads it in State::Escape. The token may be
        // empty when ESC ended the previous piece, but the changed state still guarantees
        // progress.
        return {Kind::String, i};
    }
  }
  return {Kind::Partial, length};
}

}  // namespace platform
