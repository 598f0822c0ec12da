#include "toolkit/color_setup.h"

namespace toolkit {

// Not built yet.
void ColorSetup() {}

}  // namespace toolkit
