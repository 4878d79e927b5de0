// What the memory viewer and the register viewer share: the texts of the
// no-image state, the pane's text grid and the scrolling rule.
#pragma once

#include <cstdint>

// Shown in a pane while no cartridge image is loaded.
inline constexpr char NO_ROM_IMAGE_TEXT[] = "No ROM Image In Memory!";
// Drawn in red before the region or register name.
inline constexpr char DESCRIPTION_LABEL[] = "Description:";

// Text grid of the panes: the fixed-pitch font advances 7 pixels a character
// and 12 pixels a line; the first line sits at y = 4.
constexpr int CHAR_ADVANCE = 7;
constexpr int LINE_STEP = 12;
constexpr int FIRST_LINE_Y = 4;
constexpr int LineY(int line) { return FIRST_LINE_Y + LINE_STEP * line; }

// The reports a pane's vertical scroll bar forwards to its frame.
enum class ScrollCode {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbPosition,  // the thumb was released at `position`
    ThumbTrack,     // the thumb is being dragged: ignored
    EndScroll,      // ignored
};

// The new top line after one report: moved by one line, one page or to the
// thumb, then clamped to 0 .. lastTop; 0 wins when lastTop is negative (a
// list that fits the pane has nothing to scroll).
int32_t ScrolledTopLine(int32_t topLine, ScrollCode code, int32_t position,
                        int32_t pageLines, int32_t lastTop);

// What the frame sets on the pane's scroll bar.
struct ScrollBarState {
    int32_t minimum = 0;
    int32_t maximum = 0;   // never below minimum: an empty range offers no movement
    int32_t position = 0;
};
