#include "toolkit/widgets/widgets.h"

#include "toolkit/screen/screen_state.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/help.h"
#include "toolkit/widgets/menu_bar.h"
#include "toolkit/widgets/pick_list.h"
#include "toolkit/widgets/popup_menu.h"

namespace toolkit {

void InitToolkit() {
  for (auto& item : menuBarItems) item.clear();
  menuBarCurrent = 0;
  escapePressed = false;
  lastChoiceText.clear();
  ResetForms();
  ResetPickList();
  ResetPopupTables();
  ResetMenuBar();
  InstallHelpKey();
}

}  // namespace toolkit
