#pragma once
// CTitleWnd: the band at the top of a chart view. Five drop-down push
// buttons (product, period, chart style, indicators, price lines), the image
// buttons of the view's mode, the link button and two indent buttons at the
// right edge; what does not fit goes into an overflow menu. Clicks become
// calls on the view (IChartViewLink) and its chart panes. The push buttons'
// notices go to the view, which routes them back to the menus here.
// UI thread only.

#include "chart/kline/kline_view_links.h"
#include "chart/kline/product_block_lists.h"
#include "platform/window_message.h"
#include "ui/virtual/virtual_wnd.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CKLineWnd;
class CPngButtonEx;
class CPopupMenu;
class CVirtualButton;
class CVirtualScreen;
class IChartPageViews;
class IChartViewLink;
class IIntradayChartPane;
class QObject;
struct ChartLineFlags;

// The names of a filled indicator menu's commands (any depth), by id: what
// the view's dynamic indicator commands read after a menu was shown.
void CollectIndicatorNames(const CPopupMenu& menu, std::map<int, QString>& names);

// What the strip does to the view's K-line chart.
class ITitleStripKLine {
public:
    virtual ~ITitleStripKLine() = default;
    virtual void ScrollHalfRight() = 0;
    virtual void ScrollHalfLeft() = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomIn() = 0;
    // A double click at the pane's origin: the cross cursor on or off.
    virtual void DoubleClickOrigin() = 0;
    virtual void SetPeriod(int code, int takeMultiple) = 0;
    virtual int PeriodCode() const = 0;
    virtual bool CrossCursor() const = 0;
};

// What the strip reads of the shell; the default asks the main view.
class ITitleStripShell {
public:
    virtual ~ITitleStripShell() = default;
    // The main view's drawing-tool panel is shown.
    virtual bool DrawingPanelShown() const;
    // The page's tool strip window, or null.
    virtual QObject* ToolsWindow() const;
    virtual ChartLineFlags LineFlags() const;
    // The formulas the time-sharing (1) or tick (2) chart offers beside the
    // user formulas (the process-wide lists); nullopt: all.
    virtual std::optional<QStringList> FormulaNames(int mode) const;
};

class CTitleWnd : public CVirtualWnd, public CVirtualButtonEventHandler, public IKLineTitleStrip {
public:
    // Push buttons' control ids.
    static constexpr int kIdOverflow = 5100, kIdIndicator = 5101, kIdLink = 5102, kIdProduct = 5103,
                         kIdStyle = 5104, kIdPeriod = 5105, kIdPriceLine = 5106, kIdIndentLeft = 5200,
                         kIdIndentRight = 5201;
    // Their notices to the view.
    static constexpr uint32_t kMsgOverflow = platform::WM_USER + 910, kMsgLink = platform::WM_USER + 911,
                              kMsgIndicator = platform::WM_USER + 912, kMsgProduct = platform::WM_USER + 913,
                              kMsgStyle = platform::WM_USER + 914, kMsgPeriod = platform::WM_USER + 915,
                              kMsgPriceLine = platform::WM_USER + 916, kMsgIndentLeft = platform::WM_USER + 920,
                              kMsgIndentRight = platform::WM_USER + 921;
    // Commands the strip posts to the view.
    static constexpr int kCmdDrawPalette = 33442, kCmdCustomPeriod = 32899;
    // Mode-button and period-item ids.
    static constexpr int kItemTimeSharing = 12, kItemTick = 13, kItemCustom = 14;
    static constexpr int kBtnScrollRight = 15, kBtnScrollLeft = 16, kBtnZoomOut = 17, kBtnZoomIn = 18,
                         kBtnKLineCross = 21, kBtnDrawTool = 26, kBtnFenShiCross = 27, kBtnTickRight = 28,
                         kBtnTickLeft = 29, kBtnTickZoomOut = 30, kBtnTickZoomIn = 31, kBtnTickCross = 34,
                         kBtnRightSpace = 36, kBtnIndentLeft = 37, kBtnIndentRight = 38;
    static constexpr int kLinkItem = 25;  // the overflow menu's link item, less one
    static constexpr int kStripHeight = 24;
    static constexpr int kModeButtonWidth = 24, kModeButtonHeight = 20;
    // Left x of the five drop-down buttons, in creation order, and the
    // widths of the four after the product's: a caption wider than its
    // button widens it and moves the ones after it right.
    static constexpr std::array<int, 5> kPushLeft = {3, 135, 198, 274, 337};
    static constexpr std::array<int, 4> kPushIds = {kIdPeriod, kIdStyle, kIdIndicator, kIdPriceLine};
    static constexpr std::array<int, 4> kPushWidth = {60, 73, 60, 60};
    // Menus of the language tables.
    static constexpr int kMenuKLine = 105, kMenuTick = 183, kMenuPriceLines = 116;
    // The indicator popup's position in the first popup of 105 and of the
    // intraday charts' menus (183, 184); the view's context menus share it.
    static constexpr int kIndicatorPopupKLine = 10, kIndicatorPopupIntraday = 5;
    static constexpr int kPriceBid = 40012, kPriceAsk = 40013, kPriceTrade = 40023, kPricePosition = 40014,
                         kPriceAverage = 40015, kPricePending = 40016, kPriceDeleteAll = 40017;
    static constexpr int kDefaultStyleCommand = 33471;

    CTitleWnd();
    ~CTitleWnd() override;

    // --- virtual window ---
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    void OnButtonClicked(int id) override;

