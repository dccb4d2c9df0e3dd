/*
 * Carries out the main view's menu and hot-key commands. Register enters the handlers in the
 * command table; some pass the command id on to the active pane as a posted message, while others
 * call the main view, the shell dialogs or the shell's command calls. Handlers look up the active
 * pane when they run, so each has to cope with there being none. Printing works from one picture:
 * OnPrint clears other windows away and grabs the page into m_pageImage, and PaintPage draws it
 * for the printer or the preview as long as the dialog is open.
 */
#include "shell/main_view_commands.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/colorref.h"
#include "platform/command_ids.h"
#include "shell/bitmap_file.h"
#include "shell/business_views.h"
#include "shell/business_wnd.h"
#include "shell/command_router.h"
#include "shell/draw_tool_palette.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/shell_command_calls.h"
#include "shell/shell_dialogs.h"
#include "ui/controls/popup_menu.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <cmath>
#include <map>

namespace {

// Null when the view's top-level window is not a CMainFrame, so callers test the result before
// using it.
CMainFrame* ViewFrame(CMainView& view) { return qobject_cast<CMainFrame*>(view.window()); }

// The command is posted rather than carried out here, so a caller's next lines must not count on
// the pane having handled it. Without an active pane the command is dropped.
void PostToActive(int id)
{
    if (IBusinessWnd* active = ActiveBusinessWnd())
        platform::PostWindowMessage(active, appmsg::WM_COMMAND, platform::WPARAM(id));
}

// The pane-count popup's texts that stand for the two named pages.
QString PaneCountItemText(const QString& text)
{
    // Both the simplified and the traditional spelling are matched, so a menu text in either
    // script ends up as the same text of the current language. OnPaneCount relies on this when it
    // compares items.
    if (text == QStringLiteral("系统页面") || text == QStringLiteral("系統頁面"))
        return LoadLangString(CMainMenu::kTextSystemPage);
    if (text == QStringLiteral("最新页面") || text == QStringLiteral("最新頁面"))
        return LoadLangString(CMainMenu::kTextLatestPage);
    return text;
}

// The top byte is masked off on both sides: an opaque pixel 0xFF102030 matches the table colour
// 0x00102030.
bool SameRgb(QRgb pixel, uint32_t rgb) { return (pixel & 0xFFFFFF) == (rgb & 0xFFFFFF); }

// A COLORREF (0x00BBGGRR) of the chart colour table as 0x00RRGGBB.
uint32_t ChartRgb(int slot)
{
    const COLORREF c = GetConfig()->m_colors[size_t(slot)];
    // Red and blue change places and green stays: 0x00112233 becomes 0x00332211.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

// Changes the image in place to a grey picture for paper: backgrounds turn white, line colours and
// light pixels black, the rest its grey mean. Colours must match exactly, so a blended pixel at a
// line's edge goes by its brightness alone. For example (200, 200, 200) turns black, while (200,
// 200, 100) has one channel under 128 and becomes grey 166.
void ApplyPrintPixelRule(QImage& image, const std::array<uint32_t, 4>& backgrounds, const std::array<uint32_t, 4>& lines)
{
    // The loop reads each scan line as 32-bit QRgb values, so any format other than these two is
    // converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = row[x];
            bool background = false, line = false;
            for (uint32_t c : backgrounds)
                background = background || SameRgb(p, c);
            for (uint32_t c : lines)
                line = line || SameRgb(p, c);
            // Background is tested before brightness; the other way round, a light chart
            // background would be printed black.
            if (background)
                p = qRgb(255, 255, 255);
            else if (line || (qRed(p) >= 128 && qGreen(p) >= 128 && qBlue(p) >= 128))
                p = qRgb(0, 0, 0);
            // White and black come through the mean unchanged, so this step matters only for
            // pixels that neither branch replaced.
            const int grey = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            row[x] = qRgb(grey, grey, grey);
        }
    }
}

