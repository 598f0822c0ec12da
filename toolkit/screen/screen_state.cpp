#include "toolkit/screen/screen_state.h"

#include <charconv>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/screen/screen_layout.h"

namespace toolkit {
namespace {

constexpr int16_t ColorDefaults[26] = {0, 7, 4, 0, 11, 0, 7, 10, 0, 15, 1, 14, 14,
                                       8, 0, 0, 7, 4, 0, 0, 8, 8, 7, 0, 0, 0};
constexpr int16_t MonoDefaults[26] = {7, 0, 15, 15, 0, 0, 7, 0, 7, 7, 0, 15, 15,
                                      7, 0, 7, 0, 15, 15, 0, 0, 0, 7, 0, 0, 0};

// Reads the leading decimal number of a colours-file line: blanks skipped,
// an optional sign, digits. Anything else gives false.
bool parseColorLine(const std::string& line, int16_t& value) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  long v = 0;
  std::size_t digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 10) {
    v = v * 10 + (line[i++] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  if (negative) v = -v;
  value = static_cast<int16_t>(v);  // kept to 16 bits, as the file stores
  return true;
}

}  // namespace

uint8_t BorderChar(BorderElement element) {
  int type = colors.borderType;
  if (type < 0 || type > 7) type = 0;
  return BorderStyles[element][type];
}

void LoadDefaultColors() {
  const int16_t* values = platform::VideoMode() == platform::MonoMode ? MonoDefaults : ColorDefaults;
  for (std::size_t i = 0; i < ColorFileOrder.size(); ++i) colors.*ColorFileOrder[i] = values[i];
}

bool FileExists(std::string_view name) {
  return !name.empty() && platform::IsFile(name);
}

void LoadColorFile() {
  if (!FileExists(colorFileName.view())) return;
  platform::TextReader reader;
  if (!reader.open(colorFileName.view())) return;
  // Values are read into a copy: a line that holds no number keeps the
  // value the scheme had, and a short file keeps the rest as it was.
  ColorScheme loaded = colors;
  std::string line;
  for (auto field : ColorFileOrder) {
    if (!reader.readLine(line, 255)) break;
    int16_t value;
    if (parseColorLine(line, value)) loaded.*field = value;
  }
  reader.close();
  colors = loaded;
}

platform::SaveResult SaveColorFile() {
  std::vector<std::string> lines;
  lines.reserve(ColorFileOrder.size());
  for (auto field : ColorFileOrder) lines.push_back(std::to_string(colors.*field));
  return platform::WriteTextFile(colorFileName.view(), lines);
}

void StartScreen() {
  startupVideoMode = platform::StartVideoMode();
  if ((startupVideoMode & 0xFF) == platform::MonoMode) {
    screenAdapter = ScreenAdapter::Mono;
    colorFileName = "mono.dat";
    platform::SetVideoMode(platform::MonoMode);
  } else {
    screenAdapter = ScreenAdapter::Color;
    colorFileName = "colors.dat";
    platform::SetVideoMode(platform::ColorMode);
  }
  LoadDefaultColors();
  LoadColorFile();  // unchanged when the adapter's file is missing
  quitFlag = false;
  ClearLayers();
  InstallLayout();
  menuBarCurrent = 0;
  menuBarChoice = 0;
  menuNeighbourSwitch = false;
}

void EndScreen() {
  SetCursorShape(1);
  platform::SetVideoMode(startupVideoMode);
  platform::ShutdownBackend();
  ClearLayers();
}

}  // namespace toolkit
