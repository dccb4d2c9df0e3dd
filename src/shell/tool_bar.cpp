/*
 * Loads command buttons from the configuration, paints them itself and posts a clicked button's id
 * to the top-level window. Buttons that do not fit are hidden and recorded in m_overflow, from
 * which a menu is built. Fitting is a fixed sequence: LayoutButtons sets the rectangles,
 * MoveOverflowButtons hides what sticks out, then RestoreFittingButtons brings back what has room
 * and shows or hides the overflow button. Captions are resolved each time they are needed, while
 * icons are kept and rebuilt when the skin changes.
 */
#include "shell/tool_bar.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "platform/paint/dc.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "shell/business_views.h"
#include "shell/business_wnd.h"
#include "shell/main_view.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/tab_bar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The bar constructed last; null before the first one and after that one is destroyed.
CQVToolBar* g_toolBar = nullptr;

constexpr int kToolSkinButtonBitmap = 3;  // skin bitmap kind of the pressed look
constexpr int kToolButtonTop = 2;
constexpr int kToolSliceCap = 4;

// Falls back to 0 without a text resource, which makes CaptionOf choose caption over captionW.
int ToolLangType()
{
    const CTextRes* res = CTextRes::GetInstance();
    return res ? res->GetLangType() : 0;
}

}  // namespace

CQVToolBar::CQVToolBar(QWidget* parent) : platform::MessageWindow<QToolBar>(parent)
{
    g_toolBar = this;
    setObjectName(QStringLiteral("toolBar"));
    setMovable(false);
    setFloatable(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kBarHeight);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 12, 400);
}

CQVToolBar::~CQVToolBar()
{
    // A newer bar may have taken the pointer over, and it must then stay.
    if (g_toolBar == this)
        g_toolBar = nullptr;
}

CQVToolBar* GetToolBar() { return g_toolBar; }

bool CQVToolBar::Create()
{
    setFont(m_font);
    LoadButtons();
    m_nSkin = GetConfig()->m_nSkin == 1 ? 1 : 0;
    // LoadButtons made its icons for the skin value held before; this makes them again for the
    // configured one.
    SetSkin(m_nSkin);
    GetConfig()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    return true;
}

QImage CQVToolBar::LoadIcon(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Icons come only from the installation's img folder.
    const QString root = QDir(platform::InstallPath(QStringLiteral("img"))).canonicalPath();
    // The canonical path has links and ".." resolved, and is empty for a file that does not exist.
    const QString file = QFileInfo(path).canonicalFilePath();
    // The added slash makes the match end at a folder name: with a root of "/app/img", a file in
    // "/app/img2" is refused.
    if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return {};
    QImage icon = paint::LoadImageFile(file, paint::kKeyMagenta);
    if (!icon.isNull() && icon.size() != QSize(kIconSize, kIconSize))
        icon = icon.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return icon;
}

// Reads numbered entries from 1 and stops at the first id below 1, so a gap ends the list: with
// ids 10, 20, 0, 40 the fourth is not read. An entry whose show value is 0 is passed over without
// ending the list.
void CQVToolBar::LoadButtons()
{
    m_buttons.clear();
    const CClientConfig* cc = GetClientConfig();
    const QString section = QStringLiteral("COMMONTOOLBAR");
    for (int n = 1; n <= kMaxButtons; ++n) {
        const int id = cc->ReadServerInt(section, QStringLiteral("buttonid%1").arg(n));
        if (id < 1)
            break;
        if (cc->ReadServerInt(section, QStringLiteral("buttonshow%1").arg(n)) == 0)
            continue;
        ToolBarButton b;
        b.id = id;
        // Kept as written: a "#<id>" caption follows later language switches.
        b.caption = cc->ReadString(section, QStringLiteral("buttonname%1").arg(n));
        b.captionW = cc->ReadString(section, QStringLiteral("buttonnamew%1").arg(n));
        b.iconWhite = cc->GetToolButtonImageWhite(n);
        b.iconBlack = cc->GetToolButtonImageBlack(n);
        m_buttons.push_back(std::move(b));
    }
    // The overflow button has to stay last, since LayoutButtons looks for it at the back of the
    // list.
    if (!m_buttons.empty()) {
        ToolBarButton overflow;
        overflow.id = kOverflowId;
        overflow.hidden = true;  // shown while the overflow list is not empty
        m_buttons.push_back(std::move(overflow));
    }
    // The entries were recorded for the old buttons. All the new ones start out visible until the
    // bar is fitted again.
    m_overflow.clear();
    m_bOverflowActive = false;
    RebuildImageList();
    LayoutButtons();
    update();
}