// Many handlers keep a bare pointer to this object, so the table must not run them once it is
// destroyed.
void MainViewCommands::Register(CommandTable& table)
{
    table.Add(33208, [this](int id) { OnSplit(id); });
    table.Add(33209, [this](int id) { OnSplit(id); });
    // Without an active pane the command stays enabled, and OnCloseWnd then tells the user why
    // nothing closes. A pane without a parent is the root of the page's tree, and for it the
    // command is greyed.
    table.Add(platform::cmd::CloseWindow, [this](int) { OnCloseWnd(); }, [](int, CommandState& state) {
        IBusinessWnd* active = ActiveBusinessWnd();
        state.enabled = !active || active->m_pParent != nullptr;
    });
    table.Add(32977, [this](int) { OnBack(); });
    // All five ids go to the active pane, but just the last three carry a check mark: adjust mode
    // 0, 1 or 2 checks 33245, 33246 or 33247. The other two get an empty updater.
    for (int id : {33244, 33443, 33245, 33246, 33247})
        table.Add(id, [](int id) { PostToActive(id); }, id >= 33245 && id <= 33247 ? CommandTable::Updater(
            [](int id, CommandState& state) { state.checked = GetConfig()->m_nAdjustMode == id - 33245; })
                                                                                   : CommandTable::Updater());
    table.Add(kCmdIndicatorOverlay, [](int id) { PostToActive(id); }, [](int, CommandState& state) {
        auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
        state.checked = chart && chart->IndicatorOverlay();
    });
    table.Add(32919, [](int id) { PostToActive(id); }, [](int, CommandState& state) {
        auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
        state.enabled = chart && chart->Mode() == 0;
    });
    table.AddRange(41000, 50000, [this](int id) { OnIndicatorItem(id); });
    table.AddRange(32888, 32899, [](int id) { PostToActive(id); });
    // The pane receives a different id from the one chosen: 33423 arrives there as 33350.
    table.Add(33423, [](int) { PostToActive(33350); });
    table.Add(32935, [](int) {
        IBusinessWnd* active = ActiveBusinessWnd();
        if (active && active->GetType() == BusinessWindowType::QuoteList)
            platform::PostWindowMessage(active, appmsg::WM_COMMAND, platform::WPARAM(50009));
    });
    table.AddRange(platform::cmd::DrawToolFirst, platform::cmd::DrawToolLast, [this](int id) { OnDrawTool(id); });
    // The ids run in step with the pane count, starting at one: a chart with three panes checks
    // PanesOne + 2.
    table.AddRange(platform::cmd::PanesOne, platform::cmd::PanesFive, [this](int id) { OnPaneCount(id); },
                   [](int id, CommandState& state) {
                       auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
                       state.checked = chart && chart->GetPaneCount() - 1 == id - platform::cmd::PanesOne;
                   });
    table.Add(33332, [this](int) { OnSaveScreenImage(); });
    table.Add(33334, [this](int) { GetShellDialogs()->RunBlockEditor(&m_view); });
    table.Add(33364, [this](int) { GetShellDialogs()->RunPeriodOrder(&m_view); });
    const std::pair<int, const char*> pages[] = {{33713, "取款"}, {33714, "更改密码"}, {33715, "更改个人资料"},
                                                 {33716, "合约细则"}, {33719, "在线客服"}};
    // The caption itself is what OpenAccountMenuLink receives, so these strings are arguments and
    // must not be swapped for translated texts.
    for (const auto& [id, caption] : pages)
        table.Add(id, [caption = QString::fromUtf8(caption)](int) {
            GetShellCommandCalls()->OpenAccountMenuLink(caption);
        });
    // The account-information hot key shows the same account summary.
    for (int id : {33721, platform::cmd::AccountInfo, platform::cmd::ShowSessionHub})
        table.Add(id, [](int) { GetShellCommandCalls()->ShowAccountDialog(); });
    table.Add(platform::cmd::Reports, [](int) { GetShellDialogs()->ShowTradeReport(0); });
    const std::pair<int, int> infoPages[] = {{33842, -1}, {33843, 3}, {33845, 5}, {33846, 6}};
    // The init-capture copies the value; a structured binding cannot be captured by its plain name
    // before C++20.
    for (const auto& [id, page] : infoPages)
        table.Add(id, [page = page](int) { GetShellCommandCalls()->ShowInfoPage(page); });
    table.Add(33763, [this](int) { m_view.OnNewOrder(); });
    table.Add(kCmdPrint, [this](int id) { OnPrint(id); });
    table.Add(kCmdPrintPreview, [this](int id) { OnPrint(id); });
}

