/*
 * Builds the trade panel's widget tree and keeps it in step with the chosen tab, the summary flag
 * and the skin. OnInitDialog has to run once before the panel is used: it creates the grids,
 * buttons and header strip, registers the observers, then applies skin and layout. The tab methods
 * set m_nCurTab and let ShowTabContents derive visibility from it and m_bSummaryShown. Button
 * presses, grid notifications, menu commands and data notices arrive as window messages, which
 * OnWindowMessage hands to their handlers. m_bInitialised guards the paths that may run before the
 * children exist.
 */
#include "tradepanel/trade_panel.h"

#include "tradepanel/trade_panel_top.h"

#include "app/color/color_manager.h"
#include "app/color/trade_panel_roles.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "shell/pane_manager.h"
#include "shell/tip_window.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <vector>

namespace {

// Tab captions.
constexpr int kTextPositions = 16003, kTextOrders = 16009, kTextDeals = 16006, kTextTodayProfit = 16039;
// Summary toggle: "%s》" open, "%s《" closed; 60903 on today's P/L.
constexpr int kTextSummary = 60900, kTextSummaryProfit = 60903;
// Button captions.
constexpr int kTextClose = 23340, kTextCloseTip = 63507, kTextBatchClose = 46111, kTextModify = 46114,
              kTextCancel = 46117, kTextDeviation = 7678;
// The close-mode captions: mode 0, 1, anything else.
constexpr int kTextCloseMode0 = 63505, kTextCloseMode1 = 63507, kTextCloseModeOther = 64103;

// Header texts of the grids set up from tables.
const std::vector<int> kDealsHeader{30087, 30174, 30090, 30093, 30096, 30099, 30102, 31372, 30105, 30108, 61468};
// The vector's order is the column order and its size is the column count given to
// InitTradeGridColumns, so these ten ids make ten columns.
const std::vector<int> kOrdersHeader{30150, 30153, 30156, 30603, 30159, 30162, 30165, 30168, 30171, 30174};
// 31372 is at index 6 here and at index 7 in kDealsHeader, the header cells that
// ApplyCommissionHeader overwrites. An id inserted before it means changing the index there too.
const std::vector<int> kTodayProfitHeader{30210, 30213, 30216, 30219, 30222, 30225,
                                          31372, 30228, 30234, 30237, 30240, 30243};
// The last id, at index 5, heads the column that UpdateSkin leaves out when it recolours this
// grid.
const std::vector<int> kSummaryProfitHeader{25300, 25203, 25306, 25309, 31372, 25312};
constexpr int kCommissionNameText = 6;

// Loaded in this order into m_imgPriceCell, so an image's position here is its index there.
constexpr int kPriceCellImages[4] = {471, 472, 678, 679};
constexpr int kGridBitmap = 1671, kButtonBitmap = 507, kEyeImage = 654;
constexpr int kButtonMargin = 8;
// COLORREF stores its bytes as blue, green, red; these two have equal bytes, so the order makes no
// difference.
constexpr COLORREF kWhite = 0xFFFFFF, kGreyText = 0x646464;

const QString kCjkFace = QStringLiteral("宋体");

QString ImageFolderFile(const QString& name) { return platform::InstallPath(QStringLiteral("img/") + name); }

}  // namespace

// Loads fonts, images and the saved summary state but creates no child window; the grid and button
// pointers are filled by OnInitDialog.
CDlgIndent::CDlgIndent(QWidget* parent) : platform::MessageWindow<QWidget>(parent)
{
    setObjectName(QStringLiteral("tradePanel"));
    // Qt does not clear the background before a paint with this attribute, so painting has to
    // cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
    // The template's dialog font; the panel's texts use the fonts below.
    setFont(paint::MakeFont(QStringLiteral("MS Shell Dlg"), 11));
    // The fonts are members because CreateButtons gives buttons the addresses of some of them;
    // they must live as long as the buttons use them.
    m_fontCaption = paint::MakeFont(kCjkFace, 14, 700);
    m_fontNormal14 = paint::MakeFont(kCjkFace, 14, 400);
    m_fontText = paint::MakeFont(kCjkFace, 13, 400);
    m_fontAccountLabel = paint::MakeFont(kCjkFace, 13, 400);
    m_fontAccountValue = paint::MakeFont(kCjkFace, 12, 700);
    for (int i = 0; i < 4; ++i)
        m_imgPriceCell[i] = paint::LoadPngResource(kPriceCellImages[i]);
    m_bmpGrid = paint::LoadBitmapResource(kGridBitmap);
    m_bmpButton = paint::LoadBitmapResource(kButtonBitmap, paint::kKeyMagenta);
    // The summary is open at the first start (no section yet), else as saved.
    m_bSummaryShown = IsIndentSectionMissing() || LoadIndentExpand();
    // The configuration holds a copy of the flag; OnToggleSummary refreshes it after each change.
    GetConfig()->m_nTradePanelExpanded = m_bSummaryShown ? 1 : 0;
}