// LoadButtons leaves every configured button visible, so the fitting steps have to follow it.
void CQVToolBar::ReloadToolBar()
{
    LoadButtons();
    m_overflow.clear();
    MoveOverflowButtons();
    RestoreFittingButtons();
    SetSkin(GetConfig()->m_nSkin == 1 ? 1 : 0);
}

void CQVToolBar::SetSkin(int mode)
{
    m_nSkin = mode == 1 ? 1 : 0;
    RebuildImageList();
    update();
}

void CQVToolBar::RebuildImageList()
{
    for (ToolBarButton& b : m_buttons) {
        if (b.id == kOverflowId) {
            // The overflow button's icon is ours: a down arrow in the bar's text colour.
            QImage arrow(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
            arrow.fill(Qt::transparent);
            QPainter p(&arrow);
            p.setRenderHint(QPainter::Antialiasing, true);
            const QColor colour = platform::ToQColor(GetColorManager()->GetColor(CLR_TOOLBAR_TEXT, m_nSkin));
            p.setPen(QPen(colour, 1.6));
            // Draws two chevrons, the second 5 pixels lower: the first runs from (4, 4) down to
            // (8, 7) and up to (12, 4).
            for (int y : {4, 9}) {
                p.drawLine(QPointF(4, y), QPointF(8, y + 3));
                p.drawLine(QPointF(8, y + 3), QPointF(12, y));
            }
            b.icon = arrow;
            continue;
        }
        b.icon = LoadIcon(m_nSkin == 1 ? b.iconWhite : b.iconBlack);
    }
}

// Resolved at each call and not stored, so a language switch shows without loading the buttons
// again.
QString CQVToolBar::CaptionOf(const ToolBarButton& button) const
{
    return CClientConfig::ResolveCaption(ToolLangType() == 0 ? button.caption : button.captionW);
}

void CQVToolBar::RefreshCaptions()
{
    // Overflow entries hold a copy of the caption, which would otherwise stay in the old language.
    // Widths depend on captions too, so the whole bar is fitted again.
    for (auto& [id, entry] : m_overflow)
        for (const ToolBarButton& b : m_buttons)
            if (b.id == id)
                entry.caption = CaptionOf(b);
    LayoutButtons();
    MoveOverflowButtons();
    RestoreFittingButtons();
    update();
}

// The 30 pixels are the 26 before the text in paintEvent and 4 after it: a caption of 40 pixels
// makes a button 70 wide, with 44 for the text.
int CQVToolBar::ButtonWidth(const ToolBarButton& button) const
{
    const int text = QFontMetrics(m_font).horizontalAdvance(CaptionOf(button));
    return std::min(text, kMaxCaptionWidth) + 30;
}

void CQVToolBar::LayoutButtons()
{
    int x = 0;
    for (ToolBarButton& b : m_buttons) {
        if (b.hidden) {
            // An empty rectangle has width 0, so hidden buttons add nothing to the sum in
            // RestoreFittingButtons.
            b.rect = QRect();
            continue;
        }
        const int w = ButtonWidth(b);
        b.rect = QRect(x, kToolButtonTop, w, kButtonHeight);
        x += w;
    }
    // The anchor keeps its last place while the overflow button is hidden.
    if (!m_buttons.empty() && m_buttons.back().id == kOverflowId && !m_buttons.back().hidden)
        m_overflowAnchor = m_buttons.back().rect;
}

// A width of 1000 gives 775. Up to a width of 225 the result is zero or negative, and both fitting
// methods then leave the buttons as they are.
int CQVToolBar::AvailableWidth() const
{
    const int w = width();
    return w < 115 ? w - 125 : w - 225;
}

// Measured from the caption and not from the rectangle, which is empty while the button is hidden.
int CQVToolBar::OverflowWidth() const
{
    for (const ToolBarButton& b : m_buttons)
        if (b.id == kOverflowId)
            return ButtonWidth(b);
    return 0;
}

// Needs rectangles fresh from LayoutButtons. Room for the overflow button is always set aside:
// with 200 available, an overflow width of 30 and buttons of 70, the first two need 100 and 170
// and stay, while the third needs 240 and goes.
void CQVToolBar::MoveOverflowButtons()
{
    if (rect().isEmpty() || m_buttons.empty())
        return;
    const int available = AvailableWidth();
    if (available <= 0)
        return;
    const int overflowWidth = OverflowWidth();
    bool movedOut = false;
    for (ToolBarButton& b : m_buttons) {
        if (b.id == kOverflowId || b.hidden)
            continue;
        // After the first button that does not fit, all later ones go too, even narrow ones that
        // would.
        if (movedOut || b.rect.right() + 1 + overflowWidth > available) {
            movedOut = true;
            // The rectangle is saved before LayoutButtons clears it; RestoreFittingButtons needs
            // its width.
            m_overflow[b.id] = ToolBarOverflowEntry{b.id, b.rect, CaptionOf(b)};
            b.hidden = true;
            m_bOverflowActive = true;
        }
    }
    LayoutButtons();
}

// Takes entries in the map's order and stops at the first without room. With 400 available, an
// overflow width of 30, 140 in use and entries of 70, the first needs 100 of 260 and returns, the
// second 100 of 160 and returns, and the third finds only 60 left and stays.
void CQVToolBar::RestoreFittingButtons()
{
    if (rect().isEmpty() || m_buttons.empty())
        return;
    const int available = AvailableWidth();
    if (available <= 0)
        return;
    const int overflowWidth = OverflowWidth();
    int running = 0;
    for (const ToolBarButton& b : m_buttons)
        if (b.id != kOverflowId)
            running += b.rect.width();
    for (auto it = m_overflow.begin(); it != m_overflow.end();) {
        const int w = it->second.rect.width();
        if (w + overflowWidth >= available - running)
            break;
        for (ToolBarButton& b : m_buttons)
            if (b.id == it->first)
                b.hidden = false;
        // The overflow width is charged for each returned button as well as in the test, so the
        // sum runs higher than the real widths.
        running += w + overflowWidth;
        // Erasing returns the next entry, which keeps the loop valid.
        it = m_overflow.erase(it);
    }
    if (m_overflow.empty())
        m_bOverflowActive = false;
    // The one place where the overflow button is shown after loading, so MoveOverflowButtons has
    // to be followed by this method.
    for (ToolBarButton& b : m_buttons)
        if (b.id == kOverflowId)
            b.hidden = !m_bOverflowActive;
    LayoutButtons();
}

void CQVToolBar::Fit()
{
    LayoutButtons();
    MoveOverflowButtons();
    RestoreFittingButtons();
}

std::vector<int> CQVToolBar::VisibleIds() const
{
    std::vector<int> ids;
    for (const ToolBarButton& b : m_buttons)
        if (!b.hidden)
            ids.push_back(b.id);
    return ids;
}

// Gives an index into m_buttons, not a command id, or -1 where there is no visible button.
int CQVToolBar::ButtonAt(const QPoint& point) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (!m_buttons[i].hidden && m_buttons[i].rect.contains(point))
            return static_cast<int>(i);
    return -1;
}

