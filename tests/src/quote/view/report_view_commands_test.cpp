// The quote list's context menus and their commands, the order dialog from
// a price cell, the lots cell, and rows dragged onto a chart view or within
// a favourites block (real mouse events).
#include "tests/src/quote/view/report_view_test_fixture.h"

#include "app/gui/app_services.h"
#include "app/gui/shared_draw/public_draw.h"
#include "data/deep_report_data.h"
#include "data/price_format.h"
#include "quote/view/column_settings_dialog.h"
#include "shell/placeholder_views.h"
#include "trade/store/trade_side_records.h"
#include "ui/controls/popup_menu.h"
#include "ui/grid/grid_cell_combo.h"

#include <QTest>

using namespace report_view_test;

namespace {

namespace c = report_view::cmd;

// Stands in for the application's message box: it keeps the text and answers 1 at once, so a
// command that shows a message does not stop the test waiting for a user.
class RecordingBox : public IMessageBoxService {
public:
    int DoModal(const QString& text, const QString&, uint32_t, QWidget*, const QString&, const QString&) override
    {
        texts.push_back(text);
        return 1;
    }
    QStringList texts;
};

class ReportViewCommandsTest : public ReportViewTest {
protected:
    // The base fixture comes first because the links go into the installation directory it
    // provides. The message box and the three calls are then replaced by recorders that belong to
    // this fixture; the calls capture it by pointer.
    void SetUp() override
    {
        ReportViewTest::SetUp();
        // The skin pictures: the tiles' buttons take their shapes from them.
        for (const char* dir : {"Img", "img", "res"})
            QFile::link(QStringLiteral(TRADER_INSTALL_TREE "/") + QLatin1String(dir),
                        m_install.path() + QLatin1Char('/') + QLatin1String(dir));
        DestroyPublicDraw();  // loaded again from this installation
        GetAppServices().messageBox = &box;
        report_view::ReportViewCalls calls;
        calls.openOrderDialog = [this](int32_t code, int side) { orders.emplace_back(code, side); };
        calls.showProductSpecification = [this](int32_t code) { specs.push_back(code); };
        calls.runFavouritesManager = [this](QWidget*) { ++managers; };
        report_view::SetCallsForTesting(calls);
    }
    // Takes out everything that points into this fixture before the base teardown runs. The shared
    // pictures are dropped last, so the next test cannot go on using those loaded through this
    // test's links.
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        RegisterColumnSettingsDialog(nullptr);
        report_view::SetCallsForTesting({});
        GetAppServices().messageBox = nullptr;
        ReportViewTest::TearDown();
        DestroyPublicDraw();
    }
    // The commands of a menu, top level, in order; greyed ones negative.
    static std::vector<int> Items(const CPopupMenu* menu)
    {
        std::vector<int> ids;
        // A null menu gives an empty list. Entries with command id 0 are skipped, so an index in
        // the result is not a menu position; a greyed 52224 comes out as -52224.
        for (int i = 0; menu && i < menu->ItemCount(); ++i)
            if (const int id = menu->CommandAt(i))
                ids.push_back(menu->IsEnabledAt(i) ? id : -id);
        return ids;
    }
    QString Favourites() const { return report_view::FavouritesBlockName(); }
    // Replaces the block with the first count products of the forex list, so count must not exceed
    // that list. The block itself takes more than the 20 that the add command allows, and the drag
    // tests rely on this with 30.
    void FillFavourites(int count)
    {
        std::vector<int32_t> codes;
        for (int i = 0; i < count; ++i)
            codes.push_back(forex[static_cast<size_t>(i)].codeId);
        ASSERT_EQ(GetData()->ZiXuan().SetBlockCodes(Favourites(), codes), 0);
    }
    CGridCtrl* Grid() { return m_view->GridManager().Grid(); }
    // Finds a column by the id kept as item data in header row 0, so tests need not assume its
    // place. Gives -1 when the column is absent.
    int ColumnOf(int id)
    {
        for (int col = 0; col < Grid()->GetColumnCount(); ++col)
            if (static_cast<int>(Grid()->GetItemData(0, col)) == id)
                return col;
        return -1;
    }

    RecordingBox box;
    std::vector<std::pair<int32_t, int>> orders;
    std::vector<int32_t> specs;
    int managers = 0;
};

