/*
 * Offers one choice each of skin, chart picture and rise/fall colours, and stores them when
 * confirmed. The table kBoxes drives creation, grouping, colouring and hit testing of the check
 * boxes, and OnChoice makes each group act like radio buttons. A click changes only the boxes;
 * ApplySettings later reads them and writes the settings. The same class serves as a frameless
 * popup, with footer, confirm button and dragging, and as an embedded page without these.
 */
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/settings_window_rules.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "platform/paint/dc.h"
#include "platform/paint/fonts.h"
#include "ui/controls/png_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// One row per check box. The row's index is also the offset of the box's id and of its message, so
// reordering rows changes what the ids used in CreateControls and ApplySettings refer to.
struct BoxSpec {
    const char* picture;
    int caption;  // 0: none
    int group;    // 0 skin, 1 charts, 2 rise/fall
    QRect rect;
};

// 4001-4007 in id order; rectangles as left, top, width, height.
const BoxSpec kBoxes[CDlgDefaultSetting::kBoxCount] = {
    {"white-skin-setting.png", 0, 0, QRect(22, 16, 169, 84)},
    {"black-skin-setting.png", 0, 0, QRect(212, 16, 169, 84)},
    {"chart1.png", 60757, 1, QRect(10, 132, 62, 62)},
    {"chart2.png", 60760, 1, QRect(72, 132, 62, 62)},
    {"chart4.png", 60763, 1, QRect(134, 132, 62, 62)},
    {"redup.png", 60766, 2, QRect(322, 132, 62, 62)},
    {"reddown.png", 60769, 2, QRect(260, 132, 62, 62)},
};

// Where the two background bands meet. The skin boxes end at y 100 and the others start at 132, so
// each box lies wholly within one band.
constexpr int kBandBottom = 115;
constexpr int kFooterHeight = 32;
constexpr int kCaptionBand = 23;
constexpr COLORREF kFrameColour = 0xCCC6BB;
constexpr COLORREF kFooterAccent = 0xE99A25;
constexpr int kTextConfirm = 4649;
constexpr int kFooterTexts[3] = {60772, 63511, 60775};

// Used both to place the button and to test hits on it. The two agree as long as the dialog keeps
// the size it was created with.
QRect ConfirmRect(const QSize& client)
{
    return QRect(client.width() - 104, client.height() - 32, 90, 26);
}

// Reads the stored theme, not the box now checked, so OnConfigNotice does not change colours on a
// mere click.
int StoredTheme()
{
    int theme = 0, chart = 0, colours = 0;
    GetUserUsageHabit()->LoadDefaultMode(theme, chart, colours);
    return theme;
}

}  // namespace

CDlgDefaultSetting::CDlgDefaultSetting(QWidget* parent, int popup)
    : platform::MessageWindow<QDialog>(parent), m_nPopup(popup)
{
    setObjectName(popup ? QStringLiteral("defaultSettingFirst") : QStringLiteral("defaultSetting"));
    if (popup) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setModal(true);
    } else {
        // Without this a QDialog is a window of its own, even with a parent; as a plain widget it
        // sits inside the parent.
        setWindowFlags(Qt::Widget);
    }
    // Qt no longer clears the background, so paintEvent has to cover the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 12);
    GetConfig()->AddObserver(this);
    CreateControls();
    resize(kWidth, kHeight);
}

CDlgDefaultSetting::~CDlgDefaultSetting() = default;

