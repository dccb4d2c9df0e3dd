// The drawing palette as it first shows, and with a tool pressed.
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include "dialogs/indicator/draw_tool_palette.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

void ClickPaletteAt(QWidget& window, QPoint at)
{
    const QPointF local(at);
    const QPointF global(window.mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
}

}  // namespace

void RenderPalettePages(const IndicatorGalleryContext& context)
{
    QWidget view;
    CDlgDrawTool palette(&view);
    palette.setAttribute(Qt::WA_DontShowOnScreen);
    palette.show();
    QApplication::processEvents();
    context.Save(palette.grab().toImage(), QStringLiteral("palette"));
    // The Gann fan picked: its cell shows the pressed picture.
    ClickPaletteAt(palette, palette.CellRect(1, 5).ToQRect().center());
    context.Save(palette.grab().toImage(), QStringLiteral("palette-pressed"));
}