// Each case sets the account mode, then changes tab and builds a new menu, and compares the full
// list of commands. The first item is what varies: the market list gives add, the favourites give
// manage, and in modes 3 and 5 the list starts with the product specification.
TEST_F(ReportViewCommandsTest, RowMenuItemsFollowTheListAndAccountMode)
{
    const std::vector<int> columns{52222, 52223, 52224, 52225, 52226, 52227};
    struct Case {
        const char* name;
        int tab, mode;
        int first;  // 0: neither add nor manage
    };
    const Case cases[] = {
        {"market list", 1, 1, c::AddFavourite},
        {"favourites", 0, 1, c::ManageFavourites},
        {"favourites, mode 3", 0, 3, 0},
        {"favourites, mode 5", 0, 5, 0},
    };
    FillFavourites(3);
    CReportView& view = MakeView();
    for (const Case& k : cases) {
        GetConfig()->m_nAccountKind[2] = k.mode;
        SwitchTo(k.tab);
        Grid()->SelectRow(1);
        std::unique_ptr<CPopupMenu> menu = view.BuildRowMenu();
        ASSERT_TRUE(menu) << k.name;
        std::vector<int> want;
        if (k.first)
            want.push_back(k.first);
        want.push_back(c::ProductSpec);
        want.insert(want.end(), columns.begin(), columns.end());
        // Greyed items are negative in Items, so equality also proves that each of these commands
        // is enabled.
        EXPECT_EQ(Items(menu.get()), want) << k.name;
    }
    GetConfig()->m_nAccountKind[2] = 1;
    SwitchTo(1);
    const std::unique_ptr<CPopupMenu> menu = view.BuildRowMenu();
    EXPECT_EQ(menu->TextAt(0), QStringLiteral("Add to favourites"));  // the fixture's language
    // Switched columns are checked.
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(menu->IsCommandChecked(columns[i]), view.ColumnSwitch(static_cast<int>(i)));
}

TEST_F(ReportViewCommandsTest, RowMenuGreysWhatCannotApply)
{
    // An energy product (market byte 3) in the favourites block.
    std::vector<int32_t> codes{energy[0].codeId, forex[0].codeId};
    ASSERT_EQ(GetData()->ZiXuan().SetBlockCodes(Favourites(), codes), 0);
    CReportView& view = MakeView();
    // Builds a new menu on each call, so the answer follows the selection of that moment.
    const auto specGreyed = [&] { return !view.BuildRowMenu()->IsCommandEnabled(c::ProductSpec); };

    SwitchTo(0);
    Grid()->ClearSelection();
    Grid()->SetFocusCell(-1, -1);
    std::unique_ptr<CPopupMenu> none = view.BuildRowMenu();
    EXPECT_FALSE(none->IsCommandEnabled(c::ProductSpec));  // favourites, no row
    EXPECT_FALSE(none->IsCommandEnabled(52224));
    // The row is looked up by code because the favourites are not shown in the order they were
    // stored.
    Grid()->SelectRow(view.GridManager().FindRowOfCode(energy[0].codeId, false));
    EXPECT_TRUE(specGreyed()) << "market byte 3";
    Grid()->SelectRow(view.GridManager().FindRowOfCode(forex[0].codeId, false));
    EXPECT_FALSE(specGreyed());

    SwitchTo(3);  // list 0x80303
    ASSERT_EQ(view.CurrentKey(), kEnergyKey);
    EXPECT_TRUE(specGreyed());

    SwitchTo(1);
    Grid()->SelectRow(1);
    view.m_bMaximized = 1;
    std::unique_ptr<CPopupMenu> maximised = view.BuildRowMenu();
    // Goes by position, so entries without a command are checked too; in a maximised view only
    // positions 3 and 4 are grey.
    for (int pos = 0; pos < maximised->ItemCount(); ++pos)
        EXPECT_EQ(maximised->IsEnabledAt(pos), pos != 3 && pos != 4) << pos;
}

