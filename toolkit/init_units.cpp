// Start values of the shared state of the toolkit's units.
#include "toolkit/screen_state.h"

namespace toolkit {

void ResetToolkitUnits() {
}

}  // namespace toolkit
