/*
 * Lays out and drives a chart's title strip: push buttons, a row of virtual mode buttons per chart
 * mode, and an overflow menu for what does not fit. RecalcLayout is the centre: GetHiddenCount
 * works out how many buttons must go, LayoutButtons stores that number and places the rest, and
 * ShowModeButtons and BuildOverflowMenu read the stored number, so layout has to run before
 * either. Push button notices travel through NoticeSink to the view, while clicks on virtual
 * buttons and overflow choices other than the link end in OnButtonClicked, which calls the chart,
 * the panes or the view.
 */
#include "chart/kline/title_strip.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "app/tables/title_strip_buttons.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/chart_view_panes.h"
#include "chart/kline/kline_wnd.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/paint/images.h"
#include "shell/chart_line_flags.h"
#include "shell/main_view.h"
#include "shell/tools_view.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_screen.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// ---- the mode buttons' table

namespace {

// How a mode button looks: a picture file from the img folder with its number of states, the tip,
// and the bitmap its overflow item carries.
struct TitleStripButtonLook {
    int id;
    const char* image;
    int states;
    int tipText;     // text library
    int menuBitmap;  // 0: none
};

// A menuBitmap number used here must also be in the list that Create loads into m_menuBitmaps, or
// the overflow item gets no bitmap.
constexpr TitleStripButtonLook kTitleStripLooks[] = {
    {26, "kline-linetool.png", 2, 33469, 606}, {36, "KlinePos.png", 3, 33448, 0},
    {17, "zoom-in.png", 2, 33403, 609},        {30, "zoom-in.png", 2, 33403, 609},
    {18, "zoom-out.png", 2, 33415, 610},       {31, "zoom-out.png", 2, 33415, 610},
    {15, "kline-right.png", 2, 33412, 608},    {28, "kline-right.png", 2, 33412, 608},
    {16, "kline-left.png", 2, 33409, 607},     {29, "kline-left.png", 2, 33409, 607},
    {21, "kline-+Line.png", 2, 33406, 670},    {27, "kline-+Line.png", 2, 33406, 670},
    {34, "kline-+Line.png", 2, 33406, 670},
};

// Null for an id without a row. AddModeButton then leaves picture, states and tip as they are and
// relies on the fallback bitmap.
const TitleStripButtonLook* TitleStripLookOf(int id)
{
    for (const TitleStripButtonLook& l : kTitleStripLooks)
        if (l.id == id)
            return &l;
    return nullptr;
}

// The overflow menu's caption of a mode button: a language-module caption
// or a text of the text library, as the strip's table says.
QString TitleStripOverflowCaption(int mode, int id, int captionText)
{
    // The texts loaded here by number repeat the tips in kTitleStripLooks, so a text changed there
    // has to be changed here too; 36 does so in mode 2 alone.
    switch (id) {
    case 36: return mode == 2 ? LoadTextRes(33448) : LoadLangString(captionText);
    case 18: return LoadTextRes(33415);
    case 15:
    case 28: return LoadTextRes(33412);
    case 16:
    case 29: return LoadTextRes(33409);
    case 21:
    case 27:
    case 34: return LoadTextRes(33406);
    default: return LoadLangString(captionText);
    }
}

// An image strip as the strip's buttons draw it: the states stacked, each
// w x h. A strip laid side by side (the tool strip's files) is re-stacked,
// each state centred in its cell.
QImage TitleStripStackStates(const QImage& image, int states, int w, int h)
{
    // A missing file arrives as a null image and leaves as one; the callers then set no picture.
    if (image.isNull() || states < 1)
        return {};
    if (image.width() == w && image.height() == h * states)
        return image;
    // The longer side tells the direction: a 48 x 24 file with 2 states is read as two 24 x 24
    // cells side by side and comes out 24 x 48.
    const bool sideBySide = image.width() > image.height();
    const int cw = sideBySide ? image.width() / states : image.width();
    const int ch = sideBySide ? image.height() : image.height() / states;
    if (cw <= 0 || ch <= 0)
        return {};
    QImage out(w, h * states, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and a state smaller than its cell leaves a border, so the
    // canvas is cleared first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < states; ++i) {
        const QRect source = sideBySide ? QRect(i * cw, 0, cw, ch) : QRect(0, i * ch, cw, ch);
        // States are shrunk to fit, keeping their proportions, but never enlarged. A 16 x 16 state
        // in a 24 x 20 cell lands at x 4, and state 1 at y 20 + 2 = 22.
        QSize size(cw, ch);
        if (cw > w || ch > h)
            size.scale(w, h, Qt::KeepAspectRatio);
        const QRect target((w - size.width()) / 2, i * h + (h - size.height()) / 2, size.width(), size.height());
        p.drawImage(target, image, source);
    }
    return out;
}

QString TitleStripImagePath(const char* name)
{
    return platform::InstallPath(QStringLiteral("img/") + QLatin1String(name));
}

// The K-line chart itself.
class KLineChartTitleLink : public ITitleStripKLine {
public:
    // Borrows the chart: it must outlive this link, which keeps just the pointer.
    explicit KLineChartTitleLink(CKLineWnd* chart) : m_chart(chart) {}
    void ScrollHalfRight() override { m_chart->ScrollHalfRight(); }
    void ScrollHalfLeft() override { m_chart->ScrollHalfLeft(); }
    void ZoomOut() override { m_chart->ZoomOut(); }
    void ZoomIn() override { m_chart->ZoomIn(); }
    void DoubleClickOrigin() override { m_chart->OnLButtonDblClk(0, 0); }
    void SetPeriod(int code, int takeMultiple) override { m_chart->SetPeriod(code, takeMultiple); }
    int PeriodCode() const override { return m_chart->m_nPeriod; }
    bool CrossCursor() const override { return m_chart->m_bCrossCursor != 0; }

private:
    CKLineWnd* m_chart;
};

const ITitleStripShell& DefaultTitleStripShell()
{
    // One instance serves the strips that have no shell of their own. It looks the main view up at
    // each call, so it may be created before that view exists.
    static const ITitleStripShell shell;
    return shell;
}

}  // namespace

