// A program's output read as its terminal reads it: the one reading of the
// bytes that the child screen's guards (vterm_guards.h), the capture of its
// lines (output_capture.h) and the colour stripping of the messages
// (toolkit/diagnostics) share, so that all three agree on where a sequence
// begins and ends. It follows libvterm 0.1.4, the emulator behind the
// child screen:
//  - text: bytes from 0x20 up (UTF-8 from 0x80 up) outside a sequence;
//  - controls: C0 bytes, acted on wherever they come, inside an escape or
//    a CSI sequence too (which goes on after them);
//  - ESC starts a sequence anywhere, ending one not yet finished (within a
//    string sequence it may be the start of ST, ESC \);
//  - CAN and SUB end any sequence, and are nothing themselves;
//  - an escape sequence: ESC, intermediates (0x20-0x2F), a final byte
//    (0x30-0x7E); ESC [ starts a CSI sequence and ESC ] and ESC P a string
//    sequence, after intermediates too (as libvterm reads them), and ESC X,
//    ^, _ without intermediates a string sequence;
//  - a CSI sequence: leader bytes (0x3C-0x3F) first, arguments (digits,
//    ";" and ":"), intermediates, a final byte (0x40-0x7E); any other byte
//    ends it unfinished and is itself nothing;
//  - a string sequence ends at BEL, at ESC \ or at CAN and SUB; ESC and any
//    other byte end it and start an escape sequence there;
//  - what a terminal ignores: the controls, NUL and DEL inside a string
//    sequence, and arguments of a CSI sequence past the 16th (elsewhere
//    NUL and DEL are controls that do nothing).
// A sequence may be split between two pieces of output: the state is kept
// from one call to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class OutputTokens {
 public:
  enum class Kind : uint8_t {
    Text,       // printed text (a run of it)
    Control,    // one C0 control that the terminal acts on
    Escape,     // an escape sequence ended: final()
    Csi,        // a CSI sequence ended: final(), leader(), arguments
    String,     // a string sequence ended
    Cancelled,  // a sequence ended unfinished (CAN, SUB, a byte a CSI has no place for)
    Ignored,    // one byte the terminal ignores
    Partial,    // the piece ended inside a sequence (ESC and what followed)
  };
  static constexpr int MaxArguments = 16;

  struct Token {
    Kind kind = Kind::Partial;
    std::size_t end = 0;  // just past its last byte in the piece
  };

  // The next token of bytes[from, length), from < length.
  Token next(const char* bytes, std::size_t from, std::size_t length);

  bool inSequence() const { return state_ != State::Ground; }
  bool inCsi() const { return state_ == State::CsiLeader || state_ == State::CsiArguments; }
  bool inString() const { return state_ == State::String || state_ == State::StringEscape; }
  // The last token ended a string sequence (a String token, or a string
  // cancelled by CAN or SUB).
  bool endedString() const { return endedString_; }
  // Where the last ESC that started an escape sequence was in the bytes
  // read since forgetSequenceStart() (0 when none was).
  std::size_t sequenceStart() const { return sequenceStart_; }
  void forgetSequenceStart() { sequenceStart_ = 0; }
  // Of the last Escape or Csi token (and of the CSI sequence under way).
  char final() const { return final_; }
  char leader() const { return leader_; }
  bool intermediate() const { return intermediate_; }
  int argumentCount() const { return arguments_; }
  // Argument i, `missing` when it was left out (capped at 65535).
  int argument(int i, int missing = 0) const {
    return i < arguments_ && values_[static_cast<std::size_t>(i)] >= 0 ? values_[static_cast<std::size_t>(i)] : missing;
  }
  // An SGR sequence (CSI ... m without a leader or intermediates).
  bool isSgr() const { return final_ == 'm' && leader_ == 0 && !intermediate_; }

 private:
  enum class State : uint8_t { Ground, Escape, CsiLeader, CsiArguments, CsiIntermediate, String, StringEscape };
  void startCsi();

  State state_ = State::Ground;
  char final_ = 0, leader_ = 0;
  bool intermediate_ = false;
  bool tooMany_ = false;
  bool endedString_ = false;
  int arguments_ = 0;
  std::size_t sequenceStart_ = 0;
  std::array<int32_t, MaxArguments> values_{};
};

}  // namespace platform
