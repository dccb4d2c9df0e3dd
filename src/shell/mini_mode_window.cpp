/*
 * Runs the frameless mini window: a title band, account summary rows, a quote grid and a product
 * chooser button, shown in place of the main window. After construction OnInitDialog must run once
 * to subscribe to the stores and create the children. Store notices then come through
 * OnWindowMessage to OnDataUpdate, which refreshes the grid or recomputes m_summary, and
 * paintEvent draws from that. Mouse events and two timers share m_dock and hand the geometry to
 * the functions of mini_mode_docking.h. Calls that reach the rest of the program go through
 * IMiniModeCalls, which can be replaced.
 */
#include "shell/mini_mode_window.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/id_timers.h"
#include "platform/notice_codes.h"
#include "platform/paint/dc.h"
#include "shell/mini_product_dialog.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"
#include "ui/controls/png_button.h"
#include "ui/grid/trade_grid_setup.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace {

// Colours by role, entries of the current skin's colour table.
constexpr int kColorTitleBand = CLR_TITLE_BACK;
constexpr int kColorBody = CLR_PANEL_BACK;
constexpr int kColorFrame = CLR_BORDER;
constexpr int kColorGridArea = CLR_GRID_BACK;
constexpr int kColorBandOdd = CLR_GRID_ROW_BACK;
constexpr int kColorBandEven = CLR_PANEL_HEAD_BACK;
constexpr int kColorLabel = CLR_ACCOUNT_2;
constexpr int kColorValue = CLR_PANEL_TEXT;
constexpr int kColorChooserBack = CLR_BAR_BACK;
constexpr int kColorChooserText = CLR_BAR_TEXT;
constexpr COLORREF kMaskedColor = 0x999999;
const QString kMasked = QStringLiteral("******");

constexpr int kTextChooser = 64100;
// Indexed by MiniSummaryRow, so the order must follow that enum. A row added there without an id
// here would silently get text id 0.
constexpr int kLabelTexts[kMiniSummaryRows] = {16018, 16021, 16024, 46156, 16036, 16030, 16033, 46159};
// Row n covers y from 33 + 24n to 57 + 24n, just below the line under the title band; row 2 is 81
// to 105. The buttons beside the first three rows are placed in Layout with fixed numbers that
// follow these.
constexpr int kRowTop = 33, kRowHeight = 24, kLabelLeft = 8, kValueLeft = 93;
constexpr int kCollapsedRows = 3;

constexpr int kPicMiniLogo = 6, kPicMiniLogoWhite = 7;
constexpr int kTextMainTitle = 3, kTextMiniTitle = 9;
constexpr int kSwitchLogoShown = 3;

// Images, white skin then dark skin.
constexpr int kImgClose[2] = {651, 658}, kImgMinimize[2] = {650, 648}, kImgBack[2] = {652, 5642},
              kImgTradePanel[2] = {688, 687}, kImgExpand[2] = {655, 660};
// These pictures are set with differing state counts (3 for the hidden and 4 for the others), so a
// picture and its count have to be changed together.
constexpr int kImgFiguresShown = 654, kImgFiguresHidden = 662, kImgFiguresDark = 659, kImgCollapsed = 656;
constexpr int kImgDemo[2] = {699, 698}, kImgReal[2] = {653, 657};

// The window constructed last. Its destructor clears the pointer, so Instance() is null before the
// first window and after the last one set here is gone.
CDlgMiniMode* g_instance = nullptr;
bool g_firstShow = true;
// Not owned: whoever sets it keeps the object alive until it is replaced or set back to null.
IMiniModeCalls* g_calls = nullptr;

QFont MiniFont(int height, int weight) { return FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), height, weight)); }

// Looked up at each use and not cached, so a repaint after a change of skin picks up the new
// table.
COLORREF Color(int id) { return GetColorManager()->GetColor(id); }

}  // namespace

// Null while no main frame service is registered, so callers check the result before using it.
QWidget* IMiniModeCalls::MainWindow()
{
    IMainFrameService* frame = GetAppServices().mainFrame;
    return frame ? frame->MainWindow() : nullptr;
}

bool IMiniModeCalls::HubExists() { return TradingModule().hub != nullptr; }

// Without handlers there is nobody to refuse, so the switch counts as accepted.
bool IMiniModeCalls::SwitchHubMiniMode(bool on)
{
    HubSmallHandlers* handlers = TradingModule().smallHandlers;
    return !handlers || handlers->SwitchMiniMode(on ? 1 : 0);
}

void IMiniModeCalls::CloseMainFrame()
{
    if (QWidget* main = MainWindow())
        main->close();
}

void IMiniModeCalls::SwitchDemoToReal()
{
    if (HubAccountLinking* linking = AccountLinking())
        linking->switchdemo2real();
}

