#include "platform/terminal/key_decoder.h"

#include "platform/terminal/keyboard.h"
#include "platform/text/utf8.h"

namespace platform {
namespace {

// An escape sequence longer than this is no key: it ends as its bytes.
constexpr std::size_t MaxSequence = 64;
constexpr std::string_view PasteEnd = "\033[201~";

bool isFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The parameters of a key sequence: at most two numbers (0 where left
// out); false for anything else (private markers, intermediates).
bool numbers(std::string_view params, int* first, int* second) {
  int values[2] = {0, 0};
  int count = 0;
  for (char c : params) {
    if (c == ';') {
      if (++count > 1) return false;
    } else if (c >= '0' && c <= '9') {
      if (values[count] > 1000) return false;
      values[count] = values[count] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  *first = values[0];
  *second = values[1];
  return true;
}

// xterm's modifier parameter: 1 + the bits (2 Shift, 5 Ctrl, 3 Alt ...).
bool modifiers(int parameter, uint8_t* mods) {
  if (parameter == 0) parameter = 1;
  if (parameter < 1 || parameter > 8) return false;
  *mods = static_cast<uint8_t>(parameter - 1);
  return true;
}

// The key of a cursor or function key's final byte (ESC [ 1 ; m X and
// ESC O X), KeyName::None for none.
KeyEvent finalKey(char final) {
  switch (final) {
    case 'A': return KeyEvent::Key(KeyName::Up);
    case 'B': return KeyEvent::Key(KeyName::Down);
    case 'C': return KeyEvent::Key(KeyName::Right);
    case 'D': return KeyEvent::Key(KeyName::Left);
    case 'H': return KeyEvent::Key(KeyName::Home);
    case 'F': return KeyEvent::Key(KeyName::End);
    case 'P': case 'Q': case 'R': case 'S':
      return KeyEvent::Key(KeyName::Function, 0, static_cast<uint8_t>(final - 'P' + 1));
    default: return KeyEvent{};
  }
}

// ESC [ n ~ as xterm, VT220, PuTTY and rxvt number the keys: 1 and 7 Home,
// 4 and 8 End, 11-24 the function keys.
KeyEvent tildeKey(int n) {
  switch (n) {
    case 1: case 7: return KeyEvent::Key(KeyName::Home);
    case 4: case 8: return KeyEvent::Key(KeyName::End);
    case 2: return KeyEvent::Key(KeyName::Ins);
    case 3: return KeyEvent::Key(KeyName::Del);
    case 5: return KeyEvent::Key(KeyName::PgUp);
    case 6: return KeyEvent::Key(KeyName::PgDn);
    default: break;
  }
  static constexpr int functions[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i)
    if (functions[i] == n) return KeyEvent::Key(KeyName::Function, 0, static_cast<uint8_t>(i + 1));
  return KeyEvent{};
}

}  // namespace

void KeyDecoder::addKeyString(std::string_view sequence, const KeyEvent& key) {
  if (sequence.size() < 2 || sequence[0] != '\033' || sequence.size() > MaxSequence) return;
  keyStrings_[std::string(sequence)] = key;
}

void KeyDecoder::push(Key key) {
  queuedBytes_ += 1 + key.event.text.size();
  ready_.push_back(std::move(key));
}

Key KeyDecoder::pop() {
  queuedBytes_ -= 1 + ready_.front().event.text.size();
  Key k = std::move(ready_.front());
  ready_.pop_front();
  pasteAt_ = 0;
  return k;
}

void KeyDecoder::dropPaste() {
  for (std::size_t i = 0; i < ready_.size();) {
    if (ready_[i].event.kind != KeyEvent::Kind::Paste) {
      ++i;
      continue;
    }
    queuedBytes_ -= 1 + ready_[i].event.text.size();
    ready_.erase(ready_.begin() + static_cast<std::ptrdiff_t>(i));
    if (i == 0) pasteAt_ = 0;
  }
  if (state_ != State::Paste) return;
  paste_.clear();
  pasteDropped_ = true;
}

Key KeyDecoder::next() {
  if (pasteInFront()) {
    Key k;
    if (NextPasteKey(ready_.front().event.text, &pasteAt_, &k)) return k;
  }
  return pop();
}

Key KeyDecoder::peek() const {
  if (pasteInFront()) {
    std::size_t at = pasteAt_;
    Key k;
    if (NextPasteKey(ready_.front().event.text, &at, &k)) return k;
  }
  return ready_.front();
}

Key KeyDecoder::nextWhole() {
  const std::size_t taken = pasteInFront() ? pasteAt_ : 0;
  Key k = pop();
  k.event.text.erase(0, taken);
  return k;
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  alt_ = false;
  seq_.clear();
  utf8Bytes_.clear();
  paste_.clear();
  pasteOpened_ = false;
  mouseReport_.reset();
  ready_.clear();
  queuedBytes_ = pasteAt_ = 0;
  pasteDry_ = pasteDropped_ = false;
}

// Whether input that begins after a pause in an open paste is a key: a
// lone Esc, or a key's whole escape sequence (or the paste's end) at its
// start. A terminal sends a key in one piece; a pasted text does not
// begin a piece with one.
bool KeyDecoder::startsWithKey(std::string_view bytes) const {
  if (bytes == "\033") return true;
  if (bytes.size() < 3 || bytes[0] != '\033' || (bytes[1] != '[' && bytes[1] != 'O')) return false;
  std::size_t end = 2;
  if (bytes[1] == '[')
    while (end < bytes.size() && end < MaxSequence && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           !isFinal(static_cast<unsigned char>(bytes[end])))
      ++end;
  if (end >= bytes.size() || !isFinal(static_cast<unsigned char>(bytes[end]))) return false;
  const std::string_view seq = bytes.substr(0, end + 1);
  KeyEvent key;
  return seq == PasteEnd || keyStrings_.find(seq) != keyStrings_.end() || xtermKey(seq, &key);
}

void KeyDecoder::feed(std::string_view bytes, long long nowMs) {
  // A paste whose end was lost is over when a key comes after a pause.
  if (state_ == State::Paste && pasteDry_ && startsWithKey(bytes)) {
    state_ = State::Ground;
    pastePart(true);
  }
  pasteDry_ = false;
  lastFeedMs_ = nowMs;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (state_ == State::Paste && paste_.size() < PastePart && !endMayFollow()) {
      // A paste's text goes in as runs up to a byte that may start its end.
      const std::size_t esc = bytes.find('\033', i);
      const std::size_t end = esc == std::string_view::npos ? bytes.size() : esc;
      if (end > i) {
        const std::size_t n = std::min(end - i, PastePart - paste_.size());
        paste_.append(bytes.data() + i, n);
        i += n - 1;
        continue;
      }
    }
    byte(static_cast<unsigned char>(bytes[i]), nowMs);
  }
}

void KeyDecoder::byte(unsigned char b, long long nowMs) {
  switch (state_) {
    case State::Ground: return ground(b);
    case State::Escape: return escape(b);
    case State::Csi:
    case State::Ss3: return sequenceByte(b, nowMs);
    case State::Paste: return pasteByte(b);
    case State::DcsStart:
    case State::Dcs: return dcsByte(b, nowMs);
    case State::X10:
      seq_ += static_cast<char>(b);
      if (seq_.size() == 6) {
        state_ = State::Ground;
        mouseReport(MouseFormat::X10, std::string_view(seq_).substr(3), nowMs);
      }
      return;
    case State::Utf8: {
      utf8Bytes_ += static_cast<char>(b);
      const Utf8Char c = DecodeUtf8(utf8Bytes_);
      if (c.status == Utf8Status::Incomplete) return;
      state_ = State::Ground;
      if (c.status == Utf8Status::Valid) return emit(KeyEvent::Char(c.ch));
      // The bytes before the one that broke it are no character; that
      // one is read afresh.
      raw(utf8Bytes_.substr(0, c.length));
      const std::string rest = utf8Bytes_.substr(c.length);
      for (char r : rest) byte(static_cast<unsigned char>(r), nowMs);
      return;
    }
  }
}

void KeyDecoder::ground(unsigned char b) {
  if (b == 0x1B) {
    state_ = State::Escape;
    seq_ = "\033";
    return;
  }
  if (b < 0x80) return emit(EventForCharacter(b));
  if (byteCharset_) {
    char32_t c = byteCharset_[b - 0x80];
    return c ? emit(KeyEvent::Char(c)) : raw(std::string(1, static_cast<char>(b)));
  }
  const char start = static_cast<char>(b);
  if (DecodeUtf8(std::string_view(&start, 1)).status != Utf8Status::Incomplete)
    return raw(std::string(1, start));
  state_ = State::Utf8;
  utf8Bytes_.assign(1, start);
}

void KeyDecoder::escape(unsigned char b) {
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::Csi : State::Ss3;
    seq_ += static_cast<char>(b);
    return;
  }
  if (b == 'P' && !alt_) {
    // XTVERSION's answer, ESC P > | ... ESC \; anything else after ESC P
    // is Alt+P and what follows.
    state_ = State::DcsStart;
    seq_ += 'P';
    return;
  }
  if (b == 0x1B) {
    // Esc Esc: Alt with what follows the second, or Alt+Esc when a third
    // comes (which starts afresh).
    if (alt_) emit(KeyEvent::Key(KeyName::Esc));
    else alt_ = true;
    seq_ = "\033";
    return;
  }
  state_ = State::Ground;
  // A key string of two bytes (linux's Shift+Tab is Esc Tab).
  auto known = keyStrings_.find(seq_ + static_cast<char>(b));
  if (known != keyStrings_.end()) return emit(known->second);
  // Alt with a character: the character with Alt set (emit).
  alt_ = true;
  ground(b);
}

bool KeyDecoder::longerKeyString() const {
  auto it = keyStrings_.upper_bound(seq_);
  return it != keyStrings_.end() && it->first.size() > seq_.size() &&
         it->first.compare(0, seq_.size(), seq_) == 0;
}

bool KeyDecoder::syntaxComplete() const {
  return seq_.size() >= 3 && isFinal(static_cast<unsigned char>(seq_.back()));
}

void KeyDecoder::sequenceByte(unsigned char b, long long nowMs) {
  bool ss3Alone = state_ == State::Ss3 && seq_.size() == 2;
  bool fits = b >= 0x20 && b < 0x7F && !(ss3Alone && b < 0x30);
  if (!fits) {
    // Not part of a sequence: what came before it is Alt+O (Esc O), or a
    // sequence cut short, and the byte is read afresh.
    state_ = State::Ground;
    if (ss3Alone) {
      alt_ = true;
      emit(KeyEvent::Char('O'));
    } else {
      raw(seq_);
    }
    return byte(b, nowMs);
  }
  seq_ += static_cast<char>(b);
  auto known = keyStrings_.find(seq_);
  bool longer = longerKeyString();
  if (known != keyStrings_.end() && !longer) {
    state_ = State::Ground;
    return emit(known->second);
  }
  if (longer && seq_.size() < MaxSequence) return;
  if (syntaxComplete()) return finishSequence(nowMs);
  if (seq_.size() >= MaxSequence) {
    state_ = State::Ground;
    raw(seq_);
  }
}

void KeyDecoder::finishSequence(long long nowMs) {
  state_ = State::Ground;
  bool csi = seq_[1] == '[';
  std::string_view params = std::string_view(seq_).substr(2, seq_.size() - 3);
  char final = seq_.back();
  if (csi && mouse_) {
    if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm'))
      return mouseReport(MouseFormat::Sgr, std::string_view(seq_).substr(3), nowMs);
    if (params.empty() && final == 'M') {
      state_ = State::X10;
      return;
    }
  }
  if (csi && final == 'c' && !params.empty() && (params[0] == '?' || params[0] == '>')) {
    // Device attributes: the terminal's answer to the output's query.
    alt_ = false;
    if (params[0] == '?') answers_.primary = true;
    else answers_.secondary = std::string(params);
    ++answers_.count;
    return;
  }
  if (csi && final == '~' && (params == "200" || params == "201")) {
    alt_ = false;
    if (params == "200") {
      state_ = State::Paste;
      paste_.clear();
      pasteOpened_ = false;
    }
    return;  // an end without a start: nothing
  }
  KeyEvent key;
  if (xtermKey(seq_, &key)) return emit(key);
  raw(seq_);
}

bool KeyDecoder::xtermKey(std::string_view seq, KeyEvent* key) const {
  std::string_view params = seq.substr(2, seq.size() - 3);
  char final = seq.back();
  int n = 0, m = 0;
  if (!numbers(params, &n, &m)) return false;
  uint8_t mods = 0;
  if (seq[1] == 'O') {
    // ESC O X, ESC O m X (old xterm's modified keys), keypad Enter, and
    // rxvt's Ctrl+cursor keys ESC O a-d.
    if (params.find(';') != std::string_view::npos || !modifiers(n, &mods)) return false;
    static constexpr char rxvt[] = "abcd";
    static constexpr KeyName rxvtKeys[] = {KeyName::Up, KeyName::Down, KeyName::Right, KeyName::Left};
    for (int i = 0; i < 4; ++i)
      if (final == rxvt[i] && params.empty()) return *key = KeyEvent::Key(rxvtKeys[i], ModCtrl), true;
    *key = final == 'M' ? KeyEvent::Key(KeyName::Enter) : finalKey(final);
  } else if (final == '~') {
    if (!modifiers(m, &mods)) return false;
    *key = tildeKey(n);
  } else if (final == 'Z') {
    if ((n != 0 && n != 1) || !modifiers(m, &mods)) return false;
    *key = KeyEvent::Key(KeyName::Tab, ModShift);
  } else {
    if ((n != 0 && n != 1) || !modifiers(m, &mods)) return false;
    *key = finalKey(final);
  }
  if (key->kind == KeyEvent::Kind::None) return false;
  key->mods |= mods;
  return true;
}

void KeyDecoder::mouseReport(MouseFormat format, std::string_view body, long long nowMs) {
  alt_ = false;
  mouseReport_.start(format);
  MouseReport r;
  for (char c : body) {
    if (!mouseReport_.feed(static_cast<unsigned char>(c), &r)) continue;
    Key k = mouseTracker_.report(r.button, r.pressed, r.column, r.row, nowMs);
    if (k.isMouse()) push(k);
    break;
  }
  mouseReport_.reset();
}

// The paste's text so far ends in what may be the start of its end.
bool KeyDecoder::endMayFollow() const {
  const std::size_t from = paste_.size() > PasteEnd.size() ? paste_.size() - PasteEnd.size() : 0;
  return paste_.find('\033', from) != std::string::npos;
}

void KeyDecoder::pasteByte(unsigned char b) {
  paste_ += static_cast<char>(b);
  if (paste_.size() >= PasteEnd.size() &&
      paste_.compare(paste_.size() - PasteEnd.size(), PasteEnd.size(), PasteEnd) == 0) {
    paste_.resize(paste_.size() - PasteEnd.size());
    state_ = State::Ground;
    return pastePart(true);
  }
  if (paste_.size() >= PastePart + PasteEnd.size()) pastePart(false);
}

// A part of the paste: all of it when it closes, else what has come up to
// a whole character that cannot be the start of the paste's end.
void KeyDecoder::pastePart(bool closes) {
  std::size_t n = paste_.size();
  if (!closes) {
    n = std::min(n, PastePart);
    for (std::size_t k = std::min<std::size_t>(PasteEnd.size() - 1, n); k > 0; --k) {
      if (paste_.compare(n - k, k, PasteEnd.substr(0, k)) == 0) {
        n -= k;
        break;
      }
    }
    n = Utf8CompleteLength(std::string_view(paste_).substr(0, n));
    if (n == 0) return;
  }
  if (pasteDropped_) {
    paste_.erase(0, n);
    pasteDropped_ = !closes;
    pasteOpened_ = !closes && pasteOpened_;
    return;
  }
  KeyEvent e;
  e.kind = KeyEvent::Kind::Paste;
  e.text = paste_.substr(0, n);
  e.pasteOpens = !pasteOpened_;
  e.pasteCloses = closes;
  paste_.erase(0, n);
  pasteOpened_ = !closes;
  emit(std::move(e));
}

void KeyDecoder::dcsByte(unsigned char b, long long nowMs) {
  if (state_ == State::DcsStart) {
    const bool fits = (seq_ == "\033P" && b == '>') || (seq_ == "\033P>" && b == '|');
    if (!fits) {
      dcsCutShort();
      return byte(b, nowMs);
    }
    seq_ += static_cast<char>(b);
    if (b == '|') {
      state_ = State::Dcs;
      seq_.clear();
    }
    return;
  }
  // The text up to the string terminator (ESC \, or BEL as some send it);
  // one too long for an answer is dropped.
  if (b == 0x07 || (b == '\\' && !seq_.empty() && seq_.back() == '\033')) {
    if (b == '\\') seq_.pop_back();
    state_ = State::Ground;
    answers_.version = seq_;
    ++answers_.count;
    seq_.clear();
    return;
  }
  seq_ += static_cast<char>(b);
  if (seq_.size() > 256) {
    state_ = State::Ground;
    seq_.clear();
  }
}

// ESC P and what came after it were no answer: Alt+P, then the rest.
void KeyDecoder::dcsCutShort() {
  const std::string rest = seq_.substr(2);
  state_ = State::Ground;
  alt_ = true;
  emit(KeyEvent::Char('P'));
  for (char c : rest) ground(static_cast<unsigned char>(c));
}

void KeyDecoder::idle(long long nowMs) {
  const long long pasteEnds = pasteDeadline();
  State was = state_;
  state_ = State::Ground;
  switch (was) {
    case State::Ground: break;
    case State::Paste:
      if (nowMs >= 0 && nowMs >= pasteEnds) {
        pastePart(true);  // its end was lost: taken as ended
        break;
      }
      state_ = State::Paste;
      pastePart(false);
      pasteDry_ = true;
      break;
    case State::DcsStart: state_ = State::DcsStart; dcsCutShort(); break;
    case State::Dcs: seq_.clear(); break;  // an answer cut short: dropped
    case State::Utf8: raw(utf8Bytes_); break;
    case State::Escape: emit(KeyEvent::Key(KeyName::Esc)); break;
    case State::X10: alt_ = false; break;  // a mouse report cut short
    case State::Csi:
    case State::Ss3: {
      auto known = keyStrings_.find(seq_);
      if (known != keyStrings_.end()) {
        emit(known->second);
      } else if (seq_ == "\033O") {
        alt_ = true;
        emit(KeyEvent::Char('O'));
      } else {
        raw(seq_);
      }
      break;
    }
  }
}

void KeyDecoder::raw(std::string bytes) {
  KeyEvent e;
  e.kind = KeyEvent::Kind::Sequence;
  e.text = alt_ ? "\033" + bytes : std::move(bytes);
  alt_ = false;
  for (Key& k : PcKeysFor(e)) push(std::move(k));
}

void KeyDecoder::emit(KeyEvent key) {
  if (alt_ && (key.kind == KeyEvent::Kind::Character || key.kind == KeyEvent::Kind::Named))
    key.mods |= ModAlt;
  alt_ = false;
  if (key.kind == KeyEvent::Kind::Paste) {
    // Its characters are taken as they are read (next).
    Key k;
    k.pc = false;
    k.event = std::move(key);
    return push(std::move(k));
  }
  for (Key& k : PcKeysFor(key)) push(std::move(k));
}

}  // namespace platform
