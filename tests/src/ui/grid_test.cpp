// The grid control driven headless: owner operations, geometry, scrolling,
// timers and view requests, cell drawing (by pixels of grab()), measuring,
// the trade-grid routines and the column drag window.
#include "app/color/color_manager.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/log_font.h"
#include "ui/grid/grid_cell_combo.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/trade_grid_setup.h"
#include "widget_test_support.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// An owner that keeps copies of what the grid sends it.
class GridOwner : public platform::MessageWindow<QWidget> {
public:
    GridOwner()
    {
        resize(600, 400);
        show();
    }
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == gridmsg::ViewRequest)
            requests.push_back(*reinterpret_cast<GridViewRequest*>(m.wParam));
        else if (m.message == gridmsg::HorzRange)
            ranges.push_back(*reinterpret_cast<ScrollInfo*>(m.wParam));
        else if (m.message == gridmsg::FirstRowChanged)
            firstRowChanges.push_back(static_cast<int>(m.wParam));
        return 0;
    }
    std::vector<GridViewRequest> requests;
    std::vector<ScrollInfo> ranges;
    std::vector<int> firstRowChanges;
};

// A grid of rows x cols (one header row) with 20-pixel rows and 50-pixel columns.
struct GridFixture {
    GridOwner owner;
    CGridCtrl* grid = new CGridCtrl();
    GridFixture(int rows = 21, int cols = 5, QSize size = QSize(200, 100))
    {
        grid->Create(QRect(QPoint(0, 0), size), &owner, 7);
        grid->SetColumnCount(cols);
        grid->SetRowCount(rows);
        grid->SetFixedRowCount(1);
        for (int r = 0; r < rows; ++r)
            grid->SetRowHeight(r, 20);
        for (int c = 0; c < cols; ++c) {
            grid->SetColumnWidth(c, 50);
            grid->SetItemData(0, c, c + 10);
        }
        QCoreApplication::processEvents();
    }
    QColor Pixel(int x, int y) { return grid->grab().toImage().pixelColor(x, y); }
};

QColor Q(COLORREF c) { return platform::ToQColor(c); }

TEST(GridOwnerOps, InsertAndDeleteRows)
{
    GridFixture f(5, 3);
    CGridCtrl& g = *f.grid;
    EXPECT_EQ(g.InsertRow(QStringLiteral("x"), 0), -1);  // inside the fixed rows
    EXPECT_EQ(g.InsertRow(QStringLiteral("x"), 6), -1);  // beyond the row count
    EXPECT_EQ(g.GetRowCount(), 5);
    EXPECT_EQ(g.InsertRow(QStringLiteral("end"), 5), 5);  // at the row count: after the last row
    EXPECT_EQ(g.GetItemText(5, 0), QStringLiteral("end"));
    EXPECT_EQ(g.InsertRow(QString()), 6);

    g.SetSelectedRow(3);
    EXPECT_EQ(g.InsertRow(QStringLiteral("mid"), 2), 2);
    EXPECT_EQ(g.GetFocusCell().row, 4);  // the focus row moves down
    EXPECT_TRUE(g.DeleteRow(1));
    EXPECT_EQ(g.GetFocusCell().row, 3);  // and up again
    EXPECT_TRUE(g.DeleteRow(3));
    EXPECT_EQ(g.GetFocusCell().row, -1);  // deleting it clears it
    EXPECT_FALSE(g.DeleteRow(99));
    EXPECT_FALSE(g.DeleteRow(-1));
}

// Rows inserted at the top and removed anywhere, heights changed and the
// row count cut, against a plain list: texts, cell rows and the total height
// (kept as rows change, not summed) stay those of the list.
TEST(GridOwnerOps, RowsAndTotalHeightFollowTopInsertsAndRemovals)
{
    GridFixture f(1, 2);
    CGridCtrl& g = *f.grid;
    struct ModelRow {
        QString text;
        int height;
    };
    std::vector<ModelRow> model{{g.GetItemText(0, 0), g.GetRowHeight(0)}};
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 600; ++step) {
        const unsigned op = next(10);
        const int rows = static_cast<int>(model.size());
        if (op < 5 || rows < 3) {
            const QString text = QString::number(step);
            ASSERT_EQ(g.InsertRow(QString(), 1), 1);
            g.SetItemText(1, 1, text);
            model.insert(model.begin() + 1, {text, g.GetRowHeight(1)});
        } else if (op < 8) {
            const int row = 1 + static_cast<int>(next(static_cast<unsigned>(rows - 1)));
            ASSERT_TRUE(g.DeleteRow(row));
            model.erase(model.begin() + row);
        } else if (op < 9) {
            const int row = static_cast<int>(next(static_cast<unsigned>(rows)));
            const int height = 10 + static_cast<int>(next(20));
            g.SetRowHeight(row, height);
            model[static_cast<size_t>(row)].height = height;
        } else {
            const int count = rows - static_cast<int>(next(3));
            g.SetRowCount(count);
            model.resize(static_cast<size_t>(count));
        }
        ASSERT_EQ(g.GetRowCount(), static_cast<int>(model.size()));
        int total = 0;
        for (const ModelRow& r : model)
            total += r.height;
        ASSERT_EQ(g.GetVirtualHeight(), total) << "step " << step;
    }
    for (int r = 1; r < g.GetRowCount(); ++r) {
        EXPECT_EQ(g.GetItemText(r, 1), model[static_cast<size_t>(r)].text) << r;
        EXPECT_EQ(g.GetCell(r, 1)->GetRow(), r);
        EXPECT_EQ(g.GetRowHeight(r), model[static_cast<size_t>(r)].height) << r;
    }
}

TEST(GridOwnerOps, DeleteColumnShiftsCellsDataAndFocus)
{
    GridFixture f(4, 4);
    CGridCtrl& g = *f.grid;
    g.SetColumnWidth(3, 77);
    g.SetItemText(1, 2, QStringLiteral("c2"));
    g.SetItemSelectedFgColour(1, 3, 0x123456);
    g.SetFocusCell(2, 3);
    EXPECT_TRUE(g.DeleteColumn(1));
    EXPECT_EQ(g.GetColumnCount(), 3);
    EXPECT_EQ(g.GetItemData(0, 1), 12);  // the header data moved left with its column
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("c2"));
    EXPECT_EQ(g.GetColumnWidth(2), 77);
    EXPECT_EQ(g.GetItemSelectedFgColour(1, 2), 0x123456u);
    EXPECT_EQ(g.GetCell(1, 2)->GetColumn(), 2);
    EXPECT_EQ(g.GetFocusCell(), CCellID(2, 2));
    EXPECT_TRUE(g.DeleteColumn(2));
    EXPECT_FALSE(g.GetFocusCell().IsValid());  // its column went
    EXPECT_FALSE(g.DeleteColumn(2));
    EXPECT_FALSE(g.DeleteColumn(-1));
    // A column added afterwards is a fresh one at the end.
    EXPECT_TRUE(g.SetColumnCount(3));
    EXPECT_EQ(g.GetItemText(1, 2), QString());
}