void IMiniModeCalls::OpenAccountMenuLink(const QString& caption)
{
    if (AccountWebPages* pages = AccountPages())
        pages->OpenAccountMenuLink(caption);
}

// The leading :: picks the free function; without it the member would call itself without end. The
// same holds for the forwarding members below.
void IMiniModeCalls::DockTradePanel() { ::DockTradePanel(); }

void IMiniModeCalls::RunProductChooser(QWidget* parent)
{
    CDlgMiniProduct chooser(parent);
    chooser.DoModal();
}

void IMiniModeCalls::OpenOrderDialog(int32_t codeId, int side) { ::OpenOrderDialog(codeId, side, 0); }

void IMiniModeCalls::ShowProductSpecification(int32_t codeId) { ::ShowProductSpecification(codeId); }

void IMiniModeCalls::RefreshTradeViews() { ::RefreshTradeViews(); }

// Falls back to the built-in calls when none are set, so the result is never null.
IMiniModeCalls* GetMiniModeCalls()
{
    static IMiniModeCalls defaults;
    return g_calls ? g_calls : &defaults;
}

void SetMiniModeCalls(IMiniModeCalls* calls) { g_calls = calls; }

// The owner is kept for centring only and is not made the Qt parent, so it neither deletes this
// window nor hides it along with itself.
CDlgMiniMode::CDlgMiniMode(QWidget* owner)
    : MessageWindow<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner)
{
    setObjectName(QStringLiteral("miniMode"));
    // Qt does not clear the background with this attribute, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Moves without a pressed button must arrive too: they set the sizing cursors and wake a
    // docked window.
    setMouseTracking(true);
    m_titleFont = MiniFont(12, 700);
    m_labelFont = MiniFont(13, 400);
    m_valueFont = MiniFont(12, 700);
    m_gridFont = MiniFont(12, 400);
    m_timers = std::make_unique<platform::IdTimers>([this](int id) { OnTimer(id); });
    if (CClientConfig* config = GetClientConfig())
        m_bLogoShown = config->ReadFeatureSwitch(kSwitchLogoShown);
    // The skin is not applied yet; ApplyMiniModeSkin loads the logo again to match it.
    LoadLogo(true);
    m_dock.taskBarHeight = MiniTaskBarHeight(ScreenGeometry().height(), AvailableGeometry().height());
    g_instance = this;
}

CDlgMiniMode::~CDlgMiniMode()
{
    // The flag is this window's: a window gone is not shown.
    GetState()->m_nMiniModeShown = 0;
    if (m_quoteGrid)
        m_quoteGrid->ReleaseSubscriptions();
    // A newer window may have taken the pointer over; that one has to stay reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

CDlgMiniMode* CDlgMiniMode::Instance() { return g_instance; }

void CDlgMiniMode::ResetFirstShowForTesting() { g_firstShow = true; }

// Subscribes first, then builds the children, then applies skin and layout, which work on whatever
// children exist. A child that cannot be created is left out and the window goes on without it, so
// the result is true in each case.
bool CDlgMiniMode::OnInitDialog()
{
    GetConfig()->AddObserver(this);
    GetUserUsageHabit()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    GetTradeData()->AddObserver(this);
    CData* data = GetData();
    data->MarketData().AddObserver(this);
    data->ZiXuan().AddObserver(this);
    data->Dict().AddObserver(this);
    GetState()->AddObserver(this);
    data->AddObserver(this);

    LoadIcon();
    CUserUsageHabit* habit = GetUserUsageHabit();
    habit->LoadRiskNoticeNoShowAgain();
    GetColorManager()->ApplyReadableUpDownColors();

    m_grid = new CtrlDll::CGridCtrl2;
    // On failure m_grid goes back to null and m_quoteGrid is never made; the code that uses them
    // tests both pointers.
    if (!m_grid->Create(QRect(), this, kGridId)) {
        delete m_grid;
        m_grid = nullptr;
    } else {
        m_grid->setObjectName(QStringLiteral("MiniAccount"));
        m_grid->setFont(m_gridFont);
        // The grid would otherwise keep its key and enter events to itself; eventFilter needs them
        // for Enter, Escape and docking.
        m_grid->installEventFilter(this);
        InitTradeGridHeader(m_grid, 1, 4, 40609);
        m_quoteGrid = std::make_unique<MiniQuoteGrid>(m_grid);
        m_quoteGrid->InitGridStyle();
    }

    // The hidden setting is stored as 0 or 1 and defaults to shown. The copy in m_nAccountHide is
    // kept in step with the member wherever this window reads or changes it.
    m_bFiguresHidden = habit->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 0) != 0;
    habit->m_nAccountHide = m_bFiguresHidden ? 1 : 0;

    const std::pair<int, uint32_t> buttons[] = {{kCloseId, kMsgClose},     {kMinimizeId, kMsgMinimize},
                                                {kBackId, kMsgBack},       {kTradePanelId, kMsgTradePanel},
                                                {kFiguresId, kMsgFigures}, {kSwitchId, kMsgSwitch},
                                                {kExpandId, kMsgExpand},   {kChooserId, kMsgChooser}};
    // Each button posts its own message, which OnWindowMessage handles. One that fails to be
    // created is not entered in m_buttons, so Button() gives null for it and the callers pass over
    // it.
    for (const auto& [id, message] : buttons) {
        auto* button = new CPngButtonEx(this);
        if (!button->Create(QString(), QRect(), this, id, message)) {
            delete button;
            continue;
        }
        button->setObjectName(QStringLiteral("miniButton%1").arg(id));
        button->installEventFilter(this);
        m_buttons[id] = button;
    }
    if (CPngButtonEx* chooser = Button(kChooserId)) {
        chooser->m_crBack = chooser->m_crPressedBack = RGB(218, 231, 239);
        chooser->m_crText = RGB(0x33, 0x33, 0x33);
        // The button holds a pointer to the member, not a font of its own, so m_labelFont must not
        // be moved or replaced by another object while the button is in use.
        chooser->m_pFont = &m_labelFont;
        chooser->setWindowTitle(LoadTextRes(kTextChooser));
    }
    // Comes after the grid and the buttons exist, since it colours them; it also replaces the
    // chooser colours set just above.
    ApplyMiniModeSkin();

    if (CClientConfig* config = GetClientConfig())
        setWindowTitle(config->GetText(kTextMainTitle));
    resize(kWidth, kHeight);
    // A widget that is still hidden gets its resize event only when it is shown, so the children
    // are placed here directly.
    Layout();
    return true;
}