    // --- links, set by the view right after Create; none owned ---
    void SetView(IChartViewLink* view) { m_pView = view; }
    void SetKLineChart(CKLineWnd* chart);
    void SetKLineChart(ITitleStripKLine* chart);
    void SetIntradayPanes(IIntradayChartPane* fenShi, IIntradayChartPane* tick);
    // Null: the main view's.
    void SetShell(const ITitleStripShell* shell);
    // The page's chart views a chosen product goes to; null: the main view's.
    void SetPageViews(IChartPageViews* views) { m_pPageViews = views; }

    // --- layout ---
    int GetHiddenCount() const;
    void LayoutButtons();
    void ShowKLineButtons();
    void ShowFenShiButtons();
    void ShowTickButtons();
    void UpdatePressedStates();
    void UpdateButtons() override;
    void RecalcLayout();
    void UpdateLang();
    void ApplySkin();
    // Screen rectangle of the link button; empty without its window.
    QRect GetLinkButtonRect() const;
    // The product button's text, elided to the button.
    void SetProductText(const QString& name);

    // --- product selector ---
    // Creates the configured blocks that are missing.
    void FillBlockList();
    // Rebuilds every block's products, then shows the view's product.
    void BuildProductLists();
    // Rebuilds the lists and the menu; unless rebuildOnly, opens the menu
    // under the product button and shows the chosen product.
    void ShowProductMenu(bool rebuildOnly);
    // Makes the product current and shows its name (unchanged when no
    // block or the dictionary names it).
    void SetProductText(int32_t codeId);
    // The product menu as it would open now (lists rebuilt).
    std::unique_ptr<CPopupMenu> BuildProductMenu();
    // A product chosen in the menu: this view, the other linked chart views
    // and the main view's product passing when this view is linked.
    void ChooseProduct(int32_t codeId);
    const ProductBlockLists& ProductBlocks() const { return m_blocks; }
    int32_t CurrentProductId() const { return m_nProductId; }
    int32_t PreviousProductId() const { return m_nPrevProductId; }

    // --- menus ---
    void ShowPeriodMenu(bool textOnly);
    void UpdateModeText();
    void UpdatePeriodText(int periodCode, int multiple) override;
    void RestorePeriodText();
    void ApplyMinuteType(int item);
    void ShowChartStyleMenu(bool textOnly);
    void SetChartStyleText(int style) override;
    void ShowPriceLineMenu();
    void ShowIndicatorMenu();

    // The menus as they would open now (tests, benchmarks); the period menu
    // stores the period texts as it is built.
    std::unique_ptr<CPopupMenu> BuildOverflowMenu() const;
    std::unique_ptr<CPopupMenu> BuildPeriodMenu();
    std::unique_ptr<CPopupMenu> BuildChartStyleMenu() const;
    // Null without a view or template.
    std::unique_ptr<CPopupMenu> BuildPriceLineMenu() const;
    std::unique_ptr<CPopupMenu> BuildIndicatorMenu() const;
    // A template's indicator popup filled for the mode (0 K-line, 1
    // time-sharing, 2 tick chart) by the shell's builders.
    void FillIndicatorMenu(CPopupMenu& popup, int mode) const;

    // --- state the view and tests read ---
    CPngButtonEx* Button(int controlId) const;
    // The mode's buttons in strip order (0 K-line, 1 time-sharing, 2 tick).
    std::vector<CVirtualButton*> ModeButtons(int mode) const;
    int HiddenCount() const { return m_nHidden; }
    int PeriodItem() const;
    int PreviousPeriodItem() const;
    int StyleCommand() const;
    const std::map<int, QString>& PeriodTexts() const { return m_periodTexts; }
    // The period table: item 1..11 to the K-line period code; 0 when none.
    static int PeriodCodeOfItem(int item);
    static int PeriodItemOfCode(int code);

private:
    struct ModeButton;
    class NoticeSink;

    void CreatePushButtons();
    void CreateModeButtons();
    void AddModeButton(int mode, int id, int fallbackBitmap, int captionText);
    void ShowModeButtons(int mode);
    void TrackOverflowMenu();
    void ForwardNotice(uint32_t message, int wParam);
    int Mode() const;
    QString PeriodItemText(int item, const QString& minute) const;
    QString CustomPeriodText(const QString& start, int code, bool restoring) const;
    void SetPushText(int controlId, const QString& text);
    // The drop-down's width for its caption; the shown ones' left edges
    // for the mode, then where the mode buttons start.
    int PushWidth(int controlId) const;
    int PushLefts(int mode, std::array<int, 4>& lefts) const;
    QPoint MenuPointUnder(int controlId) const;
    const ITitleStripShell& Shell() const;
    IChartPageViews& PageViews() const;

    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nHidden = 0;
    IChartViewLink* m_pView = nullptr;
    ITitleStripKLine* m_pKLine = nullptr;
    std::unique_ptr<ITitleStripKLine> m_ownKLine;
    IIntradayChartPane* m_pFenShi = nullptr;
    IIntradayChartPane* m_pTick = nullptr;
    const ITitleStripShell* m_pShell = nullptr;
    std::array<std::vector<std::unique_ptr<ModeButton>>, 3> m_modeButtons;
    std::map<int, QPointer<CPngButtonEx>> m_buttons;  // children of the host
    std::map<int, QImage> m_menuBitmaps;
    std::unique_ptr<NoticeSink> m_sink;
    QFont m_font;
    std::map<int, QString> m_periodTexts;
    int m_nLastPeriodCode = 16;
    int m_nLastMultiple = 0;
    QString m_strProductName;
    IChartPageViews* m_pPageViews = nullptr;
    ProductBlockLists m_blocks;
    int32_t m_nProductId = -1;
    int32_t m_nPrevProductId = -1;
    QRect m_productButtonRect;  // screen, as the last menu opened
};
