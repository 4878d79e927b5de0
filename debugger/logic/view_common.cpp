#include "debugger/logic/view_common.h"

int32_t ScrolledTopLine(int32_t topLine, ScrollCode code, int32_t position,
                        int32_t pageLines, int32_t lastTop)
{
    switch (code) {
    case ScrollCode::LineUp: topLine -= 1; break;
    case ScrollCode::LineDown: topLine += 1; break;
    case ScrollCode::PageUp: topLine -= pageLines; break;
    case ScrollCode::PageDown: topLine += pageLines; break;
    case ScrollCode::ThumbPosition: topLine = position; break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::EndScroll: break;
    }
    if (topLine > lastTop) topLine = lastTop;
    if (topLine < 0) topLine = 0;
    return topLine;
}
