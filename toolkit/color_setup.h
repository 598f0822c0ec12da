// The colour configuration screen: every colour of the scheme and the
// border type changed on sample boxes, saved to, loaded from or reset to
// the colours file of the current adapter.
#pragma once

namespace toolkit {

void ColorSetup();

}  // namespace toolkit