TEST(GridOwnerOps, OutOfRangeChangesNothing)
{
    GridFixture f(3, 2);
    CGridCtrl& g = *f.grid;
    EXPECT_FALSE(g.SetItemText(3, 0, QStringLiteral("a")));
    EXPECT_FALSE(g.SetItemText(0, -1, QStringLiteral("a")));
    EXPECT_EQ(g.GetItemText(9, 9), QString());
    EXPECT_EQ(g.GetItemState(-1, 0), 0u);
    EXPECT_EQ(g.GetRowHeight(3), -1);
    EXPECT_EQ(g.GetColumnWidth(2), -1);
    EXPECT_EQ(g.GetColumnSortType(5), 0);
    EXPECT_FALSE(g.SetItemBkColour(7, -1, 0));
    EXPECT_FALSE(g.SetRowHeight(0, -1));
}

TEST(GridOwnerOps, QvReplacedOnlyBySetItemText)
{
    GridFixture f(3, 2);
    CGridCtrl& g = *f.grid;
    g.SetItemText(1, 0, QStringLiteral("QV1 QV2"));
    EXPECT_EQ(g.GetItemText(1, 0), QStringLiteral("WEMI1 WEMI2"));
    _GV_ITEM item;
    item.row = 1;
    item.col = 1;
    item.mask = GVIF_TEXT;
    item.strText = QStringLiteral("QV");
    EXPECT_TRUE(g.SetItem(&item));
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("QV"));
    EXPECT_TRUE(g.GetItemState(1, 1) & GVIS_MODIFIED);
}

TEST(GridOwnerOps, AlternateColoursStartAtRowOne)
{
    GridFixture f(5, 2);
    CGridCtrl& g = *f.grid;
    g.m_bAlternateRowColours = true;
    g.m_crOddRow = 0x111111;
    g.m_crEvenRow = 0x222222;
    g.ApplyAlternateRowColours(-1);
    EXPECT_EQ(g.GetItemBkColour(0, 0), CLR_DEFAULT);
    EXPECT_EQ(g.GetItemBkColour(1, 0), 0x111111u);
    EXPECT_EQ(g.GetItemBkColour(2, 1), 0x222222u);
    EXPECT_EQ(g.GetItemBkColour(3, 0), 0x111111u);
}

TEST(GridOwnerOps, CheckColumn)
{
    GridFixture f(4, 2);
    CGridCtrl& g = *f.grid;
    g.SetCheckColumn(1);
    EXPECT_FALSE(g.AreAllItemsChecked());
    for (int r = 1; r < 4; ++r)
        g.SetItemCheck(r, 1, true);
    EXPECT_TRUE(g.AreAllItemsChecked());
    EXPECT_TRUE(g.IsItemChecked(2, 1));
    for (int r = 1; r < 4; ++r)
        g.GetCell(r, 1)->SetCheckDisabled(true);
    EXPECT_FALSE(g.AreAllItemsChecked());  // nothing counted
    EXPECT_FALSE(g.IsItemChecked(2, 1));
}

TEST(GridOwnerOps, CreateCellStateBitsAndDefaults)
{
    GridFixture f(3, 3);
    CGridCtrl& g = *f.grid;
    g.SetFixedColumnCount(1);
    auto fixedCol = g.CreateCell(2, 0);
    EXPECT_EQ(fixedCol->GetState() & 0x70u, 0x50u);
    auto fixedRow = g.CreateCell(0, 2);
    EXPECT_EQ(fixedRow->GetState() & 0x70u, 0x30u);
    EXPECT_EQ(fixedRow->GetFormat(), g.GetDefaultCell(true, false)->GetFormat());
    // Attributes left at default come from the default cell at use.
    g.GetDefaultCell(false, false)->SetMargin(9);
    EXPECT_EQ(g.GetCell(2, 2)->GetMargin(), 9);
    EXPECT_TRUE(g.GetDefaultCell(false, false)->IsReadOnly());
}

// Rows added are handed over one by one, each with its cells made; rows
// kept or cut are not.
TEST(GridOwnerOps, RowsAddedAreHandedOverWithTheirCells)
{
    GridFixture f(1, 1);
    CGridCtrl& g = *f.grid;
    g.DeleteAllItems();
    g.SetColumnCount(3);
    ASSERT_TRUE(g.SetRowCount(2));
    std::vector<int> handed;
    const auto made = [&](int row) {
        handed.push_back(row);
        for (int c = 0; c < 3; ++c)
            EXPECT_NE(g.GetCell(row, c), nullptr) << row << "," << c;
    };
    ASSERT_TRUE(g.SetRowCount(5, made));
    EXPECT_EQ(handed, (std::vector<int>{2, 3, 4}));
    handed.clear();
    ASSERT_TRUE(g.SetRowCount(3, made));
    ASSERT_TRUE(g.SetRowCount(3, made));
    EXPECT_TRUE(handed.empty());
}

// A list emptied and filled again takes its old cells back: each one as a
// new cell would be, nothing of the old list left on it.
TEST(GridOwnerOps, CellsKeptForReuseComeBackAsNew)
{
    GridFixture f(1, 1);
    CGridCtrl& g = *f.grid;
    g.DeleteAllItems();
    g.SetCellFactory([] { return std::make_unique<CGridCellCombo>(); });
    g.SetKeepsSpareCells(true);
    g.SetColumnCount(2);
    g.SetRowCount(4);
    g.SetFixedRowCount(1);
    const LogFontRecord font{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* cell = static_cast<CGridCellCombo*>(g.GetCell(r, c));
            cell->SetText(QStringLiteral("old"));
            cell->SetTextClr(0x0000FF);
            cell->SetBackClr(0x00FF00);
            cell->SetFont(&font);
            cell->SetOptions({QStringLiteral("a"), QStringLiteral("b")});
            cell->SetStyle(CGridCellCombo::kDropDownList);
            cell->SetTipText(QStringLiteral("tip"));
        }
    const CGridCellBase* kept = g.GetCell(2, 1);
    // Rows cut keep theirs too.
    ASSERT_TRUE(g.SetRowCount(3));
    EXPECT_EQ(g.SpareCellCount(), 2u);
    ASSERT_TRUE(g.DeleteAllItems());
    EXPECT_EQ(g.GetRowCount(), 0);
    EXPECT_EQ(g.SpareCellCount(), 8u);

    g.SetColumnCount(2);
    g.SetRowCount(3);
    g.SetFixedRowCount(1);
    EXPECT_EQ(g.SpareCellCount(), 2u);
    bool reused = false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            const auto* cell = static_cast<const CGridCellCombo*>(g.GetCell(r, c));
            reused = reused || cell == kept;
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_TRUE(cell->GetText().isEmpty());
            EXPECT_EQ(cell->GetTextClr(), CLR_DEFAULT);
            EXPECT_EQ(cell->GetBackClr(), CLR_DEFAULT);
            EXPECT_TRUE(cell->IsDefaultFont());
            EXPECT_EQ(cell->GetFont(), cell->GetDefaultCell()->GetFont()) << "not the old list's font";
            EXPECT_TRUE(cell->GetOptions().isEmpty());
            EXPECT_EQ(cell->GetStyle(), CGridCellCombo::kDropDown);
            EXPECT_FALSE(cell->HasTipText());
            EXPECT_EQ(cell->GetState() & 0x70u, r == 0 ? 0x30u : 0u) << "the fixed-row bits of its new place";
        }
    EXPECT_TRUE(reused);
    // A font set on a reused cell is its own again.
    LogFontRecord large{};
    large.lfHeight = -30;
    g.GetCell(2, 1)->SetFont(&large);
    EXPECT_FALSE(g.GetCell(2, 1)->IsDefaultFont());
    EXPECT_EQ(g.GetCell(2, 1)->GetFont()->lfHeight, -30);
    // Another kind of cell: the spares of the old kind are not handed out.
    g.SetCellFactory({});
    EXPECT_EQ(g.SpareCellCount(), 0u);
    // A grid that keeps none frees what it drops.
    g.SetKeepsSpareCells(false);
    g.SetRowCount(1);
    EXPECT_EQ(g.SpareCellCount(), 0u);
}