// ---- the shell, as the main view keeps it

bool ITitleStripShell::DrawingPanelShown() const
{
    const CMainView* view = GetMainView();
    return view && view->m_bPaletteShown;
}

QObject* ITitleStripShell::ToolsWindow() const
{
    const CMainView* view = GetMainView();
    return view ? view->GetToolStripWindow() : nullptr;
}

ChartLineFlags ITitleStripShell::LineFlags() const { return GetChartLineFlags(); }

std::optional<QStringList> ITitleStripShell::FormulaNames(int mode) const { return ChartIndicatorNames(mode); }

// ---- parts of the strip

struct CTitleWnd::ModeButton {
    CVirtualButton button;
    // The button points at this image, so a ModeButton must keep its address: the strip holds it
    // by unique_ptr and moves just the pointer.
    QImage image;
    int captionText = 0;
};

// Receives the push buttons' notices and hands them to the view.
class CTitleWnd::NoticeSink : public platform::MessageWindow<QObject> {
public:
    explicit NoticeSink(CTitleWnd* strip) : m_strip(strip) {}
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // The notice keeps its message number and wParam; lParam is not passed on.
        m_strip->ForwardNotice(m.message, static_cast<int>(m.wParam));
        return 0;
    }

private:
    CTitleWnd* m_strip;
};

CTitleWnd::CTitleWnd() : m_sink(std::make_unique<NoticeSink>(this))
{
    // The push buttons with captions draw with this font through a pointer and PushWidth measures
    // with it, so the measured and drawn captions agree.
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), 18, 400, 136));
}

CTitleWnd::~CTitleWnd()
{
    // The push buttons belong to the host; their notices must not outlive us.
    for (auto& [id, button] : m_buttons)
        if (button)
            button->m_pNotifyTarget = nullptr;
}

// A real chart is wrapped in a link the strip owns; the other overload takes a link that stays the
// caller's and must outlive its use here.
void CTitleWnd::SetKLineChart(CKLineWnd* chart)
{
    m_ownKLine = chart ? std::make_unique<KLineChartTitleLink>(chart) : nullptr;
    m_pKLine = m_ownKLine.get();
}

void CTitleWnd::SetKLineChart(ITitleStripKLine* chart)
{
    m_ownKLine.reset();
    m_pKLine = chart;
}