CDlgIndent::~CDlgIndent()
{
    // The grid is null when OnInitDialog never ran, and then no tip was added.
    if (m_gridPositions)
        RemoveToolTip(this, m_gridPositions);
    GetUserUsageHabit()->RemoveObserver(this);
    GetConfig()->RemoveObserver(this);
    // Once initialised this also calls UpdateTabCaptions, so it has to run while the panel's
    // members still exist.
    ClearAllGrids();
    // The drag handle is shared by the program. It is reset only while it still points to this
    // panel's strip, so a handle set later by another panel survives.
    if (m_pTop && TradePanelDragHandle() == m_pTop)
        SetTradePanelDragHandle(nullptr);
}

// A layout window set on this panel wins over the program-wide one; the gallery uses that to fix
// the docked or floating state.
ITradePanelLayoutWindow* CDlgIndent::LayoutWindow() const
{
    return m_pLayout ? m_pLayout : TradePanelLayoutWindow();
}

// Without a layout window the panel counts as not docked.
bool CDlgIndent::IsDocked() const
{
    ITradePanelLayoutWindow* layout = LayoutWindow();
    return layout && layout->State() == IBottomPane::kDocked;
}

// The grid starts with an empty rectangle and gets its place from the layout. The id has to be one
// that Grid() maps, since other code fetches the grid by it.
CtrlDll::CGridCtrl2* CDlgIndent::CreateGrid(int id, const char* name)
{
    auto* grid = new CtrlDll::CGridCtrl2;
    grid->Create(QRect(), this, id);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetOwner(this);
    return grid;
}

bool CDlgIndent::OnInitDialog()
{
    // A second call changes nothing and returns false, so grids and observers are not set up
    // twice.
    if (m_bInitialised)
        return false;
    // Set before the children exist because ShowTabContents, called further down, returns at once
    // while the flag is false.
    m_bInitialised = true;

    m_gridPositions = CreateGrid(kGridPositions, "ChiCang");
    m_gridDeals = CreateGrid(kGridDeals, "TodayDeal");
    m_gridOrders = CreateGrid(kGridOrders, "GuaDan");
    m_gridTodayProfit = CreateGrid(kGridTodayProfit, "TodayWin");
    m_gridNotices = CreateGrid(kGridNotices, "RealInfo");
    InitTradeGridHeader(m_gridPositions, 1, 12, 29264);
    InitTradeGridColumns(m_gridDeals, static_cast<int>(kDealsHeader.size()), kDealsHeader);
    InitTradeGridColumns(m_gridOrders, static_cast<int>(kOrdersHeader.size()), kOrdersHeader);
    InitTradeGridColumns(m_gridTodayProfit, static_cast<int>(kTodayProfitHeader.size()), kTodayProfitHeader);
    InitTradeGridHeader(m_gridNotices, 1, 3, 30060);
    CreateSummaryGrids();
    // Has to follow the header set-up above, whose texts it replaces.
    ApplyCommissionHeader();
    // Inserted rows take their backgrounds by parity when painted.
    for (int id : {kGridPositions, kGridDeals, kGridOrders, kGridTodayProfit, kGridNotices, kGridSummaryPositions,
                   kGridSummaryOrders, kGridSummaryDeals, kGridSummaryProfit})
        UseTradeGridRowParity(Grid(id));

    // The buttons must exist before ShowTabContents, which uses them without a null check.
    CreateButtons();
    ShowTabContents();
    UpdateSummaryToggleText();

    m_pTop = new CDlgIndentTop(this);
    m_pTop->OnInitDialog();
    m_pTop->hide();
    // A press on the header strip drags the panel out of its band.
    SetTradePanelDragHandle(m_pTop);

    CUserUsageHabit* habit = GetUserUsageHabit();
    m_bAccountHide = habit->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 0) != 0;
    habit->m_nAccountHide = m_bAccountHide ? 1 : 0;
    // The store's symbol and account notices and the user's colour
    // preferences reach the panel as msg::Notify.
    GetTradeData()->AddObserver(this);
    habit->AddObserver(this);
    GetConfig()->AddObserver(this);
    // The positions grid's close tip: switched by the pointer's column.
    AddToolTip(this, m_gridPositions, CloseModeCaption());
    // The tip starts switched off, so it stays quiet until the pointer is over the right column.
    if (CDialogToolTip* tip = ToolTipFor(m_gridPositions))
        tip->SetActive(false);
    // Mouse events over the grid go to the grid and not to the panel; the filter lets the panel
    // see them first.
    m_gridPositions->installEventFilter(this);
    // Skin, layout and captions come last because they work on the controls created above.
    UpdateSkin();
    LayoutControls();
    UpdateTabCaptions();
    return true;
}

