/*
 * Moves settings between text files, one value per line, and the fields the caller lists, and
 * gives the settings dialogs their common frame. A value is known only by its position, so a file
 * must be read and written with the same field order. loadSettings resets the menu state, then
 * fills each settings group, handing all of them the same proposal or none.
 */
#include "shell/settings.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/files/os_services.h"
#include "shell/program_entries.h"
#include "shell/project_settings.h"
#include "shell/switch_table.h"
#include "toolkit/messages/message_forms.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/menu_bar.h"

namespace shell {

void readSettingsLines(std::string_view file, std::span<PString<255>* const> values) {
  // Clearing first leaves fields empty, not stale, when the file cannot be opened or ends early.
  for (PString<255>* value : values) value->clear();
  platform::TextReader reader;
  if (!reader.open(file)) return;
  std::string line;
  for (PString<255>* value : values) {
    if (!reader.readLine(line, 255)) break;
    *value = line;
  }
  reader.close();
}

platform::SaveResult writeSettingsLines(std::string_view file, std::span<PString<255>* const> values) {
  std::vector<std::string> lines;
  lines.reserve(values.size());
  for (PString<255>* value : values) lines.push_back(value->str());
  return platform::WriteTextFile(file, lines);
}

void openSettingsDialog(int row, int height, std::string_view title) {
  using toolkit::colors;
  toolkit::OpenMenuWindow(0, row, 58, height, true, true, 1);
  toolkit::WriteInWindow(0, toolkit::AlignCentre, colors.menuHighlight, colors.menuBackground,
                         title);
  // Rows count from 0 at the title, so a height of 20 puts the key hints on row 19.
  toolkit::WriteInWindow(height - 1, toolkit::AlignCentre, colors.menuHighlight,
                         colors.menuBackground, "> F3 - Save Changes    ESC - Abort < ");
}

void showProposedLine(int rowOffset) {
  toolkit::WriteInWindow(rowOffset, toolkit::AlignCentre, toolkit::colors.menuHighlight,
                         toolkit::colors.menuBackground, ProposedLine);
}

void loadSettings() {
  quitRequested = false;
  toolkit::menuNeighbourSwitch = true;
  toolkit::menuAutoOpen = false;
  // The directory is looked at only when some settings file is missing.
  std::optional<platform::ProjectProposal> proposal;
  // Once a proposal is held the remaining files are not tested, so recognition runs at most once.
  for (const char* file : {ProjectSettingsFile, SwitchTableFile, ProgramEntriesFile})
    if (!proposal && !toolkit::FileExists(file)) proposal = platform::RecogniseProject();
  const platform::ProjectProposal* proposed = proposal ? &*proposal : nullptr;
  readProjectSettings(proposed);
  readSwitchTable(proposed);
  // The switches stored as on are in force at once, not only after the
  // SET SWITCHES dialog has been closed once.
  buildSwitchString();
  readProgramEntries(proposed);
  scratch = ScratchStrings{};
  toolkit::LoadMessageForms();
}

}  // namespace shell
