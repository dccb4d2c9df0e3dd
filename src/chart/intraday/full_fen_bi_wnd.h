#pragma once
// CFullFenBiWnd: the full-window tick list of one product, its ticks laid
// out newspaper-style in column groups (time, price, volume). A page is
// anchored at a tick key and runs backward or forward from it, as the tick
// chart's window does; the buttons and PageUp/PageDown turn pages, and a
// check box with two edits bounds the volume of the ticks shown. Live (the
// anchor -1) it follows new ticks; paged it stays put until it reaches the
// newest tick again. It holds at most one tick request and no quote
// subscription. UI thread only.

#include "chart/intraday/tick_list_paint.h"
#include "chart/kline/chart_view_panes.h"
#include "data/tick_store.h"
#include "ui/virtual/virtual_controls.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class CSkinEdit;

class CFullFenBiWnd : public IFullTickListPane, public CVirtualButtonEventHandler {
public:
    static constexpr int kTitleHeight = 40;
    static constexpr int kHeaderBottom = 60;
    static constexpr int kRowHeight = 20;
    static constexpr int kGroupGap = 12;
    static constexpr int kMinTitleWidth = 230;
    static constexpr uint32_t kReloadTimer = 0;
    static constexpr int kReloadMs = 500;
    static constexpr uint32_t kFilterCheckId = 33685;
    static constexpr uint32_t kMinEditId = 33682;
    static constexpr uint32_t kMaxEditId = 33683;
    static constexpr COLORREF kGridColour = 0x474747;

    CFullFenBiWnd();
    ~CFullFenBiWnd() override;

    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return true; }
    bool OnSetCursor(int, int) override { return false; }
    void OnLButtonDblClk(int x, int y) override;
    void OnKeyDown(uint32_t key) override;
    void OnTimer(uint32_t localId) override;
    bool OnCmdMsg(uint32_t controlId, int code) override;
    void OnButtonClicked(int id) override;

    void SetActive(bool active) override;
    void SetProduct(int32_t codeId) override;
    void UpdateData(int32_t codeId, bool newRequest) override;
    void ResetFilter() override;
    void UpdateLang() override;
    bool IsOwnEdit(const QObject* widget) const override;
    // What a double click and Esc do, given by the owner; none does nothing.
    void SetFullListToggle(std::function<void()> toggle) { m_toggleFullList = std::move(toggle); }

    void OnFilterCheck();
    // pass 0 for every caller, 1 for its own refill from the far end.
    bool LoadPage(int pass, bool newRequest);
    bool SetAnchor(int32_t key, bool forward);
    void NewerPage();
    void OlderPage();
    void ApplyFilter();
    static bool IsVolumeText(const QString& text);
    void LayoutColumns();
    int GetGroupCount() const;
    int GetRowsPerGroup() const;
    int GetTicksPerPage() const { return GetRowsPerGroup() * GetGroupCount(); }
    QPoint GetCellOrigin(int index) const;

    // --- state the tests and the tools read ---
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bActive = false;
    bool m_bProductSet = false;
    int32_t m_nCodeId = 0;
    int m_nPriceDigits = 3;
    float m_fMinVolume = 0.0f;
    float m_fMaxVolume = 0.0f;
    int32_t m_nReferenceKey = -1;
    int32_t m_nAnchorId = -1;
    bool m_bAnchorExclusive = false;
    bool m_bAnchorForward = false;
    int32_t m_nSavedAnchorId = -1;
    bool m_bSavedAnchorExclusive = false;
    DetailBuffer m_ticks;  // windowStart the first shown tick, count the shown ones (-1 none)
    bool m_bOlderTick = false;
    uint32_t m_nRequestId = 0;
    bool m_bReloadPending = false;
    int m_nTitleWidth = kMinTitleWidth;
    int m_nShift = 0;
    QString m_strTitle;
    std::array<CVirtualButton, 3> m_buttons;
    QPointer<QCheckBox> m_pFilterCheck;
    QPointer<CSkinEdit> m_pMinEdit;
    QPointer<CSkinEdit> m_pMaxEdit;
    struct Columns {
        int timeX = 6, priceX = 77, volumeX = 148;
        int timeWidth = 71, priceWidth = 71, volumeWidth = 100;
        int groupWidth = 248;
    } m_columns;

    int32_t KeyAt(int index) const { return m_ticks.items[index].fromQuote; }

private:
    void DrawBackground(paint::Dc* dc);
    void DrawGrid(paint::Dc* dc);
    void DrawHeader(paint::Dc* dc);
    void DrawRows(paint::Dc* dc);
    void PlaceControls();
    void StyleControls();
    void CancelRequest();
    void Redraw();
    bool FailLoad();

    tick_list::TickArrows m_arrows;
    tick_list::TickListText m_text;
    std::function<void()> m_toggleFullList;
};
