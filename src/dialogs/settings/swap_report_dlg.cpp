/*
 * The swap report window: it asks for one page of rows for a date range, downloads the answer to a
 * file and fills the grid from it. A query, from the button or the page bar, marks the window
 * busy, starts a timeout and takes a new request number. It ends by a download message or the
 * timer, whichever comes first, and m_nRunning tells which request is still awaited.
 * SwapReportWindowHost creates the window on first use and owns it.
 */
#include "dialogs/settings/swap_report_dlg.h"

#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/query_page_bar.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/app_paths.h"
#include "platform/paint/images.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/window_stays_on_top.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/trade_grid_setup.h"

#include <QDateEdit>
#include <QFile>

namespace {

constexpr COLORREF kSwapBody = 0xC7D0D4;
constexpr COLORREF kSwapStrip = 0x000000;
constexpr COLORREF kSwapLabel = 0xFFFF00;
constexpr COLORREF kSwapRowBack = 0x1A1A1A, kSwapRowText = 0xC7CCD0;
constexpr int kSwapRowHeight = 20;
constexpr int kSwapColumns = 5;
constexpr int kSwapHeaderFirstText = 31300;
constexpr int kSwapTextTitle = 31333, kSwapTextFirstDay = 31336, kSwapTextLastDay = 31339;
constexpr int kSwapTextQuery = 15000;
constexpr int kSwapTextFailed = 15069, kSwapTextDone = 15072, kSwapTextTimedOut = 15090;
constexpr int kSwapTextBadRange = 31024, kSwapTextCaption = 31018;
constexpr uint32_t kSwapExclamation = 0x30;
constexpr int kSwapQueryBitmap = 1679;
// The client language code of English: its pickers and button stand further left.
constexpr int kSwapEnglishCode = 1;

// Requests are numbered across the process, so two windows never share an
// answer file.
int g_lastRequest = 0;

// Also called for files that may not exist, where QFile::remove merely returns false.
void RemoveAnswer(int request)
{
    QFile::remove(CDlgIntrest::AnswerFile(request));
}

// The answer files a former run left behind: a download that ended after
// its window, or a late answer that never came. Once a process, so a new
// window never removes another live window's answers.
void RemoveLeftoverAnswers()
{
    static bool cleared = false;
    if (cleared)
        return;
    cleared = true;
    platform::RemoveDataFiles(QString(), QStringLiteral("swap-report-*.xml"));
}

}  // namespace

CDlgIntrest::CDlgIntrest(QWidget* parent)
    : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent), m_timers([this](int id) { OnTimer(id); })
{
    setWindowTitle(LoadTextRes(kSwapTextTitle));
    m_fontBold = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 700));
    m_bmpQuery = paint::LoadBitmapResource(kSwapQueryBitmap, paint::kKeyMagenta);

    m_grid = new CtrlDll::CGridCtrl2();
    m_grid->Create(QRect(), this, kGridId);
    InitTradeGridHeader(m_grid, 1, kSwapColumns, kSwapHeaderFirstText);
    m_grid->SetListMode(true);

    m_btnQuery = new CSkinButton;
    m_btnQuery->Create(LoadTextRes(kSwapTextQuery), QRect(), this, kQueryButtonId, kMsgQuery);
    if (!m_bmpQuery.isNull())
        m_btnQuery->SetBitmap(&m_bmpQuery, 20, 20, true);
    m_btnQuery->m_pFont = &m_fontBold;

    const QDate today = QDate::currentDate();
    // A whole date fits the 80-pixel picker in the 12-pixel face with a narrow arrow.
    m_fontPicker = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 400));
    for (QDateEdit** picker : {&m_first, &m_last}) {
        *picker = new QDateEdit(today, this);
        (*picker)->setCalendarPopup(true);
        (*picker)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*picker)->setFont(m_fontPicker);
        (*picker)->setStyleSheet(
            QStringLiteral("QDateEdit { padding: 0px 0px 0px 2px; }"
                           "QDateEdit::drop-down { width: 12px; }"));
    }
    m_first->setObjectName(QStringLiteral("picker%1").arg(kFirstDayId));
    m_last->setObjectName(QStringLiteral("picker%1").arg(kLastDayId));

    // The bar is given no report window, so its page requests go to its parent, this dialog.
    m_bar = new CDlgQueryPage(this);
    m_bar->show();

    // The download goes through a stored function, and OnQuery calls only that. The window is
    // passed along as the receiver of the DownloadDone message, which must carry the request
    // number back.
    m_fetch = [this](const QString& url, const QString& file, int request, QObject* window) {
        m_downloader.StartWinInet(url, file, request, window);
    };
    resize(kWidth, kHeight);
    Layout();
    RemoveLeftoverAnswers();
}