TEST(GridOwnerOps, AutoSizeColumnsSpreadsSpareWidth)
{
    GridFixture f(2, 2, QSize(400, 100));
    CGridCtrl& g = *f.grid;
    g.SetItemText(0, 0, QStringLiteral("A"));
    g.SetItemText(0, 1, QStringLiteral("B"));
    g.AutoSizeColumn(0, 0, false);
    g.AutoSizeColumn(1, 0, false);
    const int measured = g.GetColumnWidth(0) + g.GetColumnWidth(1);
    g.AutoSizeColumns();
    const int spare = (400 - measured - 20) / 2 + 1;
    EXPECT_EQ(g.GetColumnWidth(0) + g.GetColumnWidth(1), measured + 2 * spare);
}

TEST(GridOwnerOps, AutoSizeColumnMeasuresARepeatedTextInEachOfItsFonts)
{
    // The same text down a column, one row below the others in a font twice
    // as large: a fit that measured the text once whatever its font would
    // keep the first, narrower width.
    GridFixture f(5, 1, QSize(400, 100));
    CGridCtrl& g = *f.grid;
    const LogFontRecord small = MakeLogFont(QStringLiteral("DejaVu Sans"), 12);
    const LogFontRecord large = MakeLogFont(QStringLiteral("DejaVu Sans"), 24);
    for (int r = 0; r < 5; ++r) {
        g.SetItemText(r, 0, QStringLiteral("1,234.50"));
        g.SetItemFont(r, 0, r == 3 ? &large : &small);
    }
    const int wide = g.GetCell(3, 0)->GetCellExtent().width();
    ASSERT_GT(wide, g.GetCell(2, 0)->GetCellExtent().width());
    g.AutoSizeColumns(0, 0);
    EXPECT_EQ(g.GetColumnWidth(0), wide + 5);
}

TEST(GridGeometry, CellsAndPoints)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    struct Case {
        int vpos;
        QPoint point;
        int row, col;
    } cases[] = {
        {0, {10, 5}, 0, 0},  {0, {60, 25}, 1, 1},  {0, {199, 99}, 4, 3},
        {40, {10, 5}, 0, 0}, {40, {60, 25}, 3, 1}, {0, {-1, 25}, 1, -1},
    };
    for (const Case& c : cases) {
        g.OnVScroll(SB_THUMBPOSITION, c.vpos);
        const CCellID id = g.GetCellFromPt(c.point);
        EXPECT_EQ(id.row, c.row) << c.vpos << " " << c.point.x() << "," << c.point.y();
        EXPECT_EQ(id.col, c.col) << c.vpos << " " << c.point.x() << "," << c.point.y();
    }
    g.OnVScroll(SB_TOP);
    paint::Rect r;
    ASSERT_TRUE(g.GetCellRect(2, 1, r));
    EXPECT_EQ(r, paint::Rect(50, 40, 99, 59));
    g.OnVScroll(SB_THUMBPOSITION, 40);
    EXPECT_FALSE(g.GetCellRect(2, 1, r));  // scrolled away
    const CGridRange range = g.GetVisibleNonFixedCellRange();
    EXPECT_EQ(range, CGridRange(3, 0, 6, 3));  // the row crossing the bottom counts
    EXPECT_EQ(g.GetLastVisibleRow(), 4);
}

TEST(GridGeometry, KeptHorizontalPositionPicksFirstColumn)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.m_nHorzPos = 60;
    g.GetTopleftNonFixedCell(true);
    EXPECT_EQ(g.GetCellFromPt(QPoint(10, 25)).col, 2);
    g.m_nHorzPos = 0;
    EXPECT_EQ(g.GetTopleftNonFixedCell(true).col, 0);
}

TEST(GridViewRequests, RecordFromVisibleRange)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    struct Case {
        int sortId;
        bool allow26;
        int expected;
    } cases[] = {{-1, false, 0}, {26, false, 0}, {26, true, 26}, {7, false, 7}};
    for (const Case& c : cases) {
        g.m_nSortId = c.sortId;
        g.m_bAllowSortId26 = c.allow26;
        const GridViewRequest* req = g.GetViewRequest();
        EXPECT_EQ(req->sortId, c.expected);
        EXPECT_EQ(req->firstRow, 1);
        EXPECT_EQ(req->rowCount, 4);
    }
    CGridCtrl empty;
    const GridViewRequest* req = empty.GetViewRequest();
    EXPECT_EQ(req->firstRow, 1);
    EXPECT_EQ(req->rowCount, 500);
    EXPECT_EQ(req->sortId, 0);
    EXPECT_EQ(req->direction, 1);
}

TEST(GridTimers, HighlightClearedOnlyInIdOneColumn)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.SetCellChanged(1, 0);
    g.SetCellChanged(1, 2);
    g.OnTimer(CGridCtrl::kTimerHighlight);  // no column has id 1
    EXPECT_TRUE(g.GetCell(1, 0)->IsChanged());
    g.SetItemData(0, 2, 1);
    g.OnTimer(CGridCtrl::kTimerHighlight);
    EXPECT_TRUE(g.GetCell(1, 0)->IsChanged());
    EXPECT_FALSE(g.GetCell(1, 2)->IsChanged());
    EXPECT_TRUE(g.Timers().IsActive(CGridCtrl::kTimerHighlight));
}

TEST(GridTimers, WheelBurstGivesOneViewRequest)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.m_nRowsPerWheelNotch = 3;
    for (int i = 0; i < 4; ++i) {
        QWheelEvent e(QPointF(50, 50), g.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&g, &e);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(g.GetScrollPos(true), 12 * 20);
    EXPECT_TRUE(g.Timers().IsActive(CGridCtrl::kTimerViewRequest));
    EXPECT_TRUE(f.owner.requests.empty());
    g.OnTimer(CGridCtrl::kTimerViewRequest);
    ASSERT_EQ(f.owner.requests.size(), 1u);
    EXPECT_FALSE(g.Timers().IsActive(CGridCtrl::kTimerViewRequest));
    g.m_nSortId = -1;  // no request at all
    g.OnTimer(CGridCtrl::kTimerViewRequest);
    EXPECT_EQ(f.owner.requests.size(), 1u);
}

