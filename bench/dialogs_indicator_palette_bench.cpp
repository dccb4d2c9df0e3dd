// BM_PalettePaint: a full repaint of the drawing palette (background,
// titles, separators, 29 tool pictures, both buttons) into an image, dark
// skin, one tool pressed. Budget 300 us.

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/draw_tool_palette.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

struct PaletteBench {
    QWidget view;
    // Owned by view as its Qt parent, which deletes it, so nothing here does.
    CDlgDrawTool* palette = nullptr;
    QImage image{CDlgDrawTool::kWidth, CDlgDrawTool::kHeight, QImage::Format_ARGB32_Premultiplied};

    PaletteBench()
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        GetLangPublic()->SetLanguage(0);
        // The skin is set before the palette is built, so construction, first show and every paint
        // run under the same one.
        GetConfig()->m_nSkin = 0;
        palette = new CDlgDrawTool(&view);
        palette->setAttribute(Qt::WA_DontShowOnScreen);
        palette->show();
        const QPointF at(palette->CellRect(1, 5).ToQRect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, palette->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers the press before it returns, so the tool is already pressed when the
        // constructor ends. No release follows, which leaves it pressed for the timed paints.
        QCoreApplication::sendEvent(palette, &press);
    }
};

void BM_PalettePaint(benchmark::State& state)
{
    PaletteBench b;
    // A negative index means the click reached no tool. The error makes the loop below run no
    // passes, rather than time a different picture.
    if (b.palette->PressedIndex() < 0)
        state.SkipWithError("no pressed tool");
    for (auto _ : state) {
        b.palette->render(&b.image);
        benchmark::DoNotOptimize(b.image.constBits());
    }
    state.counters["budget_us"] = 300;
}
BENCHMARK(BM_PalettePaint)->Unit(benchmark::kMicrosecond);

}  // namespace
