#include "quote/view/tools/report_view_pictures.h"

#include "quote/tools/quote_grid_fixture.h"
#include "quote/view/report_view.h"
#include "ui/grid/grid_ctrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace {

// A shown view on the currency tab in the given mode.
QImage ReportViewGalleryGrab(int showType)
{
    QWidget parent;
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    parent.resize(1000, 380);
    CReportView view;
    view.Create(&parent, QRect(0, 0, 1000, 380));
    parent.show();
    view.SetShowType(showType);
    view.SelectInitialList();
    for (const auto& [index, tab] : view.TabStrip()->GetPageMap())
        if (tab.key == static_cast<int>(quote_fixture::kForexKey)) {
            view.TabStrip()->SetCurPage(index);
            view.OnTabChanged(index);
        }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (showType != 0 && view.GridManager().Grid())
        view.GridManager().Grid()->SelectRows(CCellID(2, 0));
    QCoreApplication::processEvents();
    return parent.grab().toImage();
}

}  // namespace

void WriteReportViewPictures(const QString& dir, GalleryPictureSaver& save)
{
    save(ReportViewGalleryGrab(1), QDir(dir).filePath(QStringLiteral("quote-list.png")));
    save(ReportViewGalleryGrab(0), QDir(dir).filePath(QStringLiteral("quote-list-tiles.png")));
}