TEST(GridScrolling, SkinnedBarLineDownAndLimits)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    QScrollBar* bar = g.SkinScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->width(), CGridCtrl::kSkinBarWidth);
    EXPECT_EQ(bar->y(), 20);  // below the header row
    g.GetDefaultCell(false, false)->SetBackClr(0x00FF00);
    g.update();
    EXPECT_NE(f.Pixel(192, 60), Q(0x00FF00));  // the bar is painted over the cells
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.GetScrollPos(true), 20);
    g.OnVScroll(SB_BOTTOM);
    EXPECT_EQ(g.GetScrollPos(true), 400 - 80);  // 20 rows of 20 less the 80-pixel page
    g.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(g.GetScrollPos(true), 320);
}

// Line steps move the rows already painted: what shows must be what a full
// paint of the new position gives.
TEST(GridScrolling, MovedRowsMatchAFullPaint)
{
    GridFixture f(21, 5, QSize(200, 130));
    CGridCtrl& g = *f.grid;
    for (int r = 1; r < 21; ++r)
        for (int c = 0; c < 5; ++c) {
            g.SetItemText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
            g.SetItemBkColour(r, c, r % 2 ? 0x202020 : 0x404040);
            g.SetItemFgColour(r, c, c % 2 ? 0x3C3CFF : 0x38BC6C);
        }
    g.SetRowHeight(3, 35);  // a taller row among them
    g.Redraw();
    QCoreApplication::processEvents();
    QScrollBar* bar = g.SkinScrollBar();
    const auto shown = [&] {
        return f.owner.screen()->grabWindow(f.owner.winId()).toImage().copy(0, 0, 200 - 16, 130);
    };
    const auto full = [&] { return g.grab(QRect(0, 0, 200 - 16, 130)).toImage(); };
    for (QAbstractSlider::SliderAction step :
         {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepAdd,
          QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub}) {
        bar->triggerAction(step);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown().convertToFormat(QImage::Format_RGB32), full().convertToFormat(QImage::Format_RGB32))
            << "at scroll position " << g.GetScrollPos(true);
    }
    EXPECT_EQ(g.GetTopleftNonFixedCell().row, 3);
}

TEST(GridScrolling, HorizontalRangeGoesToOwner)
{
    GridFixture f(3, 10);
    const ScrollInfo last = f.owner.ranges.back();
    // 10 columns of 50 in 200 pixels: the hidden 300 less one, plus 180.
    EXPECT_EQ(last.nMax, 500 - 1 - 200 + 180);
    EXPECT_EQ(last.nPage, 100u);
}

TEST(GridScrolling, ScrollToRow)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.m_nListTotal = 100;
    g.m_nFirstListRow = 1;
    g.ScrollToRow(50);  // last visible row 4: first row becomes 46
    EXPECT_EQ(g.m_nFirstListRow, 46);
    EXPECT_EQ(g.GetFocusCell().row, 5);
    EXPECT_TRUE(g.Timers().IsActive(CGridCtrl::kTimerViewRequest));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.owner.firstRowChanges, std::vector<int>{1});
    g.ScrollToRow(500);  // beyond the list: position 1
    EXPECT_EQ(g.m_nFirstListRow, 1);
    EXPECT_EQ(g.GetFocusCell().row, 1);
}

TEST(GridDrawing, ColoursByPixel)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.SetGridLines(0);
    g.GetDefaultCell(false, false)->SetBackClr(0x00FF00);
    g.m_crHighlight = 0xFF0000;
    // CLR_DEFAULT is the default cell's, never black.
    EXPECT_EQ(f.Pixel(25, 30), Q(0x00FF00));
    g.SetItemBkColour(1, 1, 0x0000FF);
    g.SetSelectedRow(2);
    g.SetItemSelectedBkColour(2, -1, 0x333333);
    g.SetItemBkColour(2, -1, 0x444444);
    g.SetCellChanged(2, 2);
    g.ClearCellFlag(2, 3);
    g.SetItemBkColour(2, 1, 0x555555);
    g.SetItemEnableCoverBk(2, 1, false);
    g.update();
    EXPECT_EQ(f.Pixel(75, 30), Q(0x0000FF));
    EXPECT_EQ(f.Pixel(25, 50), Q(0x333333));   // selected
    EXPECT_EQ(f.Pixel(125, 50), Q(0xFF0000));  // changed covers selected
    EXPECT_EQ(f.Pixel(175, 50), Q(0x444444));  // selection not shown
    EXPECT_EQ(f.Pixel(75, 50), Q(0x555555));   // its own colour without cover
}

// Cells that fill their own slot are not erased under first; every other
// part of the page still is. Each grid is painted both ways into an image
// no paint reaches otherwise (magenta), whole and through a region.
TEST(GridDrawing, SparedEraseLeavesTheSamePixels)
{
    static QImage strip = [] {
        QImage s(50, 60, QImage::Format_RGB32);
        s.fill(Qt::blue);
        return s;
    }();
    static QImage bitmap = [] {
        QImage b(10, 10, QImage::Format_RGB32);
        b.fill(Qt::red);
        return b;
    }();
    struct Case {
        const char* name;
        QSize size;  // the last column cut, rows ending above the bottom
        void (*setUp)(CGridCtrl& g);
    };
    const Case cases[] = {
        {"default cells between own colours", QSize(230, 200),
         [](CGridCtrl& g) {
             g.SetItemBkColour(1, 1, 0x0000FF);
             g.SetItemBkColour(2, -1, 0x444444);
             g.SetColumnWidth(2, 1);  // too narrow to draw
             g.SetColumnWidth(3, 0);
         }},
        {"selection, focus and a changed cell", QSize(260, 200),
         [](CGridCtrl& g) {
             g.SetSelectedRow(2);
             g.SetItemSelectedBkColour(2, -1, 0x333333);
             g.m_crHighlight = 0xFF0000;
             g.SetCellChanged(3, 2);
             g.SetItemBkColour(3, 2, 0x555555);
         }},
        {"parity rows over pictures, button faces and a drop button", QSize(260, 150),
         [](CGridCtrl& g) {
             g.SetGridLines(0);  // no line hides a pixel left unpainted
             g.m_bParityRowColours = true;
             g.m_crOddRow = 0x101010;
             g.m_crEvenRow = 0x202020;
             g.GetCell(1, 1)->SetCellBitmap(&bitmap, true);
             g.GetCell(2, 2)->SetCellBitmap(&bitmap, false);
             g.m_pButtonSkin = &strip;
             g.GetCell(3, 3)->SetButtonFace(true);
             g.GetCell(4, 1)->SetNumericEdit(true, nullptr, false, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f(8, 5, c.size);
        CGridCtrl& g = *f.grid;
        g.SetCellFactory([] { return std::make_unique<CGridCellCombo>(); });
        g.SetRowCount(1);
        g.SetRowCount(8);
        for (int r = 0; r < 8; ++r)
            g.SetRowHeight(r, 20);
        for (int col = 0; col < 5; ++col)
            g.SetItemText(1 + col % 3, col, QStringLiteral("1.2345"));
        g.GetDefaultCell(false, false)->SetBackClr(0x00FF00);
        g.m_crGridBkColour = 0x00FFFF;
        c.setUp(g);
        const auto paint = [&](bool eraseAll, const QRegion& region) {
            g.SetErasesUnderEveryCellForTesting(eraseAll);
            QImage image(g.size(), QImage::Format_RGB32);
            image.fill(Qt::magenta);
            g.render(&image, QPoint(), region, QWidget::DrawChildren);
            return image;
        };
        const QRegion part = QRegion(30, 15, 90, 50) + QRegion(140, 90, 60, 25);
        for (const QRegion& region : {QRegion(), part}) {
            const QImage before = paint(true, region), after = paint(false, region);
            EXPECT_EQ(after, before);
        }
    }
}

TEST(GridDrawing, SkinStripPictures)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.SetGridLines(0);
    QImage strip(50, 60, QImage::Format_RGB32);
    strip.fill(Qt::black);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x)
            strip.setPixelColor(x, y, y < 20 ? Qt::red : y < 40 ? Qt::green : Qt::blue);
    g.m_pButtonSkin = &strip;
    g.m_bButtonFaces = true;
    g.FlashCell(1, 0);
    CGridCellBase* cell = g.GetCell(1, 0);
    cell->OnMouseEnter(&g, paint::Rect());
    g.update();
    EXPECT_EQ(f.Pixel(25, 30), Q(0xFFFFFF));  // no strip without erasing
    g.SetItemBkColour(1, 0, 0x808080);        // an own background erases
    cell->OnMouseEnter(&g, paint::Rect());
    g.update();
    // Three pictures of 20 rows: hovered is rows 20 to 40.
    QColor c = f.Pixel(25, 30);
    EXPECT_EQ(c, QColor(Qt::green));
    cell->SetFourStateSkin(true);
    cell->SetSkinDisabled(true);
    g.update();
    EXPECT_EQ(f.Pixel(25, 30), QColor(Qt::blue));  // fourth picture: rows 45 to 60
}

TEST(GridDrawing, SortHeaderTakesArrowColour)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.SetGridLines(0);
    g.SetItemText(0, 1, QStringLiteral("██"));
    g.m_bSortOnClick = true;
    g.SetSortColumn(1, true);
    const QImage img = g.grab().toImage();
    bool arrowColour = false;
    for (int x = 50; x < 100 && !arrowColour; ++x)
        for (int y = 0; y < 20 && !arrowColour; ++y)
            arrowColour = img.pixelColor(x, y) == QColor(213, 135, 19);
    EXPECT_TRUE(arrowColour);
}

