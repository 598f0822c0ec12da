// Start values of the shared state of the toolkit's units.
#include "toolkit/forms.h"
#include "toolkit/menu_bar.h"
#include "toolkit/pick_list.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen_state.h"

namespace toolkit {

void ResetToolkitUnits() {
  formCurrentField = 0;
  formDone = false;
  formFirstPass = false;
  insertMode = true;
  autoAdvance = false;
  cursorColumn = 1;
  pickDirectory = ".";
  pickIndex = 1;
  for (auto& entry : FileList) entry = FileEntry{};
  ResetPopupTables();
  menuAutoOpen = false;
}

}  // namespace toolkit
