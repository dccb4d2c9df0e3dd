#include "ui/controls/title_tip.h"

#include "ui/controls/log_font.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleHints>

namespace CtrlDll3 {

CTitleTip::CTitleTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_dwDblClickMsecs = QApplication::styleHints()->mouseDoubleClickInterval();
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), 18, 400, 136));
}

CTitleTip::~CTitleTip() = default;

bool CTitleTip::Create(QWidget* parent)
{
    if (m_bCreated)
        return true;
    m_pParentWnd = parent;
    m_bCreated = true;
    return true;
}

void CTitleTip::DestroyWindow()
{
    m_bCreated = false;
    hide();
}

void CTitleTip::Hide()
{
    if (isVisible())
        hide();
}

void CTitleTip::OnOwnerMouseMove(const QPoint& globalPos)
{
    if (isVisible() && !m_rectTitle.contains(globalPos))
        Hide();
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace CtrlDll3
