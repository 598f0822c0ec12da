// The batch file editor: the Create / Edit pop-up and the fifteen-line
// editor. A batch file here is at most 15 lines of at most 40 characters;
// it is written with CR LF line ends, empty lines left out.
#pragma once

#include <array>

#include "platform/files/os_services.h"
#include "platform/text/pstring.h"

namespace shell {

inline constexpr int BatchLineCount = 15;
inline constexpr int BatchLineLength = 40;

// The editor's lines 1 to 15 (index 0 unused), emptied before each run.
inline std::array<platform::PString<BatchLineLength>, BatchLineCount + 1> batchLines{};
// The file being edited, as typed or as the pick list built it. Not cut to
// 255 characters: a cut path would name some other file.
inline platform::PathString batchFileName{};

// Reads batchFileName into batchLines: every line emptied, then the file's
// first 15 lines, each cut to 40 characters. False when the file cannot be
// opened (an error box has said so). tooLong and tooMany tell what of the
// file was left out (longer lines; non-empty lines past the fifteenth).
bool readBatchFile(bool& tooLong, bool& tooMany);
// Writes the non-empty lines of batchLines, in order, to batchFileName as
// CR LF lines, replacing the file in one step. False, with errno, when it
// failed (the old file is then left whole).
platform::SaveResult saveBatchFile();

// The Misc menu's "Batch File Editor": Create or Edit, then the editor.
void batchMenu();

// The editor on batchLines and batchFileName, until the user saves or
// abandons the lines in its options pop-up. The box stays on the screen.
void editBatchFile();

}  // namespace shell