// An active quote list supplies its selected product. For any other active pane the code comes
// from the layout's first linked chart, which need not be the active pane itself.
void CMainView::OnNewOrder()
{
    IBusinessWnd* active = ActiveBusinessWnd();
    if (!active)
        return;
    int32_t code = 0;
    if (active->GetType() == BusinessWindowType::QuoteList) {
        SymbolInfo symbol;
        if (auto* list = dynamic_cast<IQuoteListWnd*>(active); list && list->GetSelectedProduct(symbol))
            code = symbol.codeId;
    } else if (IChartViewWnd* chart = Layout().FirstLinkedChart()) {
        code = chart->ShownCode();
    }
    // Zero means no product was found, for instance a quote list without a selection; the charts
    // are not asked in that case, and the configured value is used directly.
    if (code == 0)
        code = GetClientConfig()->GetConfigInt(7);
    GetShellCommandCalls()->OpenOrderDialog(code);
}

void MainViewCommands::OnSplit(int id)
{
    IBusinessWnd* active = ActiveBusinessWnd();
    if (!active) {
        ShowMessageBox(LoadLangString(kTextSplitNoWindow), 0, &m_view);
        return;
    }
    // 33208 stacks the panes (direction 1); 33209, the other id registered for this handler, puts
    // them side by side (0).
    m_view.SplitWithEmptyWnd(id == 33208 ? 1 : 0, active);
}

void MainViewCommands::OnCloseWnd()
{
    IBusinessWnd* active = ActiveBusinessWnd();
    if (!active) {
        ShowMessageBox(LoadLangString(kTextCloseNoWindow), 0, &m_view);
        return;
    }
    m_view.CloseWnd(active);
}

// A chart in mode 4 goes back to its earlier mode within the same pane. In other modes it is sent
// page command 11, and a pane that is not a chart goes through the view's GoBack at once.
void MainViewCommands::OnBack()
{
    IBusinessWnd* active = ActiveBusinessWnd();
    if (!active)
        return;
    if (auto* chart = dynamic_cast<IChartViewWnd*>(active)) {
        if (chart->Mode() == 4) {
            const int previous = chart->PreviousMode();
            // A previous mode of -1 or of 4 itself gives mode 0, since going back to 4 would leave
            // the chart where it is; a previous mode of 2 is simply restored.
            chart->SwitchMode(previous >= 0 && previous != 4 ? previous : 0);
        } else {
            active->PostPageCommand(11);
        }
        return;
    }
    m_view.GoBack(active);
}

// Besides passing the command to the pane, this moves the check mark in the chart menu's pane
// popup and takes the item's text as the current layout name. If the menu, the popup or the item
// is absent, the command has still been posted.
void MainViewCommands::OnPaneCount(int id)
{
    PostToActive(id);
    CPopupMenu* chart = m_view.Menu().ChartMenu();
    CPopupMenu* panes = chart ? chart->SubMenu(CMainMenu::kAnalysisPanes) : nullptr;
    if (!panes)
        return;
    const CPopupMenu::Found f = panes->FindCommand(id);
    if (!f)
        return;
    QString text = f.menu->TextAt(f.pos);
    // What follows the tab is the shortcut shown beside the item; it is cut off so that it neither
    // disturbs the comparison nor ends up in the layout name.
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
        text = text.left(tab);
    text = PaneCountItemText(text);
    // Every item is set, checked or not, so the mark of the earlier choice is cleared. Items are
    // compared by text and not by id, which means that items with equal text are checked together.
    for (int i = 0; i < panes->ItemCount(); ++i) {
        QString item = panes->TextAt(i);
        if (const int tab = item.indexOf(QLatin1Char('\t')); tab >= 0)
            item = item.left(tab);
        panes->CheckAt(i, PaneCountItemText(item) == text);
    }
    m_view.m_strCurrentLayout = text;
    m_view.UpdateFrameMenu();
}