CDlgIntrest::~CDlgIntrest() = default;

QString CDlgIntrest::AnswerFile(int request)
{
    return platform::DataPath(QStringLiteral("swap-report-%1.xml").arg(request));
}

void CDlgIntrest::Layout()
{
    const int w = width(), h = height();
    m_rcClose = paint::Rect(w - 20, 3, w - 5, 18);
    // A layout before the grid is made places only the close box.
    if (!m_grid)
        return;
    // This is the client's language code, where English is 1. The page bar asks the language
    // library, where English is 2, so the two constants must not be exchanged.
    const bool english = TradingModule().languageCode == kSwapEnglishCode;
    m_first->setGeometry(english ? 60 : 80, 24, 80, 20);
    m_last->setGeometry(english ? 210 : 245, 24, 80, 20);
    m_btnQuery->setGeometry(english ? 300 : 335, 24, 60, 20);
    // The grid ends at h - 30, one pixel above the page bar that starts at h - 29.
    m_grid->setGeometry(10, 49, w - 20, h - 79);
    // The five columns share the grid's width.
    const int column = (w - 20 - 18) / kSwapColumns;
    // With w = 600 the grid is 580 wide and each column gets (600 - 20 - 18) / 5 = 112, which
    // leaves 20 pixels of the grid free.
    for (int c = 0; c < kSwapColumns; ++c)
        m_grid->SetColumnWidth(c, column);
    m_bar->setGeometry(7, h - 29, w - 14, 27);
}

void CDlgIntrest::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    Layout();
}

void CDlgIntrest::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    // Declared after the target it draws for, so it is destroyed while the target still exists.
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    DrawFrame(mem, kSwapBody, true);
    mem.FillSolidRect(paint::Rect(7, 22, width() - 7, 52), kSwapStrip);
    DrawCellText(LoadTextRes(kSwapTextFirstDay), paint::Rect(10, 23, 80, 43), kSwapLabel, &mem, 0, true);
    DrawCellText(LoadTextRes(kSwapTextLastDay), paint::Rect(175, 23, 245, 43), kSwapLabel, &mem, 0, true);
}

void CDlgIntrest::ShowCentred()
{
    ShowCentredOverOwner(this);
}

void CDlgIntrest::SetTopmost(bool on)
{
    SetStaysOnTop(this, on);
}

void CDlgIntrest::UpdateLangText()
{
    setWindowTitle(LoadTextRes(kSwapTextTitle));
    // Row 0 is the header. Its text numbers go up in steps of 3, from 31300 for the first column
    // to 31312 for the fifth.
    for (int c = 0; c < kSwapColumns; ++c)
        m_grid->SetItemText(0, c, LoadTextRes(kSwapHeaderFirstText + 3 * c));
    m_btnQuery->SetButtonText(LoadTextRes(kSwapTextQuery));
    m_bar->UpdateLangText();
    Layout();
    m_grid->Redraw();
    update();
}

void CDlgIntrest::SetRange(const QDate& first, const QDate& last)
{
    m_first->setDate(first);
    m_last->setDate(last);
}

// The window's flag and the bar's change together, so the query button and the page controls are
// blocked and released at the same time.
void CDlgIntrest::SetBusy(bool busy)
{
    m_bBusy = busy;
    m_bar->SetBusy(busy);
}

QString CDlgIntrest::BuildReportUrl() const
{
    // The page and dates are read at the moment of the call, so the bar must already hold the
    // wanted page.
    const CConfig* config = GetConfig();
    return BuildSwapReportAddress(config ? config->m_strReportUrl : QString(), GetTradeData()->GetLoginAccount(),
                                  m_bar->CurrentPage(), m_first->date(), m_last->date());
}

void CDlgIntrest::OnQuery(platform::WPARAM wParam)
{
    if (m_bBusy)
        return;
    // The value 1 comes from the page bar, which has already set the page to fetch. Any other
    // value is a new query: it starts again at page 1 and has its date range checked.
    if (wParam != 1) {
        m_bar->SetCurrentPage(1);
        // Checked before the window turns busy, so the user can correct the dates at once.
        if (m_first->date() > m_last->date()) {
            ShowMessageBoxWithCaption(LoadTextRes(kSwapTextBadRange), LoadTextRes(kSwapTextCaption), kSwapExclamation);
            return;
        }
    }
    SetBusy(true);
    m_timers.Set(kTimeoutTimer, m_timeoutMs);
    m_bar->SetStatusText(QString());
    const QString url = BuildReportUrl();
    const int request = ++g_lastRequest;
    // Must be set before the fetch starts, since OnDownloadDone discards every number but this
    // one.
    m_nRunning = request;
    // Ends through the normal completion, which stops the timer, shows the failure text and clears
    // the busy state set above.
    if (url.isEmpty()) {
        // No report address configured: nothing to ask.
        OnDownloadDone(false, request);
        return;
    }
    RemoveAnswer(request);
    m_fetch(url, AnswerFile(request), request, this);
}