TEST_F(ReportViewCommandsTest, TileMenuEditsTheFirstPopupOfMenu181)
{
    FillFavourites(3);
    CReportView& view = MakeView(0);
    SwitchTo(1);  // 0x80301: the spread item too
    Pump();
    view.TilePanel()->Host().m_nSelectedIndex = -1;
    std::unique_ptr<CPopupMenu> menu = view.BuildTileMenu(QPoint(-10, -10));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->HasCommand(c::ManageFavourites));
    EXPECT_FALSE(menu->HasCommand(c::ToMainWindow));
    EXPECT_FALSE(menu->HasCommand(c::RemoveFavourite));
    EXPECT_TRUE(menu->IsCommandEnabled(c::AddFavourite));
    EXPECT_FALSE(menu->IsCommandEnabled(c::Columns));
    EXPECT_FALSE(menu->IsCommandEnabled(50010));
    EXPECT_FALSE(menu->IsCommandChecked(c::TableMode));
    EXPECT_TRUE(menu->IsCommandChecked(c::TileMode));
    // Positive ids mean enabled, so the checks of the last two also prove that the spread list and
    // the product specification can be chosen. CommandAt below counts every menu position, unlike
    // this list.
    const std::vector<int> items = Items(menu.get());
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2], c::SpreadList);
    EXPECT_EQ(items.back(), c::ProductSpec);
    EXPECT_EQ(menu->CommandAt(3), c::KLine);  // positions 3 and 4: the chart commands
    EXPECT_EQ(menu->CommandAt(4), c::Tick);

    // Favourites without a selected tile: remove and the product items greyed.
    SwitchTo(0);
    Pump();
    view.TilePanel()->Host().m_nSelectedIndex = -1;
    menu = view.BuildTileMenu(QPoint(-10, -10));
    EXPECT_FALSE(menu->HasCommand(c::AddFavourite));
    for (int id : {c::RemoveFavourite, c::ProductSpec, c::KLine, 52224, c::Tick})
        EXPECT_FALSE(menu->IsCommandEnabled(id)) << id;

    // A right click on the selected tile's own buttons shows no menu.
    ASSERT_EQ(view.TilePanel()->Host().SetSelectedTile(0), 1);
    CTradeCell& tile = *view.TilePanel()->ActiveTiles().front();
    EXPECT_TRUE(view.BuildTileMenu(QPoint(-10, -10))->IsCommandEnabled(c::RemoveFavourite));
    const QPoint onButton = tile.LocalToHost(tile.SellButton().GetRect().ToQRect().center());
    ASSERT_TRUE(tile.HitTestButtons(tile.HostToLocal(onButton)));
    EXPECT_EQ(view.BuildTileMenu(onButton), nullptr);
}

TEST_F(ReportViewCommandsTest, WithoutMenu181NeitherMenuShows)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->SelectRow(1);
    // A language whose module has its texts but no menus.
    QTemporaryDir lang;
    // Only the module text files are copied, so SetLanguage succeeds while LoadLangMenu finds
    // nothing. The root is changed before the language is set, so that the copied files are the
    // ones used.
    const QString from = QStringLiteral(TRADER_INSTALL_TREE "/res/lang/zh_CN");
    QDir().mkpath(lang.path() + QStringLiteral("/zh_CN"));
    for (const QString& name : QDir(from).entryList({QStringLiteral("module-*.txt")}, QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, lang.path() + QStringLiteral("/zh_CN/") + name);
    SetLangRootDirForTesting(lang.path());
    ASSERT_TRUE(GetLangPublic()->SetLanguage(0));
    ASSERT_EQ(LoadLangMenu(report_view::kMenuId), nullptr);
    int tracked = 0;
    // The hook replaces the popup's own loop; it counts the call, and its result of 0 means that
    // nothing was chosen.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu&) { return ++tracked, 0; });
    EXPECT_EQ(view.BuildRowMenu(), nullptr);
    EXPECT_EQ(view.BuildTileMenu(QPoint(-10, -10)), nullptr);
    view.OnGridRClick();
    EXPECT_EQ(tracked, 0);
}

TEST_F(ReportViewCommandsTest, ChosenItemsReachTheirCommands)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->SelectRow(2);
    const int32_t code = view.GridManager().SelectedCode();
    std::vector<int> shown;
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        shown.push_back(menu.ItemCount());
        return c::ProductSpec;
    });
    // The right click arrives as the grid would send it: a notification record naming row 2,
    // column 1. The hook answers with the product specification, and the result is read after Pump
    // so that a queued command has run too.
    NotifyHeader header{Grid(), CGridManager::kGridControlId, gridmsg::NmRClick};
    GridNotifyRecord record{header, 2, 1, 0};
    platform::SendWindowMessage(&view, gridmsg::WM_NOTIFY, CGridManager::kGridControlId,
                                reinterpret_cast<platform::LPARAM>(&record));
    Pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(specs, std::vector<int32_t>{code});

    // Commands are also reached without a menu. This one is checked with no Pump between, so it
    // has to run inside the send.
    platform::SendWindowMessage(&view, IBusinessWnd::WM_COMMAND, c::ManageFavourites);
    EXPECT_EQ(managers, 1);
}