bool CDlgMiniMode::WhiteSkin() const { return GetConfig()->m_nSkin == 1; }

void CDlgMiniMode::LoadIcon()
{
    const QIcon icon(MainIconPath());
    if (!icon.isNull())
        setWindowIcon(icon);
}

void CDlgMiniMode::LoadLogo(bool white)
{
    // The configured picture wins; the installation's own is taken only when no path is
    // configured, not when the configured file is missing.
    QString path = GetClientConfig() ? GetClientConfig()->GetPicPath(white ? kPicMiniLogoWhite : kPicMiniLogo)
                                     : QString();
    if (path.isEmpty())
        path = platform::InstallPath(white ? QStringLiteral("img/mini-logo-white.png")
                                           : QStringLiteral("img/mini-logo.png"));
    m_logo = QImage(path);  // a missing file leaves no logo
}

CPngButtonEx* CDlgMiniMode::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// The picture and state count last set on the button, or 0 and 0 when none was set.
std::pair<int, int> CDlgMiniMode::ButtonImage(int id) const
{
    const auto it = m_buttonImages.find(id);
    return it == m_buttonImages.end() ? std::pair{0, 0} : it->second;
}

void CDlgMiniMode::SetButtonImage(int id, int image, int states)
{
    CPngButtonEx* button = Button(id);
    if (!button)
        return;
    // The picture is also noted in m_buttonImages so that ButtonImage can report it; a button that
    // does not exist is not noted.
    button->m_image.SetImage(image, states, 1, QStringLiteral("png"));
    m_buttonImages[id] = {image, states};
    button->update();
}

void CDlgMiniMode::ApplyButtonImages()
{
    // Index into the image pairs above, 0 for the white skin and 1 for any other.
    const int s = WhiteSkin() ? 0 : 1;
    SetButtonImage(kCloseId, kImgClose[s], 3);
    SetButtonImage(kMinimizeId, kImgMinimize[s], 3);
    SetButtonImage(kBackId, kImgBack[s], 3);
    SetButtonImage(kTradePanelId, kImgTradePanel[s], 3);
    // The dark skin has one picture for both states of the figures button; only the white skin
    // shows by the picture whether the figures are hidden.
    if (s == 1)
        SetButtonImage(kFiguresId, kImgFiguresDark, 4);
    else if (m_bFiguresHidden)
        SetButtonImage(kFiguresId, kImgFiguresHidden, 3);
    else
        SetButtonImage(kFiguresId, kImgFiguresShown, 4);
    SetButtonImage(kSwitchId, GetConfig()->m_bDemo ? kImgDemo[s] : kImgReal[s], 4);
    if (m_bExpanded)
        SetButtonImage(kExpandId, kImgExpand[s], 3);
    else
        SetButtonImage(kExpandId, kImgCollapsed, 4);
    // The title buttons on the title band; the three beside the summary on
    // the band of their row (the first, second and third).
    const std::pair<int, int> backs[] = {{kCloseId, kColorTitleBand},   {kMinimizeId, kColorTitleBand},
                                         {kBackId, kColorTitleBand},    {kTradePanelId, kColorTitleBand},
                                         {kFiguresId, kColorBandOdd},   {kSwitchId, kColorBandEven},
                                         {kExpandId, kColorBandOdd}};
    for (const auto& [id, back] : backs) {
        if (CPngButtonEx* button = Button(id)) {
            // Both backgrounds get the band's colour, so a pressed button does not stand out as a
            // box on the band.
            button->m_crBack = button->m_crPressedBack = Color(back);
            button->update();
        }
    }
}