void CDlgIndent::CreateSummaryGrids()
{
    // The index matters: ShowTabContents pairs 0 with the positions tab and 3 with today's profit,
    // and Grid() maps the ids in the same order.
    m_gridSummary[0] = CreateGrid(kGridSummaryPositions, "");
    m_gridSummary[1] = CreateGrid(kGridSummaryOrders, "");
    m_gridSummary[2] = CreateGrid(kGridSummaryDeals, "");
    m_gridSummary[3] = CreateGrid(kGridSummaryProfit, "");
    InitTradeGridHeader(m_gridSummary[0], 1, 5, 25003);
    InitTradeGridHeader(m_gridSummary[1], 1, 4, 25100);
    InitTradeGridHeader(m_gridSummary[2], 1, 3, 25200);
    InitTradeGridColumns(m_gridSummary[3], static_cast<int>(kSummaryProfitHeader.size()), kSummaryProfitHeader);
}

void CDlgIndent::ApplyCommissionHeader()
{
    const CClientConfig* config = GetClientConfig();
    const QString name = config ? config->GetText(kCommissionNameText) : QString();
    // With no configuration or an empty name the headers keep the texts they were set up with.
    if (name.isEmpty())
        return;
    // Row 0 is the header row. The column is 7 in positions and deals but 6 in today's profit;
    // rewriting the headers brings the default text back until this runs again.
    m_gridPositions->SetItemText(0, 7, name);
    m_gridDeals->SetItemText(0, 7, name);
    m_gridTodayProfit->SetItemText(0, 6, name);
}

CtrlDll::CGridCtrl2* CDlgIndent::Grid(int id) const
{
    // An unknown id gives null, and so does a known one before OnInitDialog; UpdateSkin checks for
    // that.
    switch (id) {
    case kGridPositions: return m_gridPositions;
    case kGridDeals: return m_gridDeals;
    case kGridOrders: return m_gridOrders;
    case kGridTodayProfit: return m_gridTodayProfit;
    case kGridNotices: return m_gridNotices;
    case kGridSummaryPositions: return m_gridSummary[0];
    case kGridSummaryOrders: return m_gridSummary[1];
    case kGridSummaryDeals: return m_gridSummary[2];
    case kGridSummaryProfit: return m_gridSummary[3];
    default: return nullptr;
    }
}

QWidget* CDlgIndent::Button(int id) const
{
    switch (id) {
    case kButtonSummary: return m_btnSummary;
    case kButtonClose: return m_btnClose;
    case kButtonBatchClose: return m_btnBatchClose;
    case kButtonModify: return m_btnModify;
    case kButtonCancel: return m_btnCancel;
    case kButtonCloseMode: return m_btnCloseMode;
    case kButtonDeviation: return m_btnDeviation;
    case kButtonAccountHide: return m_btnAccountHide;
    case kButtonGoFront: return m_btnGoFront;
    default: return nullptr;
    }
}