TEST_F(ReportViewCommandsTest, AddingToFullFavouritesShowsTheMessageAndKeepsTwenty)
{
    FillFavourites(20);
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->SelectRow(1);
    ASSERT_NE(view.GridManager().SelectedCode(), 0);
    view.OnListCommand(c::AddFavourite);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], QStringLiteral("At most 20 favourite products can be added"));
    EXPECT_EQ(GetData()->ZiXuan().GetCount(Favourites()), 20);

    // Below the limit the product joins the block.
    FillFavourites(3);
    Grid()->SelectRow(5);
    const int32_t code = view.GridManager().SelectedCode();
    view.OnListCommand(c::AddFavourite);
    EXPECT_TRUE(GetData()->ZiXuan().HasCode(Favourites(), code));
    EXPECT_EQ(box.texts.size(), 1u);
}

TEST_F(ReportViewCommandsTest, RemovalWorksOnlyOnAFavouritesBlock)
{
    FillFavourites(3);
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->SelectRow(1);
    view.OnListCommand(c::RemoveFavourite);  // a market list: nothing
    EXPECT_EQ(GetData()->ZiXuan().GetCount(Favourites()), 3);

    SwitchTo(0);
    Grid()->SelectRow(1);
    const int32_t code = view.GridManager().SelectedCode();
    ASSERT_NE(code, 0);
    view.OnListCommand(c::RemoveFavourite);
    // Looks the product up under the tab's name and counts under the block's name, which therefore
    // have to mean the same block.
    EXPECT_FALSE(GetData()->ZiXuan().HasCode(view.CurrentTab().name, code));
    EXPECT_EQ(GetData()->ZiXuan().GetCount(Favourites()), 2);
}

TEST_F(ReportViewCommandsTest, ColumnChooserGetsTheTabAndMapAndOkAnnouncesTheColumns)
{
    ColumnSettingsDialogStandIn chooser;
    RegisterColumnSettingsDialog(&chooser);
    quote_test::NoticeWindow watcher;
    GetConfig()->AddObserver(&watcher);
    CReportView& view = MakeView();
    SwitchTo(2);
    view.OnListCommand(c::Columns);  // cancelled: nothing stored
    Pump();
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(chooser.lastTab, 2);
    EXPECT_EQ(chooser.lastTabs.size(), view.TabStrip()->GetPageMap().size());
    EXPECT_EQ(chooser.saves, 0);
    chooser.answer = 1;
    // Forgets earlier notices, so the count of exactly one belongs to the accepted run alone.
    watcher.notices.clear();
    view.OnListCommand(c::Columns);
    Pump();
    EXPECT_EQ(chooser.saves, 1);
    EXPECT_EQ(std::count_if(watcher.notices.begin(), watcher.notices.end(),
                            [](const quote_test::Notice& n) { return n.code == platform::notice::ListConfigChanged; }),
              1);
    // The watcher is a local, so it has to be taken off the list before it goes out of scope; the
    // checks above use EXPECT, which lets the test go on to this line after a failure.
    GetConfig()->RemoveObserver(&watcher);
}

TEST_F(ReportViewCommandsTest, APriceCellClickOpensTheOrderDialogOnItsSide)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->setFocus();
    // Clicks the middle of a cell with a real mouse event; a negative id stands for column 0.
    // Returns false when the column is absent or the cell has no rectangle, so a missing column
    // fails the test and is not taken for a click without effect.
    const auto click = [&](int row, int id) {
        const int col = id < 0 ? 0 : ColumnOf(id);
        paint::Rect r;
        if (col < 0 || !Grid()->GetCellRect(row, col, r))
            return false;
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        Pump();
        return true;
    };
    // The sell column must give side 1 and the buy column side 0. A click also selects its row,
    // which is why the expected code is read after it.
    ASSERT_TRUE(click(2, report_view::kOrderColumnSell));
    const int32_t code = view.GridManager().SelectedCode();
    ASSERT_NE(code, 0);
    EXPECT_EQ(orders, (std::vector<std::pair<int32_t, int>>{{code, 1}}));
    ASSERT_TRUE(click(3, report_view::kOrderColumnBuy));
    EXPECT_EQ(orders.back(), std::make_pair(view.GridManager().SelectedCode(), 0));
    orders.clear();
    ASSERT_TRUE(click(2, -1));  // the product column
    EXPECT_TRUE(orders.empty());
}

