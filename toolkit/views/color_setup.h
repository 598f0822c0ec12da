// The colour configuration screen: every colour of the scheme and the
// border type changed on sample boxes, saved to, loaded from or reset to
// the colours file of the current adapter.
#pragma once

#include <cstdint>

namespace toolkit {

// The whole screen: a bar of eight items over a shaded background, a
// pop-up naming the settings under each item, and the sample panel. Ends
// with Esc on the bar or "Exit"; the screen is then as before. The bar
// starts on, and leaves behind, the shared menuBarCurrent.
void ColorSetup();

// The four sample boxes (main, menu, error, help) in the current colours.
// Slot 3 is the same afterwards: the sample error box borrows it only while
// it is drawn, so a value box saved there survives a redraw.
void DrawColorSamples();

// Steps one setting with Left and Right between low and high (wrapping at
// both ends), redrawing the samples after each step, until Enter. The value
// box is saved in slot 3 and removed again.
void AdjustColorValue(int16_t& setting, int16_t low, int16_t high);

}  // namespace toolkit