// The order matters: OnConfigNotice touches every box and the confirm button, so all of them must
// exist first. The stored choices are checked last.
void CDlgDefaultSetting::CreateControls()
{
    const QString imageDir = GetImageDir(0);
    for (int i = 0; i < kBoxCount; ++i) {
        const BoxSpec& spec = kBoxes[i];
        auto* box = new CPngCheckBox(this);
        box->Create(spec.caption ? LoadTextRes(spec.caption) : QString(), spec.rect, this, kFirstBoxId + i,
                    kFirstChoiceMessage + static_cast<uint32_t>(i));
        box->setObjectName(QStringLiteral("box%1").arg(kFirstBoxId + i));
        box->m_image.SetImage(imageDir + QLatin1String(spec.picture), 2, 1);  // a missing file: no picture
        box->m_pFont = &m_font;
        // A captioned box is 62 pixels high, so its text starts at 62 - 23 = 39, in the lower part
        // of the box.
        if (spec.caption)
            box->m_nTextTop = spec.rect.height() - kCaptionBand;
        m_boxes[static_cast<size_t>(i)] = box;
    }
    m_confirm = new CPngButtonEx(this);
    m_confirm->Create(LoadLangString(kTextConfirm), ConfirmRect(QSize(kWidth, kHeight)), this, kConfirmId,
                      kConfirmMessage);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->m_pFont = &m_font;
    // The embedded page has the button too, only hidden, so OnConfigNotice can style it without a
    // check.
    m_confirm->setVisible(IsPopup());
    OnConfigNotice();

    int theme = 0, chart = 0, colours = 0;
    GetUserUsageHabit()->LoadDefaultMode(theme, chart, colours);
    // The reverse of what ApplySettings stores: chart mode 2 checks 4005, for which
    // ChosenChartMode returns 2 again. An unexpected stored value falls to the last alternative,
    // so every group starts with one box checked.
    OnChoice(theme == 1 ? 4001 : 4002);
    OnChoice(chart == 1 ? 4004 : chart == 2 ? 4005 : 4003);
    OnChoice(colours == 1 ? 4006 : 4007);
}

// Gives null for an id outside the table. Callers that pass a fixed id use the result unchecked.
CPngCheckBox* CDlgDefaultSetting::Box(int id) const
{
    const int i = id - kFirstBoxId;
    return i >= 0 && i < kBoxCount ? m_boxes[static_cast<size_t>(i)] : nullptr;
}

// Checks the clicked box and clears the others of its group. Clicking a checked box leaves it
// checked, so a group cannot become empty. For 4006, at index 5, only the two rise/fall boxes
// change.
void CDlgDefaultSetting::OnChoice(int id)
{
    CPngCheckBox* clicked = Box(id);
    if (!clicked)
        return;
    const int group = kBoxes[id - kFirstBoxId].group;
    for (int i = 0; i < kBoxCount; ++i) {
        if (kBoxes[i].group != group)
            continue;
        CPngCheckBox* box = m_boxes[static_cast<size_t>(i)];
        box->m_nCheck = box == clicked ? 1 : 0;
        box->update();
    }
}

int CDlgDefaultSetting::ChosenChartMode() const
{
    if (Box(4003)->m_nCheck)
        return 0;
    if (Box(4004)->m_nCheck)
        return 1;
    if (Box(4005)->m_nCheck)
        return 2;
    // Keeps the mode in use should none of the three chart boxes be checked.
    return GetUserUsageHabit()->m_nChartMode;
}

// Writes the choices to the usage habit and copies the theme to the configuration and the colour
// manager. All of this comes before ApplyColorScheme, so that the main window is recoloured with
// the new values.
int CDlgDefaultSetting::ApplySettings()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    const int theme = Box(4001)->m_nCheck ? 1 : 0;
    habit->SetTheme(theme);
    GetConfig()->m_nSkin = theme;
    GetColorManager()->m_nSkin = theme;
    habit->SetChartMode(ChosenChartMode());
    habit->SetUpDownColorMode(Box(4006)->m_nCheck ? 1 : 0);
    // The frame service or its window may not exist yet, or may still be hidden; the settings are
    // then stored without recolouring.
    if (IMainFrameService* frame = GetAppServices().mainFrame;
        frame && frame->MainWindow() && frame->MainWindow()->isVisible())
        frame->ApplyColorScheme();
    // The embedded page lives on with its dialog: only the popup ends here.
    if (IsPopup())
        accept();
    return 0;
}

// Brings picture, caption and colours in line with the stored theme and the colour manager. It
// runs at creation and again on each Notify message.
void CDlgDefaultSetting::OnConfigNotice()
{
    const bool white = StoredTheme() == 1;
    m_confirm->m_image.SetImage(GetImageDir(white ? 1 : 2) + QStringLiteral("default-setting-ok.png"), 3, 1);
    m_confirm->setWindowTitle(LoadLangString(kTextConfirm));
    CColorManager* colours = GetColorManager();
    m_confirm->m_crText = SettingsButtonTextColour(white);
    m_confirm->m_crBack = colours->GetColor(CLR_DEFSET_3);
    for (int i = 0; i < kBoxCount; ++i) {
        CPngCheckBox* box = m_boxes[static_cast<size_t>(i)];
        box->m_crText = colours->GetColor(CLR_DEFSET_4);
        // The same colours as the bands in paintEvent, so a box blends into the background behind
        // it.
        box->m_crBack = colours->GetColor(kBoxes[i].group == 0 ? CLR_DEFSET_1 : CLR_DEFSET_2);
        box->update();
    }
    m_confirm->update();
    update();
}