void CTitleWnd::SetIntradayPanes(IIntradayChartPane* fenShi, IIntradayChartPane* tick)
{
    m_pFenShi = fenShi;
    m_pTick = tick;
}

void CTitleWnd::SetShell(const ITitleStripShell* shell) { m_pShell = shell; }

const ITitleStripShell& CTitleWnd::Shell() const { return m_pShell ? *m_pShell : DefaultTitleStripShell(); }

int CTitleWnd::Mode() const { return m_pView ? m_pView->Mode() : -1; }

CPngButtonEx* CTitleWnd::Button(int controlId) const
{
    auto it = m_buttons.find(controlId);
    return it == m_buttons.end() ? nullptr : it->second.data();
}

std::vector<CVirtualButton*> CTitleWnd::ModeButtons(int mode) const
{
    std::vector<CVirtualButton*> out;
    if (mode >= 0 && mode < 3)
        for (const auto& b : m_modeButtons[mode])
            out.push_back(&b->button);
    return out;
}

// ---- creation

void CTitleWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    if (!host)
        return;
    // The order matters: ApplySkin recolours the push buttons made here, and products can be
    // filled only into blocks that already exist.
    CreatePushButtons();
    CreateModeButtons();
    for (int id : {606, 607, 608, 609, 610, 670}) {
        const QImage bitmap = paint::LoadBitmapResource(id, paint::kKeyMagenta);
        // A taller bitmap is cut to its top kModeButtonHeight rows for the menu; one that failed
        // to load is kept as a null image.
        m_menuBitmaps[id] = bitmap.isNull() ? QImage() : bitmap.copy(0, 0, bitmap.width(), std::min(bitmap.height(), kModeButtonHeight));
    }
    ApplySkin();
    FillBlockList();
    BuildProductLists();
}

void CTitleWnd::CreatePushButtons()
{
    struct Push {
        int id;
        uint32_t message;
        int left;
        int width;
    };
    // Product, period, chart style, indicators, price lines.
    const Push drops[] = {{kIdProduct, kMsgProduct, kPushLeft[0], 129},
                          {kIdPeriod, kMsgPeriod, kPushLeft[1], 60},
                          {kIdStyle, kMsgStyle, kPushLeft[2], 73},
                          {kIdIndicator, kMsgIndicator, kPushLeft[3], 60},
                          {kIdPriceLine, kMsgPriceLine, kPushLeft[4], 60}};
    // Matched to drops by position, so both lists must change together. The product caption stays
    // empty until SetProductText.
    const QString texts[] = {QString(), LoadLangString(2028), LoadTextRes(7657), LoadTextRes(33478),
                             LoadTextRes(64618)};
    int i = 0;
    for (const Push& d : drops) {
        auto* b = new CPngButtonEx(m_pHost);
        b->Create(texts[i++], QRect(), m_pHost, d.id, d.message);
        b->m_pNotifyTarget = m_sink.get();
        b->m_bArrow = true;
        b->m_bFramed = true;
        b->m_bLeftText = d.id == kIdProduct;
        b->m_pFont = &m_font;
        b->m_crText = b->m_crDisabledText = RGB(255, 255, 255);
        m_buttons[d.id] = b;
        m_pHost->AttachChildControl(this, b, uint32_t(d.id), true, QString(),
                                    paint::Rect(d.left, 2, d.left + d.width, 22));
    }
    Button(kIdPeriod)->m_nItem = Button(kIdPeriod)->m_nPrevItem = 9;
    Button(kIdStyle)->m_nItem = Button(kIdStyle)->m_nPrevItem = kDefaultStyleCommand;

    struct Picture {
        int id;
        uint32_t message;
        const char* image;
        int states;
        int w, h;
    };
    // w and h are one state's cell and match the rectangles that LayoutButtons gives these
    // buttons.
    const Picture pictures[] = {{kIdIndentLeft, kMsgIndentLeft, "Size_left.png", 3, 22, 22},
                                {kIdIndentRight, kMsgIndentRight, "Size_right.png", 3, 22, 22},
                                {kIdOverflow, kMsgOverflow, "kline-btn-list.png", 2, 24, 20},
                                {kIdLink, kMsgLink, "kline-link.png", 2, 24, 24}};
    for (const Picture& pic : pictures) {
        auto* b = new CPngButtonEx(m_pHost);
        b->Create(QString(), QRect(), m_pHost, pic.id, pic.message);
        b->m_pNotifyTarget = m_sink.get();
        const QImage image = TitleStripStackStates(paint::LoadImageFile(TitleStripImagePath(pic.image)), pic.states,
                                                   pic.w, pic.h);
        if (!image.isNull())
            b->m_image.SetImage(image, pic.states, 1);
        // The link is the strip's one toggle; UpdateButtons sets its state from the view.
        b->m_bToggleMode = pic.id == kIdLink;
        b->m_crText = b->m_crDisabledText = RGB(255, 255, 255);
        m_buttons[pic.id] = b;
        // Attached with an empty rectangle: LayoutButtons gives the place and ShowModeButtons
        // decides the visibility.
        m_pHost->AttachChildControl(this, b, uint32_t(pic.id), false, QString(), paint::Rect());
    }
    Button(kIdLink)->SetTipText(LoadTextRes(33463), 500);
    Button(kIdIndentLeft)->SetTipText(LoadTextRes(69104), 500);
    Button(kIdIndentRight)->SetTipText(LoadTextRes(69105), 500);
}

