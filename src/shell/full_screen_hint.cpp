/*
 * Builds, runs and paints a modal hint and keeps its show-again choice in the configuration store.
 * ShouldShow is static, so a caller can ask it before building a dialog; DoModal then runs the
 * dialog and accept writes the choice back through SaveShowAgain. The check box and buttons are
 * child widgets while the icon and both text lines are drawn in paintEvent, so the positions in
 * the two places must be kept in step.
 */
#include "shell/full_screen_hint.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"
#include "libs/clientstore/config_store_interface.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/images.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QCheckBox>
#include <QPainter>

#include <array>
#include <cstring>

namespace {
constexpr int kQuestionIcon = 502;
constexpr int kButtonWidth = 72, kButtonHeight = 26;
// Where the question icon goes (the template's control 1062) and the texts beside it.
constexpr int kIconLeft = 20, kIconTop = 38, kTextLeft = 66;
constexpr COLORREF kHotKeyColour = RGB(255, 0, 0);

QString ConfiguredHotKey()
{
    // The first entry for the function that has a key wins; one with an empty key is passed over.
    // An empty answer makes the constructor keep the default in m_strHotKey.
    for (const HotKeyItem& item : GetConfig()->m_hotKeys) {
        if (item.function != CFullScreenTishi::kHotKeyFunction)
            continue;
        const QString key = QString::fromUtf16(item.key, qsizetype(std::char_traits<char16_t>::length(item.key)));
        if (!key.isEmpty())
            return key;
    }
    return {};
}

}  // namespace

CFullScreenTishi::CFullScreenTishi(QWidget* parent) : COkCancelSkinDialog(kTemplateId, parent)
{
    setObjectName(QStringLiteral("fullScreenHint"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(LoadLangString(kTextCaption));
    m_textFont = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 14, 400));
    m_icon = paint::LoadPngResource(kQuestionIcon);
    if (!GetTradeDialogResources().loaded)
        LoadTradeDialogResources();
    if (const QString key = ConfiguredHotKey(); !key.isEmpty())
        m_strHotKey = key;

    CColorManager* colours = GetColorManager();
    m_check = new QCheckBox(LoadLangString(kTextShowAgain), this);
    m_check->setObjectName(QStringLiteral("showAgain"));
    m_check->setFont(m_textFont);
    QPalette pal = m_check->palette();
    pal.setColor(QPalette::WindowText, platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    pal.setColor(QPalette::Window, platform::ToQColor(colours->GetColor(CLR_DIALOG_BACK)));
    m_check->setPalette(pal);
    // The box is 302 wide and ends at 368, the same 12-pixel right margin that paintEvent keeps
    // for its text.
    m_check->setGeometry(kTextLeft, 96, kWidth - kTextLeft - 12, 20);
    m_check->setChecked(m_nShowAgain != 0);

    CreateButtons(LoadLangString(kTextOk), LoadLangString(kTextCancel), LoadLangString(kTextControlOk),
                  LoadLangString(kTextControlCancel), QSize(kButtonWidth, kButtonHeight), 20, 16);
    // The dialog hands no font of its own: the buttons draw with the default one.
    ApplyPngButtonSkin(nullptr, &m_ok);
    ApplyPngButtonSkin(nullptr, &m_cancel);
}

int CFullScreenTishi::DoModal()
{
    // m_nShowAgain is public and may have changed since the constructor set the box, so the box is
    // set again.
    m_check->setChecked(m_nShowAgain != 0);
    return exec();
}

bool CFullScreenTishi::ShouldShow(IConfigStore* store)
{
    std::array<unsigned char, kBlobBytes> buffer{};
    int size = kBlobBytes - 1;
    if (!store || !store->LoadUserLayoutBlobInfo(kBlobType, BlobName(), buffer.data(), size))
        return true;
    // The text ends at the first zero; the last byte always stays zero.
    const QByteArray text = QByteArray(reinterpret_cast<const char*>(buffer.data())).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Only a number other than 1 hides the hint: "0" gives false, while "1", "abc" and blank text
    // give true.
    return !ok || value == 1;
}

bool CFullScreenTishi::SaveShowAgain(IConfigStore* store, int showAgain)
{
    if (!store)
        return false;
    std::array<unsigned char, kBlobBytes> buffer{};
    const QByteArray text = QByteArray::number(showAgain);
    // An int takes at most 11 characters, as in -2147483648, so the copy fits, and the zeros after
    // it end the text for ShouldShow.
    std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
    return store->SavUserLayoutBlobInfo(kBlobType, BlobName(), 0, 0, buffer.data(), kBlobBytes) != 0;
}

void CFullScreenTishi::accept()
{
    m_nShowAgain = m_check->isChecked() ? 1 : 0;
    // A missing or failing store does not keep the dialog open; it still answers 1.
    SaveShowAgain(GetConfigStore(), m_nShowAgain);
    done(1);
}

void CFullScreenTishi::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    CColorManager* colours = GetColorManager();
    DrawFrame(mem, colours->GetColor(CLR_DIALOG_BACK), false);
    QPainter* p = mem.painter();
    if (!m_icon.isNull())
        p->drawImage(QPoint(kIconLeft, kIconTop), m_icon);
    p->setFont(m_textFont);
    const QFontMetrics metrics(m_textFont);
    const int right = width() - 12;
    p->setPen(platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    const QRect line1(kTextLeft, 40, right - kTextLeft, metrics.height());
    p->drawText(line1, Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(LoadLangString(kTextLine1), Qt::ElideRight, line1.width()));
    const QString line2 = LoadLangString(kTextLine2);
    const int keyWidth = metrics.horizontalAdvance(m_strHotKey);
    // The key is never shortened; the text before it gives way. With a key 24 wide the text gets
    // 368 - 66 - 24 - 6 = 272 pixels, so keyLeft is at most 66 + 272 + 6 = 344 and the key ends at
    // 368.
    const QRect text2(kTextLeft, 64, std::max(0, right - kTextLeft - keyWidth - 6), metrics.height());
    const QString shown = metrics.elidedText(line2, Qt::ElideRight, text2.width());
    p->drawText(text2, Qt::AlignLeft | Qt::AlignVCenter, shown);
    p->setPen(platform::ToQColor(kHotKeyColour));
    // Measured on the shortened text, so the key follows what is really drawn.
    const int keyLeft = kTextLeft + metrics.horizontalAdvance(shown) + 6;
    p->drawText(QRect(keyLeft, 64, keyWidth + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, m_strHotKey);
}
