// Small ready-made dialogs: the error box, three one-line prompt boxes that
// ask for a text or a file name, and the current directory as a text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/os_services.h"
#include "platform/text/pstring.h"

namespace toolkit {

using platform::PString;

// The current directory of the current drive, ending in exactly one "\"
// ("C:\" at the root, "C:\WORK\" in C:\WORK). Host paths are longer than
// DOS ones, so the text is not cut to the DOS limit.
platform::PathString CurrentDirectory();

// A framed two-line message in the error colours, "ERROR" on its top frame
// and "> Press any key ..<" on its bottom one. Column 0 centres it across
// the screen, row 0 down it (on the centred 80x25 frame); lines too long
// for the box to stay on the screen are cut, keeping their end. The lines
// are shown as they are: a name in them is put in with FitName (drawing.h),
// which shows a host name as its letters. The screen beneath is saved in
// slot 3; the caller reads a key and restores slot 3 (or redraws).
void ErrorBox(int column, int row, std::string_view line1, std::string_view line2);
// The same box without saving the screen (a sample of its colours).
void DrawErrorBox(int column, int row, std::string_view line1, std::string_view line2, bool save);

// A notice in the same form in the menu colours, `title` on its top frame
// in place of "ERROR", centred on the screen; one whole key press, and the
// screen beneath put back from slot 3.
void NoticeBoxAndKey(std::string_view title, std::string_view line1, std::string_view line2);

// What ErrorBoxAndKey does with the box once the key is read.
enum class AfterKey : bool {
  RemoveBox,  // restores slot 3
  LeaveBox,   // the caller repaints, or the screen is handed to a program
};

// The error box centred on the screen, then one whole key press (a
// function key counts once); returns the key's character code.
uint8_t ErrorBoxAndKey(std::string_view line1, std::string_view line2,
                       AfterKey after = AfterKey::RemoveBox);

// Tells the user that something they asked for failed: an error box whose
// first line is the action and the name ("Cannot read C:\src\"; a long
// name keeps its end after "..."), the second the reason; one key press,
// and the screen beneath put back from slot 3.
void FailureBox(std::string_view action, std::string_view name, std::string_view reason);
// Tells the user how a save they asked for went, unless it went well: a
// save that failed is an error box "Cannot save <name>" and the reason; a
// new file that is in place but not yet for good (platform::SaveResult::
// NotDurable) is "Saved <name>" and that a crash may still undo the save.
// Then one key press, and the screen beneath put back from slot 3. True
// when the new contents are in the file, durably or not.
bool ReportSave(std::string_view fileName, const platform::SaveResult& result);

// Asks for a text in a box on rows 15-18 (up to 50 characters of the title
// are shown; a longer title shows "..." and its end). Empty after Esc.
PString<255> PromptBox(std::string_view title);
// The same with the field starting with a text, which Enter takes as it is.
PString<255> PromptBoxAs(std::string_view title, std::string_view initial);
// Asks for a file name; a name that exists is only taken after "Y" to the
// overwrite question. Empty after Esc. PromptNewFileAs starts the field
// with a name (a default the user may take with Enter).
PString<255> PromptNewFile(std::string_view title);
PString<255> PromptNewFileAs(std::string_view title, std::string_view initial);
// Asks for the name of an existing file, until one is given or Esc.
PString<255> PromptExistingFile(std::string_view title);
// The same for a program to run: a bare name found in PATH ("node") is
// taken too, as a program entry's path is.
PString<255> PromptExistingProgram(std::string_view title);

}  // namespace toolkit