void CTitleWnd::CreateModeButtons()
{
    for (int mode = 0; mode < 3; ++mode) {
        const std::vector<tables::TitleStripButton>& rows = tables::TitleStripButtons(mode);
        // Walking the table backwards makes its last row the leftmost button. Buttons are hidden
        // from the right, so the table's first rows are the first to move into the overflow menu.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            AddModeButton(mode, it->periodCode, mode == 0 ? 0 : it->first, it->second);
    }
}

void CTitleWnd::AddModeButton(int mode, int id, int fallbackBitmap, int captionText)
{
    auto entry = std::make_unique<ModeButton>();
    entry->captionText = captionText;
    CVirtualButton& b = entry->button;
    const TitleStripButtonLook* look = TitleStripLookOf(id);
    if (look) {
        const QString path = TitleStripImagePath(look->image);
        if (QFileInfo::exists(path))
            entry->image = TitleStripStackStates(paint::LoadImageFile(path), look->states, kModeButtonWidth,
                                                 kModeButtonHeight);
        b.m_strImagePath = path;
        b.m_nStates = look->states;
        b.m_strTip = LoadTextRes(look->tipText);
    }
    if (!entry->image.isNull())
        b.m_pImage = &entry->image;
    if (fallbackBitmap)
        b.m_bitmap = paint::LoadBitmapResource(fallbackBitmap);
    b.m_nId = id;
    b.m_pHandler = this;
    // Until the first layout the buttons wait left of the strip, side by side: the first at -(w +
    // 1), the second at -2(w + 1), where w is kModeButtonWidth. The list's size is read before the
    // push_back below changes it.
    const int left = -(kModeButtonWidth + 1) * (int(m_modeButtons[mode].size()) + 1);
    m_pHost->AddVirtualWnd(&b, this, false, paint::Rect(left, 0, left + kModeButtonWidth, kModeButtonHeight));
    m_modeButtons[mode].push_back(std::move(entry));
}

// ---- layout and visibility

int CTitleWnd::GetHiddenCount() const
{
    // The count covers the two indent buttons, the link and the mode buttons, which give way in
    // that order: 1 or more drops the indents, 3 or more the link, 4 or more the mode buttons from
    // the right.
    if (!m_pView)
        return 0;
    const int mode = m_pView->Mode();
    // How far wide captions pushed the mode buttons beyond their place.
    std::array<int, 4> lefts{};
    // Mode 0's unpushed result is the last place plus a width of 60 and a gap of 3; the other
    // modes end at kPushLeft[4] itself. What exceeds that is taken from the room for the mode
    // buttons.
    const int pushed = mode >= 0 && mode <= 2 ? PushLefts(mode, lefts) - (mode == 0 ? kPushLeft[4] + 63 : kPushLeft[4]) : 0;
    const int x4 = kPushLeft[4] + pushed;
    int slotCount = (m_nWidth - x4 - 80) / 24;
    int items = 0;
    switch (mode) {
    case 0: items = 10; break;
    case 1:
        slotCount = (m_nWidth - x4 - 20) / 24;
        items = 5;
        break;
    case 2:
        slotCount = (m_nWidth - x4 - 20) / 24;
        items = 10;
        break;
    default: break;
    }
    // The extra one makes room for the overflow button. With 10 items, 10 slots hide nothing, 9
    // give 10 - 9 + 1 = 2 and 8 give 3, so a count of 1 does not occur.
    return slotCount > items - 1 ? 0 : items - slotCount + 1;
}

