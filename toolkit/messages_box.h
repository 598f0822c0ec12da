// The messages box: the entries a run's output gave (diagnostics.h) as a
// framed, shadowed list in the menu colours, as wide as the terminal less
// two columns on each side and with as many rows as its height less six,
// one row per entry
// ("name:line: kind: text"), with the counts on the top frame and, when the
// run wrote more lines than were kept, how many were dropped on the bottom
// one. The select bar moves with Up, Down, PgUp, PgDn, Home, End, a click
// and the wheel; Enter or a double click chooses the entry under it, Esc
// closes the box.
//
// Results stay in the shared state: after a choice escapePressed is clear
// and messagesIndex is the entry chosen; after Esc escapePressed is set.
// messagesIndex is also where the bar starts, so a box opened again shows
// the same entry under the bar. The box is left on the screen for the
// caller to repaint.
#pragma once

#include <cstddef>
#include <vector>

#include "toolkit/diagnostics.h"

namespace toolkit {

// The entry under the bar, from 0.
inline int messagesIndex = 0;

void MessagesBox(const std::vector<Diagnostic>& entries, std::size_t droppedLines);

// The row of an entry as the box shows it in `width` cells, and where its
// kind word lies in it (kindStart, kindLength; length 0 without one). A
// name longer than half the row keeps its end (CutFromLeft), a text too
// long for the rest ends in "...".
std::string MessageRow(const Diagnostic& entry, std::size_t width, std::size_t& kindStart,
                       std::size_t& kindLength);

}  // namespace toolkit
