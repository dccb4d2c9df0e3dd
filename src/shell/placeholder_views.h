#pragma once
// Stand-ins for the panes whose views come with later subsystems: the quote
// list, the chart view, the tick list and the chart tool strip. Each keeps
// and returns its page parameter as the real view would (so pages, view
// switches and stored layouts work before the views exist), keeps a chart's
// product and mode, and paints its kind and product in the view background.

#include "shell/business_views.h"

#include <QPointer>

#include <vector>

class PlaceholderQuoteList : public IQuoteListWnd {
public:
    static constexpr int kRecordSize = 104;
    using IQuoteListWnd::IQuoteListWnd;

    PageParamPtr GetPageParam() override;
    void SetPageParam(const PageParam* record) override;
    int Size() override { return kRecordSize + 1; }
    void SetShowType(int type) override
    {
        m_nShowType = type;
        update();
    }
    void SelectInitialList() override;
    bool GetSelectedProduct(SymbolInfo& out) override;
    QuoteListDescriptor GetCurrentList() override { return m_list; }
    uint32_t GetCurrentListId() override;
    void SelectProduct(int32_t codeId) override;

    int m_nShowType = 1;
    int32_t m_nSelected = 0;
    int m_nRefreshes = 0;         // msg::QuoteListRefresh and notices 1 and 17 received
    std::vector<int> m_commands;  // commands received, in order
    QuoteListDescriptor m_list;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void PaintView(QPainter& painter) override;

private:
    std::vector<uint8_t> m_part = std::vector<uint8_t>(kRecordSize - PageParam::kHeaderSize, 0);
};

class PlaceholderChartView : public IChartViewWnd {
public:
    static constexpr int kStatesSize = 12;  // three empty chart states
    using IChartViewWnd::IChartViewWnd;

    PageParamPtr GetPageParam() override;
    void SetPageParam(const PageParam* record) override;
    int Size() override { return ChartPageParam::kFixedSize + static_cast<int>(m_states.size()) + 1; }
    int Mode() const override { return m_nMode; }
    int PreviousMode() const override { return m_nPreviousMode; }
    int32_t ShownCode() const override { return m_nCode; }
    uint32_t ShownMarketKey() const override { return m_nMarket; }
    void SetProduct(int32_t codeId, uint32_t marketKey, int mode, bool keepDrawings) override;
    void InitProduct(int32_t codeId, uint32_t marketKey, int flag) override;
    void SwitchMode(int mode) override;
    int GetPaneCount() override { return 1; }
    void SelectProduct(int32_t codeId, uint32_t listId) override;
    void SetBidPriceLine(bool show) override { m_bBidLine = show; }
    void SetAskPriceLine(bool show) override { m_bAskLine = show; }
    void SetAveragePriceLine() override;
    void SetPendingOrderLines() override;
    void SetShowTradeLines(bool show) override { m_bTradeLines = show; }
    void OnTradeEvent(uint32_t id, int kind, int action, int32_t codeId) override;
    void Rebuild(int32_t codeId) override;
    void SetRightSpace(bool on) override { m_bRightSpace = on; }
    bool IndicatorsCurrent() const override { return true; }
    void ComputeIndicators() override {}
    void SetPeriod(int periodCode, int flag) override
    {
        m_nPeriod = periodCode;
        (void)flag;
    }
    int Period() const override { return m_nPeriod; }
    void Redraw() override { update(); }
    void UpdateModeText() override { update(); }
    void HideDrawingToolPopup() override {}

    int32_t m_nCode = 0;
    uint32_t m_nMarket = 0;
    int m_nMode = 0;
    int m_nPreviousMode = 0;
    int m_nPeriod = 0;
    bool m_bBidLine = false;
    bool m_bAskLine = false;
    bool m_bRightSpace = false;
    bool m_bTradeLines = false;
    bool m_bAverageLine = false;
    bool m_bPendingLines = false;
    int m_nTradeEvents = 0;   // trade-line changes received
    int m_nRebuilds = 0;      // trade-line rebuilds
    int m_nTradeNotices = 0;  // notices 38 received
    int m_nDataNotices = 0;   // notices 30 received

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void PaintView(QPainter& painter) override;

private:
    void KeepLinkedMapInStep();
    std::vector<uint8_t> m_fixed;  // bytes 24..124 of the last record taken
    std::vector<uint8_t> m_states = std::vector<uint8_t>(kStatesSize, 0);
};

class PlaceholderTickList : public ITickListWnd {
public:
    static constexpr int kRecordSize = 136;
    using ITickListWnd::ITickListWnd;

    PageParamPtr GetPageParam() override;
    void SetPageParam(const PageParam* record) override;
    int Size() override { return kRecordSize + 1; }
    void SetProduct(int32_t codeId) override;
    int32_t ShownCode() const override { return m_nCode; }

    int32_t m_nCode = 0;

protected:
    void PaintView(QPainter& painter) override;
};

// The chart tool strip's stand-in: a 3-pixel band above the chart area
// with an empty, hidden strip window placed over its top edge.
class PlaceholderToolsView : public IToolStripWnd {
public:
    static constexpr int kStripHeight = 24;
    explicit PlaceholderToolsView(CSeparateBar* parentNode = nullptr);
    ~PlaceholderToolsView() override;
    QWidget* StripWindow() const override { return m_pStrip; }
    void PlaceStrip(const QRect& screenRect) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QPointer<QWidget> m_pStrip;
};

// Registers the four placeholders for their kinds (1, 2, 12, 13).
void RegisterPlaceholderViews();