TEST_F(ReportViewCommandsTest, EditingLotsOffersTheProductsChoicesWhenItMayBeOpened)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->SelectRow(1);
    const int32_t code = view.GridManager().SelectedCode();
    ASSERT_TRUE(GetTradeData()->IsOpenAllowed(view.GridManager().GetSelectedQuote()->code.toStdString(), nullptr));
    auto* cell = dynamic_cast<CGridCellCombo*>(Grid()->GetCell(1, 1));
    ASSERT_NE(cell, nullptr);
    // Starting the edit is what fills the combo cell. The options have to equal the product's lot
    // choices with two decimals, or its smallest and largest volume when it has no choices.
    view.OnGridBeginEdit(1, 1);
    double least = 0, most = 0;
    std::vector<SymbolLotChoice> choices;
    GetTradeData()->GetVolumeLimits(code, &least, &most, &choices);
    QStringList want;
    for (const SymbolLotChoice& choice : choices)
        want << QString::asprintf("%.2f", choice.lots);
    if (want.isEmpty())
        want << QString::asprintf("%.2f", least) << QString::asprintf("%.2f", most);
    EXPECT_EQ(cell->GetOptions(), want);
    EXPECT_EQ(want.front(), QStringLiteral("0.01"));
}

TEST_F(ReportViewCommandsTest, TypedLotsBecomeTheDefaultOnlyWhenTheyAreANumberAboveZero)
{
    quote_test::NoticeWindow watcher;
    GetDeepReportData()->AddObserver(&watcher);
    CReportView& view = MakeView();
    SwitchTo(1);
    Grid()->SelectRow(1);
    const int32_t code = view.GridManager().SelectedCode();
    TradeProduct* product = GetTradeData()->FindProductBySource(CodeIdToString(code).toStdString());
    ASSERT_NE(product, nullptr);
    const double before = product->defaultLots;
    struct Case {
        const char* text;
        bool taken;
    };
    // The accepted text comes last, so the default is still the original one in each refused case.
    // 1e309 is past the largest double, about 1.8e308, and 0.00001 is refused although it is above
    // zero.
    for (const Case k : {Case{"abc", false}, Case{"-1", false}, Case{"1e309", false}, Case{"", false},
                         Case{"0.00001", false}, Case{"0", false}, Case{"0.5", true}}) {
        watcher.notices.clear();
        Grid()->SetItemText(1, 1, QString::fromLatin1(k.text));
        // 0 accepts the edit and -1 rejects it; only an accepted edit may change the product and
        // send a notice.
        EXPECT_EQ(view.OnGridEndEdit(1, 1), k.taken ? 0 : -1) << k.text;
        Pump();
        EXPECT_EQ(product->defaultLots, k.taken ? 0.5 : before) << k.text;
        EXPECT_EQ(!watcher.notices.empty(), k.taken) << k.text;
    }
    GetDeepReportData()->RemoveObserver(&watcher);
}

// ---- dragging

// A chart view that keeps the last record it was given.
class RecordingChart : public PlaceholderChartView {
public:
    // Copies the record, so it can be checked after the caller's own is gone, and then passes it
    // on so that the base view shows the product. A null record leaves the last copy in place.
    void SetPageParam(const PageParam* record) override
    {
        if (record)
            taken = std::make_unique<PageParam>(*record);
        PlaceholderChartView::SetPageParam(record);
    }
    PageParamPtr taken;
};

class ReportViewDragTest : public ReportViewCommandsTest {
protected:
    QPoint RowCentre(int row)
    {
        paint::Rect r;
        EXPECT_TRUE(Grid()->GetCellRect(row, 1, r));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Press on a row, move in steps to another, release: real mouse events.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), Grid()->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(Grid(), &e);
    }
    void DragRow(int from, int to)
    {
        const QPoint a = RowCentre(from), b = RowCentre(to);
        // A press or release names the button that changed, while buttons holds those still down
        // afterwards. So the moves pass no button but keep the left one held, and the release does
        // the reverse.
        Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        // Six even steps, so the grid sees a pointer on its way and not one jump: over 60 pixels
        // it moves 10 at a time, and the last step, 6 / 6, ends exactly on b.
        for (int i = 1; i <= 6; ++i)
            Mouse(QEvent::MouseMove, a + (b - a) * i / 6, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        Pump();
    }
    std::vector<int32_t> Block()
    {
        std::vector<int32_t> codes;
        GetData()->ZiXuan().GetBlockCodes(Favourites(), codes);
        return codes;
    }
};