TEST(GridTextCache, LinesFollowTextWidthAndEllipsis)
{
    GridTextCache cache(4);
    const QFont font = FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), -12, 400, 1));
    const QFontMetrics fm(font);
    const QString longText = QStringLiteral("1234567890.123456");
    const GridTextCache::Line& cut = cache.Get(longText, font, 40, true);
    EXPECT_TRUE(cut.fits);
    EXPECT_LE(cut.width, 40);
    EXPECT_TRUE(cut.text.text().endsWith(QChar(0x2026)));
    EXPECT_FALSE(cache.Get(longText, font, 40, false).fits);  // no ellipsis: too wide
    EXPECT_EQ(cache.Get(longText, font, 400, true).text.text(), longText);
    EXPECT_EQ(cache.Get(QStringLiteral("88"), font, 400, true).width, fm.horizontalAdvance(QStringLiteral("88")));
    for (int i = 0; i < 50; ++i)
        cache.Get(QString::number(i), font, 100, true);
    EXPECT_LE(cache.Size(), 8u);  // two generations of four
}

// A small quote grid: prices right-aligned in two colours over alternate row
// colours, a selected row, a changed cell and a sort header.
void FillQuotes(CGridCtrl& g, COLORREF odd, COLORREF even, COLORREF up, COLORREF down)
{
    g.SetGridFont(MakeLogFont(QStringLiteral("Arial"), -13, 400, 1));
    const uint32_t right = paint::DT_RIGHT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;
    for (int r = 0; r < g.GetRowCount(); ++r)
        for (int c = 0; c < g.GetColumnCount(); ++c) {
            g.SetItemText(r, c, r == 0 ? QStringLiteral("Col %1").arg(c) : QString::number(1000 + r * 1.37 + c, 'f', 2));
            if (r > 0) {
                g.SetItemFormat(r, c, right);
                g.SetItemFgColour(r, c, (r + c) % 2 ? up : down);
            }
        }
    g.m_bAlternateRowColours = true;
    g.m_crOddRow = odd;
    g.m_crEvenRow = even;
    g.ApplyAlternateRowColours(-1);
    g.SetSelectedRange(3, 0, 3, g.GetColumnCount() - 1);
    g.SetCellChanged(2, 2);
    g.m_bSortOnClick = true;
    g.SetSortColumn(1, true);
}

QImage GrabAt(CGridCtrl& g, int ratio)
{
    QImage image(g.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    g.render(&image);
    return image;
}

// Texts drawn from pre-blended pictures leave the very pixels of texts drawn
// directly (the first paint of a text is direct, the second blends it), at
// one and two device pixels a pixel; a change of pixel ratio, colours or font
// never shows a stale picture.
TEST(GridTextPictures, SamePixelsAsDirectText)
{
    struct Colours {
        COLORREF odd, even, up, down;
    };
    const Colours dark{0x101010, 0x202020, 0x3C3CFF, 0x38BC6C}, light{0xF0F0F0, 0xFFFFFF, 0x0000C0, 0x008000};
    // A fresh grid's first paint draws every text directly.
    const auto direct = [](const Colours& c, int ratio) {
        GridFixture fresh(12, 5, QSize(260, 200));
        FillQuotes(*fresh.grid, c.odd, c.even, c.up, c.down);
        return GrabAt(*fresh.grid, ratio);
    };
    GridFixture f(12, 5, QSize(260, 200));
    CGridCtrl& g = *f.grid;
    FillQuotes(g, dark.odd, dark.even, dark.up, dark.down);
    for (const int ratio : {1, 2, 1}) {
        SCOPED_TRACE(ratio);
        const QImage expected = direct(dark, ratio);
        EXPECT_EQ(GrabAt(g, ratio), expected);
        EXPECT_EQ(GrabAt(g, ratio), expected);
        EXPECT_EQ(g.TextImageCache().PixelRatio(), ratio);
        EXPECT_GT(g.TextImageCache().Bytes(), 0u);
    }

    // Other colours, as a skin change brings.
    FillQuotes(g, light.odd, light.even, light.up, light.down);
    const QImage expected = direct(light, 1);
    GrabAt(g, 1);
    EXPECT_EQ(GrabAt(g, 1), expected);

    g.SetGridFont(MakeLogFont(QStringLiteral("Arial"), -16, 700, 1));
    EXPECT_EQ(g.TextImageCache().Size(), 0u);
    EXPECT_EQ(g.TextCache().Size(), 0u);
}

TEST(GridTextPictures, BoundedAndAddedOnlyWhenAllowed)
{
    GridTextCache lines;
    GridTextImageCache pictures(64 * 1024);
    const QFont font = FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), -12, 400, 1));
    const auto get = [&](const QString& text, bool add) {
        return pictures.Get(lines.Get(text, font, 100, true), text, font, 100, true, 0xFF0000FF, 0xFF000000, 1,
                            QPainter::TextAntialiasing, add);
    };
    EXPECT_EQ(get(QStringLiteral("12.5"), false), nullptr);  // a few changed cells add nothing
    EXPECT_FALSE(get(QStringLiteral("12.5"), true)->ready);  // first use: drawn directly
    const GridTextImageCache::Ink* ink = get(QStringLiteral("12.5"), true);
    ASSERT_TRUE(ink->ready);
    EXPECT_FALSE(ink->image.isNull());
    EXPECT_TRUE(get(QStringLiteral(" "), true) && get(QStringLiteral(" "), true)->image.isNull());  // no ink
    std::size_t most = 0;
    for (int i = 0; i < 2000; ++i) {
        get(QString::number(i * 1.01, 'f', 2), true);
        get(QString::number(i * 1.01, 'f', 2), true);
        most = std::max(most, pictures.Bytes());
    }
    EXPECT_LE(most, 2 * 64 * 1024 + 16 * 1024u);  // two generations and one picture over
}

