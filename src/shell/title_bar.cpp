/*
 * Draws the frame's caption row and turns mouse actions on the logo into window commands.
 * CTitleLogo passes left presses and double clicks up to CTitlBar in the bar's coordinates, and
 * the bar chooses between opening the system menu, starting a window move and posting a message to
 * the strip. Layout computes the areas used both to place the children and to test those clicks,
 * so it runs after a change of size or of menu bar. It skips children that do not exist yet and
 * can therefore run before Create.
 */
#include "shell/title_bar.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "shell/main_frame.h"
#include "shell/top_strip.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
constexpr int kPicMainLogo = 4;
constexpr int kPicMainLogoWhite = 5;
constexpr int kTextRestore = 90461, kTextMinimize = 90462, kTextMaximize = 90463, kTextClose = 90464;
}  // namespace

CTitleLogo::CTitleLogo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleLogo"));
    // Qt does not erase behind an opaque widget, so paintEvent has to fill the whole area before
    // it draws the logo.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadImages();
}

// Both pictures are kept, so a change of skin needs only a repaint to switch between them.
void CTitleLogo::LoadImages()
{
    const CClientConfig* config = GetClientConfig();
    m_logo = QImage(config->GetPicPath(kPicMainLogo));
    m_logoWhite = QImage(config->GetPicPath(kPicMainLogoWhite));
}

void CTitleLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (auto* bar = qobject_cast<CTitlBar*>(parentWidget()))
        bar->FillBackground(p, rect());
    const QImage& image = GetConfig()->m_nSkin == 1 ? m_logoWhite : m_logo;
    if (!image.isNull())
        p.drawImage(kImageOrigin, image);
}

void CTitleLogo::mousePressEvent(QMouseEvent* event)
{
    if (auto* bar = qobject_cast<CTitlBar*>(parentWidget()); bar && event->button() == Qt::LeftButton) {
        // The bar's areas are in its own coordinates, so the point is mapped to the parent first.
        bar->OnLogoPress(mapToParent(event->position().toPoint()));
        return;
    }
    QWidget::mousePressEvent(event);
}

