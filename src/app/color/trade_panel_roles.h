#pragma once
// The trade panel's colour roles, named by the entries of the colour table
// that hold their colours (dark / light as the table is built).
#include "app/color/color_manager.h"

enum TradePanelColorRole : int {
    CLR_TRADE_PANEL_BACK = CLR_BACK,                     // 0x000000 / 0xFFFFFF
    CLR_TRADE_PANEL_TAB_TEXT = CLR_DIALOG_TEXT,          // 0xDDDDDD / 0x333333
    CLR_TRADE_PANEL_TAB_ROW = CLR_DIALOG_FRAME,          // tab row and image buttons: 0x2F2F2F / 0xE6E3DD
    CLR_TRADE_PANEL_TAB_SELECTED = CLR_DIALOG_PANEL,     // 0x1A1A1A / 0xFFFFFF
    CLR_TRADE_PANEL_FRAME = CLR_BORDER,                  // frame and separators: 0x505050 / 0xCBC4B9
    CLR_TRADE_PANEL_HINT = CLR_INDENT_1,                 // 0x999999 / 0x767676
    CLR_TRADE_PANEL_GREEN = CLR_UP_2,                    // 0x31B443 at start
    CLR_TRADE_PANEL_RED = CLR_DOWN_2,                    // 0x3232D7 at start
    CLR_TRADE_PANEL_NEUTRAL = CLR_DEFSET_4,              // 0xD7D1C7 / 0x333333
    CLR_TRADE_PANEL_STRIP_BACK = CLR_BAR_BACK,           // header strip: 0x2F2F2F / 0xF9F6F1
    CLR_TRADE_PANEL_STRIP_TEXT = CLR_BAR_TEXT,           // 0xCCCCCC / 0x333333
    CLR_TRADE_PANEL_STRIP_BUTTON_TEXT = CLR_BUTTON_TEXT, // 0xFFFFFF / 0x333333
    CLR_TRADE_PANEL_STOPS_TEXT = CLR_BUTTON_TEXT,        // stop-loss / take-profit cells: 0xFFFFFF / 0x333333
};

// The colour the current skin gives a role.
inline COLORREF TradePanelColour(int role) { return GetColorManager()->GetColor(role); }