void CDlgMiniMode::ApplyMiniModeSkin()
{
    ApplyButtonImages();
    LoadLogo(WhiteSkin());
    if (CPngButtonEx* chooser = Button(kChooserId)) {
        chooser->m_crBack = chooser->m_crPressedBack = Color(kColorChooserBack);
        chooser->m_crText = Color(kColorChooserText);
        chooser->update();
    }
    if (m_grid)
        ApplyTradeGridColors(m_grid, false);
    RefreshCustomProductList();
    update();
}

int CDlgMiniMode::GridTop() const
{
    // Collapsed, the grid starts at 33 + 3 * 24 + 2 = 107; with all eight rows it starts at 33 + 8
    // * 24 + 2 = 227.
    const int rows = m_bExpanded ? kMiniSummaryRows : kCollapsedRows;
    return kRowTop + rows * kRowHeight + 2;
}

paint::Rect CDlgMiniMode::RowRect(int row, bool value) const
{
    const int top = kRowTop + row * kRowHeight;
    // The value stops 27 pixels short of the right edge to leave room for the buttons there, which
    // start 23 pixels from it. Long values are cut with an ellipsis when drawn.
    return value ? paint::Rect(kValueLeft, top, width() - 27, top + kRowHeight)
                 : paint::Rect(kLabelLeft, top, kValueLeft, top + kRowHeight);
}

void CDlgMiniMode::Layout()
{
    const int w = width(), h = height();
    // Close, minimise and back together fill x from w - 77 to w - 2 and y from 1 to 26, the area
    // MiniHitTest excludes from the caption. Moving them here means changing it there as well, or
    // part of the title band would drag wrongly.
    const std::pair<int, paint::Rect> places[] = {
        {kCloseId, {w - 27, 1, w - 2, 26}},        {kMinimizeId, {w - 52, 1, w - 27, 26}},
        {kBackId, {w - 77, 1, w - 52, 26}},        {kTradePanelId, {w - 105, 1, w - 80, 26}},
        {kFiguresId, {w - 23, 35, w - 3, 55}},     {kSwitchId, {w - 23, 59, w - 3, 79}},
        {kExpandId, {w - 23, 83, w - 3, 103}},     {kChooserId, {2, h - 31, w - 2, h - 2}}};
    for (const auto& [id, r] : places) {
        if (CPngButtonEx* button = Button(id)) {
            button->setGeometry(r.ToQRect());
            button->show();
        }
    }
    if (m_grid) {
        // Between the summary rows and the 31 pixels at the bottom that hold the chooser. GridTop
        // depends on m_bExpanded, so a change of that flag needs a new Layout.
        m_grid->setGeometry(paint::Rect(2, GridTop(), w - 2, h - 31).ToQRect());
        m_grid->show();
        m_grid->AutoSizeColumns(0, 20);
    }
    update();
}

void CDlgMiniMode::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Paints from back to front: fills, logo or title, frame and lines, then the summary bands and
// last their texts. The grid and the buttons are child widgets and paint themselves on top.
void CDlgMiniMode::paintEvent(QPaintEvent*)
{
    paint::Dc dc(this);
    const int w = width(), h = height();
    dc.FillSolidRect(paint::Rect(1, 1, w - 1, 32), Color(kColorTitleBand));
    dc.FillSolidRect(paint::Rect(0, 32, w, h), Color(kColorBody));
    if (m_bLogoShown) {
        if (!m_logo.isNull())
            dc.DrawImage(5, 5, m_logo);
    } else if (CClientConfig* config = GetClientConfig()) {
        dc.SetBkMode(paint::TRANSPARENT);
        dc.SelectFont(m_titleFont);
        dc.SetTextColor(Color(kColorValue));
        dc.DrawText(config->GetText(kTextMiniTitle), paint::Rect(5, 5, 140, 32),
                    paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS);
    }
    // Drawn after the fills because the body fill reaches the window's outer pixels and would wipe
    // the frame out.
    dc.FrameRect(paint::Rect(0, 0, w, h), Color(kColorFrame));
    const int gridTop = GridTop();
    dc.FillSolidRect(paint::Rect(2, gridTop, w - 2, h - 31), Color(kColorGridArea));
    dc.SelectPen({paint::PenStyle::Solid, 1, Color(kColorFrame)});
    // Under the title band, above the grid (y 106 when collapsed) and above the chooser.
    for (int y : {32, gridTop - 1, h - 30}) {
        dc.MoveTo(1, y);
        dc.LineTo(w - 1, y);
    }
    DrawSummaryBands(dc);
    DrawSummaryTexts(dc);
}

