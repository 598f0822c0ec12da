// The file pick list: a modal chooser for one file. It lists the entries of
// a directory that match a wildcard, sorted by name, in a box 32 columns
// wide with as many rows as the screen's height leaves (19 on 25 rows);
// the user moves a bar, steps into sub-directories (or up through
// "..\") and chooses a file with Enter, or cancels with Esc.
//
// Results stay in the shared state below: after a choice escapePressed is
// clear and the file is pickDirectory followed by FileList[pickIndex].name;
// after a cancel (or when nothing matched) escapePressed is set and
// pickIndex is 1. The box is left on the screen for the caller to repaint.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files/os_services.h"
#include "platform/text/pstring.h"

namespace toolkit {

// Host names are up to 255 bytes; one more keeps the backslash that marks a
// directory even on a name of full length.
using FileName = platform::PString<256>;

struct FileEntry {
  FileName name;     // as the host stores it; a directory ends in "\"
  int64_t size = 0;  // bytes, as the directory search reports
};

inline constexpr int FileListCapacity = 500;
// Entries 1 to 500 (index 0 unused). An entry is a directory exactly when
// its name contains a backslash.
inline std::array<FileEntry, FileListCapacity + 1> FileList{};
// The directory being listed and, after a choice, the chosen file's
// directory: an absolute path with drive, ending in a backslash.
inline platform::PathString pickDirectory = ".";
inline int16_t pickIndex = 1;

// The start values of the state above, every entry empty (called by
// InitToolkit).
void ResetPickList();

void PickFile(int x, int y, std::string_view namePattern, std::string_view extensionPattern,
              bool changeDirectory, std::string_view title);

// The pieces PickFile is made of.
// One listing of one directory with its key loop.
void BrowseDirectory(int x, int y, std::string_view directory, std::string_view namePattern,
                     std::string_view extensionPattern, std::string_view title);
// The entry a search result is stored as: "\" appended when the attribute
// is exactly a plain directory.
FileEntry MakeFileEntry(const platform::SearchRec& rec);
// Sorts entries 1..n by the bytes of their names.
void SortFileList(int n);
// The keys of a list of rows in the last box, with the mouse over it as the
// keys that do the same: a click on one of the `visible` inner rows (within
// `width` columns from the box's left text column) is as many Up or Down
// presses as lie between it and the highlighted `row`, a second click of a
// double click on the highlighted row is Enter, a wheel step is three
// presses of Up or Down. Other mouse events are passed over. Returns the
// character, or 0 with *extended set (ListResized: the screen took another
// size, the list is to lay itself out again); `pending` carries the presses
// a mouse event stands for from one call to the next.
inline constexpr uint8_t ListResized = 0xFF;
struct ListInput {
  int repeat = 0;
  uint8_t extended = 0;
};
uint8_t ReadListKey(uint8_t* extended, int row, int visible, int width, ListInput& pending);
// Shows entries from+1 .. to-1 on the inner rows of the last box and the
// directory on its bottom frame (box row to-from).
void DrawFileListRows(int from, int to);

}  // namespace toolkit