QMenu* CQVToolBar::BuildOverflowMenu(QObject* owner)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("toolBarOverflowMenu"));
    // The owner may be destroyed while the menu is open; the pointer then reads as null and the
    // choice is dropped.
    QPointer<QObject> target(owner);
    for (const auto& [id, entry] : m_overflow) {  // ascending id
        if (id == kOverflowId)
            continue;
        QAction* action = menu->addAction(MenuTextOfName(entry.caption));
        action->setData(id);
        for (const ToolBarButton& b : m_buttons)
            if (b.id == id && !b.icon.isNull())
                action->setIcon(QIcon(QPixmap::fromImage(b.icon)));
        // Posts the same message as a click on the bar, so the receiver need not tell them apart.
        // The id is copied by name because a structured binding cannot be captured directly before
        // C++20.
        connect(action, &QAction::triggered, menu, [target, id = id] {
            if (target)
                platform::PostWindowMessage(target, appmsg::WM_COMMAND, platform::WPARAM(id));
        });
    }
    return menu;
}

void CQVToolBar::ShowOverflowMenu(QObject* owner)
{
    QMenu* menu = BuildOverflowMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // bottomLeft() is the last row inside the button, so one more pixel puts the menu directly
    // beneath it.
    menu->popup(mapToGlobal(m_overflowAnchor.bottomLeft() + QPoint(0, 1)));
}

// The id has no effect: highlighting and restoring both come down to a repaint of the bar and the
// main view.
void CQVToolBar::HighlightCommand(int commandId)
{
    (void)commandId;
    RestoreCommand();
}

void CQVToolBar::RestoreCommand()
{
    if (isVisible())
        update();
    if (CMainView* view = GetMainView())
        view->update();
}

void HighlightToolBarCommand(int commandId)
{
    if (CQVToolBar* bar = GetToolBar())
        bar->HighlightCommand(commandId);
}

void RestoreToolBarCommand()
{
    if (CQVToolBar* bar = GetToolBar())
        bar->RestoreCommand();
}