void CDlgMiniMode::DrawSummaryBands(paint::Dc& dc) const
{
    const int rows = m_bExpanded ? kMiniSummaryRows : kCollapsedRows;
    for (int row = 0; row < rows; ++row) {
        const int top = kRowTop + row * kRowHeight;
        // Rows count from 1: the first, third, ... are the odd bands.
        dc.FillSolidRect(paint::Rect(1, top, width() - 1, top + kRowHeight),
                         Color(row % 2 == 0 ? kColorBandOdd : kColorBandEven));
    }
}

void CDlgMiniMode::DrawSummaryTexts(paint::Dc& dc) const
{
    const int rows = m_bExpanded ? kMiniSummaryRows : kCollapsedRows;
    constexpr uint32_t kFormat = paint::DT_SINGLELINE | paint::DT_VCENTER;
    dc.SetBkMode(paint::TRANSPARENT);
    for (int row = 0; row < rows; ++row) {
        dc.SelectFont(m_labelFont);
        dc.SetTextColor(Color(kColorLabel));
        dc.DrawText(LoadTextRes(kLabelTexts[row]), RowRect(row, false), kFormat);
        dc.SelectFont(m_valueFont);
        COLORREF color = Color(kColorValue);
        // Hidden figures lose their colour as well as their digits, since the colour of equity or
        // profit could still tell something about the value. The mask covers the account row too.
        if (m_bFiguresHidden)
            color = kMaskedColor;
        else if (row == kRowEquity)
            color = m_summary.equityColor;
        else if (row == kRowProfit)
            color = m_summary.profitColor;
        dc.SetTextColor(color);
        dc.DrawText(m_bFiguresHidden ? kMasked : m_summary.values[row], RowRect(row, true),
                    kFormat | paint::DT_END_ELLIPSIS);
    }
}

void CDlgMiniMode::RefreshCustomProductList()
{
    // Counted even when there is no grid to refresh.
    ++m_nProductRefreshes;
    if (m_quoteGrid)
        m_quoteGrid->RefreshCustomProductList();
    update();
}

void CDlgMiniMode::NotifySwitchAccount()
{
    // The switch button's picture depends on whether the account is a demo one, which may differ
    // after the switch.
    ApplyButtonImages();
    ++m_nProductRefreshes;
    if (m_quoteGrid)
        m_quoteGrid->NotifySwitchAccount();
    update();
}

void CDlgMiniMode::RefreshAccountInfo()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    // Read again on each refresh because the setting can be changed outside this window.
    m_bFiguresHidden = habit->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 0) != 0;
    habit->m_nAccountHide = m_bFiguresHidden ? 1 : 0;
    const MiniAccountFigures figures = ReadMiniAccountFigures();
    m_summary = ComputeMiniAccountSummary(figures);
    // Uses the same figures as the summary, so sound and display agree, and runs whether or not
    // the figures are hidden. With a warning amount of 500, equity going 520, 498, 497 sounds
    // once, at 498; it must be seen above 500 again before the next sound.
    CheckMarginWarning(figures);
    update();
}

void CDlgMiniMode::OnHideFiguresButton()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    const QString section = QStringLiteral("IndentInfo"), key = QStringLiteral("AccountHide");
    // Toggled from the stored value: the trade panel may have changed it.
    // The new value always differs from the stored one, so it is always
    // written: with a cached copy that lagged behind the file, skipping the
    // write would leave the setting as it was and the button without effect.
    m_bFiguresHidden = habit->ReadInt(section, key, 0) == 0;
    const int value = m_bFiguresHidden ? 1 : 0;
    habit->m_nAccountHide = value;
    // Has to be written before RefreshAccountInfo below, which reads the setting back and would
    // otherwise undo the toggle.
    habit->WriteInt(section, key, value);
    if (WhiteSkin())
        SetButtonImage(kFiguresId, m_bFiguresHidden ? kImgFiguresHidden : kImgFiguresShown,
                       m_bFiguresHidden ? 3 : 4);
    RefreshAccountInfo();
}

void CDlgMiniMode::ToggleSummaryExpanded()
{
    m_bExpanded = !m_bExpanded;
    if (m_bExpanded)
        SetButtonImage(kExpandId, kImgExpand[WhiteSkin() ? 0 : 1], 3);
    else
        SetButtonImage(kExpandId, kImgCollapsed, 4);
    // The summary's height has changed, so the grid is placed anew below it: its top moves between
    // 107 and 227.
    Layout();
}

