// The messages box: the entries a run's output gave (diagnostics.h) as a
// framed, shadowed list in the menu colours, as wide as the terminal less
// two columns on each side and as tall as its height less four rows at the
// most, one row per entry ("name:line: kind: text"), with the counts on the
// top frame; under the list, below a parting line, the whole text of the
// entry under the bar (its name, line and column, kind and text, wrapped
// over up to four rows, the rest cut with "..."). The bottom frame names
// the keys of the messages and, when the run wrote more lines than were
// kept, how many were dropped. The select bar moves with Up, Down, PgUp,
// PgDn, Home, End, a click and the wheel; Enter or a double click chooses
// the entry under it, F7 and F9 ask for the entry before and after it, F5
// to build again; Esc
// closes the box.
//
// Results stay in the shared state: messagesAction says what was asked,
// escapePressed is set after Esc only, and messagesIndex is the entry
// under the bar. messagesIndex is also where the bar starts, so a box
// opened again shows the same entry under the bar. The box is left on the
// screen for the caller to repaint.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/messages/diagnostics.h"

namespace toolkit {

// The entry under the bar, from 0.
inline int messagesIndex = 0;

enum class MessagesAction { Close, Open, Previous, Next, BuildAgain };
inline MessagesAction messagesAction = MessagesAction::Close;

// The keys of the messages, as the box's bottom frame names them: F7 and F9
// also work from the desktop, F8 there opens the box.
inline constexpr const char* MessagesKeysText = " F7 Previous  F9 Next  F5 Build again ";

void MessagesBox(const std::vector<Diagnostic>& entries, std::size_t droppedLines);

// The whole text of an entry as the box shows it under the list: the name
// whole, the line and the column, the kind word and the text.
std::string MessageText(const Diagnostic& entry);

// The row of an entry as the box shows it in `width` cells, and where its
// kind word lies in it (kindStart, kindLength; length 0 without one). A
// name longer than half the row keeps its end (CutFromLeft), a text too
// long for the rest ends in "...".
std::string MessageRow(const Diagnostic& entry, std::size_t width, std::size_t& kindStart,
                       std::size_t& kindLength);

}  // namespace toolkit
