#pragma once
// CFenbiView: the tick-list page of the workspace (page kind 12). A child
// window of the main view that owns a virtual-window host with three panes:
// the quick-trade panel over the small tick list, and the full tick list,
// which replaces both while the page is switched to its full-list mode (and
// maximised in the workspace). It passes products, activation, data notices
// and keys on to its panes. UI thread only.

#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/quick_trade_wnd.h"
#include "chart/kline/host_key_relay.h"
#include "shell/business_views.h"
#include "ui/controls/png_button.h"
#include "ui/virtual/virtual_screen.h"
#include "ui/virtual/virtual_wnd.h"

#include <QPointer>

#include <array>
#include <cstdint>

class CFenbiView : public ITickListWnd, public CVirtualSplitterWndEventHandler {
public:
    static constexpr int kRecordSize = 136;
    static constexpr int kPanelHeight = 230, kPanelHeightWithExpiry = 250;
    static constexpr int kCollapseButtonId = 1001;
    static constexpr uint32_t kCollapseMessage = platform::WM_USER + 101;
    static constexpr uint32_t kToggleMessage = platform::WM_USER + 100;
    static constexpr int kModeFull = 3, kModeSmall = 4;

    explicit CFenbiView(CSeparateBar* parentNode = nullptr);
    ~CFenbiView() override;

    // Registers the view for page kind 12 in place of the shell's stand-in.
    static void Register();

    int GetType() override { return BusinessWindowType::TickListView; }
    PageParamPtr GetPageParam() override;
    void SetPageParam(const PageParam* record) override;
    int CanRefresh() override;
    void UpdateSkin() override;
    int Size() override { return kRecordSize + 1; }
    void Layout() override;
    // The quick-trade panel's lots and slippage edits and the full list's
    // volume bounds keep what is typed into them.
    bool KeepsKey(QObject* receiver) override;

    void SetProduct(int32_t codeId) override;
    int32_t ShownCode() const override { return m_nCodeId; }
    // As SetProduct, keeping the market key, then shows the small list.
    void SetProductWithKey(int32_t codeId, uint32_t marketKey);

    void RecalcLayout();
    void ToggleFullList();
    void SetMode(int mode);
    int Mode() const { return m_nMode; }
    int OnDataUpdate(int notice, platform::LPARAM id);
    void OnKeyDown(uint32_t key);
    int OnCollapseButton();
    void OnSplitterMoved(int id) override;

    CVirtualScreen* Host() const { return m_pHost; }
    CFullFenBiWnd& FullList() { return m_fullList; }
    CTradeWndEx& TradePanel() { return m_tradePanel; }
    CFenBiWnd& SmallList() { return m_smallList; }
    CPngButtonEx* CollapseButton() const { return m_pCollapse; }

    // --- state the tests and the tools read ---
    int32_t m_nCodeId = 0;
    int m_bExpiry = 0;
    std::array<uint8_t, 4> m_marketKey{};
    int m_nMode = kModeFull;
    // The collapsed flag is the layout node's (m_bCollapsed).
    bool m_bCaptionStrip = true;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Build();
    void RegisterObservers();
    void UnregisterObservers();
    // Expiry flag: the trade store knows the product and its symbol is a contract.
    bool ComputeExpiry() const;
    void ApplyProduct(int32_t codeId);
    // The workspace restores or maximises the page by its maximised state.
    void AskMaximizeOrRestore();
    // Esc and the keys the host does not pass on: to the focus pane.
    bool ForwardKey(int qtKey);
    bool DataEnabled() const;

    // The panes outlive the host, which holds pointers to them.
    CFullFenBiWnd m_fullList;
    CTradeWndEx m_tradePanel;
    CFenBiWnd m_smallList;
    QPointer<CVirtualScreen> m_pHost;
    QPointer<CPngButtonEx> m_pCollapse;
    bool m_bBuilt = false;
    HostKeyRelay m_keys;
};
