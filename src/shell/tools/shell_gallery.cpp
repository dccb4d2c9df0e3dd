// The shell gallery: the main frame (1280 x 800), its title bar, the
// drawing-tool palette with its caption and tips and the workspace pages
// (default, second built-in, a bar being dragged, one pane maximised) over
// the placeholder views, the chart tool strip with one button hovered, the
// multi-line tip window, and a plain test panel docked in the bottom band,
// floating in its window and being dragged onto the dock marker, the menu
// bar with the main and chart analysis menus opened, the mini-mode window, in both
// skins and three languages, as DIR/<skin>/<language>/<page>.png.
#include "shell/tools/shell_gallery.h"
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "formula/formula_texts.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "shell/draw_tool_palette.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/pane_drag_tracker.h"
#include "shell/pane_manager.h"
#include "shell/placeholder_views.h"
#include "shell/skin_manager.h"
#include "shell/tip_window.h"
#include "shell/title_bar.h"
#include "shell/tools_view.h"
#include "shell/tools/shell_gallery_bars.h"
#include "shell/tools/full_screen_pages.h"
#include "shell/tools/top_strip_pages.h"
#include "shell/tools/mini_mode_pages.h"
#include "ui/virtual/separate_bar.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A small dictionary, so the panes name real products.
void FillDictionary()
{
    struct Row {
        int32_t id;
        const char* code;
        const char* names[3];
        uint32_t market;
    };
    const Row rows[] = {{101, "EURUSD", {"欧元美元", "歐元美元", "Euro / Dollar"}, 0x010203},
                        {102, "GBPUSD", {"英镑美元", "英鎊美元", "Pound / Dollar"}, 0x010203},
                        {103, "XAUUSD", {"现货黄金", "現貨黃金", "Spot gold"}, 0x020301}};
    std::vector<SymbolInfo> symbols;
    for (const Row& r : rows) {
        SymbolInfo s;
        s.codeId = r.id;
        s.code = QString::fromLatin1(r.code);
        for (int i = 0; i < 3; ++i)
            s.names[i] = QString::fromUtf8(r.names[i]);
        s.name = s.names[0];
        s.companyMask = 1;
        s.SetMarketKey(r.market);
        symbols.push_back(s);
    }
    DataSettings settings = GetDataSettings();
    settings.firstQueryId = 101;
    settings.companyMode = 1;
    SetDataSettingsForTesting(settings);
    GetData()->Dict().SetSymbols(std::move(symbols));
}

void Apply(int skin, int lang)
{
    ApplyGallerySkinAndLanguage(skin, lang);
    GetData()->Dict().SelectNameLanguage(lang);
}

std::unique_ptr<CMainFrame> MakeFrame()
{
    auto frame = std::make_unique<CMainFrame>();
    frame->OnCreate();
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(1280, 800);
    frame->show();
    QCoreApplication::processEvents();
    return frame;
}

