#pragma once
// CColorManager: the interface colours of the two skins (dark, light) by
// fixed id, read by every painter at paint time, and the skin bitmaps by kind.
// UI thread only.

#include "platform/colorref.h"

#include <QString>

#include <array>

enum ColorId : int {
    CLR_BACK = 0,
    CLR_VIEW_BACK = 1,
    CLR_VIEW_FRAME = 2,
    CLR_VIEW_FRAME_ACTIVE = 3,
    CLR_TITLE_BACK = 6,
    CLR_STATUS_TEXT = 7,
    CLR_STATUS_TEXT_ALERT = 8,
    CLR_TOOLBAR_BACK = 9,
    CLR_TOOLBAR_TEXT = 10,
    CLR_STATUS_TEXT_2 = 14,
    CLR_NOTICE_BACK = 19,
    CLR_NETTIP_BACK = 20,
    CLR_TILE_PANEL_BACK = 21,
    CLR_TILE_1 = 22,
    CLR_TILE_2 = 23,
    CLR_TILE_3 = 24,
    CLR_TILE_TEXT = 25,
    CLR_TILE_BRUSH = 26,
    CLR_TILE_4 = 39,
    CLR_TILE_COMBO_1 = 40,
    CLR_TILE_COMBO_2 = 41,
    CLR_TILE_COMBO_3 = 42,
    CLR_TILE_COMBO_4 = 43,
    CLR_PAGE_TAB_BACK = 44,
    CLR_PAGE_TAB_TEXT = 46,
    CLR_PAGE_TAB_TEXT_ACTIVE = 47,
    CLR_DIALOG_BACK = 48,
    CLR_SCHEME_1 = 49,
    CLR_CHART_TITLE_BACK = 50,
    CLR_CHART_TEXT = 51,
    CLR_CHART_LABEL_TEXT = 52,
    CLR_SCHEME_2 = 53,
    CLR_CHART_BOX_FRAME = 54,
    CLR_CHART_BOX_BACK = 55,
    CLR_CHART_1 = 56,
    CLR_CHART_2 = 57,
    CLR_CHART_PEN = 58,
    CLR_SWITCH_BACK = 59,
    CLR_SWITCH_ACTIVE_BACK = 61,
    CLR_SWITCH_TEXT = 64,
    CLR_SWITCH_ACTIVE_TEXT = 65,
    CLR_SCHEME_3 = 66,
    CLR_CHART_DOT_LINE = 67,
    CLR_SCHEME_4 = 68,
    CLR_CHART_LABEL_FRAME = 69,
    CLR_CHART_PANEL = 70,
    CLR_LINE_1 = 72,
    CLR_LINE_2 = 73,
    CLR_LINE_3 = 74,
    CLR_LINE_4 = 75,
    CLR_LINE_5 = 76,
    CLR_LINE_6 = 77,
    CLR_LINE_OTHER = 80,
    CLR_CHART_FG = 81,
    CLR_PANEL_BACK = 82,
    CLR_PRICE_TEXT = 83,
    CLR_PANEL_TEXT = 84,
    CLR_PANEL_HEAD_BACK = 86,
    CLR_BAR_BACK = 87,
    CLR_BAR_TEXT = 88,
    CLR_DIALOG_TEXT = 89,
    CLR_DIALOG_FRAME = 90,
    CLR_DIALOG_PANEL = 91,
    CLR_STATUS_2 = 92,
    CLR_BUTTON_TEXT = 93,
    CLR_GRID_BACK = 94,
    CLR_GRID_HEAD_BACK = 95,
    CLR_GRID_HEAD_TEXT = 96,
    CLR_GRID_ROW_BACK = 97,
    CLR_GRID_TEXT = 98,
    CLR_GRID_LINE = 99,
    CLR_GRID_SELECT_BACK = 100,
    CLR_GRID_SELECT_TEXT = 101,
    CLR_MARKET_1 = 104,
    CLR_GRID_MARK = 105,
    CLR_ORDER_BACK = 107,
    CLR_ORDER_PANEL = 108,
    CLR_ONECLICK_BACK = 109,
    CLR_ORDER_3 = 110,
    CLR_ORDER_4 = 111,
    CLR_ORDER_TEXT = 112,
    CLR_ONECLICK_TEXT = 114,
    CLR_ORDER_5 = 117,
    CLR_ORDER_6 = 118,
    CLR_ORDER_7 = 120,
    CLR_ORDER_8 = 121,
    CLR_SLTP_BACK = 122,
    CLR_SLTP_2 = 124,
    CLR_SLTP_3 = 126,
    CLR_CLOSE_BACK = 131,
    CLR_CLOSE_2 = 133,
    CLR_CLOSE_3 = 138,
    CLR_ACCOUNT_BACK = 140,
    CLR_ACCOUNT_2 = 141,
    CLR_ACCOUNT_3 = 142,
    CLR_ACCOUNT_4 = 145,
    CLR_ACCOUNT_5 = 146,
    CLR_ACCOUNT_6 = 147,
    CLR_SETTING_BACK = 148,
    CLR_SETTING_2 = 149,
    CLR_SETTING_3 = 151,
    CLR_SETTING_4 = 152,
    CLR_SETTING_5 = 153,
    CLR_SETTING_6 = 154,
    CLR_SETTING_7 = 156,
    CLR_TICK_LIST_BACK = 157,
    CLR_QUICK_TRADE_1 = 158,
    CLR_QUICK_TRADE_2 = 159,
    CLR_QUICK_TRADE_TEXT = 160,
    CLR_QUICK_TRADE_TEXT_2 = 161,
    CLR_UP_2 = 162,
    CLR_DOWN_2 = 163,
    CLR_BORDER = 166,
    CLR_INDENT_1 = 167,
    CLR_DEFSET_1 = 168,
    CLR_DEFSET_2 = 169,
    CLR_DEFSET_3 = 170,
    CLR_DEFSET_4 = 171,
    CLR_UP = 172,
    CLR_DOWN = 173,
    CLR_FLAT = 174,
    CLR_DISCLAIMER_TEXT = 175,
    CLR_DISCLAIMER_BUTTON = 177,
};

