// The pushed-notice popup: a 4 KB notice reduced from HTML, laid out into
// its three rows and painted offscreen into an image, budget 5 ms.
#include "web/gui/notice_popup.h"

#include "app/lang/lang_public.h"
#include "libs/langtext/text_table.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

void BM_NoticePopupShow(benchmark::State& state)
{
    // The language root is set before the language is chosen and reset after the loop, since both
    // settings outlive this function.
    SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
    GetLangPublic()->SetLanguage(0);
    PushNoticeRecord r;
    r.dataId = 5000000001LL;
    r.subcolumn = 2;
    r.title = QStringLiteral("关于周五提前收市及下周交易时间安排的通知");
    QString html;
    // QString counts UTF-16 units of two bytes, so 2048 units make the 4 KB. Whole paragraphs are
    // appended, so the text ends at or somewhat above that size.
    while (html.size() < 4096 / 2)
        html += QStringLiteral(
            "<p>尊敬的客户：&nbsp;受节假日影响，黄金、白银于周五提前收市。<br/>"
            "<img src=\"https://dealer.test/a.png\"/><a href=\"https://dealer.test/n\">详情</a></p>");
    r.description = html;
    NoticePopupActions actions;
    CNewPopDlg popup(0, &actions);
    // The image has the popup's own size and is reused, so its allocation stays out of the timing.
    QImage image(CNewPopDlg::kWidth, CNewPopDlg::kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        popup.ShowNotice(QString(), r);
        QPainter p(&image);
        popup.Paint(p);
        benchmark::DoNotOptimize(image.bits());
    }
    popup.hide();
    SetLangRootDirForTesting({});
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_NoticePopupShow)->Unit(benchmark::kMillisecond);

}  // namespace
