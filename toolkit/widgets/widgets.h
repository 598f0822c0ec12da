// toolkit/widgets: the pieces Tarveno's screens are made of: the menu bar
// (menu_bar.h), pop-up menus (popup_menu.h), forms and their fields
// (forms.h), prompts and message boxes (prompts.h), the pick list
// (pick_list.h) and help, which F1 opens from every one of them (help.h).
// May include: toolkit/screen.
#pragma once

namespace toolkit {

// Start values of the menus' shared state (screen_state.h) and of the form,
// pick-list, pop-up and menu-bar units (each resets its own); makes F1 open
// help from every key loop.
void InitToolkit();

}  // namespace toolkit