int CTitleWnd::PushWidth(int controlId) const
{
    const auto slot = size_t(std::find(kPushIds.begin(), kPushIds.end(), controlId) - kPushIds.begin());
    const CPngButtonEx* b = Button(controlId);
    if (slot >= kPushIds.size())
        return b ? b->width() : 0;
    if (!b)
        return kPushWidth[slot];
    // Centred caption, 4 pixels each side, then the arrow's 12.
    const int needed = QFontMetrics(m_font).horizontalAdvance(b->windowTitle()) + 8 + 12;
    // A long caption widens the button, a short one does not narrow it: in a 60 pixel slot a text
    // of 30 needs 50 and keeps 60, one of 55 takes 75.
    return std::max(kPushWidth[slot], needed);
}

int CTitleWnd::PushLefts(int mode, std::array<int, 4>& lefts) const
{
    // Each at its own place unless the one before it grew into it.
    lefts.fill(-1);
    int next = kPushLeft[1];
    // Example: a button placed at 100 that has grown to 90 wide sets next to 193, so a neighbour
    // planned at 163 starts at 193 instead.
    const auto place = [&](size_t slot, int left) {
        lefts[slot] = std::max(left, next);
        next = lefts[slot] + PushWidth(kPushIds[slot]) + 3;
    };
    place(0, kPushLeft[1]);
    if (mode == 0) {
        place(1, kPushLeft[2]);
        place(2, kPushLeft[3]);
        place(3, kPushLeft[4]);
        return next;
    }
    // Slot 1 stays -1 outside mode 0, so slots 2 and 3 each move up one planned place.
    place(2, kPushLeft[2]);
    place(3, kPushLeft[3]);
    return std::max(next, kPushLeft[4]);
}

void CTitleWnd::LayoutButtons()
{
    const int h = GetHiddenCount();
    m_nHidden = h;
    if (!m_pHost)
        return;
    const int mode = Mode();
    if (mode < 0 || mode > 2)
        return;
    std::array<int, 4> lefts{};
    int cursor = PushLefts(mode, lefts);
    for (size_t slot = 0; slot < lefts.size(); ++slot)
        if (lefts[slot] >= 0)
            m_pHost->MoveChildControl(this, Button(kPushIds[slot]),
                                      paint::Rect(lefts[slot], 2, lefts[slot] + PushWidth(kPushIds[slot]), 22));
    const auto& buttons = m_modeButtons[mode];
    const int count = int(buttons.size());
    // Index k stays on the strip while k + h - 3 < count; the 3 are the indents and the link,
    // which go first. With 7 buttons and h = 5, k 0 to 4 remain. A small h would let indexes
    // beyond the list pass, hence the first test.
    for (int k = 0; k < count && k + h - 3 < count; ++k) {
        m_pHost->MoveVirtualWnd(&buttons[k]->button,
                                paint::Rect(cursor, 0, cursor + kModeButtonWidth, kModeButtonHeight));
        cursor += 25;
    }
    if (h < 3) {
        m_pHost->MoveChildControl(this, Button(kIdLink), paint::Rect(cursor, 0, cursor + 24, 24));
        cursor += 25;
    }
    // Measured from the right edge: 22 pixels each with 1 between them and 25 free at the end.
    if (h < 1) {
        m_pHost->MoveChildControl(this, Button(kIdIndentLeft), paint::Rect(m_nWidth - 70, 0, m_nWidth - 48, 22));
        m_pHost->MoveChildControl(this, Button(kIdIndentRight), paint::Rect(m_nWidth - 47, 0, m_nWidth - 25, 22));
    }
    // With h at 2 the overflow button stands after the link, from 3 on in the link's place.
    if (h > 0)
        m_pHost->MoveChildControl(this, Button(kIdOverflow), paint::Rect(cursor, 0, cursor + 24, 20));
}