int CDlgMiniMode::OnDataUpdate(int code, intptr_t lParam)
{
    namespace n = platform::notice;
    switch (code) {
    case n::QuoteChanged:
    case 4:
        // The notice's parameter is handed on as the 32-bit id the grid expects; only the grid
        // shows quotes, so the window itself is not repainted.
        if (m_quoteGrid)
            m_quoteGrid->OnQuoteChanged(static_cast<int32_t>(lParam));
        break;
    case n::BlockProductsChanged:
    case n::BlockListChanged:
    case n::DictionaryRebuilt:
        WriteLog(1, "CDlgMiniMode:OnDataUpdate wParam=%d\n", code);
        [[fallthrough]];
    case n::TimesRedraw:
    case n::TradeSymbolUpdated:
        RefreshCustomProductList();
        update();
        break;
    case n::LanguageChanged:
        // The row labels are loaded at each paint and need only the update below; the chooser
        // keeps its caption, so it must be given the new text.
        if (CPngButtonEx* chooser = Button(kChooserId)) {
            chooser->setWindowTitle(LoadTextRes(kTextChooser));
            chooser->update();
        }
        update();
        break;
    case n::TradeAccountUpdated:
        RefreshAccountInfo();
        break;
    case n::ThemeChanged:
        // The computed summary carries the colours of equity and profit, so a repaint alone would
        // still show those of the old theme.
        RefreshAccountInfo();
        update();
        break;
    default:
        break;
    }
    return 0;
}

void CDlgMiniMode::SetShown(bool shown)
{
    if (shown) {
        ShowWithoutActivating(true);
        raise();
    } else {
        hide();
    }
}

void CDlgMiniMode::ShowWithoutActivating(bool on)
{
    if (!on) {
        hide();
        return;
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
}

void CDlgMiniMode::CentreAtFirstSwitch()
{
    // The flag is shared by the whole process: after the first switch the window stays where the
    // user left it, even if it is created again.
    if (!g_firstShow)
        return;
    g_firstShow = false;
    // An owner with an empty geometry is no use as a reference; the screen's available area takes
    // its place.
    QRect around = m_owner && !m_owner->geometry().isEmpty() ? m_owner->frameGeometry() : AvailableGeometry();
    QRect r = geometry();
    r.moveCenter(around.center());
    move(r.topLeft());
}

bool CDlgMiniMode::SwitchMode(bool on)
{
    IMiniModeCalls* calls = GetMiniModeCalls();
    // The hub first: when it refuses, the workspace stays as it is.
    if (calls->HubExists() && !calls->SwitchHubMiniMode(on))
        return false;
    if (QWidget* main = calls->MainWindow())
        main->setVisible(!on);
    CentreAtFirstSwitch();
    // Clears only the minimised bit, so a window that was minimised comes back at its normal size.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    ShowWithoutActivating(on);
    raise();
    return true;
}

// Switches between the mini window and the workspace; false when the hub refuses, and then the
// figures and the product list are not refreshed.
bool CDlgMiniMode::ShowMiniMode(bool on)
{
    if (!m_bAppWindow) {
        // From now on the window has a task-bar entry.
        m_bAppWindow = true;
        // Changing window flags makes Qt hide the window, so its visibility is noted before and
        // restored after.
        const bool visible = isVisible();
        setWindowFlags((windowFlags() & ~Qt::Tool) | Qt::Window | Qt::FramelessWindowHint);
        if (visible)
            ShowWithoutActivating(true);
    }
    LoadIcon();
    if (!SwitchMode(on))
        return false;
    RefreshAccountInfo();
    RefreshCustomProductList();
    return true;
}

// Unlike SwitchMode, this shows the main window first and ignores the hub's answer, so a refusal
// cannot keep the user in the mini window.
void CDlgMiniMode::BackToWorkspace()
{
    IMiniModeCalls* calls = GetMiniModeCalls();
    if (QWidget* main = calls->MainWindow())
        main->show();
    if (calls->HubExists())
        calls->SwitchHubMiniMode(false);
    CentreAtFirstSwitch();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    // Raised only after this window is hidden, so the main window ends up in front.
    if (QWidget* main = calls->MainWindow())
        main->raise();
    GetState()->m_nMainWindowShown = 1;
}

platform::LRESULT CDlgMiniMode::OnWindowMessage(const platform::WindowMessage& m)
{
    IMiniModeCalls* calls = GetMiniModeCalls();
    switch (m.message) {
    case platform::msg::Notify:
        return OnDataUpdate(int(m.wParam), m.lParam);
    case gridmsg::WM_NOTIFY:
        // lParam carries a pointer to the grid's record. Notices from another control or with a
        // null pointer are dropped.
        if (m_quoteGrid && m.lParam != 0 && int(m.wParam) == kGridId)
            m_quoteGrid->OnNotify(*reinterpret_cast<const GridNotifyRecord*>(m.lParam), this, QCursor::pos());
        return 0;
    case kMsgClose:
        // The close button closes the main frame, not this window; without a main window it does
        // nothing.
        if (calls->MainWindow())
            calls->CloseMainFrame();
        return 0;
    case kMsgMinimize:
        showMinimized();
        return 0;
    case kMsgBack:
        BackToWorkspace();
        return 0;
    case kMsgFigures:
        OnHideFiguresButton();
        return 0;
    case kMsgSwitch:
        // One button, two jobs: a demo account starts the change to a real one, any other opens
        // the account menu's link with the caption 存款 (deposit).
        if (GetConfig()->m_bDemo) {
            WriteLog(1, "[realdemo] maindlg::switchaccountlogin 'demo->real' start");
            calls->SwitchDemoToReal();
        } else {
            calls->OpenAccountMenuLink(QStringLiteral("存款"));
        }
        return 0;
    case kMsgExpand:
        ToggleSummaryExpanded();
        return 0;
    case kMsgChooser:
        calls->RunProductChooser(this);
        return 0;
    case kMsgTradePanel:
        calls->DockTradePanel();
        return 0;
    default:
        return 0;
    }
}

void CDlgMiniMode::closeEvent(QCloseEvent* event)
{
    // The window never closes itself: closing it is closing the program.
    event->ignore();
    IMiniModeCalls* calls = GetMiniModeCalls();
    if (calls->MainWindow())
        calls->CloseMainFrame();
}

// The shown flag follows the window, not the commands that show or hide it;
// a minimised window (a spontaneous hide) is still the one shown.
void CDlgMiniMode::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        GetState()->m_nMiniModeShown = 1;
}