// Prices composed of glyph pictures leave the pixels of the texts drawn, in
// a whole paint (a fresh grid's texts have no pictures yet) and in a paint of
// a few cells, for fonts where composing is allowed and where it is not
// (slanted ink, a size whose glyphs may touch); other texts, ellipses and
// two pixels a pixel take the normal way.
TEST(GridPriceGlyphs, SamePixelsAsDrawnText)
{
    const QString texts[] = {QStringLiteral("1234.56"),    QStringLiteral("-0.75%"),
                             QStringLiteral("+12,345.00"), QStringLiteral("99999999999.99"),
                             QStringLiteral("N/A"),        QStringLiteral("7"),
                             QStringLiteral("--"),         QStringLiteral("%%"),
                             QStringLiteral("1.1.1.1"),    QStringLiteral("00"),
                             QStringLiteral("-"),          QStringLiteral("1 000")};
    const auto fill = [&](CGridCtrl& g, const LogFontRecord& font) {
        FillQuotes(g, 0x101010, 0x202020, 0x3C3CFF, 0x38BC6C);
        g.SetGridFont(font);
        for (int r = 1; r < g.GetRowCount(); ++r)
            for (int c = 0; c < g.GetColumnCount(); ++c)
                g.SetItemText(r, c, texts[(r * 5 + c) % std::size(texts)]);
        g.SetItemFormat(4, 1, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);
        g.SetItemFormat(5, 2, paint::DT_CENTER | paint::DT_BOTTOM | paint::DT_SINGLELINE | paint::DT_NOCLIP);
    };
    LogFontRecord slanted = MakeLogFont(QStringLiteral("Arial"), -15, 400, 1);
    slanted.lfItalic = 1;
    const LogFontRecord fonts[] = {
        MakeLogFont(QStringLiteral("Arial"), -13, 400, 1), MakeLogFont(QStringLiteral("Arial"), -12, 700, 1),
        MakeLogFont(QStringLiteral("宋体"), -14, 400, 134), slanted, MakeLogFont(QStringLiteral("Arial"), -22, 400, 1)};
    for (const LogFontRecord& font : fonts) {
        SCOPED_TRACE(font.lfHeight);
        GridFixture drawn(12, 5, QSize(300, 240)), f(12, 5, QSize(300, 240));
        drawn.grid->PriceGlyphs().SetEnabled(false);
        fill(*drawn.grid, font);
        fill(*f.grid, font);
        for (const int ratio : {1, 2}) {
            const QImage expected = GrabAt(*drawn.grid, ratio);
            EXPECT_EQ(GrabAt(*f.grid, ratio), expected);
        }

        // A tick: a few cells change and only they are painted, over black
        // so that every pixel of the region must be painted.
        QImage tick(f.grid->size(), QImage::Format_ARGB32_Premultiplied);
        tick.fill(Qt::black);
        QRegion changed;
        for (const auto& [r, c] : {std::pair{1, 0}, {2, 3}, {6, 1}, {9, 4}, {4, 0}, {2, 1}}) {
            for (CGridCtrl* g : {drawn.grid, f.grid})
                g->SetItemText(r, c, QStringLiteral("-%1.0%2").arg(r * 37).arg(c));
            paint::Rect cell;
            ASSERT_TRUE(f.grid->GetCellRect(r, c, cell));
            changed += QRect(cell.left, cell.top, cell.Width() + 1, cell.Height() + 1);  // as RedrawCell
        }
        QImage expected = tick;
        const QPoint at = changed.boundingRect().topLeft();  // where the region's corner lands
        drawn.grid->render(&expected, at, changed, QWidget::DrawChildren);
        f.grid->render(&tick, at, changed, QWidget::DrawChildren);
        EXPECT_EQ(tick, expected);
        // Inside the region, the pixels of the whole grid painted again.
        const QImage whole = GrabAt(*f.grid, 1);
        for (const QRect& part : changed)
            EXPECT_EQ(tick.copy(part), whole.copy(part));
        EXPECT_GT(f.grid->PriceGlyphs().Size(), 0u);
    }
    // Not a comparison of two fallbacks: the common grid font is composed.
    GridPriceGlyphs glyphs;
    const GridPriceGlyphs::Set* set =
        glyphs.Find(FontFromLogFont(fonts[0]), 0xFF3C3CFF, 0xFF101010, QPainter::TextAntialiasing);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(GridPriceGlyphs::Width(*set, QStringLiteral("-12.5%")),
              QFontMetrics(FontFromLogFont(fonts[0])).horizontalAdvance(QStringLiteral("-12.5%")));

    // Refused: glyphs at fractions of a pixel (no hinting), and slanted bold
    // serif glyphs whose ink reaches into their neighbours' columns.
    QFont fractional = FontFromLogFont(fonts[0]);
    fractional.setHintingPreference(QFont::PreferNoHinting);
    QFont leaning(QStringLiteral("DejaVu Serif"));
    leaning.setPixelSize(17);
    leaning.setWeight(QFont::Bold);
    leaning.setItalic(true);
    leaning.setHintingPreference(QFont::PreferFullHinting);
    for (const QFont& font : {fractional, leaning})
        EXPECT_EQ(glyphs.Find(font, 0xFF3C3CFF, 0xFF101010, QPainter::TextAntialiasing), nullptr)
            << font.toString().toStdString();
}

// Sets are bounded: past the bound a new colour is drawn the normal way and
// the sets made stay in use until they are dropped.
TEST(GridPriceGlyphs, BoundedSets)
{
    GridPriceGlyphs glyphs;
    const QFont font = FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), -13, 400, 1));
    const auto find = [&](QRgb colour) { return glyphs.Find(font, colour, 0xFF101010, QPainter::TextAntialiasing); };
    for (std::size_t i = 0; i < GridPriceGlyphs::kMostSets; ++i)
        ASSERT_NE(find(0xFF000000 + i), nullptr);
    EXPECT_EQ(find(0xFFFFFFFF), nullptr);
    EXPECT_NE(find(0xFF000000), nullptr);
    EXPECT_EQ(glyphs.Size(), GridPriceGlyphs::kMostSets);
    glyphs.Clear();
    EXPECT_NE(find(0xFFFFFFFF), nullptr);
}

