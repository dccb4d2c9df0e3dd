// A grid row or a tile dragged out of the quote list: the translucent copy
// that follows the mouse, the drop on a chart view of the page, and a row of
// a favourites block moved to another place in the block.
#include "quote/view/report_view.h"

#include "data/market_stores.h"
#include "platform/paint/dc.h"
#include "shell/page_param.h"
#include "ui/grid/grid_ctrl.h"

#include <QImage>

void CReportView::CreateDragWnd()
{
    m_pDragWnd = std::make_unique<CDragCellMoveWnd>();
    m_pDragWnd->Create(this);
    m_pDragWnd->SetHandler(this);
    m_pDragWnd->AddDropTarget([](const QWidget* w) { return dynamic_cast<const IChartViewWnd*>(w) != nullptr; });
}

int CReportView::BeginDrag(int x, int y, int grabX, int grabY)
{
    if (m_pDragWnd)
        m_pDragWnd->Arm(QPoint(x, y), QPoint(x - grabX, y - grabY));
    return 1;
}

bool CReportView::MoveDrag(int x, int y, int left, int top, int right, int bottom)
{
    if (!m_pDragWnd)
        return false;
    const bool tracking = m_pDragWnd->TrackDrag(x, y);
    if (!tracking || !m_pDragWnd->m_bJustStarted)
        return tracking;
    // Past the threshold: the picture of the row (or the selected tile).
    QImage image;
    if (m_nShowType != 0) {
        if (CGridCtrl* grid = m_grid.Grid()) {
            image = QImage(std::max(right - left, 1), std::max(bottom - top, 1), QImage::Format_RGB32);
            image.fill(Qt::black);
            paint::Dc dc(static_cast<QPaintDevice*>(&image));
            grid->DrawToDC(&dc);
        }
    } else if (m_pTiles) {
        const int selected = m_pTiles->Host().m_nSelectedIndex;
        const auto& tiles = m_pTiles->ActiveTiles();
        if (selected >= 0 && selected < static_cast<int>(tiles.size())) {
            CTradeCell& tile = *tiles[static_cast<size_t>(selected)];
            const paint::Rect r = tile.GetRect();
            right = left + r.Width();
            bottom = top + r.Height();
            image = QImage(std::max(r.Width(), 1), std::max(r.Height(), 1), QImage::Format_RGB32);
            image.fill(Qt::black);
            paint::Dc dc(static_cast<QPaintDevice*>(&image));
            tile.OnDraw(&dc);
        }
    }
    m_pDragWnd->PlaceAt(paint::Rect(left, top, right, bottom));
    if (!image.isNull())
        m_pDragWnd->SetDragImage(image, paint::Rect(0, 0, image.width(), image.height()));
    m_pDragWnd->TrackDrag(x, y);
    return tracking;
}

void CReportView::EndDrag(int x, int y, bool onDataRow)
{
    // Released on a row of its own grid the drag is a move within the block.
    if (m_pDragWnd)
        m_pDragWnd->EndDrag(onDataRow, x, y);
}

bool CReportView::IsDragging() const { return m_pDragWnd && m_pDragWnd->m_bArmed; }

void CReportView::DropOn(QObject* target)
{
    auto* chart = dynamic_cast<IChartViewWnd*>(target);
    if (!chart)
        return;
    PageParamPtr record = chart->GetPageParam();
    if (!record)
        return;
    // No chart-state snapshot is applied: the chart keeps its mode and strips.
    record->Resize(ChartPageParam::kFixedSize);
    FillChartProduct(*record, SelectedCode());
    chart->SetPageParam(record.get());
}

int CReportView::OnGridRowMoved(int fromRow, int toRow)
{
    CGridCtrl* grid = m_grid.Grid();
    if (!grid || CurrentKey() != report_view::kFavouritesKey)
        return 0;
    const int fixed = grid->GetFixedRowCount();
    if (fromRow < fixed || toRow < fixed || toRow >= grid->GetRowCount())
        return 0;
    // The products the user saw in the two rows, before any re-sort.
    const int32_t target = m_grid.RowCode(toRow);
    const int32_t code = m_grid.SelectedCode();
    const int sortColumn = grid->GetSortColumn();
    if (sortColumn < 0 || static_cast<int>(grid->GetItemData(0, sortColumn)) != report_view::kBlockOrderColumnId)
        grid->SortByDefaultColumn();
    if (code <= 0)
        return 0;
    const QString block = CurrentTab().name;
    CZiXuan& zixuan = GetData()->ZiXuan();
    std::vector<int32_t> codes;
    zixuan.GetBlockCodes(block, codes);
    const auto at = std::find(codes.begin(), codes.end(), target);
    // A row that shows no product of the block is no place to move to.
    if (target <= 0 || at == codes.end())
        return 0;
    const int position = static_cast<int>(at - codes.begin());
    zixuan.MoveCode(block, code, position);
    return 0;
}