void CDlgMiniMode::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        GetState()->m_nMiniModeShown = 0;
}

static bool IsEnterOrEscape(const QEvent* event)
{
    // Qt asks with ShortcutOverride before it runs a shortcut; accepting that too keeps Enter and
    // Escape from triggering one.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

void CDlgMiniMode::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Installed on the grid and on each button. Returning true ends the event here, so the child never
// sees it.
bool CDlgMiniMode::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Escape are eaten wherever the focus is.
    if (IsEnterOrEscape(event)) {
        event->accept();
        return true;
    }
    // Entering a child is entering the window: the docked window slides in.
    if (event->type() == QEvent::Enter && m_dock.Docked())
        OnNcHitTest(mapFromGlobal(CursorPos()));
    return QWidget::eventFilter(watched, event);
}

// ---- docking ----

QRect CDlgMiniMode::ScreenGeometry() const
{
    if (!m_testScreen.isNull())
        return m_testScreen;
    // Without any screen a fixed size is assumed; together with the one in AvailableGeometry it
    // gives a task bar of 1080 - 1050 = 30.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

QRect CDlgMiniMode::AvailableGeometry() const
{
    if (!m_testAvailable.isNull())
        return m_testAvailable;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1920, 1050);
}

void CDlgMiniMode::SetScreenForTesting(const QRect& geometry, const QRect& available)
{
    m_testScreen = geometry;
    m_testAvailable = available;
    m_dock.taskBarHeight = MiniTaskBarHeight(geometry.height(), available.height());
}

QPoint CDlgMiniMode::CursorPos() const { return m_cursor ? m_cursor() : QCursor::pos(); }