void CDlgIndent::CreateButtons()
{
    // A button's message is kMsgCloseButton plus its id's distance from kButtonClose: the close
    // button has distance 0 and sends kMsgCloseButton itself. The ids and the messages must
    // therefore stay in the same order, or a press reaches the wrong handler. The summary button
    // is outside this scheme and names its message directly.
    const auto message = [](int id) { return kMsgCloseButton + static_cast<uint32_t>(id - kButtonClose); };
    // A null font leaves the button's own font in place. The last colour is used for the disabled
    // text, despite its name.
    const auto skinButton = [this](CSkinButton* b, const QFont* font, COLORREF text, COLORREF highlighted) {
        if (!m_bmpButton.isNull())
            b->SetBitmap(&m_bmpButton, kButtonMargin, kButtonMargin, true);
        if (font)
            b->m_pFont = font;
        b->m_crText = text;
        b->m_crDisabledText = highlighted;
    };
    // The background colour is not set here; ApplyButtonSkin supplies it, as it depends on the
    // skin.
    const auto pngButton = [this](CPngButtonEx* b, const QString& caption, int id, uint32_t msg) {
        b->Create(caption, QRect(), this, id, msg);
        b->m_pFont = &m_fontText;
        b->m_crText = b->m_crDisabledText = kWhite;
        b->m_image.SetImage(ImageFolderFile(QStringLiteral("button-yellow.png")), 2, 1);
    };

    m_btnClose = new CSkinButton;
    m_btnClose->Create(LoadTextRes(kTextClose), QRect(), this, kButtonClose, message(kButtonClose));
    skinButton(m_btnClose, &m_fontCaption, kWhite, kWhite);
    m_btnClose->SetTipText(LoadTextRes(kTextCloseTip));

    m_btnSummary = new CSkinButton;
    // The caption is a placeholder until OnInitDialog calls UpdateSummaryToggleText.
    m_btnSummary->Create(QStringLiteral("<<"), QRect(), this, kButtonSummary, kMsgToggleSummary);
    skinButton(m_btnSummary, nullptr, kWhite, kGreyText);
    m_btnSummary->m_bVerticalText = true;  // 27 pixels wide, the height of the grids

    m_btnBatchClose = new CSkinButton;
    m_btnBatchClose->Create(LoadTextRes(kTextBatchClose), QRect(), this, kButtonBatchClose,
                            message(kButtonBatchClose));
    skinButton(m_btnBatchClose, &m_fontNormal14, kWhite, kWhite);

    m_btnModify = new CPngButtonEx;
    pngButton(m_btnModify, LoadTextRes(kTextModify), kButtonModify, message(kButtonModify));
    m_btnCancel = new CPngButtonEx;
    pngButton(m_btnCancel, LoadTextRes(kTextCancel), kButtonCancel, message(kButtonCancel));
    m_btnCloseMode = new CPngButtonEx;
    pngButton(m_btnCloseMode, CloseModeCaption(), kButtonCloseMode, message(kButtonCloseMode));

    m_btnDeviation = new CPngButtonEx;
    // Set up without pngButton because it has no yellow picture; its normal text colour follows
    // the skin and comes from ApplyButtonSkin.
    m_btnDeviation->Create(LoadTextRes(kTextDeviation), QRect(), this, kButtonDeviation, message(kButtonDeviation));
    m_btnDeviation->m_pFont = &m_fontText;
    m_btnDeviation->m_crDisabledText = kGreyText;

    m_btnAccountHide = new CPngButtonEx;
    m_btnAccountHide->Create(QString(), QRect(), this, kButtonAccountHide, message(kButtonAccountHide));
    m_btnAccountHide->m_image.SetImage(kEyeImage, 4, 1);

    // The go-front picture comes from the installation's configuration: none
    // leaves the button without an image.
    m_btnGoFront = new CPngButtonEx;
    m_btnGoFront->Create(QString(), QRect(), this, kButtonGoFront, message(kButtonGoFront));
    // The black picture is a starting value: ApplyButtonSkin chooses again between black and white
    // when OnInitDialog calls UpdateSkin.
    const CClientConfig* config = GetClientConfig();
    const QString goFront = config ? config->GetGoFrontImageBlack() : QString();
    if (!goFront.isEmpty())
        m_btnGoFront->m_image.SetImage(goFront, 4, 1);

    // These depend on the tab and stay hidden until ShowTabContents decides. The eye and go-front
    // buttons are left out because they belong to the account column, not to a tab.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_btnClose, m_btnSummary, m_btnBatchClose, m_btnModify,
                                                           m_btnCancel, m_btnCloseMode})
        hidden->hide();
}

// ---- Tabs ----