// The chart is given the texts of all indicator items along with the chosen id, so it can look up
// names without access to the menu. If two items share an id, the one visited last supplies the
// text.
void MainViewCommands::OnIndicatorItem(int id)
{
    auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
    CPopupMenu* menu = m_view.Menu().ChartMenu();
    if (!chart || !menu)
        return;
    std::map<int, QString> names;
    menu->ForEachItem([&](CPopupMenu::Item& item) {
        if (item.kind == CPopupMenu::Item::Command && item.id >= 41000 && item.id <= 50000)
            names[item.id] = item.text;
    });
    chart->OnIndicatorMenu(id, names);
}

void MainViewCommands::OnDrawTool(int id)
{
    PostToActive(id);
    // The tool has already been posted at this point, so a palette that is open does not stop the
    // tool from being chosen; it is just not shown a second time.
    if (m_view.m_bPaletteShown)
        return;
    if (CMainFrame* frame = ViewFrame(m_view); frame && frame->Palette()) {
        frame->Palette()->show();
        m_view.m_bPaletteShown = true;
    }
}

// The result is 1 on every path, including a cancelled dialog and a full block, so it says nothing
// about success. codeId matters only when a product is added to an existing block.
int MainViewCommands::OnFavouritesCommand(int command, int32_t codeId)
{
    CZiXuan& blocks = GetData()->ZiXuan();
    if (command == kCmdNewBlock) {
        QString name;
        if (GetShellDialogs()->RunBlockName(&m_view, &name) != 1)
            return 1;
        if (int(blocks.GetBlockNames().size()) >= CZiXuan::kMaxBlocks) {
            ShowMessageBox(LoadLangString(kTextTooManyBlocks), 0, &m_view);
            return 1;
        }
        // Typed text: trimmed, never empty, no longer than the store keeps.
        name = name.trimmed().left(CZiXuan::kMaxNameUnits);
        // An empty name or one already in use is passed over without a message.
        if (!name.isEmpty() && !blocks.HasBlock(name))
            blocks.AddBlock(name);
        return 1;
    }
    if (command < kCmdBlockFirst || command > kCmdBlockLast)
        return 1;
    const std::vector<QString> names = blocks.GetBlockNames();
    // The command's offset is the block's position in GetBlockNames: kCmdBlockFirst + 2 means the
    // third block. The menu offering these commands has to list the blocks in that same order.
    const size_t index = size_t(command - kCmdBlockFirst);
    // The command range may be wider than the number of blocks, so an offset past the end is
    // ignored.
    if (index >= names.size())
        return 1;
    if (blocks.AddCode(names[index], codeId) == -1)
        ShowMessageBox(FormatLangText(LoadLangString(kTextBlockFull), {CZiXuan::kMaxUserCodes}), 0, &m_view);
    blocks.SaveToStore();
    return 1;
}

// Returns the path of the written file, or an empty string when writing fails; in that case
// neither the message nor the folder is shown.
QString MainViewCommands::OnSaveScreenImage()
{
    QImage picture;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        picture = screen->grabWindow(0).toImage();
    // Where the platform gives no screen picture, the frame's own.
    if (picture.isNull() || picture.size().isEmpty())
        picture = m_view.window()->grab().toImage();
    const QString folder = platform::DataPath(QStringLiteral("screen"));
    QDir().mkpath(folder);
    // UTC time down to the second, largest unit first, so sorting by name also sorts by time and a
    // change to summer time does not upset the order.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".bmp");
    if (!SaveBitmapFile(picture, path))
        return {};
    ShowMessageBoxWithCaption(FormatLangText(LoadLangString(kTextScreenSaved), {QDir::toNativeSeparators(path)}),
                              LoadLangString(kTextScreenCaption));
    GetShellCommandCalls()->OpenFolder(folder);
    return path;
}

// Hides the application's other visible top-level windows, menus excepted, and remembers just
// those, so that ShowHiddenPopups does not reveal a window that was hidden beforehand. Every call
// starts a new list, so each needs its ShowHiddenPopups before the next call.
void MainViewCommands::HidePopups()
{
    m_hiddenPopups.clear();
    QWidget* frame = m_view.window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != frame && w->isVisible() && w->isWindow() && !w->inherits("QMenu")) {
            m_hiddenPopups.emplace_back(w);
            w->hide();
        }
}