// The palette as a trader meets it: the caption over the buttons, and the
// tip of every button beside them.
QImage PalettePicture(CDrawToolPalette& palette)
{
    palette.setAttribute(Qt::WA_DontShowOnScreen);
    palette.show();
    QCoreApplication::processEvents();
    const QImage buttons = palette.grab().toImage();
    const QFont font = palette.font();
    const QFontMetrics fm(font);
    const int line = fm.height() + 4;
    const int captionHeight = line + 4;
    const std::vector<int>& commands = DrawToolCommands();
    int tipWidth = 0;
    for (int id : commands)
        tipWidth = std::max(tipWidth, fm.horizontalAdvance(QStringLiteral("%1  %2").arg(id).arg(palette.Button(id)->toolTip())));
    const int listLeft = buttons.width() + 24;
    const int width = listLeft + 24 + tipWidth + 12;
    const int height = std::max(captionHeight + buttons.height(), captionHeight + int(commands.size()) * line) + 8;
    QImage out(width, height, QImage::Format_ARGB32);
    const bool light = GetColorManager()->m_nSkin == 1;
    out.fill(platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
    QPainter p(&out);
    p.setFont(font);
    p.fillRect(QRect(0, 0, buttons.width(), captionHeight),
               platform::ToQColor(GetColorManager()->GetColor(CLR_TITLE_BACK)));
    p.setPen(light ? QColor(0x33, 0x33, 0x33) : QColor(0xDD, 0xDD, 0xDD));
    p.drawText(QRect(4, 0, width, captionHeight), Qt::AlignVCenter | Qt::AlignLeft, palette.windowTitle());
    p.drawImage(0, captionHeight, buttons);
    for (size_t i = 0; i < commands.size(); ++i) {
        const int y = captionHeight + int(i) * line;
        QToolButton* button = palette.Button(commands[i]);
        p.drawPixmap(listLeft, y + (line - 16) / 2, button->icon().pixmap(16, 16));
        p.drawText(QRect(listLeft + 24, y, width, line), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1  %2").arg(commands[i]).arg(button->toolTip()));
    }
    p.end();
    palette.hide();
    return out;
}

// The page's tool strip shown over the chart area with the position-line
// button hovered, the band of the frame around it and the button's tip below.
QImage ToolStripPicture(CMainFrame& frame)
{
    CMainView* view = frame.MainView();
    auto* tools = dynamic_cast<CToolsView*>(view->ToolStrip());
    CToolsWnd* strip = tools ? tools->Strip() : nullptr;
    if (!strip)
        return {};
    strip->show();
    strip->raise();
    CXDIButton* hovered = strip->Button(CToolsWnd::kDealLines);
    const QPoint at = hovered->WindowRect().center();
    QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(strip, &move);
    QCoreApplication::processEvents();
    const QImage whole = frame.grab().toImage();
    const QRect band(strip->mapTo(&frame, QPoint(0, 0)) - QPoint(4, 6), strip->size() + QSize(8, 46));
    QImage out = whole.copy(band);
    QPainter p(&out);
    const QString tip = strip->HoveredTip();
    p.setFont(frame.font());
    const QRect text = p.fontMetrics().boundingRect(tip).adjusted(-4, -2, 4, 2);
    const QRect box(hovered->WindowRect().left() + 4 + 8, 6 + CToolsWnd::kHeight + 4, text.width(), text.height());
    p.fillRect(box, QColor(0xFF, 0xFF, 0xDC));
    p.setPen(QColor(0x76, 0x76, 0x76));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, tip);
    p.end();
    strip->hide();
    return out;
}

// The tip window with three lines of formula help, as the formula editor shows it.
QImage TipWindowPicture(QWidget* owner, int lang)
{
    CTaiTestTipWin tip;
    tip.Create(owner);
    const char* texts[] = {"MA(X,N): 简单移动平均\n求X的N日移动平均值\n例如: MA(CLOSE,5)\n",
                           "MA(X,N): 簡單移動平均\n求X的N日移動平均值\n例如: MA(CLOSE,5)\n",
                           "MA(X,N): simple moving average\nthe average of X over N bars\nfor example: MA(CLOSE,5)\n"};
    tip.SetText(QString::fromUtf8(texts[lang]));
    tip.Measure();
    tip.resize(tip.TipWidth(), tip.TipHeight());
    return tip.grab().toImage();
}

// Stands in for the trade panel: a header strip (the drag handle) over a
// few rows of the dictionary's products.
class GalleryTestPanel : public QWidget {
public:
    GalleryTestPanel()
    {
        header = new QWidget(this);
        header->setGeometry(0, 0, 4000, kHeader);
    }
    QWidget* header;
    static constexpr int kHeader = 26;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CColorManager* c = GetColorManager();
        QPainter p(this);
        p.fillRect(rect(), platform::ToQColor(c->GetColor(CLR_PANEL_BACK)));
        p.fillRect(QRect(0, 0, width(), kHeader), platform::ToQColor(c->GetColor(CLR_PANEL_HEAD_BACK)));
        p.setPen(platform::ToQColor(c->GetColor(CLR_PANEL_TEXT)));
        p.drawText(QRect(10, 0, 300, kHeader), Qt::AlignVCenter, LoadTextRes(CDragWnd::kTextTitle));
        int y = kHeader + 6;
        const double prices[] = {1.08412, 1.26931, 2034.55};
        int i = 0;
        for (int32_t id : {101, 102, 103}) {
            SymbolInfo info;
            if (!GetData()->Dict().GetSymbolInfo(id, info))
                continue;
            p.drawText(QRect(10, y, 120, 20), Qt::AlignVCenter, info.code);
            p.drawText(QRect(140, y, 200, 20), Qt::AlignVCenter, info.name);
            p.drawText(QRect(360, y, 120, 20), Qt::AlignVCenter | Qt::AlignRight, QString::number(prices[i++], 'f', 5));
            y += 24;
        }
    }
};