platform::LRESULT CDlgDefaultSetting::OnWindowMessage(const platform::WindowMessage& m)
{
    // Choice messages are numbered like the boxes: the first one plus 3 means box 4004.
    if (m.message >= kFirstChoiceMessage && m.message < kFirstChoiceMessage + kBoxCount) {
        OnChoice(kFirstBoxId + static_cast<int>(m.message - kFirstChoiceMessage));
        return 0;
    }
    if (m.message == kConfirmMessage)
        return ApplySettings();
    if (m.message == platform::msg::Notify)
        OnConfigNotice();
    return 0;
}

void CDlgDefaultSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint::Dc dc(&painter);
    CColorManager* colours = GetColorManager();
    const int w = width(), h = height();
    int inset = 0;
    if (IsPopup()) {
        dc.FrameRect(paint::Rect(0, 0, w, h), kFrameColour);
        dc.FrameRect(paint::Rect(1, 1, w - 1, h - 1), kFrameColour);
        inset = 2;
    }
    // In the popup the body stops 33 pixels above the lower edge, exactly where the footer strip
    // begins; the embedded page has no footer and fills its full height.
    const int bodyBottom = IsPopup() ? h - kFooterHeight - 1 : h;
    dc.FillSolidRect(paint::Rect(inset, inset, w - inset, kBandBottom), colours->GetColor(CLR_DEFSET_1));
    dc.FillSolidRect(paint::Rect(inset, kBandBottom, w - inset, bodyBottom), colours->GetColor(CLR_DEFSET_2));
    if (!IsPopup())
        return;
    dc.FillSolidRect(paint::Rect(inset, h - kFooterHeight - 1, w - inset, h - inset), colours->GetColor(CLR_DEFSET_3));
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(m_font);
    int x = 10;
    // The texts stand side by side, each starting 5 pixels after the measured end of the one
    // before, so their positions follow the language.
    for (int id : kFooterTexts) {
        const QString text = LoadTextRes(id);
        const int textWidth = dc.GetTextExtent(text).width();
        dc.SetTextColor(id == 63511 ? kFooterAccent : colours->GetColor(CLR_DEFSET_4));
        dc.DrawText(text, paint::Rect(x, h - 23, x + textWidth + 1, h - 2),
                    paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOPREFIX);
        x += textWidth + 5;
    }
}

// A key that SwallowCloseKey takes never reaches QDialog, which would close on Escape.
void CDlgDefaultSetting::keyPressEvent(QKeyEvent* event)
{
    if (!SwallowCloseKey(event))
        QDialog::keyPressEvent(event);
}

// Tells mousePressEvent where a press must not start dragging the popup.
bool CDlgDefaultSetting::IsOnControl(const QPoint& pos) const
{
    for (const BoxSpec& spec : kBoxes)
        if (spec.rect.contains(pos))
            return true;
    return ConfirmRect(size()).contains(pos);
}

void CDlgDefaultSetting::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Only the popup can be dragged, with the left button and from a free spot. The embedded page
    // leaves the press to QDialog.
    if (IsPopup() && event->button() == Qt::LeftButton && !IsOnControl(pos)) {
        m_mover.Press(this, event);
        return;
    }
    QDialog::mousePressEvent(event);
}

void CDlgDefaultSetting::mouseMoveEvent(QMouseEvent* event)
{
    m_mover.Move(this, event);
    QDialog::mouseMoveEvent(event);
}

void CDlgDefaultSetting::mouseReleaseEvent(QMouseEvent* event)
{
    m_mover.Release();
    QDialog::mouseReleaseEvent(event);
}

void CDlgDefaultSetting::showEvent(QShowEvent* event)
{
    // The embedded page is not centred, as its place is up to its parent.
    if (IsPopup())
        CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}