QString CDlgIndent::CaptionWithCount(int textId, const CtrlDll::CGridCtrl2* grid) const
{
    const QString text = LoadTextRes(textId);
    // The header is counted as a row, so 13 grid rows give "(12)", while a grid with just its
    // header, or no grid, gives the plain caption.
    const int rows = grid ? grid->GetRowCount() - 1 : 0;
    return rows > 0 ? QStringLiteral("%1(%2)").arg(text).arg(rows) : text;
}

QString CDlgIndent::GetPositionsTabText() const { return CaptionWithCount(kTextPositions, m_gridPositions); }
QString CDlgIndent::GetOrdersTabText() const { return CaptionWithCount(kTextOrders, m_gridOrders); }
QString CDlgIndent::GetDealsTabText() const { return CaptionWithCount(kTextDeals, m_gridDeals); }
QString CDlgIndent::GetTodayProfitTabText() const { return CaptionWithCount(kTextTodayProfit, m_gridTodayProfit); }

void CDlgIndent::ShowPositionsTab()
{
    // The tab is stored first because both calls below read it.
    m_nCurTab = kTabPositions;
    UpdateSummaryToggleText();
    ShowTabContents();
    update();
}

void CDlgIndent::ShowOrdersTab()
{
    m_nCurTab = kTabOrders;
    // Layout and captions are refreshed here as well, before the visible controls change.
    LayoutControls();
    UpdateTabCaptions();
    ShowTabContents();
    UpdateSummaryToggleText();
    update();
}

void CDlgIndent::ShowTodayProfitTab()
{
    m_nCurTab = kTabTodayProfit;
    UpdateSummaryToggleText();
    ShowTabContents();
    update();
}

void CDlgIndent::ShowNoticesTab()
{
    // The toggle text is not refreshed because ShowTabContents hides the summary button on this
    // tab.
    m_nCurTab = kTabNotices;
    ShowTabContents();
    update();
}

void CDlgIndent::ShowTabContents()
{
    // Before OnInitDialog the pointers below are null.
    if (!m_bInitialised)
        return;
    // The array is indexed by tab number, so its order must match the kTab constants; it differs
    // from the order in which the grids are created.
    const std::array<CtrlDll::CGridCtrl2*, kTabCount> mainGrids{m_gridPositions, m_gridOrders, m_gridDeals,
                                                                 m_gridTodayProfit, m_gridNotices};
    for (int tab = 0; tab < kTabCount; ++tab)
        mainGrids[tab]->setVisible(tab == m_nCurTab);
    // While the summary is closed its grids stay as they are (closing hid them).
    if (m_bSummaryShown) {
        for (int i = 0; i < 4; ++i) {
            // Summaries 1 and 2 match no tab, so this loop hides them whenever the summary is
            // open.
            const bool shown = (i == 0 && m_nCurTab == kTabPositions) || (i == 3 && m_nCurTab == kTabTodayProfit);
            m_gridSummary[i]->setVisible(shown);
        }
    }
    m_btnSummary->setVisible(m_nCurTab == kTabPositions || m_nCurTab == kTabTodayProfit);
    m_btnCloseMode->setVisible(m_nCurTab == kTabPositions);
    m_btnModify->setVisible(m_nCurTab == kTabOrders);
    m_btnCancel->setVisible(m_nCurTab == kTabOrders);
    // These three are hidden on every call, so code that wants one visible has to show it
    // afterwards.
    m_btnClose->hide();
    m_btnBatchClose->hide();
    m_btnDeviation->hide();
}

// ---- Summary ----

void CDlgIndent::UpdateSummaryToggleText()
{
    // The button is null until CreateButtons has run.
    if (!m_btnSummary)
        return;
    const QString text = LoadTextRes(m_nCurTab == kTabTodayProfit ? kTextSummaryProfit : kTextSummary);
    m_btnSummary->SetButtonText(text + (m_bSummaryShown ? QStringLiteral("》") : QStringLiteral("《")));
    m_btnSummary->update();
}