// False means the window must not be placed by its own drag code; mousePressEvent then leaves
// moving to the system.
bool CDlgMiniMode::DockingActive() const
{
    // A Wayland client cannot place its own window.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool CDlgMiniMode::TimerActive(int id) const { return m_timers->IsActive(id); }

paint::Rect CDlgMiniMode::WindowRect() const
{
    // The docking functions count from the screen's top left. On a second screen starting at x
    // 1920, a window at 1925 becomes 5 here, and MoveTo adds the 1920 again.
    const QRect g = geometry().translated(-ScreenGeometry().topLeft());
    return paint::Rect::FromQRect(g);
}

void CDlgMiniMode::MoveTo(const paint::Rect& r)
{
    setGeometry(r.ToQRect().translated(ScreenGeometry().topLeft()));
}

paint::Rect CDlgMiniMode::OnMoving(paint::Rect proposed)
{
    bool stopWatch = false;
    const paint::Rect r = SnapToScreenEdge(m_dock, proposed, height(), ScreenGeometry().size(), &stopWatch);
    // An undocked window must not be watched: the watch would clear idle and start a slide that
    // MiniSlideStep refuses, so idle would stay false and the window could no longer be dragged or
    // sized.
    if (stopWatch && m_timers->Kill(kWatchTimer))
        m_dock.watching = false;
    return r;
}

paint::Rect CDlgMiniMode::OnSizing(int side, paint::Rect proposed)
{
    ClampMiniModeSize(side, proposed);
    return proposed;
}

MiniHitZone CDlgMiniMode::OnNcHitTest(QPoint client)
{
    // The first contact with a docked window starts the watch and the slide into view. As idle is
    // cleared here, the same call reports Client, and dragging has to wait until the slide has
    // ended. While the watch runs, further calls only test the zone.
    if (m_dock.Docked() && !m_dock.watching) {
        m_timers->Set(kWatchTimer, 30);
        m_dock.watching = true;
        m_dock.idle = false;
        m_dock.slidingOut = false;
        m_timers->Set(kSlideTimer, 5);
    }
    const MiniHitZone zone = MiniHitTest(m_dock, client, size());
    if (zone == MiniHitZone::Client)
        update();
    return zone;
}

void CDlgMiniMode::OnTimer(int id)
{
    if (id == kWatchTimer) {
        // Ten pixels of tolerance on each side, so that brushing past the border does not send the
        // window away.
        const QRect grown = geometry().adjusted(-10, -10, 10, 10);
        if (isVisible() && !grown.contains(CursorPos())) {
            // The watch ends as the slide out begins; with watching false, the next contact with
            // the visible strip can bring the window back through OnNcHitTest.
            m_timers->Kill(kWatchTimer);
            m_dock.watching = false;
            m_dock.idle = false;
            m_dock.slidingOut = true;
            m_timers->Set(kSlideTimer, 5);
        }
    } else if (id == kSlideTimer) {
        // The last step set idle on the previous tick; the timer is stopped one tick later, here.
        if (m_dock.idle) {
            m_timers->Kill(kSlideTimer);
            return;
        }
        paint::Rect r = WindowRect();
        if (!MiniSlideStep(m_dock, r, ScreenGeometry().size()))
            return;
        if (!m_bTopmost) {
            // Above other windows from the first slide on, as a docked bar is.
            m_bTopmost = true;
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        }
        MoveTo(r);
        // Setting the topmost flag hides the window, so it is shown again, without taking the
        // focus from the program the user is working in.
        ShowWithoutActivating(true);
    }
}

void CDlgMiniMode::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const MiniHitZone zone = OnNcHitTest(event->position().toPoint());
    if (zone == MiniHitZone::Client)
        return QWidget::mousePressEvent(event);
    if (!DockingActive()) {
        // The system does the moving, so no drag is recorded; a press on a sizing edge does
        // nothing in this case.
        if (zone == MiniHitZone::Caption && windowHandle())
            windowHandle()->startSystemMove();
        return;
    }
    m_drag = zone == MiniHitZone::Caption ? Drag::Move : Drag::Size;
    m_dragSide = zone == MiniHitZone::BottomRight ? kSizeBottomRight
                 : zone == MiniHitZone::Right     ? kSizeRight
                                                  : kSizeBottom;
    // Pointer and rectangle at the press are kept for the whole drag, as every move is computed
    // from them.
    m_dragStart = event->globalPosition().toPoint();
    m_dragRect = WindowRect();
}

void CDlgMiniMode::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None) {
        // Besides choosing the cursor, this wakes a docked window.
        switch (OnNcHitTest(event->position().toPoint())) {
        case MiniHitZone::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
        case MiniHitZone::Right: setCursor(Qt::SizeHorCursor); break;
        case MiniHitZone::Bottom: setCursor(Qt::SizeVerCursor); break;
        default: unsetCursor(); break;
        }
        return QWidget::mouseMoveEvent(event);
    }
    const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
    // Starts from the rectangle at the press, not the current one, so a snapped window can be
    // pulled free. Pressed at left 100, a pointer 99 to the left proposes 1 and docks; back to 79
    // it proposes 21, which undocks and restores the saved height.
    paint::Rect r = m_dragRect;
    if (m_drag == Drag::Move) {
        r.Offset(delta.x(), delta.y());
        r = OnMoving(r);
    } else {
        // Only right and bottom can be dragged, so the top left corner stays fixed while sizing.
        if (m_dragSide == kSizeRight || m_dragSide == kSizeBottomRight)
            r.right += delta.x();
        if (m_dragSide == kSizeBottom || m_dragSide == kSizeBottomRight)
            r.bottom += delta.y();
        r = OnSizing(m_dragSide, r);
    }
    MoveTo(r);
}

void CDlgMiniMode::mouseReleaseEvent(QMouseEvent* event)
{
    // The docking state stays as the last move left it: a window released at an edge remains
    // docked.
    m_drag = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

void CDlgMiniMode::enterEvent(QEnterEvent* event)
{
    // This is how the strip of a window slid out brings it back when the pointer touches it.
    OnNcHitTest(event->position().toPoint());
    QWidget::enterEvent(event);
}

// The caller owns the window, which is fully set up but hidden. An owner that is not a widget
// becomes null, and the first switch then centres on the screen.
std::unique_ptr<IMiniModeWindow> MakeMiniModeWindow(QObject* owner)
{
    auto window = std::make_unique<CDlgMiniMode>(qobject_cast<QWidget*>(owner));
    window->OnInitDialog();
    window->hide();
    return window;
}

bool ShowMiniMode(bool on)
{
    CDlgMiniMode* window = CDlgMiniMode::Instance();
    // False both when no window exists and when the hub refuses the switch.
    return window && window->ShowMiniMode(on);
}