void CTitleWnd::ShowModeButtons(int mode)
{
    if (!m_pHost || !m_pView)
        return;
    // The buttons of the three modes share the same stretch of the strip, so the lists are hidden
    // first and the current mode's buttons shown again.
    for (const auto& list : m_modeButtons)
        for (const auto& b : list)
            m_pHost->ShowVirtualWnd(&b->button, false);
    auto show = [](CPngButtonEx* b, bool on) {
        if (b)
            b->setVisible(on);
    };
    show(Button(kIdIndicator), true);
    show(Button(kIdStyle), mode == 0);
    // The stored count, not a new one: visibility has to agree with the places LayoutButtons gave
    // out. The thresholds below are the same as there and in BuildOverflowMenu.
    const int h = m_nHidden;
    const auto& buttons = m_modeButtons[mode];
    const int count = int(buttons.size());
    for (int k = 0; k < count; ++k)
        m_pHost->ShowVirtualWnd(&buttons[k]->button, k + h - 3 < count);
    show(Button(kIdLink), h < 3);
    show(Button(kIdIndentLeft), h < 1);
    show(Button(kIdIndentRight), h < 1);
    show(Button(kIdOverflow), h > 0);
}

void CTitleWnd::ShowKLineButtons() { ShowModeButtons(0); }
void CTitleWnd::ShowFenShiButtons() { ShowModeButtons(1); }
void CTitleWnd::ShowTickButtons() { ShowModeButtons(2); }

void CTitleWnd::UpdatePressedStates()
{
    const bool palette = Shell().DrawingPanelShown();
    std::vector<int> active;
    if (m_pKLine) {
        // Button ids and period items share one number range, so the pressed buttons are simply
        // listed by id. A period code for which the lookup gives 0 presses the custom button.
        const int item = PeriodItemOfCode(m_pKLine->PeriodCode());
        active = {item ? item : kItemCustom, m_pKLine->CrossCursor() ? 19 : 20};
    }
    if (palette)
        active.push_back(kBtnDrawTool);
    // Modes 1 and 2 share this list, and its cross state comes from the tick pane; without that
    // pane 33 is listed.
    std::vector<int> activeIntraday = {m_pTick && m_pTick->m_bCrossCursor ? 32 : 33};
    if (palette)
        activeIntraday.push_back(kBtnDrawTool);
    for (int mode = 0; mode < 3; ++mode) {
        const std::vector<int>& list = mode == 0 ? active : activeIntraday;
        for (const auto& b : m_modeButtons[mode]) {
            const bool on = std::find(list.begin(), list.end(), b->button.m_nId) != list.end();
            if (b->button.m_bChecked != on) {
                b->button.m_bChecked = on;
                if (m_pHost)
                    m_pHost->InvalidateVirtualWnd(0, &b->button);
            }
        }
    }
}

void CTitleWnd::UpdateButtons()
{
    if (!m_pView)
        return;
    switch (m_pView->Mode()) {
    case 0: ShowKLineButtons(); break;
    case 1: ShowFenShiButtons(); break;
    case 2: ShowTickButtons(); break;
    default: break;
    }
    UpdatePressedStates();
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
    // The view decides whether the chart is linked; the button's own toggle state is overwritten
    // here.
    if (CPngButtonEx* link = Button(kIdLink)) {
        link->m_bToggled = m_pView->IsLinked();
        link->update();
    }
}

void CTitleWnd::RecalcLayout()
{
    // LayoutButtons goes first, since UpdateButtons shows buttons by the count it stores.
    LayoutButtons();
    UpdateButtons();
}

void CTitleWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    RecalcLayout();
}

// ---- painting, skin, language

void CTitleWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), GetColorManager()->GetColor(CLR_CHART_TITLE_BACK));
}

void CTitleWnd::ApplySkin()
{
    const bool light = GetConfig()->m_nSkin == 1;
    for (auto& [id, b] : m_buttons) {
        if (!b)
            continue;
        b->m_crText = b->m_crDisabledText = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        const bool plain = id == kIdLink || id == kIdOverflow;
        b->m_crBack = light ? (plain ? RGB(241, 246, 249) : RGB(255, 255, 255)) : RGB(26, 26, 26);
        b->m_crPressedBack = light ? RGB(245, 245, 245) : RGB(20, 20, 20);
        b->m_crArrow = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        b->m_crArrowFrame = light ? RGB(100, 100, 100) : RGB(200, 200, 200);
        b->m_crFrame = light ? RGB(185, 196, 203) : RGB(76, 76, 76);
        b->update();
    }
}