TEST_F(ReportViewDragTest, ARowDroppedOnAnotherTakesThatProductsPlaceInTheBlock)
{
    FillFavourites(30);
    // Column 26 shows the block with the larger position first; then flipped.
    for (const bool flipped : {false, true}) {
        CReportView& view = MakeView();
        SwitchTo(0);
        ASSERT_TRUE(Grid()->m_bRowDragMode);
        if (flipped) {
            Grid()->SetSortColumn(Grid()->GetSortColumn(), !Grid()->GetSortAscending());
            view.RefreshRows(0);
        }
        // Ten row heights down brings row 11 to the top, as row 0 is the header. Both rows of the
        // drag are then away from the list's start, so a mix-up of screen rows and list rows would
        // show.
        Grid()->OnVScroll(SB_THUMBPOSITION, 10 * Grid()->GetRowHeight(1));
        view.RefreshRows(0);
        ASSERT_EQ(Grid()->GetVisibleNonFixedCellRange().minRow, 11);
        const int32_t dragged = view.GridManager().RowCode(13);
        const int32_t target = view.GridManager().RowCode(11);
        ASSERT_NE(dragged, 0);
        // A code not in the block gives the size of the block, 30 here, which matches neither
        // expected place.
        const auto position = [](const std::vector<int32_t>& codes, int32_t code) {
            return static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin());
        };
        // Taken before the drag, because the move shifts the target itself.
        const int want = position(Block(), target);
        // With 30 products and the largest position first, row r shows position 30 - r, so row 11
        // holds 19; flipped, it shows r - 1, which is 10. Rows count from 1 and positions from 0.
        EXPECT_EQ(want, flipped ? 10 : 19);
        DragRow(13, 11);
        EXPECT_EQ(position(Block(), dragged), want) << "flipped " << flipped;
        FillFavourites(30);
    }
}

TEST_F(ReportViewDragTest, MarketListsNeverReorderAndShortMovesPaintNoImage)
{
    FillFavourites(5);
    CReportView& view = MakeView();
    SwitchTo(1);
    EXPECT_FALSE(Grid()->m_bRowDragMode);
    const std::vector<int32_t> before = Block();

    // Under the start distance: no picture, nothing shown.
    const QPoint a = RowCentre(2);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, a + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view.DragWnd()->DragImage().isNull());
    Mouse(QEvent::MouseButtonRelease, a + QPoint(3, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.DragWnd()->isVisible());
    EXPECT_FALSE(view.IsDragging());

    // Past it the row's picture follows the mouse; a market list keeps its order.
    DragRow(3, 1);
    EXPECT_FALSE(view.DragWnd()->DragImage().isNull());
    EXPECT_EQ(Block(), before);

    // A row move outside the data rows changes nothing either.
    SwitchTo(0);
    EXPECT_EQ(view.OnGridRowMoved(0, 2), 0);
    EXPECT_EQ(view.OnGridRowMoved(2, 999), 0);
    EXPECT_EQ(Block(), before);
}

TEST_F(ReportViewDragTest, ADropOnAChartViewShowsTheProductThere)
{
    FillFavourites(5);
    CReportView& view = MakeView();
    SwitchTo(0);
    Grid()->SelectRow(2);
    const int32_t code = view.GridManager().SelectedCode();
    ASSERT_NE(code, 0);

    RecordingChart chart;
    chart.m_nMode = 1;  // a time-sharing chart keeps its mode
    // DropOn is called directly, without a drag, so only the handing over is under test: the
    // record must carry the selected code, the favourites key 255 and the name of the list it came
    // from.
    view.DropOn(&chart);
    ASSERT_TRUE(chart.taken);
    const PageParam& taken = *chart.taken;
    EXPECT_EQ(taken.Size(), ChartPageParam::kFixedSize);
    EXPECT_EQ(taken.TotalSize(), ChartPageParam::kFixedSize);
    EXPECT_EQ(taken.ReadI32(ChartPageParam::kCode), code);
    EXPECT_EQ(ChartPageParam::MarketKey(taken), 255u);
    EXPECT_EQ(taken.ReadI32(ChartPageParam::kFromList), 1);
    EXPECT_EQ(taken.ReadText(ChartPageParam::kListName, ChartPageParam::kListNameUnits), view.CurrentTab().name);
    EXPECT_EQ(chart.ShownCode(), code);
    EXPECT_EQ(chart.Mode(), 1);

    QWidget other;
    view.DropOn(&other);  // no chart view: nothing
    view.DropOn(nullptr);
}

}  // namespace
