// toolkit/views: whole screens built of the widgets: the output view
// (this header), System Info (system_info.h), the colour screen
// (color_setup.h), and program launch with its own boxes and the working
// directory dialog (program_launch.h).
// May include: toolkit/screen, toolkit/widgets.
//
// The last run, kept whole: what the last started program wrote (every
// line, up to the capture's bounds) and the screen it left, and the view
// that shows them again (the user screen, F5 on the desktop).
//
// RunProgram keeps every run here: the capture while it runs, the screen
// when it has ended (before the return pause is written). The messages
// list is taken from the same capture.
//
// The view has the whole terminal (the tool screen). It opens on the
// program's last screen as the program left it; Up, Down, PgUp, PgDn, Home,
// End and the wheel move through the captured lines, the last row then
// saying which lines are shown ("lines 1201-1243 of 2381") and how many
// were dropped past the bound; End (or Down past the last line) shows the
// last screen again. "/" asks for a text and brings the next line holding
// it (ignoring the case of a-z) into view, the text in the select-bar
// colours; "n" finds the next line, "N" the previous one, both going round
// the ends; a text in no line is said in a box. "s" saves every line to a
// file (output.txt unless another name is typed), asking before it
// replaces one. Any other key (a click too) goes back: the screen beneath
// is put back as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/os_services.h"
#include "platform/programs/process.h"

namespace toolkit {

struct LastRun {
  platform::RunCapture capture;
  // The screen the program left: rows x columns cells of two bytes, in
  // the text colours textAttr where the program wrote none.
  std::vector<uint8_t> screen;
  int rows = 0, columns = 0;
  uint8_t textAttr = 0x07;
  bool kept = false;  // a program ran (and did not fail to start)
};

inline LastRun lastRun{};

// Takes the screen as the run left it (the image and its size); kept set.
void KeepRunScreen();

// The view on lastRun; nothing at all when no program has run.
void OutputView();

// The search of the view: the index of the next line from `from` on that
// holds `text` (UTF-8, as the lines are: what the user typed goes through
// Cp437ToUtf8; a-z in either case), forwards or backwards, going round the
// ends; -1 when no line holds it.
long FindLine(const platform::RunCapture& capture, std::string_view text, long from, bool forwards);

// Writes every kept line of the capture to the file, each ending in LF, as
// settings files are written (durably, replacing the old file in one
// step), and says how that went.
platform::SaveResult SaveCapture(const platform::RunCapture& capture, std::string_view dosPath);

}  // namespace toolkit