// The frame as a trader sees it mid-drag: the translucent preview and dock
// marker (windows of their own) over the frame's picture.
QImage DockMarkerPicture(CMainFrame& frame, CPaneDragTracker& tracker)
{
    QImage out = frame.grab().toImage();
    QPainter p(&out);
    const QPoint origin = frame.mapToGlobal(QPoint(0, 0));
    for (QWidget* w : {static_cast<QWidget*>(tracker.ShadowWindow()), static_cast<QWidget*>(tracker.AimWindow())}) {
        w->setAttribute(Qt::WA_DontShowOnScreen);
        p.setOpacity(w->windowOpacity());
        p.drawPixmap(w->frameGeometry().topLeft() - origin, w->grab());
    }
    return out;
}

// Menus as a trader sees them opened: each popup of the model as its own
// Qt menu in the frame's style sheet, side by side; a second row for the
// sub-menus named.
QImage MenuPicture(const CPopupMenu& menu, const std::vector<int>& openSubs, QWidget* styleSource)
{
    std::vector<QImage> top, below;
    const auto render = [&](const CPopupMenu& model, const QString& title) {
        QMenu qmenu(title);
        qmenu.setStyleSheet(styleSource->styleSheet());
        model.FillQMenu(&qmenu, nullptr);
        emit qmenu.aboutToShow();
        qmenu.ensurePolished();
        qmenu.adjustSize();
        return qmenu.grab().toImage();
    };
    if (openSubs.empty()) {
        for (int i = 0; i < menu.ItemCount(); ++i)
            if (const CPopupMenu* sub = menu.SubMenu(i))
                top.push_back(render(*sub, menu.TextAt(i)));
    } else {
        top.push_back(render(menu, QString()));
    }
    for (int pos : openSubs)
        if (const CPopupMenu* sub = menu.SubMenu(pos))
            below.push_back(render(*sub, menu.TextAt(pos)));
    int width = 0, topHeight = 0, belowWidth = 0, belowHeight = 0;
    for (const QImage& m : top)
        width += m.width() + 8, topHeight = std::max(topHeight, m.height());
    for (const QImage& m : below)
        belowWidth += m.width() + 8, belowHeight = std::max(belowHeight, m.height());
    QImage out(std::max(width, belowWidth) + 8, topHeight + belowHeight + 24, QImage::Format_ARGB32);
    out.fill(platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
    QPainter p(&out);
    int x = 8;
    for (const QImage& m : top)
        p.drawImage(x, 8, m), x += m.width() + 8;
    x = 8;
    for (const QImage& m : below)
        p.drawImage(x, topHeight + 16, m), x += m.width() + 8;
    return out;
}

}  // namespace

int RunShellGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only shell --out DIR");
    if (out.isEmpty())
        return 2;
    // Reads the installation beside the program; writes nothing of a user's.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));

    RegisterPlaceholderViews();
    RegisterToolsView();
    FillDictionary();
    GetUserUsageHabit()->m_nChartMode = 2;
    SetFormulaTextLookup([](int id) { return LoadLangString(id); });
    formula::RegisterBarStoreFormulas().LoadOrSaveFormulars(true);

    GalleryPictureSaver save;
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            Apply(skin, lang);
            GetSkinManager()->LoadSchemeSkin(skin);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            std::unique_ptr<CMainFrame> frame = MakeFrame();
            save(frame->grab().toImage(), QDir(dir).filePath(QStringLiteral("frame.png")));
            save(frame->TitleBar()->grab().toImage(), QDir(dir).filePath(QStringLiteral("title-bar.png")));
            top_strip_pages::SavePages(*frame, dir, save);
            mini_mode_pages::SavePages(dir, save);
            mini_mode_pages::SaveGridPages(dir, lang, save);
            if (CDrawToolPalette* palette = frame->Palette())
                save(PalettePicture(*palette), QDir(dir).filePath(QStringLiteral("palette.png")));
            else
                ++save.failed;

            CMainView* view = frame->MainView();
            const auto page = [&](const char* name) {
                QCoreApplication::processEvents();
                save(frame->grab().toImage(), QDir(dir).filePath(QString::fromLatin1(name)));
            };
            view->InitDefaultPage();
            page("page-default.png");
            view->InitDefaultPage2();
            page("page-2.png");
            view->InitDefaultPage();
            if (auto* bar = dynamic_cast<CSeparateBar*>(view->PageRoot())) {
                // The quote list's bar in the middle of a drag, with its tracker line.
                const auto mouse = [view](QEvent::Type type, QPoint at, Qt::MouseButton button) {
                    QMouseEvent e(type, at, view->mapToGlobal(at), button, Qt::LeftButton, {});
                    QApplication::sendEvent(view, &e);
                };
                const QPoint grip(bar->m_rcBar.left, view->height() / 2), to(grip.x() + 180, grip.y());
                mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
                mouse(QEvent::MouseMove, to, Qt::NoButton);
                page("page-dragging.png");
                mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
            }
            view->InitDefaultPage();
            // The main menu: the title bar with its menu bar over every popup.
            save(frame->TitleBar()->grab().toImage(), QDir(dir).filePath(QStringLiteral("menu-bar.png")));
            save(MenuPicture(*view->Menu().Menu(), {}, frame.get()), QDir(dir).filePath(QStringLiteral("menu-main.png")));
            // A chart pane active: the analysis menu with its indicator popups.
            IBusinessWnd::Activate(view->Layout().m_pRootChart);
            if (CPopupMenu* chart = view->Menu().ChartMenu())
                save(MenuPicture(*chart, {CMainMenu::kAnalysisSub, CMainMenu::kAnalysisMain, CMainMenu::kAnalysisCategories,
                                          CMainMenu::kAnalysisPanes},
                                 frame.get()),
                     QDir(dir).filePath(QStringLiteral("menu-chart.png")));
            else
                ++save.failed;
            view->Layout().MaximizeWnd(view->Layout().m_pRootChart);
            page("page-maximised.png");
            view->InitDefaultPage();
            QCoreApplication::processEvents();
            // Full-screen mode over the default page, a chart active.
            IBusinessWnd::Activate(view->Layout().m_pRootChart);
            full_screen_pages::SavePages(*frame, dir, save);
            frame->resize(1280, 800);
            QCoreApplication::processEvents();
            save(ToolStripPicture(*frame), QDir(dir).filePath(QStringLiteral("tool-strip.png")));
            save(TipWindowPicture(view, lang), QDir(dir).filePath(QStringLiteral("tip-window.png")));
            save(StatusBarPicture(), QDir(dir).filePath(QStringLiteral("status-bar.png")));
            for (int width : {1280, 760, 420})
                save(ToolBarPicture(width), QDir(dir).filePath(QStringLiteral("tool-bar-%1.png").arg(width)));

            // The trade panel's places, with the test panel in its stead.
            view->InitDefaultPage();
            auto* panel = new GalleryTestPanel;
            SetTradePanelDragHandle(panel->header);
            const auto request = [panel](int code) {
                platform::PostWindowMessage(GetPaneManager(), platform::msg::TradePanelLayout, platform::WPARAM(code),
                                            reinterpret_cast<platform::LPARAM>(panel));
                QCoreApplication::processEvents();
            };
            request(CPaneManager::kCodeClose);
            request(CPaneManager::kCodeDock);
            page("pane-docked.png");
            if (CPaneDragTracker* tracker = frame->PaneTracker()) {
                request(CPaneManager::kCodeFloat);
                CDragWnd* floating = tracker->FloatWindow();
                floating->setAttribute(Qt::WA_DontShowOnScreen);
                floating->resize(1130, 320);
                QCoreApplication::processEvents();
                save(floating->grab().toImage(), QDir(dir).filePath(QStringLiteral("pane-floating.png")));
                tracker->Reposition();
                save(DockMarkerPicture(*frame, *tracker), QDir(dir).filePath(QStringLiteral("dock-marker.png")));
            } else {
                ++save.failed;
            }
            SetTradePanelDragHandle(nullptr);
        }
    }
    std::printf("%d pictures in %s\n", save.written, qPrintable(out));
    return save.failed == 0 ? 0 : 1;
}