void CTitleWnd::SetPushText(int controlId, const QString& text)
{
    CPngButtonEx* b = Button(controlId);
    if (!b)
        return;
    // PushWidth measures the window title, so it has to be set before the comparison below. The
    // product button is exempt from that, because its text is cut to the button instead.
    b->setWindowTitle(text);
    b->update();
    // A caption that no longer fits (or fits again) moves the buttons after it.
    if (controlId != kIdProduct && m_pHost && m_pView && !b->isHidden() && b->width() != PushWidth(controlId))
        RecalcLayout();
}

void CTitleWnd::SetProductText(const QString& name)
{
    m_strProductName = name;
    CPngButtonEx* b = Button(kIdProduct);
    if (!b)
        return;
    // Left text starts 10 pixels in; the arrow takes the last 12.
    const int room = std::max(0, b->width() - 10 - 14);
    // At the created width of 129 this leaves 129 - 24 = 105 pixels for the name; longer names end
    // in an ellipsis.
    SetPushText(kIdProduct, QFontMetrics(m_font).elidedText(name, Qt::ElideRight, room));
}

void CTitleWnd::UpdateLang()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
    // The tips were loaded when the buttons were made, so they are loaded again in the new
    // language; an id without a row keeps its tip.
    for (const auto& list : m_modeButtons)
        for (const auto& b : list)
            if (b->button.m_nId != kBtnRightSpace)
                if (const TitleStripButtonLook* look = TitleStripLookOf(b->button.m_nId))
                    b->button.m_strTip = LoadTextRes(look->tipText);
    if (CPngButtonEx* link = Button(kIdLink))
        link->SetTipText(LoadTextRes(33463), 500);
    SymbolInfo info;
    if (m_pView && GetData()->Dict().GetSymbolInfo(m_pView->ProductId(), info)) {
        const CTradeData* trade = GetTradeData();
        const QString name = trade ? trade->GetProductShowNameByLang(g_nLangIndex, info.code.toStdString()) : QString();
        WriteLogText(1, QStringLiteral("CTitelWnd:UpdateLang nid=%1, name=%2").arg(m_pView->ProductId()).arg(name));
        SetProductText(name);
    }
    ShowProductMenu(true);
    UpdateModeText();
    ShowChartStyleMenu(true);
    SetPushText(kIdIndicator, LoadTextRes(33478));
    SetPushText(kIdPriceLine, LoadTextRes(64618));
}

QRect CTitleWnd::GetLinkButtonRect() const
{
    const CPngButtonEx* b = Button(kIdLink);
    if (!b || !b->IsCreated())
        return {};
    return QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
}

// ---- actions

void CTitleWnd::ForwardNotice(uint32_t message, int wParam)
{
    if (m_pView)
        m_pView->OnTitleStripMessage(message, wParam);
}

