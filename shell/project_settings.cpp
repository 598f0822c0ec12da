#include "shell/project_settings.h"

#include <string>
#include <utility>

#include "platform/project/host_tools.h"
#include "platform/terminal/keyboard.h"
#include "shell/settings.h"
#include "toolkit/screen/drawing.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/prompts.h"
#include "toolkit/screen/screen_state.h"

namespace shell {
namespace {

constexpr int FieldCount = 13;

// The fields in the line order of "tea.cnf".
std::array<PString<255>*, FieldCount> fileOrder(ProjectSettings& s) {
  return {&s.mainFile,       &s.includeFiles[0], &s.includeFiles[1], &s.includeFiles[2],
          &s.includeFiles[3], &s.includeFiles[4], &s.executeFile,     &s.editorPath,
          &s.linkerPath,     &s.commandPath,     &s.compilerPath,    &s.defaultExtension,
          &s.debuggerPath};
}

void setDefaults(ProjectSettings& s) {
  s = ProjectSettings{};
  s.commandPath = "c:\\dos\\Command.com";
  s.editorPath = "c:\\dos\\edlin.com";
  s.linkerPath = "c:\\dos\\link.exe";
  s.defaultExtension = ".txt";
  s.debuggerPath = "c:\\dos\\debug.com";
}

// A proposed value replaces a field's default; one too long for the field
// is left out, since cut it would name some other file.
bool propose(PString<255>& field, const std::string& value) {
  if (value.empty() || value.size() > PString<255>::capacity) return false;
  field = value;
  return true;
}

// The host's tools and the directory's proposals over the defaults; true
// when any value was proposed.
bool proposeSettings(ProjectSettings& s, const platform::ProjectProposal& p) {
  const platform::HostTools tools = platform::FindHostTools(p.language, p.buildCommand);
  bool any = false;
  using Proposed = std::pair<PString<255>*, const std::string*>;
  const Proposed values[] = {
      {&s.commandPath, &tools.commandInterpreter}, {&s.editorPath, &tools.editor},
      {&s.linkerPath, &tools.linker},              {&s.compilerPath, &tools.compiler},
      {&s.debuggerPath, &tools.debugger},          {&s.mainFile, &p.mainFile},
      {&s.executeFile, &p.executeFile},            {&s.defaultExtension, &p.defaultExtension}};
  for (const auto& [field, value] : values) any = propose(*field, *value) || any;
  for (std::size_t n = 0; n < p.includeFiles.size() && n < s.includeFiles.size(); ++n)
    any = propose(s.includeFiles[n], p.includeFiles[n]) || any;
  return any;
}

// The fields in the dialog's field-number order.
std::array<PString<255>*, FieldCount> dialogOrder(ProjectSettings& s) {
  return {&s.mainFile,        &s.executeFile,     &s.includeFiles[0], &s.includeFiles[1],
          &s.includeFiles[2], &s.includeFiles[3], &s.includeFiles[4], &s.commandPath,
          &s.editorPath,      &s.linkerPath,      &s.compilerPath,    &s.defaultExtension,
          &s.debuggerPath};
}

// The dialog's rows and labels, in field-number order.
struct DialogField {
  int row;
  const char* label;
  bool highlighted;  // label in menuHighlight rather than menuForeground
};

const DialogField DialogFields[FieldCount] = {
    {5, " MAIN file name      - ", false},  {6, " EXECUTE file name   - ", true},
    {7, " 1 INCLUDE file name - ", true},   {8, " 2 INCLUDE file name - ", true},
    {9, " 3 INCLUDE file name - ", true},   {10, " 4 INCLUDE file name - ", true},
    {11, " 5 INCLUDE file name - ", true},  {13, " Command.com Path    - ", false},
    {14, " Text Editor Path    - ", false}, {15, " Linker Path         - ", false},
    {16, " Compiler Path       - ", false}, {17, " Default Extension   - ", false},
    {18, " Debugger Path       - ", false},
};

// Each field's help topic, below the dialog's.
const char* const FieldTopics[FieldCount] = {
    "Main",   "Execute",  "Include",   "Include",  "Include",  "Include",  "Include",
    "Command.com", "Editor", "Linker", "Compiler", "Extension", "Debugger",
};

// The box's free row below the Debugger Path, for the proposals' line.
constexpr int ProposedLineOffset = 17;

constexpr int FieldColumn = 36;
constexpr int FieldLength = 32;

}  // namespace

void readProjectSettings(const platform::ProjectProposal* proposal) {
  projectSettingsProposed = false;
  if (!toolkit::FileExists(ProjectSettingsFile)) {
    setDefaults(projectSettings);
    if (proposal) projectSettingsProposed = proposeSettings(projectSettings, *proposal);
    return;
  }
  projectSettings = ProjectSettings{};
  readSettingsLines(ProjectSettingsFile, fileOrder(projectSettings));
}

platform::SaveResult writeProjectSettings() {
  return writeSettingsLines(ProjectSettingsFile, fileOrder(projectSettings));
}

void editFileNames() {
  using toolkit::colors;
  openSettingsDialog(3, 20, "SET FILE NAMES");
  int labelColumn = toolkit::windowOrigin.textLeft;
  for (const DialogField& field : DialogFields) {
    toolkit::WriteAt(field.label, labelColumn, field.row,
                     field.highlighted ? colors.menuHighlight : colors.menuForeground,
                     colors.menuBackground);
  }
  if (projectSettingsProposed) showProposedLine(ProposedLineOffset);

  toolkit::BeginForm(colors.dataForeground, colors.dataBackground, 1, 1, FieldCount,
                     platform::keys::F3);
  toolkit::formLineFile = true;  // each value is a line of "tea.cnf"
  toolkit::formFieldTopics = FieldTopics;
  toolkit::SetCursorShape(1);
  const auto values = dialogOrder(projectSettings);
  do {
    for (int n = 1; n <= FieldCount; ++n) {
      // Up and Left go to the previous field, Down and Right to the next,
      // wrapping between the first and the last.
      int previous = n == 1 ? FieldCount : n - 1;
      int next = n == FieldCount ? 1 : n + 1;
      const DialogField& field = DialogFields[n - 1];
      toolkit::EditField(n, toolkit::FieldType::Text, FieldLength, previous, next, previous, next,
                         *values[static_cast<std::size_t>(n - 1)], FieldColumn, field.row);
    }
    toolkit::formFirstPass = false;
  } while (!toolkit::formDone);

  // Esc keeps the typed values in memory only. A failed save is reported;
  // the old file stays whole and the values stay in memory.
  if (toolkit::escapePressed) return;
  // A new file in place, for good or not, holds what was proposed.
  if (toolkit::ReportSave(ProjectSettingsFile, writeProjectSettings())) projectSettingsProposed = false;
}

}  // namespace shell