platform::LRESULT CDlgIndent::OnToggleSummary(platform::WPARAM, platform::LPARAM)
{
    // The flag flips first because the layout, visibility and caption calls below depend on it.
    // The message parameters are unused, so direct callers pass zeros.
    m_bSummaryShown = !m_bSummaryShown;
    LayoutControls();
    UpdateTabCaptions();
    if (m_bInitialised) {
        if (m_bSummaryShown) {
            // Both grids are shown and sized whatever the tab; ShowTabContents below then hides
            // the one that does not belong. On the positions tab, for example, the profit summary
            // is hidden again.
            for (CtrlDll::CGridCtrl2* grid : {m_gridSummary[0], m_gridSummary[3]}) {
                grid->show();
                grid->AutoSizeColumns(0, 20);
            }
        } else {
            // All four are hidden here because ShowTabContents leaves the summary grids alone
            // while the summary is closed.
            for (CtrlDll::CGridCtrl2* grid : m_gridSummary)
                grid->hide();
        }
    }
    ShowTabContents();
    UpdateSummaryToggleText();
    GetConfig()->m_nTradePanelExpanded = m_bSummaryShown ? 1 : 0;
    return 0;
}

// ---- Lists ----

void CDlgIndent::ClearAllGrids()
{
    for (CtrlDll::CGridCtrl2* grid : {m_gridPositions, m_gridDeals, m_gridOrders, m_gridNotices, m_gridTodayProfit,
                                      m_gridSummary[0], m_gridSummary[1], m_gridSummary[2], m_gridSummary[3]}) {
        // The destructor may call this on a panel whose grids were never created.
        if (!grid)
            continue;
        // Redrawing is off during the deletion so the grid does not repaint as it empties. The
        // fixed header row stays.
        grid->SetRedraw(false, false);
        grid->DeleteNonFixedRows();
        grid->SetRedraw(true, false);
    }
    WriteLog(1, "Clear Indent List.");
    // With the rows gone, the tab captions lose their counts.
    if (m_bInitialised)
        UpdateTabCaptions();
}

// ---- Account column ----

void CDlgIndent::SetAccountValue(int row, const QString& text)
{
    // Rows outside 0 to kAccountRows - 1 are ignored, which protects the array write below.
    if (row < 0 || row >= kAccountRows)
        return;
    m_strAccountValues[row] = text;
    update();
}

void CDlgIndent::SetAccountValueColours(COLORREF equity, COLORREF profit)
{
    m_crValueEquity = equity;
    m_crValueProfit = profit;
    update();
}

void CDlgIndent::SetLatestNotice(const QString& content, const QString& time)
{
    // Stores the pair without asking for a repaint, unlike SetAccountValue.
    m_strLatestNotice = content;
    m_strLatestNoticeTime = time;
}

// ---- Skin ----

void CDlgIndent::ApplyButtonSkin()
{
    // The buttons fill their own background, so it has to match the tab row they sit on, pressed
    // or not.
    const COLORREF tabRow = TradePanelColour(CLR_TRADE_PANEL_TAB_ROW);
    for (CPngButtonEx* b : {m_btnModify, m_btnCancel, m_btnCloseMode, m_btnDeviation}) {
        if (b) {
            b->m_crBack = b->m_crPressedBack = tabRow;
            b->update();
        }
    }
    if (m_btnDeviation) {
        m_btnDeviation->m_crText = TradePanelColour(CLR_TRADE_PANEL_TAB_TEXT);
        m_btnDeviation->update();
    }
    // Skin 1 takes the white go-front picture, any other skin the black one.
    const bool light = GetConfig()->m_nSkin == 1;
    // The two small buttons sit on the bands of the first two account rows.
    if (m_btnAccountHide)
        m_btnAccountHide->m_crBack = m_btnAccountHide->m_crPressedBack = AccountBandColour(0);
    if (m_btnGoFront)
        m_btnGoFront->m_crBack = m_btnGoFront->m_crPressedBack = AccountBandColour(1);
    if (m_btnGoFront) {
        const CClientConfig* config = GetClientConfig();
        const QString goFront =
            config ? (light ? config->GetGoFrontImageWhite() : config->GetGoFrontImageBlack()) : QString();
        // An empty path keeps the picture already loaded.
        if (!goFront.isEmpty())
            m_btnGoFront->m_image.SetImage(goFront, 4, 1);
    }
}

// The mode is read from the store on each call, so a caption already on a button or tip does not
// change until it is set again.
QString CDlgIndent::CloseModeCaption() { return CloseModeCaptionOf(GetTradeData()->Settings().closeMode); }

QString CDlgIndent::CloseModeCaptionOf(int mode)
{
    // Mode 0 gives 63505 and mode 1 gives 63507; mode 2, like any other value, gives 64103.
    return LoadTextRes(mode == 0 ? kTextCloseMode0 : mode == 1 ? kTextCloseMode1 : kTextCloseModeOther);
}