void CTitleWnd::OnButtonClicked(int id)
{
    // Ids from 1 to kItemCustom are period items and return before the switch; other ids are
    // commands.
    if (id >= 1 && id <= kItemCustom) {
        if (!m_pView)
            return;
        const int slot = m_pView->ChartSlot();
        if (id == kItemCustom) {
            m_pView->PostCommand(kCmdCustomPeriod);
        } else if (id == kItemTimeSharing || id == kItemTick) {
            m_pView->SwitchMode(id == kItemTimeSharing ? 1 : 2);
            GetUserUsageHabit()->SetChartValue(slot, QStringLiteral("MinuteType"), id);
        } else {
            // The chart goes to mode 0 before the period is set; the item, not its period code, is
            // what gets saved.
            if (m_pView->Mode() != 0)
                m_pView->SwitchMode(0);
            if (m_pKLine)
                m_pKLine->SetPeriod(PeriodCodeOfItem(id), 1);
            GetUserUsageHabit()->SetChartValue(slot, QStringLiteral("MinuteType"), id);
        }
        return;
    }
    switch (id) {
    case kBtnScrollRight:
        if (m_pKLine) m_pKLine->ScrollHalfRight();
        break;
    case kBtnScrollLeft:
        if (m_pKLine) m_pKLine->ScrollHalfLeft();
        break;
    case kBtnZoomOut:
        if (m_pKLine) m_pKLine->ZoomOut();
        break;
    case kBtnZoomIn:
        if (m_pKLine) m_pKLine->ZoomIn();
        break;
    case kBtnKLineCross:
        if (m_pKLine) m_pKLine->DoubleClickOrigin();
        break;
    case kBtnDrawTool:
        if (m_pView) m_pView->PostCommand(kCmdDrawPalette);
        break;
    case kBtnFenShiCross:
        if (m_pFenShi) m_pFenShi->OnLButtonDblClk(0, 0);
        break;
    case kBtnTickRight:
    case kBtnTickLeft:
    case kBtnTickZoomOut:
    case kBtnTickZoomIn:
        if (m_pTick) m_pTick->OnChartCommand(id);
        break;
    case kBtnTickCross:
        if (m_pTick) m_pTick->OnLButtonDblClk(0, 0);
        break;
    case kBtnRightSpace:
        // The tool strip keeps the right space of every chart.
        if (QObject* tools = Shell().ToolsWindow())
            platform::PostWindowMessage(tools, CToolsWnd::kCommandMessage, CToolsWnd::kRightSpace, 0);
        break;
    // The overflow menu's indent items end here; the indent push buttons send the same message
    // through ForwardNotice.
    case kBtnIndentLeft:
        if (m_pView) m_pView->OnTitleStripMessage(kMsgIndentLeft, 0);
        break;
    case kBtnIndentRight:
        if (m_pView) m_pView->OnTitleStripMessage(kMsgIndentRight, 0);
        break;
    case kIdOverflow: TrackOverflowMenu(); break;
    default: break;
    }
}

std::unique_ptr<CPopupMenu> CTitleWnd::BuildOverflowMenu() const
{
    auto menu = std::make_unique<CPopupMenu>();
    const int mode = Mode();
    const int h = m_nHidden;
    if (mode >= 0 && mode < 3) {
        const auto& buttons = m_modeButtons[mode];
        const int count = int(buttons.size());
        for (int k = 0; k < count; ++k) {
            // The opposite of the test in ShowModeButtons, so a button is either on the strip or
            // in this menu.
            if (k + h - 3 < count)
                continue;
            const int id = buttons[k]->button.m_nId;
            // Commands are stored as id + 1 because a Track result of 0 or less means no choice;
            // TrackOverflowMenu takes the 1 off again.
            menu->AppendItem(id + 1, TitleStripOverflowCaption(mode, id, buttons[k]->captionText));
            const TitleStripButtonLook* look = TitleStripLookOf(id);
            if (look && look->menuBitmap) {
                auto it = m_menuBitmaps.find(look->menuBitmap);
                if (it != m_menuBitmaps.end())
                    menu->SetCommandBitmap(id + 1, it->second);
            }
        }
    }
    if (h >= 3)
        menu->AppendItem(kLinkItem + 1, LoadTextRes(33463));
    if (h >= 1) {
        menu->AppendItem(kBtnIndentLeft + 1, LoadTextRes(33442));
        menu->AppendItem(kBtnIndentRight + 1, LoadTextRes(33439));
    }
    return menu;
}

void CTitleWnd::TrackOverflowMenu()
{
    if (!m_pHost)
        return;
    const std::unique_ptr<CPopupMenu> menu = BuildOverflowMenu();
    // From strip to host to screen coordinates: the menu opens at the strip's lower edge, 30
    // pixels from its right end.
    const QPoint at = m_pHost->mapToGlobal(m_pHost->VirtualToHost(this, QPoint(m_nWidth - 30, m_nHeight)));
    const int r = menu->Track(at, m_pHost, true);
    if (r <= 0)
        return;
    const int id = r - 1;
    // The link is toggled on the view directly; the other choices act like a click on the button
    // that did not fit.
    if (id == kLinkItem) {
        if (m_pView)
            m_pView->ToggleLinkage();
    } else {
        OnButtonClicked(id);
    }
}
