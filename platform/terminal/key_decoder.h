// Turns the bytes the terminal sends into keys (key_event.h) and mouse
// events, each key with the PC keys Tarveno's own screens read (PcKeysFor).
//
// What it reads: UTF-8 characters (or, in a locale of another character
// set, that set's bytes); the control bytes, each its own key (0x08 is
// Ctrl+h and 0x7F Backspace, 0x0A Ctrl+j and 0x0D Enter, 0x00 Ctrl+Space);
// Esc before a key as Alt with it, when both arrive at once; the key
// strings of the terminal's terminfo entry (addKeyString), which take the
// place of any other reading of their bytes; the cursor, editing and
// function keys in the forms xterm, VT220, rxvt and PuTTY send them,
// xterm's modifier forms among them (ESC [ 1 ; 5 A is Ctrl+Up, ESC [ 15 ; 2 ~
// Shift+F5); a paste between ESC [ 200 ~ and ESC [ 201 ~ (one whose end
// was lost is taken as ended after a second without input, or when after
// a pause the input begins with a key); and the mouse reports, once asked
// to (readMouse). The terminal's answers to the output's query of what it
// is (device attributes ESC [ ? ... c and ESC [ > ... c, XTVERSION's
// ESC P > | text ESC \) are no keys: they are kept in answers(). Any other
// escape sequence is a key of its own bytes: a started program gets it as
// it came. An Esc still
// open when the input pauses (idle) is the Esc key. The decoder does no
// input itself, so it is tested by feeding it bytes.
//
// A paste is queued as its parts, not as keys: Tarveno's own screens take
// its characters one by one as they read (NextPasteKey), a started program
// takes each part whole (nextWhole). What is queued is bounded by whoever
// reads: the reader of the terminal stops while the decoder is full().
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/terminal/key_event.h"
#include "platform/terminal/mouse_events.h"
#include "platform/terminal/screen.h"

namespace platform {

// What the terminal said of itself, as far as it has answered.
struct TerminalAnswers {
  bool primary = false;    // it answered the primary device attributes
  std::string secondary;   // the secondary ones' parameters (">41;390;0")
  std::string version;     // XTVERSION's text ("XTerm(390)", "tmux 3.3a")
  int count = 0;           // answers taken so far, to notice a new one
};

class KeyDecoder {
 public:
  // A key string of the terminal starting with Esc (terminfo's kcuu1,
  // kf5, kLFT5 ...) and the key it is; a second one for the same string
  // replaces the first.
  void addKeyString(std::string_view sequence, const KeyEvent& key);
  // Reads the mouse reports (ESC [ < ... M, ESC [ M and three bytes).
  void readMouse(bool on) { mouse_ = on; }
  // Bytes from 0x80 are characters of a single-byte set: upperHalf[b -
  // 0x80] is the character of byte b (0 for none). Null: UTF-8.
  void useByteCharset(const char32_t* upperHalf) { byteCharset_ = upperHalf; }

  // Bytes that were read, at a time in milliseconds (for double clicks).
  void feed(std::string_view bytes, long long nowMs = 0);
  // No further input is waiting right now: an Esc still open is the Esc
  // key, a sequence still open ends as its bytes; what has come of a
  // paste is handed on, and the paste stays open for the rest unless
  // nothing has come for PasteQuietMs (nowMs is the time of the last feed
  // when not given).
  void idle(long long nowMs = -1);
  // When an open paste is to be taken as ended if nothing comes before:
  // the time to call idle at; -1 when no paste is open.
  long long pasteDeadline() const {
    return state_ == State::Paste ? lastFeedMs_ + PasteQuietMs : -1;
  }

  bool hasKey() const { return !ready_.empty(); }
  // The next key: of a paste, its next character's PC key, and after the
  // last one a key without a PC key that carries the part's event.
  Key next();
  Key peek() const;
  // The next key with a paste's part whole (the rest of it, where next
  // took characters of it already): what a started program reads.
  Key nextWhole();
  // Enough is queued: reading more of the terminal waits until some of it
  // is taken.
  bool full() const { return queuedBytes_ >= QueueLimit; }
  // A paste that was for a program that has ended: what is queued of it
  // and what is still to come of it (up to its end) is dropped, so that
  // it is not typed into Tarveno's own screens.
  void dropPaste();
  // True while an Esc, an escape sequence or a character waits for what
  // follows it (a paste does not count: it waits for its end as long as
  // it takes).
  bool midSequence() const { return state_ != State::Ground && state_ != State::Paste; }
  void reset();
  const TerminalAnswers& answers() const { return answers_; }
  // The terminal may be another one now (continued after a stop): what it
  // said is forgotten until it answers again.
  void forgetAnswers() { answers_ = TerminalAnswers{}; }

  // A paste longer than this is handed on in parts of this size.
  static constexpr std::size_t PastePart = 64 * 1024;
  // What full() means, in bytes of text and keys queued.
  static constexpr std::size_t QueueLimit = 4 * PastePart;
  static constexpr long long PasteQuietMs = 1000;

 private:
  enum class State { Ground, Utf8, Escape, Csi, Ss3, X10, Paste, DcsStart, Dcs };
  void byte(unsigned char b, long long nowMs);
  void ground(unsigned char b);
  void escape(unsigned char b);
  void sequenceByte(unsigned char b, long long nowMs);
  bool syntaxComplete() const;
  bool longerKeyString() const;
  void finishSequence(long long nowMs);
  bool xtermKey(std::string_view seq, KeyEvent* key) const;
  bool startsWithKey(std::string_view bytes) const;
  void mouseReport(MouseFormat format, std::string_view body, long long nowMs);
  void pasteByte(unsigned char b);
  bool endMayFollow() const;
  void dcsByte(unsigned char b, long long nowMs);
  void dcsCutShort();
  void pastePart(bool closes);
  void raw(std::string bytes);
  void emit(KeyEvent key);
  void push(Key key);
  Key pop();
  bool pasteInFront() const { return !ready_.empty() && ready_.front().event.kind == KeyEvent::Kind::Paste; }

  State state_ = State::Ground;
  bool alt_ = false;      // an Esc came before the sequence or character
  std::string seq_;       // the sequence so far, from its Esc (without alt_'s)
  std::string utf8Bytes_;  // the character being read
  bool mouse_ = false;
  const char32_t* byteCharset_ = nullptr;
  std::map<std::string, KeyEvent, std::less<>> keyStrings_;
  std::string paste_;
  bool pasteOpened_ = false;
  MouseReportReader mouseReport_;
  MouseTracker mouseTracker_;
  std::deque<Key> ready_;
  std::size_t queuedBytes_ = 0;  // of ready_: its pastes' text and one a key
  std::size_t pasteAt_ = 0;      // the paste in front: where next() reads it
  long long lastFeedMs_ = 0;
  bool pasteDry_ = false;  // an open paste's input has paused since its last bytes
  bool pasteDropped_ = false;  // the rest of the open paste is dropped
  TerminalAnswers answers_;
};

}  // namespace platform