void CDlgIndent::UpdateSkin()
{
    // The positions and profit summaries are missing from this list because they are coloured
    // below, each without its profit column.
    for (int id : {kGridPositions, kGridDeals, kGridOrders, kGridTodayProfit, kGridNotices, kGridSummaryOrders,
                   kGridSummaryDeals})
        if (CtrlDll::CGridCtrl2* grid = Grid(id))
            ApplyTradeGridColors(grid, false);
    // The summaries' profit columns keep their signed colours.
    if (m_gridSummary[0])
        ApplyTradeGridColorsExcept(m_gridSummary[0], 4);
    if (m_gridSummary[3])
        ApplyTradeGridColorsExcept(m_gridSummary[3], 5);
    ApplyRowSkin();
    // This list holds all nine grids, including the two summaries left out of the first loop.
    for (int id : {kGridPositions, kGridDeals, kGridOrders, kGridTodayProfit, kGridNotices, kGridSummaryPositions,
                   kGridSummaryOrders, kGridSummaryDeals, kGridSummaryProfit})
        if (CtrlDll::CGridCtrl2* grid = Grid(id))
            grid->FlushTextCaches();
    ApplyAccountHideImage(true);
    ApplyButtonSkin();
    if (m_pTop)
        m_pTop->UpdateSkin();
    // The floating window follows the skin too.
    ITradePanelLayoutWindow* layout = LayoutWindow();
    // Posted, not sent, so the floating window handles it after this method returns. The panel's
    // address travels as a QObject pointer, and the receiver has to cast it back to that same
    // type.
    if (m_bInitialised && layout && layout->State() == IBottomPane::kFloating && layout->Window())
        platform::PostWindowMessage(layout->Window(), platform::msg::TradePanelLayout, CPaneManager::kCodeReskin,
                                    reinterpret_cast<platform::LPARAM>(static_cast<QObject*>(this)));
    // Runs after the general grid colouring, which could otherwise overwrite the colours it gives
    // the profit cells.
    RecolorProfitCells();
    update();
}

QSize CDlgIndent::minimumSizeHint() const { return QSize(kMinTrackWidth, kMinTrackHeight); }

platform::LRESULT CDlgIndent::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kMsgToggleSummary)
        return OnToggleSummary(m.wParam, m.lParam);
    if (m.message == gridmsg::WM_NOTIFY && m.lParam) {
        const auto* record = reinterpret_cast<const GridNotifyRecord*>(m.lParam);
        // The record is copied before any handler runs, so the hook and OnGridNotify get the same
        // values even if the first one changes the grid.
        const GridNotifyRecord copy = *record;
        if (m_onGridNotify)
            m_onGridNotify(copy.hdr.idFrom, copy.hdr.code, copy.iRow, copy.iColumn);
        OnGridNotify(copy.hdr.idFrom, copy.hdr.code, copy.iRow, copy.iColumn);
        return 0;
    }
    // A command with a non-zero lParam comes from a grid, not a menu; it matches nothing below and
    // ends in the final return.
    if (m.message == gridmsg::WM_COMMAND && m.lParam == 0) {
        // The row menus' commands; the grids post their own id with themselves.
        OnTradeCommand(static_cast<int>(m.wParam));
        return 0;
    }
    switch (m.message) {
    case kMsgCloseButton: return OnCloseButton();
    case kMsgBatchCloseButton: return OnBatchCloseButton();
    case kMsgModifyButton: return OnModifyButton();
    case kMsgCancelButton: return OnCancelButton();
    case kMsgCloseModeButton: return OnCloseModeButton();
    case kMsgDeviation: return OnToggleDeviation();
    default: break;
    }
    if (m.message == kMsgAccountHide)
        return OnToggleAccountHide(m.wParam, m.lParam);
    if (m.message == kMsgGoFront)
        return OnAccountLink(m.wParam, m.lParam);
    if (m.message == platform::msg::Notify) {
        OnDataUpdate(static_cast<int>(m.wParam), static_cast<int64_t>(m.lParam));
        // The result is 1 for the kNoticePaneState notice and 0 for other notices; OnDataUpdate
        // runs in both cases.
        return m.wParam == CDlgIndentTop::kNoticePaneState ? 1 : 0;
    }
    return 0;
}
