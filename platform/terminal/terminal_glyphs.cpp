#include "platform/terminal/terminal_glyphs.h"

namespace platform {

namespace {

constexpr uint32_t xtermRgb(int index) {
  if (index >= 232) {
    uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
    return v << 16 | v << 8 | v;
  }
  constexpr uint32_t Levels[6] = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  return Levels[i / 36] << 16 | Levels[(i / 6) % 6] << 8 | Levels[i % 6];
}

constexpr long distance(uint32_t a, uint32_t b) {
  long d = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    long x = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
    d += x * x;
  }
  return d;
}

// Frames: the lines each box character joins, single and double alike
// (the ACS set has single lines only). Bits: up 1, down 2, left 4, right 8.
constexpr uint8_t Up = 1, Down = 2, Left = 4, Right = 8;
constexpr uint8_t FrameLines[0xDA - 0xB3 + 1] = {
    Up | Down,                // B3
    Up | Down | Left,         // B4
    Up | Down | Left,         // B5
    Up | Down | Left,         // B6
    Down | Left,              // B7
    Down | Left,              // B8
    Up | Down | Left,         // B9
    Up | Down,                // BA
    Down | Left,              // BB
    Up | Left,                // BC
    Up | Left,                // BD
    Up | Left,                // BE
    Down | Left,              // BF
    Up | Right,               // C0
    Up | Left | Right,        // C1
    Down | Left | Right,      // C2
    Up | Down | Right,        // C3
    Left | Right,             // C4
    Up | Down | Left | Right,  // C5
    Up | Down | Right,        // C6
    Up | Down | Right,        // C7
    Up | Right,               // C8
    Down | Right,             // C9
    Up | Left | Right,        // CA
    Down | Left | Right,      // CB
    Up | Down | Right,        // CC
    Left | Right,             // CD
    Up | Down | Left | Right,  // CE
    Up | Left | Right,        // CF
    Up | Left | Right,        // D0
    Down | Left | Right,      // D1
    Down | Left | Right,      // D2
    Up | Right,               // D3
    Up | Right,               // D4
    Down | Right,             // D5
    Down | Right,             // D6
    Up | Down | Left | Right,  // D7
    Up | Down | Left | Right,  // D8
    Up | Left,                // D9
    Down | Right,             // DA
};

char acsForLines(uint8_t lines) {
  switch (lines) {
    case Up | Down: return 'x';
    case Left | Right: return 'q';
    case Down | Right: return 'l';
    case Down | Left: return 'k';
    case Up | Right: return 'm';
    case Up | Left: return 'j';
    case Up | Down | Right: return 't';
    case Up | Down | Left: return 'u';
    case Up | Left | Right: return 'v';
    case Down | Left | Right: return 'w';
    default: return 'n';
  }
}

// 0x00-0x1F: blank, then the pictures (faces, card suits, notes, arrows...).
constexpr char LowAscii[33] = " oo****.ooomfdd*><|!PS_|^v><L-^v";
// 0x80-0xFF, frames and blocks included (used where ACS is not asked for).
constexpr char HighAscii[129] =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--24!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++-++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><||/~o..vn2# ";  // F0

constexpr int nearestEntry(uint32_t rgb) {
  int best = 16;
  for (int i = 17; i < 256; ++i)
    if (distance(xtermRgb(i), rgb) < distance(xtermRgb(best), rgb)) best = i;
  return best;
}

// Worked out by the compiler: the search costs some ten thousand steps a
// colour, which a start-up that sets up all 128 colour pairs would pay 256
// times.
struct NearestEntries {
  uint8_t index[16];
};
constexpr NearestEntries Nearest = [] {
  NearestEntries n{};
  for (int pc = 0; pc < 16; ++pc) n.index[pc] = static_cast<uint8_t>(nearestEntry(PcColourRgb[pc]));
  return n;
}();

}  // namespace

int XtermIndexForPcColour(int pc) { return Nearest.index[pc & 15]; }

char AcsForCp437(uint8_t ch) {
  if (ch >= 0xB3 && ch <= 0xDA) return acsForLines(FrameLines[ch - 0xB3]);
  if (ch >= 0xB0 && ch <= 0xB2) return 'a';
  if (ch >= 0xDB && ch <= 0xDF) return '0';
  return 0;
}

char AsciiForCp437(uint8_t ch) {
  if (ch < 0x20) return LowAscii[ch];
  if (ch == 0x7F) return '^';
  if (ch < 0x80) return static_cast<char>(ch);
  return HighAscii[ch - 0x80];
}

}  // namespace platform
