/*
 * Asks the user to confirm leaving the program, with an icon, one line of text and two picture
 * buttons. The constructor prepares fonts, icon and buttons once, while painting draws the frame,
 * the icon and the question from the current colours and language. The buttons come from the base
 * class and are only restyled here, so they must be created before their images and colours are
 * set.
 */
#include "shell/exit_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/images.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QPainter>

namespace {
constexpr int kExitTextCaption = 4153, kExitTextQuestion = 4653;
constexpr int kExitTextOk = 23711, kExitTextCancel = 23714;
// The dialog's own controls the buttons take the place of.
constexpr int kExitTextControlOk = 4649, kExitTextControlCancel = 4975;
constexpr int kExitIconResource = 695;
constexpr int kExitButtonWidth = 72, kExitButtonHeight = 26;
}  // namespace

CExitMarket::CExitMarket(QWidget* parent) : COkCancelSkinDialog(kTemplateId, parent)
{
    setObjectName(QStringLiteral("exitMarket"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(LoadLangString(kExitTextCaption));
    m_textFont = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 14, 400));
    m_buttonFont = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 13, 400));
    m_icon = paint::LoadPngResource(kExitIconResource);
    // Loaded only if nobody has done so yet, and ahead of creating the buttons.
    if (!GetTradeDialogResources().loaded)
        LoadTradeDialogResources();

    CreateButtons(LoadLangString(kExitTextOk), LoadLangString(kExitTextCancel), LoadLangString(kExitTextControlOk),
                  LoadLangString(kExitTextControlCancel), QSize(kExitButtonWidth, kExitButtonHeight), 20, 16);
    // Theme 1 uses pictures 640 and 641; every other value gets 645 and 644.
    const bool light = GetUserUsageHabit()->m_nTheme == 1;
    m_ok.m_image.SetImage(light ? 640 : 645, 3, 1, QStringLiteral("png"));
    m_cancel.m_image.SetImage(light ? 641 : 644, 3, 1, QStringLiteral("png"));
    CColorManager* colours = GetColorManager();
    for (CPngButtonEx* button : {&m_ok, &m_cancel}) {
        // The button keeps a pointer to this dialog's font member, so the font must live as long
        // as the button uses it.
        button->m_pFont = &m_buttonFont;
        // Normal and pressed backgrounds are the same, as are normal and disabled text. These
        // colours are read once and do not follow a later change.
        button->m_crBack = button->m_crPressedBack = colours->GetColor(CLR_DIALOG_BACK);
        button->m_crText = button->m_crDisabledText = colours->GetColor(CLR_DIALOG_TEXT);
    }
}

QPoint CExitMarket::IconPosition() const { return QPoint(width() / 3 - 5, 40); }

QString CExitMarket::Question() const { return LoadLangString(kExitTextQuestion); }

void CExitMarket::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    CColorManager* colours = GetColorManager();
    DrawFrame(mem, colours->GetColor(CLR_DIALOG_BACK), false);
    const QPoint icon = IconPosition();
    QPainter* p = mem.painter();
    if (!m_icon.isNull())
        p->drawImage(icon, m_icon);
    p->setFont(m_textFont);
    p->setPen(platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    // A missing icon has width 0, so the text then starts 10 pixels right of the icon position.
    const int x = icon.x() + m_icon.width() + 10;
    const int y = icon.y() + 6;
    // drawText expects the baseline, so the ascent is added to make y the top of the text.
    p->drawText(QPoint(x, y + QFontMetrics(m_textFont).ascent()), Question());
}
