// The I/O register viewer without its windows: the register table and its
// groups, the decoded detail lines of one register, the list pane's colour
// split, and the scroll and button rules of the frame (both pages).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debugger/logic/view_common.h"

constexpr int IO_REGISTER_ITEM_COUNT = 33;
constexpr int IO_REGISTER_GROUP_COUNT = 4;
constexpr int REGISTER_NAME_LENGTH = 32;
constexpr int DETAIL_LINE_COUNT = 11;
constexpr int DETAIL_LINE_WIDTH = 47;
constexpr int LIST_LINES = 5;
constexpr int LIST_PAGE_LINES = 4;

// Register pages, chosen by the main window's CPU, PPU, SOUND and JOYPAD buttons.
constexpr int32_t REGISTER_PAGE_CPU = 0;
constexpr int32_t REGISTER_PAGE_PPU = 1;
constexpr int32_t REGISTER_PAGE_SOUND = 2;
constexpr int32_t REGISTER_PAGE_JOYPAD = 3;

enum AccessKind : int32_t {
    ACCESS_READABLE = 0,
    ACCESS_WRITABLE = 1,
    ACCESS_WRITE_TWICE = 2,
    ACCESS_READ_WRITE = 3,
};

struct IoRegisterItem {
    char name[REGISTER_NAME_LENGTH + 1];  // space-padded to 32 characters
    int32_t address;     // CPU address of the register
    int32_t accessKind;  // index into g_accessKindNames
    int32_t topLine;     // first detail line shown; changed only by scrolling
};

struct IoRegisterGroup {
    int32_t firstItem;
    int32_t span;         // the group holds firstItem .. firstItem + span
    int32_t currentItem;  // remembered while other groups are shown
};

extern IoRegisterItem g_ioRegisterItems[IO_REGISTER_ITEM_COUNT];
extern const char* const g_accessKindNames[4];  // 11 characters each
extern IoRegisterGroup g_ioRegisterGroups[IO_REGISTER_GROUP_COUNT];
extern int32_t g_registerPage;  // the group shown, 0-3
// The decoded lines of the last register built; an empty string ends them.
extern std::string g_detailLines[DETAIL_LINE_COUNT];

// Name shown while no image is loaded (32 characters like every register name).
inline constexpr char REGISTER_UNAVAILABLE_NAME[] = "UNAVAILABLE                     ";

// CRegistersWindow::BuildDetailLines for row `item` of g_ioRegisterItems.
void BuildDetailLines(int32_t item);
// Lines of g_detailLines before the first empty one.
int32_t DetailLineCount();

// The row the selected group shows now, and the name the frame draws for it.
int32_t CurrentRegisterItem();
const char* RegisterItemTitle();

// One detail line as the list pane draws it: the red part at x, the white
// part right after it.
struct ListLineParts {
    std::string red;
    std::string white;
    int32_t x = 0;
};
// Text x of the list: indented when the lines fit without scrolling.
int32_t ListTextX(int32_t lineCount);
// Splits `line` after the dot of its first ". ": the red part is the first
// b + 1 characters, the white part the last 46 - b, so a line one character
// too long loses the space before its value.
ListLineParts SplitListLine(const std::string& line, int32_t lineCount);

// The rows CRegisterControl::DrawList draws for `item` from g_detailLines.
struct ListRow {
    int32_t y = 0;
    ListLineParts parts;
};
std::vector<ListRow> VisibleListRows(int32_t item);

// CRegistersWindow::UpdateView as data. Fields left unset are not touched by
// that refresh and keep whatever the window last gave them.
struct ButtonPlace {
    int32_t x = 0;
    int32_t y = 0;
};
struct RegisterViewControls {
    bool nmiEnabled = false;
    bool vblankEnabled = false;
    bool goEnabled = false;
    bool breakEnabled = false;
    bool singleStepEnabled = false;
    std::optional<bool> goShown;          // BREAK is shown exactly when GO is not
    std::optional<bool> refreshEnabled;
    std::optional<bool> backEnabled;
    std::optional<bool> nextEnabled;
    std::optional<ScrollBarState> scroll;
    ButtonPlace nmiPlace;
    ButtonPlace vblankPlace;
    bool paneShown = false;
    bool drawCpuPanel = false;            // the CPU page: draw the register panel
    int32_t lineCount = 0;                // list pages: lines of the item
};
// NMI and V-BLANK keep their sizes when moved.
constexpr int NMI_BUTTON_WIDTH = 60, NMI_BUTTON_HEIGHT = 26;
constexpr int VBLANK_BUTTON_WIDTH = 80, VBLANK_BUTTON_HEIGHT = 26;

// Computes the refresh for the selected page; on a list page it rebuilds
// g_detailLines for the current item, as the refresh does.
RegisterViewControls RefreshRegisterView();

// CRegistersWindow::OnVScroll before the redraw: moves the current item's
// top line within its detail lines.
void ScrollRegisterItem(ScrollCode code, int32_t position);

// CRegistersWindow::OnItemCommand: BACK (-1), REFRESH (0), NEXT (+1).
void StepRegisterItem(int32_t delta);