void CTitleLogo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (auto* bar = qobject_cast<CTitlBar*>(parentWidget()); bar && event->button() == Qt::LeftButton) {
        bar->OnLogoDoubleClick(mapToParent(event->position().toPoint()));
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

CTitlBar::CTitlBar(CMainFrame* frame) : QWidget(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The children get their places from the next Layout, which this does not call.
bool CTitlBar::Create()
{
    m_logo = new CTitleLogo(this);
    m_strip = new CTopLogoWnd(m_frame, this);
    return m_logo && m_strip->Create();
}

void CTitlBar::SetMenuBar(QMenuBar* menuBar)
{
    m_menuBar = menuBar;
    if (menuBar) {
        menuBar->setParent(this);
        menuBar->setNativeMenuBar(false);
        // Setting a new parent hides a widget, so it has to be shown again.
        menuBar->show();
        // Comes before Layout because the style sheet sets the items' padding, and GetMenuBarWidth
        // measures the items.
        ApplySkin();
    }
    Layout();
}

int CTitlBar::GetMenuBarWidth() const
{
    if (!m_menuBar)
        return 0;
    // The right edge of the last item: the bar's margins and spacing count too.
    int width = 0;
    // QRect::right() is the last column inside, hence the +1: an item at x 60 that is 50 wide has
    // right 109 and gives a width of 110.
    for (QAction* action : m_menuBar->actions())
        if (action->isVisible())
            width = std::max(width, m_menuBar->actionGeometry(action).right() + 1);
    return width;
}

// The corner points are inclusive. In a bar 1000 wide with menu items 300 wide, the logo takes x 0
// to 219, the menu 220 to 521 and the strip 522 to 999.
void CTitlBar::Layout()
{
    const QRect c = rect();
    m_logoArea = QRect(QPoint(c.left(), c.top()), QPoint(c.left() + kLogoWidth - 1, c.bottom()));
    const int menuRight = m_logoArea.right() + 1 + GetMenuBarWidth() + 2;
    m_menuArea = QRect(QPoint(m_logoArea.right() + 1, c.top()), QPoint(menuRight - 1, c.bottom()));
    m_stripArea = QRect(QPoint(menuRight, c.top()), QPoint(c.right(), c.bottom()));
    m_sysMenuArea = QRect(QPoint(c.left() + 3, c.top()), QPoint(c.left() + 18, c.bottom()));
    if (m_menuBar) {
        // One pixel larger on every side than its area, so it overlaps its neighbours and is
        // raised above them.
        m_menuBar->setGeometry(m_menuArea.adjusted(-1, -1, 1, 1));
        m_menuBar->raise();
    }
    if (m_logo)
        m_logo->setGeometry(m_logoArea);
    if (m_strip)
        m_strip->setGeometry(m_stripArea);
}

void CTitlBar::ApplySkin()
{
    if (m_strip)
        m_strip->ApplySkin(GetConfig()->m_nSkin);
    if (!m_menuBar)
        return;
    const QColor back = platform::ToQColor(GetColorManager()->GetColor(CLR_TITLE_BACK));
    // Skin 1 gets dark text, any other value light text.
    const QColor text = GetConfig()->m_nSkin == 1 ? QColor(0x33, 0x33, 0x33) : QColor(0xDD, 0xDD, 0xDD);
    m_menuBar->setStyleSheet(QStringLiteral("QMenuBar { background: %1; color: %2; }"
                                            "QMenuBar::item { background: transparent; padding: 4px 8px; }"
                                            "QMenuBar::item:selected { background: %3; }")
                                 .arg(back.name(), text.name(), back.lighter(130).name()));
    update();
}

void CTitlBar::FillBackground(QPainter& painter, const QRect& rect) const
{
    painter.fillRect(rect, platform::ToQColor(GetColorManager()->GetColor(CLR_TITLE_BACK)));
}

void CTitlBar::OnLogoPress(const QPoint& point)
{
    // Tested first because this area lies inside the logo area, where a press would otherwise
    // start a move.
    if (m_sysMenuArea.contains(point)) {
        QMenu* menu = BuildSystemMenu();
        // BuildSystemMenu leaves the menu to its caller; this attribute frees it once it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(point));
        return;
    }
    // The move is started on the native window, which does not exist until the frame has been
    // created on screen.
    if (m_logoArea.contains(point) && m_frame && m_frame->windowHandle())
        m_frame->windowHandle()->startSystemMove();
}

void CTitlBar::OnLogoDoubleClick(const QPoint& point)
{
    if (m_logoArea.contains(point) && m_strip)
        platform::PostWindowMessage(m_strip, CTopLogoWnd::kMsgToggleMaximize);
}

// Which entries are enabled is settled here, once, so a menu has to be built anew each time it
// opens to match the frame's state.
QMenu* CTitlBar::BuildSystemMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("systemMenu"));
    struct Item {
        int command;
        int text;
    };
    static constexpr Item kItems[] = {{sc::Restore, kTextRestore},
                                      {sc::Minimize, kTextMinimize},
                                      {sc::Maximize, kTextMaximize},
                                      {sc::Close, kTextClose}};
    for (const Item& item : kItems) {
        const int command = item.command;
        QAction* action = menu->addAction(LoadLangString(item.text));
        action->setData(command);
        action->setEnabled(m_frame && m_frame->SysCommandAllowed(command));
        connect(action, &QAction::triggered, this, [this, command] {
            if (!m_frame)
                return;
            m_frame->RequestSysCommand(command);
            m_frame->activateWindow();
        });
        // Sets Close apart from the entries above it.
        if (command == sc::Maximize)
            menu->addSeparator();
    }
    return menu;
}

void CTitlBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillBackground(p, rect());
}

void CTitlBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}
