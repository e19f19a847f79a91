#pragma once
// The program's pixel art, drawn by hand as XPM text (at most 16 colours each).
//
// Button glyphs are 32 x 16: the left 16 x 16 image is shown while the button
// is enabled, the right one (the same shape in grey and white relief) while it
// is disabled. The bottom-left pixel holds the glyph's transparent colour:
// olive (#808000) everywhere except the brush, whose transparent colour is
// purple (#800080). See Glyph for how they are turned into button images.
//
// The program icon is 32 x 32 with a transparency mask (XPM colour "None").

namespace pixelart {

// A white sheet with a folded corner and lines of text, yellow rays around it.
extern const char* const sheetXpm[];
// A black film strip with perforations and two frames, a red runner in each.
extern const char* const filmXpm[];
// A brush lying diagonally, yellow handle up right, red tip down left,
// black spatters around the tip (transparent colour purple).
extern const char* const brushXpm[];
// A yellow disc dithered with white, bearing a red question mark.
extern const char* const questionXpm[];
// A red prohibition ring with its diagonal bar over a black exclamation mark.
extern const char* const prohibitionXpm[];
// A square frame (light cyan, black, white and grey edges) with a black
// triangle pointing right.
extern const char* const playXpm[];
// The same square frame with two black vertical bars.
extern const char* const pauseXpm[];

// The program icon: a red apple with a black stalk and a yellow apple with
// two green leaves, side by side.
extern const char* const applesXpm[];

}  // namespace pixelart
