// The login window's face in both styles: background, texts, drawn buttons,
// links, status line and, in the new style, the drawn labels, input
// backgrounds, remember box and advertisement.
#include "login/login_dialog.h"

#include "app/config/client_config.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"

#include <QPainter>
#include <QPaintEvent>

namespace {
using namespace login_region;

constexpr int kSingleLine = Qt::AlignVCenter | Qt::TextSingleLine;
const QColor kClassicText = platform::ToQColor(0x172F37);
const QColor kClassicStatus = platform::ToQColor(0x0A0AE6);
const QColor kRememberText = QColor::fromRgba(0xFFDEE7FF);

// One state of a strip of equal pictures laid side by side.
QRect StateOf(const QImage& strip, int count, int index)
{
    const int w = strip.width() / count;
    return QRect(index * w, 0, w, strip.height());
}

// Where the input backgrounds of the new style sit: around label and control.
const QRect kComboBack(114, 141, 374, 40);
const QRect kPasswordBack(114, 200, 374, 40);
}  // namespace

void CDlgLogin::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    if (m_bNewStyle)
        PaintNewStyle(p);
    else
        PaintClassic(p);
}

void CDlgLogin::DrawTextIn(QPainter& p, const QRect& rect, const QString& text, int flags)
{
    p.drawText(rect, flags, p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

void CDlgLogin::PaintClassic(QPainter& p)
{
    if (!m_background.isNull())
        p.drawImage(0, 0, m_background);
    else
        p.fillRect(rect(), Qt::white);

    p.setFont(m_fontSong12);
    p.setPen(kClassicText);
    DrawTextIn(p, m_regions[AccountLabel].ToQRect(), m_strHint, kSingleLine | Qt::AlignLeft);
    DrawTextIn(p, m_regions[PasswordLabel].ToQRect(), LoadTextRes(64636), kSingleLine | Qt::AlignLeft);

    // Language button: its picture (hover half while hovered), the flag and the name.
    const QRect lang = m_regions[Language].ToQRect();
    if (!m_langButton.isNull()) {
        const int half = m_langButton.height() / 2;
        p.drawImage(lang, m_langButton, QRect(0, m_nHover == Language ? half : 0, m_langButton.width(), half));
    }
    const int flagIndex = std::clamp(m_nLangIndex, 0, 2);
    int textLeft = lang.left() + 6;
    if (const QImage& flag = m_flags[flagIndex]; !flag.isNull()) {
        p.drawImage(QPoint(lang.left() + 6, lang.center().y() - flag.height() / 2 + 1), flag);
        textLeft += flag.width() + 5;
    }
    p.drawText(QRect(textLeft, lang.top(), lang.right() - textLeft, lang.height()), kSingleLine | Qt::AlignLeft,
               LanguageName(flagIndex));

    // Caption pictures: normal and hovered side by side.
    for (const auto& [index, picture] :
         {std::pair{Minimise, &m_minimise}, std::pair{Close, &m_close}, std::pair{Network, &m_network}}) {
        if (picture->isNull() || m_regions[index].IsEmpty())
            continue;
        p.drawImage(m_regions[index].ToQRect(), *picture, StateOf(*picture, 2, m_nHover == index ? 1 : 0));
    }

    if (!m_bBusy)
        PaintLinksClassic(p);
    if (!m_bBusy && !m_strStatus.isEmpty()) {
        p.setFont(m_fontSong13);
        p.setPen(kClassicStatus);
        DrawTextIn(p, m_regions[Status].ToQRect(), m_strStatus, kSingleLine | Qt::AlignLeft);
    }
}

void CDlgLogin::PaintLinksClassic(QPainter& p)
{
    p.setFont(m_fontSong12);
    p.setPen(kClassicText);
    const std::pair<int, int> links[] = {{GuestLink, 60736}, {FirstLink, 60739}, {SecondLink, 60742}};
    for (const auto& [index, textId] : links) {
        const QRect r = m_regions[index].ToQRect();
        int left = r.left();
        if (!m_linkIcon.isNull()) {
            p.drawImage(QPoint(left, r.center().y() - m_linkIcon.height() / 2 + 1), m_linkIcon);
            left += m_linkIcon.width() + 3;
        }
        QFont underlined = m_fontSong12;
        underlined.setUnderline(m_nHover == index);
        p.setFont(underlined);
        // A text wider than its region is drawn smaller, and elided only
        // when even the smallest size does not fit.
        const QString text = LoadTextRes(textId);
        const QRect room(left, r.top(), r.right() - left, r.height());
        for (int px = underlined.pixelSize(); px > 9 && p.fontMetrics().horizontalAdvance(text) > room.width(); --px) {
            underlined.setPixelSize(px - 1);
            p.setFont(underlined);
        }
        DrawTextIn(p, room, text, kSingleLine | Qt::AlignLeft);
    }
}

void CDlgLogin::PaintNewStyle(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!m_background.isNull())
        p.drawImage(0, 0, m_background);
    else
        p.fillRect(rect(), QColor(0x1B, 0x2A, 0x44));

    // Input backgrounds behind their controls, then the label pictures on them.
    const bool enabled = !m_bBusy;
    if (const QImage& back = enabled ? m_comboBack : m_comboBackDisabled; !back.isNull())
        p.drawImage(kComboBack, back);
    if (const QImage& back = enabled ? m_passwordBack : m_passwordBackDisabled; !back.isNull())
        p.drawImage(kPasswordBack, back);
    if (!m_labelAccount.isNull())
        p.drawImage(m_regions[AccountLabel].ToQRect().topLeft(), m_labelAccount);
    if (!m_labelPassword.isNull())
        p.drawImage(m_regions[PasswordLabel].ToQRect().topLeft(), m_labelPassword);

    // Links: recovery, guest and real-account texts in white, with separators.
    p.setFont(m_fontYaHei13);
    p.setPen(Qt::white);
    const bool first = m_nLangIndex == 0;
    const QString recovery = first ? m_regPwdFirst : m_regPwdSecond;
    const QString real = first ? m_regRealFirst : m_regRealSecond;
    if (!m_bBusy) {
        p.drawText(m_regions[SecondLink].ToQRect(), kSingleLine | Qt::AlignLeft | Qt::TextDontClip,
                   recovery.isEmpty() ? LoadTextRes(60742) : recovery);
        const std::pair<int, QString> centred[] = {{GuestLink, LoadTextRes(94007)},
                                                   {FirstLink, real.isEmpty() ? LoadTextRes(60739) : real}};
        for (const auto& [index, text] : centred) {
            const QRect r = m_regions[index].ToQRect();
            QRect drawn;
            p.setPen(Qt::white);
            // A text wider than its region runs past both ends, never cut.
            p.drawText(r, kSingleLine | Qt::AlignHCenter | Qt::TextDontClip, text, &drawn);
            // Separators left and right of the link, clear of a text wider than its region.
            const int y = r.top() + r.height() / 2;
            const int left = std::min(r.left(), drawn.left()) - 6;
            const int right = std::max(r.right(), drawn.right()) + 6;
            p.setPen(QPen(QColor(255, 255, 255, 200), 1));
            p.drawLine(left - 30, y, left, y);
            p.drawLine(right, y, right + 30, y);
        }
    }

    // The drawn remember box and its text.
    const QRect box = m_regions[Remember].ToQRect();
    if (!m_checkbox.isNull()) {
        const int half = m_checkbox.height() / 2;
        p.drawImage(QRect(box.topLeft(), QSize(16, 16)), m_checkbox,
                    QRect(0, m_bRemember ? half : 0, m_checkbox.width(), half));
    }
    p.setFont(m_fontYaHei13);
    p.setPen(kRememberText);
    DrawTextIn(p, QRect(box.left() + 20, box.top() - 2, 80, 20), LoadTextRes(62000), kSingleLine | Qt::AlignLeft);

    if (!m_bBusy && !m_strStatus.isEmpty()) {
        p.setFont(m_fontYaHei14);
        p.setPen(Qt::white);
        DrawTextIn(p, m_regions[Status].ToQRect(), m_strStatus, kSingleLine | Qt::AlignHCenter);
    }
    if (m_bLoginEnable && !m_adImage.isNull())
        p.drawImage(m_regions[Advert].ToQRect().topLeft(), m_adImage);
}
