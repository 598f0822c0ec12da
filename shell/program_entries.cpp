#include "shell/program_entries.h"

#include <string>

#include "platform/terminal/keyboard.h"
#include "shell/settings.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

constexpr int FieldCount = 3 * ProgramEntryCount;

// The fifteen values in the line order of "pro.cnf": the five menu names,
// then the five program paths, then the five command lines.
std::array<PString<255>*, FieldCount> fileOrder() {
  std::array<PString<255>*, FieldCount> values{};
  for (int n = 0; n < ProgramEntryCount; ++n) {
    ProgramEntry& entry = programEntries[static_cast<std::size_t>(n)];
    values[static_cast<std::size_t>(n)] = &entry.menuName;
    values[static_cast<std::size_t>(n + ProgramEntryCount)] = &entry.programPath;
    values[static_cast<std::size_t>(n + 2 * ProgramEntryCount)] = &entry.commandLine;
  }
  return values;
}

// Field f (from 1) edits entry (f - 1) / 3 + 1: its menu name, program path
// and command line in turn.
PString<255>& fieldValue(int f) {
  ProgramEntry& entry = programEntries[static_cast<std::size_t>((f - 1) / 3)];
  switch ((f - 1) % 3) {
    case 0: return entry.menuName;
    case 1: return entry.programPath;
    default: return entry.commandLine;
  }
}

// The box's free row below the last entry, for the proposals' line.
constexpr int ProposedLineOffset = 17;

constexpr int FieldColumn = 37;
constexpr int FieldLength = 32;

}  // namespace

void readProgramEntries(const platform::ProjectProposal* proposal) {
  programEntries = {};
  programEntriesProposed = false;
  if (toolkit::FileExists(ProgramEntriesFile)) {
    readSettingsLines(ProgramEntriesFile, fileOrder());
    return;
  }
  if (!proposal) return;
  std::size_t n = 0;
  for (const platform::ProposedEntry& proposed : proposal->entries) {
    if (n == programEntries.size()) break;
    ProgramEntry& entry = programEntries[n++];
    entry.menuName = proposed.menuName;
    entry.programPath = proposed.programPath;
    entry.commandLine = proposed.commandLine;
    programEntriesProposed = true;
  }
}

platform::SaveResult writeProgramEntries() { return writeSettingsLines(ProgramEntriesFile, fileOrder()); }

void editProgramNames() {
  using toolkit::colors;
  openSettingsDialog(0, 19, "SET PROGRAM NAMES");
  const int labelColumn = toolkit::windowOrigin.textLeft;
  const int firstRow = toolkit::windowOrigin.top + 2;
  if (programEntriesProposed) showProposedLine(ProposedLineOffset);
  for (int n = 1; n <= ProgramEntryCount; ++n) {
    int row = firstRow + 3 * (n - 1);
    std::string name = "  #" + std::to_string(n) + " Menu name        - ";
    toolkit::WriteAt(name, labelColumn, row, colors.menuHighlight, colors.menuBackground);
    toolkit::WriteAt("       Program path   - ", labelColumn, row + 1, colors.menuForeground,
                     colors.menuBackground);
    toolkit::WriteAt("       Command line   - ", labelColumn, row + 2, colors.menuForeground,
                     colors.menuBackground);
  }

  toolkit::BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, FieldCount,
                     platform::keys::F3);
  toolkit::formLineFile = true;  // each value is a line of "pro.cnf"
  toolkit::SetCursorShape(1);
  do {
    for (int f = 1; f <= FieldCount; ++f) {
      // Up and Left go to the previous field, Down and Right to the next,
      // wrapping between the first and the last.
      int previous = f == 1 ? FieldCount : f - 1;
      int next = f == FieldCount ? 1 : f + 1;
      toolkit::EditField(f, toolkit::FieldType::Text, FieldLength, previous, next, previous, next,
                         fieldValue(f), FieldColumn, firstRow - 1 + f);
    }
    toolkit::formFirstPass = false;
  } while (!toolkit::formDone);

  // Esc keeps the typed values in memory only. A failed save is reported;
  // the old file stays whole and the values stay in memory.
  if (toolkit::escapePressed) return;
  // A new file in place, for good or not, holds what was proposed.
  if (toolkit::ReportSave(ProgramEntriesFile, writeProgramEntries())) programEntriesProposed = false;
}

}  // namespace shell