// A cell whose text changes between paints shows the new text.
TEST(GridDrawing, ChangedTextRepaints)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.SetGridLines(0);
    g.SetItemText(1, 1, QStringLiteral("1"));
    g.SetItemFormat(1, 1, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);
    g.RedrawCell(1, 1);
    const QImage before = f.grid->grab(QRect(50, 20, 50, 20)).toImage();
    g.SetItemText(1, 1, QStringLiteral("8888"));
    g.RedrawCell(1, 1);
    EXPECT_NE(f.grid->grab(QRect(50, 20, 50, 20)).toImage(), before);
    g.SetItemText(1, 1, QStringLiteral("1"));
    EXPECT_EQ(f.grid->grab(QRect(50, 20, 50, 20)).toImage(), before);
}

// A grid of 60 numbered rows printed: a PDF of as many pages as the rows
// need, and a page drawn into a picture at 96 dpi.
struct PrintFixture : GridFixture {
    PrintFixture() : GridFixture(61, 4, QSize(200, 100))
    {
        owner.setWindowTitle(QStringLiteral("Quotes"));
        grid->SetFixedColumnCount(1);
        for (int c = 0; c < 4; ++c)
            grid->SetItemText(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 1; r < 61; ++r) {
            grid->SetItemText(r, 0, QString::number(r));
            for (int c = 1; c < 4; ++c)
                grid->SetItemText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
        }
        grid->SetItemBkColour(5, 2, 0x0000FF);
    }
};

TEST(GridPrinting, PagesToPdf)
{
    PrintFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(f.grid->Print(&printer));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // 60 rows of 20 pixels under one heading row: two A4 pages.
    EXPECT_EQ(pdf.count("/Type /Page\n"), 2);
    EXPECT_FALSE(f.grid->Print(nullptr));
}

TEST(GridPrinting, PageLayoutAndCellColours)
{
    PrintFixture f;
    CGridCtrl& g = *f.grid;
    QImage page(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
    page.fill(Qt::white);
    GridPrintInfo info;
    info.pageRect = page.rect();
    info.dpi = 96;
    {
        paint::Dc dc(static_cast<QPaintDevice*>(&page));
        g.OnBeginPrinting(&dc, &info);
        EXPECT_EQ(info.maxPage, 2);
        info.page = 2;
        g.OnPrint(&dc, &info);
        g.OnEndPrinting(&dc, &info);
    }
    // The body starts four characters of the printer font in, below the
    // header band, with the heading row on every page.
    const QFontMetrics fm(FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), -10, 400, 1)));
    const int left = 4 * ((fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ")) + 51) / 52);
    const int top = 4 * fm.height();
    EXPECT_EQ(page.pixelColor(left + 25, top + 10), Q(g.GetDefaultCell(true, true)->GetBackClr()));  // fixed cell
    EXPECT_EQ(page.pixelColor(left + 75, top + 30), QColor(Qt::white));  // plain cell: no background
    g.m_bShadedPrintOut = false;
    page.fill(Qt::white);
    {
        paint::Dc plain(static_cast<QPaintDevice*>(&page));
        g.OnBeginPrinting(&plain, &info);
        info.page = 1;
        g.OnPrint(&plain, &info);  // row 5, column 2 has its own colour, not printed
    }
    EXPECT_EQ(page.pixelColor(left + 75, top + 20 * 5 + 10), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(left + 25, top + 10), QColor(Qt::white));
}

TEST(GridMeasuring, DefaultCellSizeFromFont)
{
    CGridDefaultCell cell;
    const LogFontRecord font = MakeLogFont(QStringLiteral("Arial"), -16, 400, 0);
    cell.SetFont(&font);
    const QFontMetrics fm(FontFromLogFont(font));
    EXPECT_EQ(cell.GetMargin(), fm.horizontalAdvance(QLatin1Char(' ')));
    EXPECT_EQ(cell.GetWidth(), fm.horizontalAdvance(QStringLiteral(" XXXXXXXXXXXX ")));
    EXPECT_EQ(cell.GetHeight(), fm.height() * 3 / 2);
}

TEST(GridMeasuring, VerticalFontSwapsExtent)
{
    GridFixture f;
    CGridCellBase* cell = f.grid->GetCell(1, 1);
    const QSize flat = cell->GetTextExtent(QStringLiteral("abc"));
    LogFontRecord font = *cell->GetFont();
    font.lfEscapement = 900;
    cell->SetFont(&font);
    const QSize up = cell->GetTextExtent(QStringLiteral("abc"));
    EXPECT_EQ(up.width(), flat.height());
    EXPECT_EQ(up.height(), flat.width() + 4 * cell->GetMargin());
}

TEST(GridTitleTip, ShownOnlyWhenTextDoesNotFit)
{
    GridFixture f;
    CGridCtrl& g = *f.grid;
    g.SetItemText(1, 1, QStringLiteral("1"));
    MouseMove(&g, QPoint(60, 30));
    EXPECT_FALSE(g.TitleTip()->isVisible());
    g.SetItemText(2, 1, QStringLiteral("a text far wider than fifty pixels"));
    MouseMove(&g, QPoint(60, 50));
    EXPECT_TRUE(g.TitleTip()->isVisible());
    EXPECT_GT(g.TitleTip()->width(), 50);
    MouseMove(&g, QPoint(160, 70));  // out of the cell
    EXPECT_FALSE(g.TitleTip()->isVisible());
}

TEST(TradeGrid, HeaderTextsAndRowColours)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
    CTextRes::DestroyInstance();
    GridOwner owner;
    CtrlDll::CGridCtrl2 grid;
    grid.Create(QRect(0, 0, 400, 200), &owner, 3);
    InitTradeGridHeader(&grid, 5, 3, 60736);  // texts of ids 60736, 60739, 60742
    ASSERT_EQ(grid.GetRowCount(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(grid.GetItemText(0, i).isEmpty());
        EXPECT_EQ(grid.GetItemText(0, i), CTextRes::GetInstance()->LoadStringW(60736 + 3 * i, 1));
    }
    EXPECT_EQ(grid.GetRowHeight(3), 30);
    EXPECT_FALSE(grid.m_bEditable);
    grid.SetItemFgColour(2, 4 - 2, 0x123456);  // column 2 of 3
    ApplyTradeGridColorsExcept(&grid, 2);
    CColorManager* colours = GetColorManager();
    EXPECT_EQ(grid.GetItemBkColour(1, 0), colours->GetColor(CLR_GRID_ROW_BACK));
    EXPECT_EQ(grid.GetItemBkColour(3, 0), colours->GetColor(CLR_GRID_ROW_BACK));
    EXPECT_EQ(grid.GetItemBkColour(2, 0), colours->GetColor(CLR_GRID_HEAD_BACK));
    EXPECT_EQ(grid.GetItemBkColour(4, 0), colours->GetColor(CLR_GRID_HEAD_BACK));
    EXPECT_EQ(grid.GetCell(2, 2)->GetTextClr(), 0x123456u);
    EXPECT_EQ(grid.GetCell(2, 1)->GetTextClr(), colours->GetColor(CLR_GRID_TEXT));
    CTextRes::DestroyInstance();
    platform::SetInstallDirForTesting(QString());
}

TEST(TradeGrid, ParityRowsTakeTheirBackgroundWhenPainted)
{
    GridOwner owner;
    CtrlDll::CGridCtrl2 grid;
    grid.Create(QRect(0, 0, 300, 200), &owner, 3);
    InitTradeGridColumns(&grid, 2, {60736, 60739});
    UseTradeGridRowParity(&grid);
    const CColorManager* colours = GetColorManager();
    const QColor odd = platform::ToQColor(colours->GetColor(CLR_GRID_ROW_BACK));
    const QColor even = platform::ToQColor(colours->GetColor(CLR_GRID_HEAD_BACK));
    ASSERT_NE(odd, even);
    // The background of a data row as painted, at the left of its first cell.
    const auto painted = [&grid](int row) {
        paint::Rect r;
        grid.GetCellRect(row, 0, r);
        return grid.grab().toImage().pixelColor(r.left + 2, r.top + 2);
    };
    grid.InsertRow(QStringLiteral("first"), 1);
    grid.InsertRow(QStringLiteral("second"), 1);
    EXPECT_EQ(painted(1), odd);
    EXPECT_EQ(painted(2), even);
    // A row inserted at the top writes no colour into the rows below it:
    // "first" moved to row 3 and is painted as an odd row.
    grid.InsertRow(QStringLiteral("third"), 1);
    EXPECT_EQ(grid.GetItemBkColour(3, 0), CLR_DEFAULT);
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("first"));
    EXPECT_EQ(painted(3), odd);
    EXPECT_EQ(painted(2), even);
    // A row with its own background keeps it; the colour calls keep the mode.
    grid.SetItemBkColour(2, -1, 0x0000FF);
    EXPECT_EQ(painted(2), QColor(255, 0, 0));
    ApplyTradeGridColors(&grid, false);
    EXPECT_EQ(painted(2), even);
}