void MainViewCommands::ShowHiddenPopups()
{
    // The guarded pointers turn null when a window is destroyed while the print dialog is open;
    // such windows are skipped.
    for (const QPointer<QWidget>& w : m_hiddenPopups)
        if (w)
            w->show();
    m_hiddenPopups.clear();
}

// Returns true when the print or preview dialog was accepted. The order matters: windows are
// hidden and the page is grabbed before the dialog exists, so the dialog is not itself hidden, and
// the windows come back only after it has closed.
bool MainViewCommands::OnPrint(int id)
{
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ShowMessageBox(LoadLangString(kTextNoPrinter), 0, &m_view);
        return false;
    }
    if (IMainFrameService* frame = GetAppServices().mainFrame) {
        int bottom = 0;
        // The start value grows with the square root of the distance still to go: a bottom at 55
        // gives sqrt(2 * 50) = 10, passed as -10. The max keeps a negative number out of the root
        // when the bar is already within 5 pixels.
        if (frame->FloatingToolbarBottom(bottom))
            frame->StartFloatingToolbarSlide(int(-std::sqrt(2.0 * std::max(bottom - 5, 0))));
    }
    HidePopups();
    m_view.repaint();
    m_pageImage = m_view.grab().toImage();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    bool printed = false;
    if (id == kCmdPrintPreview) {
        // Paper of the view's size, so the preview shows the page as on screen.
        const double dpi = m_view.logicalDpiX() > 0 ? m_view.logicalDpiX() : 96.0;
        // Pixels are turned into millimetres at 25.4 to the inch: 960 pixels at 96 dpi make 254
        // mm.
        printer.setPageSize(QPageSize(QSizeF(m_view.width() * 25.4 / dpi, m_view.height() * 25.4 / dpi),
                                      QPageSize::Millimeter));
        QPrintPreviewDialog preview(&printer, &m_view);
        // The preview can ask for painting several times, for example after a change of page
        // settings, so m_pageImage has to stay filled until exec returns.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [this](QPrinter* p) { PaintPage(*p); });
        printed = preview.exec() == QDialog::Accepted;
        CMainFrame* frame = ViewFrame(m_view);
        // HidePopups does not touch m_bPaletteShown, so the flag still tells whether the palette
        // was open before printing.
        if (frame && frame->isVisible() && frame->Palette() && m_view.m_bPaletteShown)
            frame->Palette()->show();
    } else {
        QPrintDialog dialog(&printer, &m_view);
        if (dialog.exec() == QDialog::Accepted) {
            PaintPage(printer);
            printed = true;
        }
    }
    m_pageImage = QImage();
    ShowHiddenPopups();
    return printed;
}

void MainViewCommands::PaintPage(QPrinter& printer)
{
    // The pixel rule works on a copy, so each repaint starts from the page as it was grabbed.
    // Running it again on its own result could turn the whitened background black, because white
    // also counts as a light pixel.
    QImage image = m_pageImage;
    // Chart backgrounds and the chart's line colours of the colour table.
    ApplyPrintPixelRule(image, {ChartRgb(0), ChartRgb(16), ChartRgb(26), ChartRgb(28)},
                        {ChartRgb(4), ChartRgb(12), ChartRgb(27), ChartRgb(29)});
    const double screenX = m_view.logicalDpiX() > 0 ? m_view.logicalDpiX() : 96.0;
    const double screenY = m_view.logicalDpiY() > 0 ? m_view.logicalDpiY() : 96.0;
    // Keeps the size the page has on screen: at 600 dpi against 96 the factor is 6.25, so 800
    // pixels cover 5000 printer dots. Nothing here shrinks the picture to fit the paper.
    const double sx = printer.resolution() / screenX, sy = printer.resolution() / screenY;
    QPainter painter(&printer);
    painter.drawImage(QRectF(0, 0, image.width() * sx, image.height() * sy), image);
}