class CColorManager {
public:
    static constexpr int kColorCount = 178;
    static constexpr COLORREF kUnset = 0xFFFFFF;

    CColorManager();
    virtual ~CColorManager() = default;

    // Entry `id` of the current skin's block; 0xFFFFFF for an id outside 0..177.
    COLORREF GetColor(int id) const;
    COLORREF GetColor(int id, int skin) const;  // of the block that skin value selects
    COLORREF operator[](int id) const { return GetColor(id); }

    // Rise and fall colours under the user's up/down colour mode (0: 172/173,
    // otherwise swapped).
    COLORREF GetUpColor(int mode) const;
    COLORREF GetDownColor(int mode) const;
    // Rewrites ids 162, 163, 172, 173 of both blocks: bright pair when flag != 0.
    void SetBrightUpDownColors(int flag);
    // The pair the themes apply: the deeper one in both, as the bright green
    // reads 2.7:1 on white and under the quote list's white prices.
    void ApplyReadableUpDownColors() { SetBrightUpDownColors(0); }

    // Colour of the i-th (zero-based) indicator line without its own colour.
    COLORREF GetIndicatorLineColor(int index) const;

    // Path of the skin bitmap of a kind for the current skin, under
    // res/img/skin/ of the installation ("<resource id>.png"); "" for kind 13,
    // negative kinds and kinds above 22. The drawing layer loads and caches the
    // picture; an absent file draws nothing.
    QString GetSkinBitmapPath(int kind) const;
    static int SkinBitmapResourceId(int kind, int skin);  // 0 when none

    int m_nSkin = 0;  // 1 light; every other value dark

private:
    std::array<COLORREF, kColorCount> m_dark{};
    std::array<COLORREF, kColorCount> m_light{};
};

// The singleton, created on first use.
CColorManager* GetColorManager();
void DestroyColorManager();  // tests and shut-down
