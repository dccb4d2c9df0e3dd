/*
 * Shows a small modal box with a version line and a notice line. The constructor loads the texts,
 * font and button, and fixing the size brings the resize event that places the button. Each paint
 * draws the stored texts again. The button's message arrives in OnWindowMessage, which accepts the
 * dialog and so ends the exec call in RunAboutBox.
 */
#include "ui/controls/about_dlg.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kNoticeTextId = 4084;  // the about box's notice line
constexpr int kCloseTextId = 23711;  // the dialogs' "OK"
constexpr QSize kClientSize(274, 96);
constexpr QSize kButtonSize(48, 20);

QColor Color(int id) { return platform::ToQColor(GetColorManager()->GetColor(id)); }

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setWindowTitle(GetClientConfig()->GetText(1));
    m_strVersion = QStringLiteral("version：") + InstalledVersionText();
    m_strNotice = LoadLangString(kNoticeTextId);

    m_font = QFont(QStringLiteral("Noto Sans CJK SC"));
    m_font.setPixelSize(12);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);

    // Created at the origin with its final size; resizeEvent moves it to the corner, where 274 -
    // 48 - 2 gives x = 224.
    m_btnClose.Create(LoadLangString(kCloseTextId), QRect(QPoint(), kButtonSize), this, kCloseId, kCloseMessage);
    ApplyPngButtonSkin(&m_font, &m_btnClose);
    setFixedSize(kClientSize);
}

platform::LRESULT CAboutDlg::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kCloseMessage)
        accept();
    return 0;
}

void CAboutDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_btnClose.move(width() - m_btnClose.width() - 2, 2);
}

void CAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color(CLR_DIALOG_BACK));
    painter.setPen(Color(CLR_DIALOG_TEXT));
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    auto drawLine = [&](const QRect& box, const QString& text) {
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, box.width()));
    };
    // QRect counts both corner points, so 62 to 211 is 150 pixels, centred in the 274-pixel client
    // and ending left of the button at 224.
    drawLine(QRect(QPoint(62, 20), QPoint(211, 44)), m_strVersion);
    drawLine(QRect(QPoint(62, 50), QPoint(211, 74)), m_strNotice);
}

void CAboutBoxService::RunAboutBox()
{
    CAboutDlg dialog;
    dialog.exec();
}