// The answer 0 means there is no command for this period, and OnPeriodButton then sends none.
int CQVToolBar::NextPeriodCommand(int period)
{
    switch (period) {
    case 1: return 32889;
    case 2: return 32888;
    case 3: return 32892;
    case 4: return 32896;
    case 5: return 32897;
    case 6: return 32898;
    case 7:
    case 15:
    case 16:
    case 17: return 32891;
    case 35: return 32890;
    default: return 0;
    }
}

void CQVToolBar::OnPeriodButton()
{
    CMainView* view = GetMainView();
    auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd());
    // Both the interface and the window type have to match. With no active window or another kind,
    // only the repaints below take place.
    if (chart && chart->GetType() == BusinessWindowType::ChartView) {
        if (const int command = NextPeriodCommand(chart->Period()); command != 0 && view)
            view->OnViewCommand(command);
    }
    if (view)
        view->update();
    update();
}

platform::LRESULT CQVToolBar::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message != platform::msg::Notify)
        return 0;
    switch (int(m.wParam)) {
    case platform::notice::ConfigChanged:
        // Other settings can change too, so the icons are loaded again only when the skin differs
        // from the one in use.
        if (const int skin = GetConfig()->m_nSkin == 1 ? 1 : 0; skin != m_nSkin)
            SetSkin(skin);
        break;
    case platform::notice::LanguageChanged: RefreshCaptions(); break;
    default: break;
    }
    return 0;
}

void CQVToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CColorManager* colours = GetColorManager();
    p.fillRect(rect(), platform::ToQColor(colours->GetColor(CLR_TOOLBAR_BACK)));
    p.setFont(m_font);
    const QColor text = platform::ToQColor(colours->GetColor(CLR_TOOLBAR_TEXT));
    QImage pressed;
    // m_nHot may be left over from a longer list of buttons, so its range is checked before it is
    // used. The picture is loaded only when a button is to look pressed.
    if (m_bDown && m_nHot >= 0 && m_nHot < int(m_buttons.size()) && !m_buttons[size_t(m_nHot)].hidden)
        pressed = paint::LoadImageFile(colours->GetSkinBitmapPath(kToolSkinButtonBitmap));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ToolBarButton& b = m_buttons[i];
        if (b.hidden || b.rect.isEmpty())
            continue;
        if (int(i) == m_nHot && !pressed.isNull()) {
            const int half = pressed.height() / 2;
            paint::Dc dc(&p);
            const QRect dst(b.rect.left(), b.rect.top() + 2, b.rect.width(), std::min(half, b.rect.height() - 2));
            DrawThreeSlices(dc, pressed, dst, kToolSliceCap, half);
        }
        if (!b.icon.isNull())
            p.drawImage(b.rect.topLeft() + QPoint(4, 5), b.icon);
        if (b.id != kOverflowId) {
            // Shifts the rectangle by 26 and 4, then trims it back to the button's right and
            // bottom edges: a 70-wide button at x 0 has its text from 26 to 69.
            const QRect r = b.rect.translated(26, 4).adjusted(0, 0, -26, -4);
            p.setPen(text);
            p.drawText(r.adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(CaptionOf(b), Qt::ElideRight, r.width()));
        }
    }
}

void CQVToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    // Comes after the base class call and fits the buttons to the new width.
    Fit();
    update();
}

void CQVToolBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Found afresh from the press position, without relying on an earlier move event.
        m_nHot = ButtonAt(event->position().toPoint());
        m_bDown = true;
        update();
    }
}

void CQVToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int at = ButtonAt(event->position().toPoint());
    const bool click = m_bDown && at >= 0 && at == m_nHot;
    // Cleared before the early return, so a release outside the buttons also ends the pressed
    // look.
    m_bDown = false;
    update();
    if (!click)
        return;
    const int id = m_buttons[size_t(at)].id;
    // The period button is handled by the bar itself; every other id, the overflow button's
    // included, goes to the top-level window.
    if (id == kPeriodId)
        OnPeriodButton();
    else
        platform::PostWindowMessage(window(), appmsg::WM_COMMAND, platform::WPARAM(id));
}

void CQVToolBar::mouseMoveEvent(QMouseEvent* event)
{
    const int at = ButtonAt(event->position().toPoint());
    if (at != m_nHot) {
        m_nHot = at;
        // The hot button looks different only while the mouse button is down, so other moves need
        // no repaint.
        if (m_bDown)
            update();
    }
}

void CQVToolBar::leaveEvent(QEvent* event)
{
    m_nHot = -1;
    update();
    QToolBar::leaveEvent(event);
}