void CDlgIntrest::OnDownloadDone(bool ok, int request)
{
    // If request 4 times out and 5 is started, a late answer to 4 does not match: its file is
    // deleted and 5 stays awaited. Numbers start at 1, so 0 can stand for no request.
    if (request == 0 || request != m_nRunning) {
        RemoveAnswer(request);  // a late or superseded answer
        return;
    }
    // Cleared first, so a second message for the same request counts as late.
    m_nRunning = 0;
    m_timers.Kill(kTimeoutTimer);
    if (ok) {
        m_bar->SetStatusText(LoadTextRes(kSwapTextDone));
        ParseReport(AnswerFile(request));
    } else {
        m_bar->SetStatusText(LoadTextRes(kSwapTextFailed));
    }
    // The file is removed only after ParseReport has read it, and the window accepts a new query
    // only once the grid is filled.
    RemoveAnswer(request);
    SetBusy(false);
}

void CDlgIntrest::OnTimer(int id)
{
    if (id != kTimeoutTimer)
        return;
    m_timers.Kill(kTimeoutTimer);
    // The download itself is not stopped here. With 0 as the awaited number, its late answer is
    // discarded by OnDownloadDone. The rows already shown stay.
    m_nRunning = 0;
    SetBusy(false);
    m_bar->SetStatusText(LoadTextRes(kSwapTextTimedOut));
}

void CDlgIntrest::ParseReport(const QString& path)
{
    // Drawing is off while the rows are exchanged, so the grid is not repainted for every cell.
    m_grid->SetRedraw(false);
    // The old rows go before the answer is read, so a refused or unreadable answer leaves the grid
    // empty below its header.
    m_grid->DeleteNonFixedRows();
    const SwapReportAnswer answer = ReadSwapReportAnswer(path);
    m_lastTotal = answer.totalCount;
    // Without a usable total the bar keeps its former page count. With one, the page shown is held
    // within it: page 5 becomes 3 when only 3 pages are reported.
    if (answer.pageCount) {
        m_bar->SetPageCount(*answer.pageCount);
        if (m_bar->CurrentPage() > *answer.pageCount)
            m_bar->SetCurrentPage(*answer.pageCount);
    }
    for (const SwapReportRow& cells : answer.rows) {
        const int row = m_grid->InsertRow(QString());
        // A negative row means that none was inserted, and its index must not reach the cell calls
        // below.
        if (row < 0)
            break;
        // Relies on kSwapColumns being the number of cells in a SwapReportRow, both 5.
        for (int c = 0; c < kSwapColumns; ++c) {
            m_grid->SetItemText(row, c, cells[static_cast<size_t>(c)]);
            m_grid->SetItemBkColour(row, c, kSwapRowBack);
            m_grid->SetItemFgColour(row, c, kSwapRowText);
        }
        m_grid->SetRowHeight(row, kSwapRowHeight);
    }
    m_grid->SetRedraw(true, true);
    // The former answer may have been scrolled down, so the new one is shown from its first row.
    m_grid->OnVScroll(SB_TOP);
}

platform::LRESULT CDlgIntrest::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kMsgQuery)
        OnQuery(m.wParam);
    else if (m.message == platform::msg::DownloadDone)
        OnDownloadDone(m.wParam != 0, static_cast<int>(m.lParam));
    return 0;
}

SwapReportWindowHost::SwapReportWindowHost() = default;
SwapReportWindowHost::~SwapReportWindowHost() = default;

void SwapReportWindowHost::SetTopmost(bool on)
{
    // Remembered even without a window, so that Window() can apply it to one created later.
    topmost_ = on;
    if (window_)
        window_->SetTopmost(on);
}

CDlgIntrest& SwapReportWindowHost::Window()
{
    if (!window_) {
        // Created without a parent, so ShowCentred places it on the primary screen, and the host's
        // pointer alone deletes it.
        window_ = std::make_unique<CDlgIntrest>();
        if (topmost_)
            window_->SetTopmost(true);
    }
    return *window_;
}
