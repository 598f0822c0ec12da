#include "toolkit/widgets/pick_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_layout.h"
#include "toolkit/screen/screen_state.h"

namespace toolkit {
namespace {

constexpr int BoxWidth = 32;
constexpr int InnerWidth = BoxWidth - 2;
// The rows of a page: 19 on a 25-row screen, one more for each further
// row the stage has below it, so the box ends as far above the bottom.
int pageRows() { return std::max(1, StageBottomEdge() - 6); }
constexpr std::string_view DirSizeText = "<DIR>       ";

// Set once PickFile has a box of its own on the screen. A deeper level then
// puts back what was under the previous level's box before opening its own,
// so no part of a taller box is left behind and slot 1 keeps the caller's
// screen throughout.
bool levelBoxOpen = false;

bool isDirectory(std::string_view name) { return name.find('\\') != std::string_view::npos; }

// Byte order; when one name is the beginning of the other the shorter one
// is smaller.
bool nameLess(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// The name as it fits on a row in front of a size text of sizeLength
// characters: it ends at least one blank before the size. A longer name is
// cut and its last visible character becomes "~"; a directory keeps its
// backslash after the mark, so it still reads as a directory.
std::string rowName(std::string_view name, std::size_t sizeLength) {
  // Inner columns: a blank, the name, at least one blank, the size text.
  std::size_t room = InnerWidth - 2 - std::min<std::size_t>(sizeLength, InnerWidth - 4);
  return FitName(name, room, KeepOfName::Start);
}

// One entry kept while a directory is read: its name as the table will
// hold it (a directory marked) and what the search reported.
struct Kept {
  std::string name;
  platform::SearchRec rec;
};

bool keptLess(const Kept& a, const Kept& b) { return nameLess(a.name, b.name); }

// Set when the last BrowseDirectory could not read its directory (and said
// so), as against finding nothing that matches.
bool levelUnreadable = false;

// Reads the directory of the search pattern into entries 1..n of FileList,
// sorted; returns n, or -1 with the search's error code in error. Only the
// names and kinds of the entries are read at first; of a directory with
// more entries than the table, the 500 smallest names are kept (a bounded
// heap: the list shows a consistent alphabetical start of the directory,
// in memory that does not grow with it), and only those are asked for
// their sizes and attributes. The heap only chooses them: the table is
// sorted once, by the names it holds (a directory with further attribute
// bits loses its mark there).
int readListing(const std::string& pattern, int& error, int& hostError) {
  platform::DirSearch search;
  platform::SearchRec rec;
  error = search.findFirst(pattern, platform::AttrAnyFile, rec, platform::SearchDetail::Kind);
  hostError = search.hostError();
  if (error != 0) return -1;
  std::vector<Kept> heap;  // a max-heap: the largest name kept is in front
  heap.reserve(FileListCapacity);
  std::string marked;
  do {
    marked = rec.name;
    if (rec.attr == platform::AttrDirectory) marked += '\\';
    if (heap.size() < static_cast<std::size_t>(FileListCapacity)) {
      heap.push_back({marked, rec});
      std::push_heap(heap.begin(), heap.end(), keptLess);
    } else if (nameLess(marked, heap.front().name)) {
      std::pop_heap(heap.begin(), heap.end(), keptLess);
      heap.back().name = marked;
      heap.back().rec = rec;
      std::push_heap(heap.begin(), heap.end(), keptLess);
    }
  } while (search.findNext(rec) == 0);

  int n = 0;
  for (Kept& kept : heap) {
    if (!search.details(kept.rec)) continue;  // gone meanwhile
    FileList[++n] = MakeFileEntry(kept.rec);
  }
  SortFileList(n);
  return n;
}

void paintRow(int row, bool highlighted) {
  if (highlighted)
    PaintCells(windowOrigin.textLeft, windowOrigin.top + row, InnerWidth, colors.selectBarForeground,
               colors.selectBarBackground);
  else
    PaintCells(windowOrigin.textLeft, windowOrigin.top + row, InnerWidth, colors.menuForeground,
               colors.menuBackground);
}

}  // namespace

constexpr int WheelStep = 3;

uint8_t ReadListKey(uint8_t* extended, int row, int visible, int width, ListInput& pending) {
  for (;;) {
    if (pending.repeat > 0) {
      --pending.repeat;
      *extended = pending.extended;
      return 0;
    }
    platform::Key input = ReadStageInput();
    if (input.resized) {
      *extended = ListResized;
      return 0;
    }
    if (!input.isMouse()) {
      *extended = input.extended ? input.code : 0;
      return input.extended ? 0 : input.code;
    }
    if (input.mouse == platform::MouseAction::WheelUp ||
        input.mouse == platform::MouseAction::WheelDown) {
      bool up = input.mouse == platform::MouseAction::WheelUp;
      pending = {WheelStep, up ? platform::keys::Up : platform::keys::Down};
      continue;
    }
    if (!input.isClick() || input.column < windowOrigin.textLeft ||
        input.column >= windowOrigin.textLeft + width)
      continue;
    int clicked = input.row - windowOrigin.top;
    if (clicked < 1 || clicked > visible) continue;
    if (clicked == row) {
      if (input.clicks == 2) return platform::keys::Enter;
      continue;
    }
    pending = {std::abs(clicked - row), clicked < row ? platform::keys::Up : platform::keys::Down};
  }
}

void ResetPickList() {
  pickDirectory = ".";
  pickIndex = 1;
  for (auto& entry : FileList) entry = FileEntry{};
}

FileEntry MakeFileEntry(const platform::SearchRec& rec) {
  FileEntry entry;
  entry.name = rec.name;
  // Only a plain directory is marked: one with any further attribute bit
  // (hidden, system) is listed and returned as a file.
  if (rec.attr == platform::AttrDirectory) entry.name += '\\';
  entry.size = rec.size;
  return entry;
}

void SortFileList(int n) {
  if (n < 2) return;
  std::sort(FileList.begin() + 1, FileList.begin() + 1 + n,
            [](const FileEntry& a, const FileEntry& b) { return nameLess(a.name.view(), b.name.view()); });
}

void DrawFileListRows(int from, int to) {
  pickDirectory = platform::FExpand(pickDirectory.view());
  // Centred on the bottom frame; a longer path keeps its end, inside the
  // frame's corners.
  WriteInWindow(to - from, AlignCentre, colors.menuHighlight, colors.menuBackground,
                FitName(pickDirectory.view(), InnerWidth));
  const std::string blanks(InnerWidth, ' ');
  for (int r = 1; r <= to - from - 1; ++r) {
    const FileEntry& entry = FileList[from + r];
    std::string sizeText =
        isDirectory(entry.name.view()) ? std::string(DirSizeText) : std::to_string(entry.size);
    WriteInWindow(r, AlignLeft, colors.menuForeground, colors.menuBackground, blanks);
    WriteInWindow(r, AlignLeft, colors.menuForeground, colors.menuBackground,
                  " " + rowName(entry.name.view(), sizeText.size()));
    WriteInWindow(r, AlignRight, colors.menuForeground, colors.menuBackground, sizeText);
  }
}

void BrowseDirectory(int x, int y, std::string_view directory, std::string_view namePattern,
                     std::string_view extensionPattern, std::string_view title) {
  HelpPlace help("Pick List");
  levelUnreadable = false;
  for (int i = 1; i <= FileListCapacity; ++i) {
    FileList[i].name.clear();
    FileList[i].size = 0;
  }

  // The directory is made absolute and normalised before it is searched, so
  // that the entries listed are those of the path the bottom frame shows
  // and the caller is given (a ".." after a symbolic link goes up by the
  // text, not to the link target's parent).
  std::string expanded = platform::FExpand(directory);
  if (expanded.size() > platform::PathCapacity) {
    escapePressed = true;
    return;
  }
  pickDirectory = expanded;

  std::string pattern = expanded;
  pattern += namePattern;
  pattern += extensionPattern;
  int error = 0, hostError = 0;
  const int n = readListing(pattern, error, hostError);
  if (n < 0) {
    // Nothing that matches ends the pick quietly; a directory that cannot
    // be read says why.
    if (error != platform::ErrNoMoreFiles) {
      FailureBox("Cannot read ", expanded,
                 hostError ? std::strerror(hostError) : "The directory could not be read");
      levelUnreadable = true;
    }
    escapePressed = true;
    return;
  }
  if (n == 0) {  // every match went away while it was read
    escapePressed = true;
    return;
  }

  int pageSize = pageRows();
  int visible = std::min(n, pageSize);
  pickIndex = 1;
  escapePressed = false;

  int row = 1;       // R: the highlighted inner row
  int previous = 1;  // P: the row highlighted before the key
  // The box for the screen's size, the highlighted entry in sight on the
  // row it was on where it still fits.
  auto layOut = [&] {
    pageSize = pageRows();
    visible = std::min(n, pageSize);
    if (levelBoxOpen) RestoreScreen(1);
    OpenMenuWindow(x, y, BoxWidth, visible + 2, true, true, 1);
    levelBoxOpen = true;
    WriteInWindow(0, AlignCentre, colors.menuHighlight, colors.menuBackground,
                  CutFromLeft(title, InnerWidth));
    const int from = std::clamp(pickIndex - std::clamp(row, 1, visible), 0, n - visible);
    row = pickIndex - from;
    previous = row;
    DrawFileListRows(from, from + visible + 1);
    paintRow(row, true);
  };
  layOut();
  auto toEnd = [&] {
    pickIndex = static_cast<int16_t>(n);
    if (n <= pageSize - 1) {
      DrawFileListRows(0, n + 1);
      row = n;
    } else {
      DrawFileListRows(n - pageSize, n + 1);
      row = pageSize;
    }
  };
  auto toHome = [&] {
    pickIndex = 1;
    DrawFileListRows(0, visible + 1);
    row = 1;
  };

  ListInput mouseKeys;
  for (;;) {
    uint8_t extended = 0;
    uint8_t key = ReadListKey(&extended, row, visible, InnerWidth, mouseKeys);
    if (key == platform::keys::Esc) {
      escapePressed = true;
      return;
    }
    if (key == platform::keys::Enter) {
      lastChoiceText = FileList[pickIndex].name.view();
      return;
    }
    if (key != 0) continue;
    if (extended == ListResized) {
      layOut();
      continue;
    }

    switch (extended) {
      case platform::keys::Up:
        previous = row;
        --pickIndex;
        --row;
        if (pickIndex == 0) {
          pickIndex = 1;
          ++row;
        } else if (row == 0) {
          DrawFileListRows(pickIndex - 1, pickIndex + pageSize);
          row = 1;
          previous = 1;
        }
        break;
      case platform::keys::Down:
        previous = row;
        ++pickIndex;
        ++row;
        if (pickIndex == n + 1) {
          pickIndex = static_cast<int16_t>(n);
          --row;
        } else if (row == pageSize + 1) {
          DrawFileListRows(pickIndex - pageSize, pickIndex + 1);
          row = pageSize;
          previous = pageSize;
        }
        break;
      case platform::keys::Home:
        previous = row;
        toHome();
        break;
      case platform::keys::End:
        previous = row;
        toEnd();
        break;
      // A page on when a whole page follows, else to the end; a page back
      // when a whole page lies before, else to the start.
      case platform::keys::PgDn:
        if (n > pageSize - 1) {
          previous = row;
          if (pickIndex < n - 2 * pageSize + 2) {
            pickIndex = static_cast<int16_t>(pickIndex + pageSize);
            int from = pickIndex - row;
            DrawFileListRows(from, from + pageSize + 1);
          } else {
            toEnd();
          }
        }
        break;
      case platform::keys::PgUp:
        if (n > pageSize - 1) {
          previous = row;
          if (pickIndex > 2 * pageSize) {
            pickIndex = static_cast<int16_t>(pickIndex - pageSize);
            int from = pickIndex - row;
            DrawFileListRows(from, from + pageSize + 1);
          } else {
            toHome();
          }
        }
        break;
      default:
        break;
    }
    paintRow(previous, false);
    paintRow(row, true);
  }
}

void PickFile(int x, int y, std::string_view namePattern, std::string_view extensionPattern,
              bool changeDirectory, std::string_view title) {
  levelBoxOpen = false;
  std::string start = platform::GetCurrentDir();
  if (start.size() > 3) start += '\\';
  pickDirectory = start;

  std::string listed;  // the directory of the list that is open, if any
  for (;;) {
    const std::string directory = pickDirectory.str();
    BrowseDirectory(x, y, directory, namePattern, extensionPattern, title);
    if (escapePressed && levelUnreadable && !listed.empty()) {
      // The directory stepped into could not be read: back to the list
      // it was chosen from.
      pickDirectory = listed;
      continue;
    }
    if (escapePressed) {
      pickIndex = 1;
      return;
    }
    listed = pickDirectory.str();
    const FileName& chosen = FileList[pickIndex].name;
    if (!isDirectory(chosen.view())) break;
    // A path that would not fit is treated as one that cannot be searched:
    // cut, it could name some other directory.
    if (pickDirectory.size() + chosen.size() > platform::PathCapacity) {
      escapePressed = true;
      pickIndex = 1;
      return;
    }
    pickDirectory += chosen.view();
  }

  pickDirectory = platform::FExpand(pickDirectory.view());
  if (changeDirectory) {
    // The directory was listed a moment ago; should it have gone meanwhile,
    // the caller still has the chosen file's full path.
    platform::ChangeDir(platform::DirectoryOnCurrentDrive(pickDirectory.view()));
  }
}

}  // namespace toolkit
