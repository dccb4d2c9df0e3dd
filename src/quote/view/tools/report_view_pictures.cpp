/*
 * Renders the report view off screen and hands each picture to a saver under a fixed PNG name. A
 * helper struct builds and shows a view in table or tile mode and switches it to one list. The
 * writer then grabs the whole widget, draws the menus the view builds and plays a short drag to
 * obtain its picture. The favourites step changes the tab and selection of the shared table view,
 * so it follows the pictures of the first list.
 */
#include "quote/view/tools/report_view_pictures.h"
#include "ui/tools/gallery_menu_picture.h"

#include "quote/tools/quote_grid_fixture.h"
#include "quote/view/report_view.h"
#include "ui/controls/popup_menu.h"
#include "ui/grid/grid_ctrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace {

void ReportViewGalleryPump()
{
    // Several rounds, so that work queued while one round runs can still be handled by a later
    // one.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Shows the tab of the list key; false when the view has none.
bool ReportViewGalleryShowList(CReportView& view, int key)
{
    for (const auto& [index, tab] : view.TabStrip()->GetPageMap())
        if (tab.key == key) {
            // The handler is called directly after the page is set, and the return that follows
            // leaves the loop, so the page map is not walked further once the handler has run.
            view.TabStrip()->SetCurPage(index);
            view.OnTabChanged(index);
            ReportViewGalleryPump();
            return true;
        }
    return false;
}

// A shown view on the currency tab in the given mode.
struct ReportViewGalleryView {
    explicit ReportViewGalleryView(int showType)
    {
        // Lets show() lay the widgets out without a window appearing on the screen.
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.resize(1000, 380);
        view.Create(&parent, QRect(0, 0, 1000, 380));
        view.m_rect = paint::Rect(0, 0, 1000, 380);
        parent.show();
        view.SetShowType(showType);
        view.SelectInitialList();
        ReportViewGalleryShowList(view, static_cast<int>(quote_fixture::kForexKey));
        // Only the table gets a row here; the row menu and the drag picture depend on that
        // selection.
        if (showType != 0 && view.GridManager().Grid())
            view.GridManager().Grid()->SelectRows(CCellID(2, 0));
        QCoreApplication::processEvents();
    }
    // Declared before the view so that it is destroyed after it: a parent widget deletes the
    // children it still has, and the view is a plain member, not a heap object.
    QWidget parent;
    CReportView view;
};

// A built menu as the terminal opens it: a plain Qt menu.
QImage ReportViewGalleryMenu(const CPopupMenu* model)
{
    return model ? GalleryMenuPicture(*model) : QImage();
}

// The picture that follows the mouse while the selected row is dragged.
QImage ReportViewGalleryDragImage(CReportView& view)
{
    CGridCtrl* grid = view.GridManager().Grid();
    if (!grid)
        return {};
    const paint::Rect row = grid->GetFocusRowRect();
    const QPoint tl = grid->mapToGlobal(QPoint(row.left, row.top));
    const QPoint br = grid->mapToGlobal(QPoint(row.right, row.bottom));
    const QPoint press = tl + QPoint(40, 8);
    view.BeginDrag(press.x(), press.y(), 40, 8);
    view.MoveDrag(press.x() + 30, press.y() + 30, tl.x(), tl.y(), br.x(), br.y());
    // Taken before EndDrag, while the drag is still running.
    const QImage image = view.DragWnd()->DragImage();
    view.EndDrag(press.x() + 30, press.y() + 30, true);
    return image;
}

}  // namespace

void WriteReportViewPictures(const QString& dir, GalleryPictureSaver& save)
{
    const QDir out(dir);
    {
        ReportViewGalleryView table(1);
        save(table.parent.grab().toImage(), out.filePath(QStringLiteral("quote-list.png")));
        save(ReportViewGalleryMenu(table.view.BuildRowMenu().get()), out.filePath(QStringLiteral("quote-menu-row-market.png")));
        save(ReportViewGalleryDragImage(table.view), out.filePath(QStringLiteral("quote-drag-row.png")));
        // When the view has no favourites tab this picture is skipped and the others are still
        // written.
        if (ReportViewGalleryShowList(table.view, report_view::kFavouritesKey)) {
            table.view.GridManager().Grid()->SelectRows(CCellID(1, 0));
            save(ReportViewGalleryMenu(table.view.BuildRowMenu().get()),
                 out.filePath(QStringLiteral("quote-menu-row-favourites.png")));
        }
    }
    ReportViewGalleryView tiles(0);
    save(tiles.parent.grab().toImage(), out.filePath(QStringLiteral("quote-list-tiles.png")));
    tiles.view.TilePanel()->Host().SetSelectedTile(0);
    save(ReportViewGalleryMenu(tiles.view.BuildTileMenu(QPoint(-10, -10)).get()),
         out.filePath(QStringLiteral("quote-menu-tile-market.png")));
}