TEST(DragShowWnd, StartsBeyondFivePixels)
{
    CDragShowWnd wnd;
    EXPECT_FALSE(wnd.TrackDrag(10, 10));  // not armed
    wnd.Arm(QPoint(100, 100), QPoint(90, 95));
    wnd.ShowAt(paint::Rect(90, 95, 190, 115));
    EXPECT_FALSE(wnd.TrackDrag(105, 95));
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_TRUE(wnd.TrackDrag(106, 100));
    EXPECT_EQ(wnd.m_bJustStarted, 1);
    EXPECT_TRUE(wnd.TrackDrag(120, 110));
    EXPECT_EQ(wnd.m_bJustStarted, 0);
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.geometry(), QRect(110, 105, 100, 20));
    wnd.EndDrag();
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_EQ(wnd.m_bArmed, 0);
}

}  // namespace

namespace {

// The trade panel's grid: found by text, arrows by flag, hover frames, and a
// column fit that measures only the cells written since the last one.
struct TradeGridFixture {
    GridOwner owner;
    CtrlDll::CGridCtrl2* grid = new CtrlDll::CGridCtrl2();
    TradeGridFixture()
    {
        grid->Create(QRect(0, 0, 400, 120), &owner, 8);
        grid->SetColumnCount(3);
        grid->SetRowCount(4);
        grid->SetFixedRowCount(1);
        for (int r = 0; r < 4; ++r)
            grid->SetRowHeight(r, 20);
        for (int c = 0; c < 3; ++c)
            grid->SetColumnWidth(c, 40);
        grid->SetItemText(0, 1, QStringLiteral("id"));
        grid->SetItemText(2, 1, QStringLiteral("42"));
        QCoreApplication::processEvents();
    }
};

TEST(TradeGrid, FindItemLooksAtDataRowsOnly)
{
    TradeGridFixture f;
    EXPECT_EQ(f.grid->FindItem(1, QStringLiteral("42")), 2);
    EXPECT_EQ(f.grid->FindItem(1, QStringLiteral("id")), -1);  // the header
    EXPECT_EQ(f.grid->FindItem(0, QStringLiteral("42")), -1);
}

TEST(TradeGrid, WrittenColumnFitOnlyWidensForWhatWasWritten)
{
    TradeGridFixture f;
    CtrlDll::CGridCtrl2& g = *f.grid;
    g.SetTracksWrittenCells(true);
    g.SetItemText(1, 0, QStringLiteral("a much longer text than forty pixels"));
    g.SetItemText(3, 2, QStringLiteral("x"));
    g.SetColumnWidth(1, 300);
    EXPECT_EQ(g.WrittenCellCount(), 2u);
    g.DeleteRow(3);  // a written cell that goes is not measured
    EXPECT_EQ(g.WrittenCellCount(), 1u);
    g.AutoSizeWrittenColumns(20);
    const int wide = g.GetCell(1, 0)->GetCellExtent().width() + 5 + 20;
    EXPECT_EQ(g.GetColumnWidth(0), wide);
    EXPECT_EQ(g.GetColumnWidth(1), 300);  // not written: not narrowed
    EXPECT_EQ(g.GetColumnWidth(2), 40);
    g.SetItemText(1, 0, QStringLiteral("short"));
    g.AutoSizeWrittenColumns(20);
    EXPECT_EQ(g.GetColumnWidth(0), wide);  // never narrower
    EXPECT_EQ(g.WrittenCellCount(), 0u);
}

TEST(TradeGrid, ArrowFlagPicksTheLeftOrRightPictureAndHoverCellsDrawTheirFrame)
{
    TradeGridFixture f;
    CtrlDll::CGridCtrl2& g = *f.grid;
    g.SetGridLines(0);
    QImage up(12, 12, QImage::Format_ARGB32), down(12, 12, QImage::Format_ARGB32);
    up.fill(Qt::green);
    down.fill(Qt::red);
    ASSERT_TRUE(g.SetCellTextLeftRightImage(1, 0, &up, &down));
    EXPECT_EQ(g.GetCell(1, 0)->GetArrowFlag(), 0);
    g.SetCellProductStatusEnable(1, 0, 1);
    EXPECT_FALSE(g.SetCellProductStatusEnable(9, 0, 1));
    // The cell is measured with its arrow.
    const int plain = g.GetCell(2, 0)->GetCellExtent().width();
    EXPECT_GT(g.GetCell(1, 0)->GetCellExtent().width(), plain + 12);

    EXPECT_FALSE(g.GetCell(1, 2)->TracksHover());
    g.SetItemMouseOnAndClickFrame(1, 2, 0x0000FF);
    g.SetItemUserData(1, 2, {4, 0});
    EXPECT_TRUE(g.GetCell(1, 2)->TracksHover());
    EXPECT_EQ(g.GetCell(1, 2)->GetUserData(), (GridUserData{4, 0}));
    g.GetCell(1, 2)->OnMouseEnter(&g, paint::Rect());
    const QImage shot = g.grab().toImage();
    EXPECT_EQ(shot.pixelColor(81, 30), Q(0x0000FF));  // the frame's left edge
    bool red = false, green = false;
    for (int x = 0; x < 40; ++x) {
        red = red || shot.pixelColor(x, 30) == QColor(Qt::red);
        green = green || shot.pixelColor(x, 30) == QColor(Qt::green);
    }
    EXPECT_TRUE(red);  // flag 1: the right (down) picture
    EXPECT_FALSE(green);
}

}  // namespace
