#pragma once
// CMarketWnd: the market information panel of the chart side panel: the
// product kind's quote fields (last price, average, change, reference,
// ratio, open, high, low, volumes, amount and a few kind figures) as label
// and value in two columns of 20-pixel rows. Kind 1 shows 14 fields, kind 2
// 12, kind 3 11, kinds 4 and 8 eight, any other kind none. A data notice
// repaints only the cells whose text or colour changed. A windowless pane
// driven by its host; UI thread only.

#include "chart/intraday/tick_list_paint.h"
#include "data/quote_store.h"
#include "platform/colorref.h"
#include "ui/virtual/virtual_wnd.h"

#include <QString>

#include <cstdint>
#include <vector>

struct MarketField {
    QString label;
    QString value;
    COLORREF colour = 0;
    bool operator==(const MarketField&) const = default;
};

class CMarketWnd : public CVirtualWnd {
public:
    static constexpr int kRowHeight = 20;
    static constexpr uint32_t kHourSeconds = 3600;

    // How a field shows its number.
    enum class Rule { Price, Change, Reference, Ratio, Volume, Amount, Fixed2, Fixed2Percent, Fixed2Times100, Fixed1 };
    struct FieldSpec {
        int textId;
        Rule rule;
        int index;  // float index of the quote's number block
    };
    // The fields of a product kind, in order; empty for other kinds.
    static const std::vector<FieldSpec>& FieldsOfKind(int kind);

    CMarketWnd();
    ~CMarketWnd() override;

    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return false; }
    bool OnSetCursor(int, int) override { return false; }

    void Refresh();
    void SetProduct(int32_t codeId);
    // A data notice: codeId -1 or the shown product reloads; a held quote
    // time on a whole hour (0 too) asks the server again.
    void UpdateData(int32_t codeId, bool newRequest);
    // 20 per line of two fields; 0 without a product or a dictionary entry.
    int GetPanelHeight() const;

    bool LoadQuote(bool newRequest);
    void LoadFields();
    COLORREF GetCompareColor(float value, float reference) const;
    // The cell of list position k, in pane coordinates.
    paint::Rect CellRect(int k) const;

    // --- state the side panel, the tests and the tools read ---
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bActive = false;
    bool m_bProductSet = false;
    int32_t m_nCodeId = 0;
    int m_nPriceDigits = 3;
    MarketInfo m_quote;
    uint32_t m_nRequestId = 0;
    std::vector<MarketField> m_fields;

private:
    void Redraw();
    MarketField MakeField(const FieldSpec& spec, int digits) const;

    tick_list::TickListText m_text;
};
