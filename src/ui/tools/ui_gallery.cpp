// The ui gallery: renders every control of the ui library to PNG, one folder
// per skin (dark, light) and language (zh_CN, zh_TW, en), so a person can look
// at them without running the terminal.
//   trader-gallery --only ui --out DIR      writes DIR/<skin>/<language>/<page>.png
//   trader-gallery --only ui --show NAME    opens one page in a window (dark, simplified Chinese)
#include "ui/tools/ui_gallery.h"
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/controls/gif_player.h"
#include "ui/controls/info_tip.h"
#include "ui/controls/message_box.h"
#include "ui/controls/png_button.h"
#include "ui/controls/screenshot.h"
#include "ui/controls/select_day_dlg.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_dialog.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/controls/skin_image.h"
#include "ui/tools/gallery_virtual_pages.h"
#include "ui/tools/gallery_grid_edit_pages.h"
#include "ui/tools/gallery_grid_pages.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Looked up afresh on each call, so it follows the skin last applied.
QColor Color(int id) { return platform::ToQColor(GetColorManager()->GetColor(id)); }

// A page: a panel in the dialog colours with labelled cells of controls.
class Page : public QWidget {
public:
    explicit Page(const QSize& size)
    {
        resize(size);
        // Keeps the page visible for --show. RunUiGallery turns the attribute on itself when it
        // renders to files.
        setAttribute(Qt::WA_DontShowOnScreen, false);
    }

    // A small note above a control, in the page's own colours.
    void Note(const QString& text, int x, int y)
    {
        auto* label = new QLabel(text, this);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Color(CLR_DIALOG_TEXT));
        label->setPalette(pal);
        label->setFont(paint::MakeFont(QStringLiteral("Arial"), -11));
        label->move(x, y);
        // Measured last, with the final text and font, so the label is not cut off.
        label->adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Color(CLR_DIALOG_BACK));
    }
};

struct Context {
    QString out;
    int skin = 0;
    int lang = 0;
};

// The order matches the state numbers of SetButtonState; change both together.
const char* const kStates[] = {"idle", "hovered", "pressed", "hovered+pressed", "disabled"};

// Forces a look without a pointer. State 3 sets both flags, state 4 just disables, and every field
// is written each time, so earlier values do not linger.
void SetButtonState(COwnerDrawnControl* b, int state)
{
    b->m_bHover = state == 1 || state == 3;
    b->m_bPressed = state == 2 || state == 3;
    b->setEnabled(state != 4);
}

std::unique_ptr<QWidget> SkinButtonsPage()
{
    auto page = std::make_unique<Page>(QSize(660, 330));
    // Static because the buttons are given the addresses of these pictures and outlive this
    // function. A second call loads into the same objects.
    static QImage strip3, strip4, face4;
    strip3 = paint::LoadBitmapResource(187);
    strip4 = paint::LoadBitmapResource(399);
    // A four-state face (idle, hovered, hovered and pressed, disabled) from
    // the three-state one and a greyed copy of its first row, as owners give.
    const int row = strip3.height() / 3;
    // The fourth row makes room for the disabled look: with a source 66 high, a row is 22 and this
    // picture 88.
    face4 = QImage(strip3.width(), row * 4, QImage::Format_RGB32);
    {
        QPainter p(&face4);
        // Fills the upper three rows; the fourth stays undefined until the grey copy is drawn at
        // row * 3.
        p.drawImage(QPoint(0, 0), strip3);
        const QImage grey = strip3.copy(0, 0, strip3.width(), row).convertToFormat(QImage::Format_Grayscale8);
        p.drawImage(QPoint(0, row * 3), grey);
    }
    const QString ok = LoadLangString(23711), cancel = LoadLangString(23714);
    for (int s = 0; s < 5; ++s) {
        // Five columns, one per state. The last starts at 522 and its buttons end at 632, inside
        // the page width of 660.
        const int x = 10 + s * 128;
        page->Note(QString::fromLatin1(kStates[s]), x, 6);
        auto* flat = new CSkinButton(page.get());
        flat->Create(ok, QRect(x, 24, 110, 26), page.get(), 1, 0);
        SetButtonState(flat, s);
        auto* strip = new CSkinButton(page.get());
        strip->Create(cancel, QRect(x, 60, 110, 26), page.get(), 2, 0);
        strip->SetBitmap(&face4, true);
        SetButtonState(strip, s);
        auto* ex = new CSkinButtonEx(page.get());
        ex->Create(LoadLangString(4649), QRect(x, 96, 110, 26), page.get());
        ex->SetBitmap(&strip4, true);
        ex->m_nLeftCap = 6;
        ex->m_nRightCap = 6;
        ex->m_nRowHeight = strip4.height() / 3;
        ex->m_crBack = GetColorManager()->GetColor(CLR_DIALOG_BACK);
        // The CSkinButtonEx and CButtonEx rows are not disabled here: in the last column they
        // appear idle again, though the note above that column covers the two upper rows as well.
        SetButtonState(ex, s == 4 ? 0 : s);
        auto* bex = new CButtonEx(page.get());
        bex->Create(LoadLangString(6136), QRect(x, 132, 110, 40), page.get(), 3, 0);
        bex->SetBitmap(&strip3, false);
        bex->m_nLeftCap = 4;
        bex->m_nRightCap = 4;
        bex->m_crBack = GetColorManager()->GetColor(CLR_DIALOG_BACK);
        SetButtonState(bex, s == 4 ? 0 : s);
    }
    page->Note(QStringLiteral("rows: flat body, 4-state strip, CSkinButtonEx (caps), CButtonEx (caps, wrapped); "
                              "vertical caption:"),
               10, 184);
    auto* vertical = new CSkinButton(page.get());
    vertical->Create(LoadLangString(6136), QRect(10, 204, 30, 116), page.get(), 4, 0);
    vertical->m_bVerticalText = true;
    auto* icon = new CSkinButton(page.get());
    icon->Create(LoadLangString(43126), QRect(60, 204, 110, 26), page.get(), 5, 0);
    icon->m_bLeftText = true;
    // The magenta background becomes transparent first; the block below then lays the icon on
    // solid grey in a format without alpha.
    icon->m_icon = paint::ApplyColorKey(paint::LoadBitmapResource(51007), paint::kKeyMagenta);
    {
        QImage keyed(icon->m_icon.size(), QImage::Format_RGB32);
        keyed.fill(QColor(60, 60, 60));
        // The unnamed painter is gone at the end of this statement, so the picture is finished
        // before it is assigned.
        QPainter(&keyed).drawImage(0, 0, icon->m_icon);
        icon->m_icon = keyed;
    }
    page->Note(QStringLiteral("left-aligned with icon"), 60, 236);
    return page;
}

std::unique_ptr<QWidget> CheckRadioPage()
{
    auto page = std::make_unique<Page>(QSize(560, 250));
    const COLORREF back = GetColorManager()->GetColor(CLR_DIALOG_BACK);
    const COLORREF text = GetColorManager()->GetColor(CLR_DIALOG_TEXT);
    // 636 holds checked then unchecked; the check box lists unchecked first.
    const QImage picture = paint::LoadBitmapResource(636);
    // A second picture is needed for the swap: copying within one would overwrite the first half
    // before it had been read.
    QImage checks(picture.size(), picture.format());
    {
        QPainter p(&checks);
        p.drawImage(QPoint(0, 0), picture, QRect(14, 0, 14, 14));
        p.drawImage(QPoint(14, 0), picture, QRect(0, 0, 14, 14));
    }
    const QString captions[] = {LoadLangString(23711), LoadLangString(23714), LoadLangString(6136),
                                LoadLangString(43126)};
    page->Note(QStringLiteral("CMySkinCheckBox: unchecked, checked, box right, disabled"), 10, 6);
    for (int i = 0; i < 4; ++i) {
        auto* box = new CMySkinCheckBox(page.get());
        box->Create(captions[i], QRect(10 + i * 135, 26, 125, 22), page.get(), 10 + i, 0);
        box->m_checkImages.Create(checks, 14, 14, paint::kKeyMagenta);
        box->m_crBackColor = back;
        box->m_crTextColor = text;
        // The third box is checked as well as having its box on the right, so the second and third
        // differ just in the side.
        box->m_nCheck = i == 1 || i == 2;
        box->m_bBoxLeft = i != 2;
        box->setEnabled(i != 3);
    }
    page->Note(QStringLiteral("CMySkinRadioButton: states 0 unchecked, 1 checked, 2 and 3 locked"), 10, 64);
    // Drawn here instead of loaded. States 2 and 3 use greys, and the odd states 1 and 3 get the
    // dot, so 3 is both locked and checked.
    QImage states[4];
    for (int s = 0; s < 4; ++s) {
        states[s] = QImage(12, 12, QImage::Format_ARGB32_Premultiplied);
        states[s].fill(Qt::transparent);
        QPainter p(&states[s]);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(s >= 2 ? QColor(150, 150, 150) : QColor(90, 90, 90));
        p.setBrush(s >= 2 ? QColor(220, 220, 220) : Qt::white);
        // The half-pixel offset puts the one-pixel outline exactly on the border of the 12 by 12
        // picture, from 0 to 12, without clipping it.
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        if (s == 1 || s == 3) {
            p.setPen(Qt::NoPen);
            p.setBrush(s == 3 ? QColor(150, 150, 150) : QColor(190, 70, 30));
            p.drawEllipse(QRectF(3, 3, 6, 6));
        }
    }
    for (int s = 0; s < 4; ++s) {
        auto* radio = new CMySkinRadioButton(page.get());
        radio->Create(captions[s], QRect(10 + s * 135, 84, 125, 22), page.get(), 20 + s, 0);
        // Every radio button gets the full set, stored by state number, so changing its state
        // later needs no new pictures.
        for (int k = 0; k < 4; ++k)
            radio->m_stateImages[static_cast<size_t>(k)] = states[k];
        radio->m_nState = s;
        radio->m_bLeftText = true;
        radio->m_crBack = back;
        radio->m_crText = text;
        radio->m_crDisabledText = RGB(255, 255, 255);
    }
    page->Note(QStringLiteral("CRadioEx: unchecked, checked"), 10, 124);
    for (int i = 0; i < 2; ++i) {
        auto* r = new CRadioEx(page.get());
        r->setGeometry(10 + i * 135, 144, 125, 24);
        r->setWindowTitle(captions[i]);
        r->setFont(paint::MakeFont(QStringLiteral("宋体"), 14));
        r->m_crBack = GetColorManager()->GetColor(CLR_DIALOG_PANEL);
        r->m_crText = text;
        r->m_bChecked = i == 1;
    }
    page->Note(QStringLiteral("CSkinEdit"), 10, 184);
    auto* edit = new CSkinEdit(page.get());
    edit->setGeometry(10, 204, 160, 22);
    edit->setText(QStringLiteral("1.23456"));
    return page;
}

// The font belongs to the caller and is passed on by address, so it has to live longer than the
// page.
std::unique_ptr<QWidget> PngButtonsPage(QFont* font)
{
    auto page = std::make_unique<Page>(QSize(560, 300));
    const QString ok = LoadLangString(23711);
    const char* const states[] = {"idle", "hovered", "pressed", "disabled"};
    for (int s = 0; s < 4; ++s) {
        page->Note(QString::fromLatin1(states[s]), 10 + s * 130, 6);
        auto* b = new CPngButtonEx(page.get());
        b->Create(ok, QRect(10 + s * 130, 24, 73, 22), page.get(), 1, 0);
        ApplyPngButtonSkin(font, b);
        b->m_bHover = s == 1;
        b->m_bPressed = s == 2;
        b->setEnabled(s != 3);
    }
    page->Note(QStringLiteral("toggle off / on, drop-down arrow, framed + pressed, swatch, hover overlay"), 10, 60);
    const int theme = GetUserUsageHabit()->m_nTheme;
    // Each button shows one feature, picked by its number: 0 and 1 toggle off and on, 2 the arrow,
    // 3 the frame while pressed, 4 the swatch, 5 the overlay under hover. The last two are created
    // without a caption, and 5 gets one afterwards.
    for (int i = 0; i < 6; ++i) {
        auto* b = new CPngButtonEx(page.get());
        b->Create(i >= 4 ? QString() : LoadLangString(i < 2 ? 6136 : 43126), QRect(10 + i * 90, 80, 82, 24),
                  page.get(), 2 + i, 0);
        ApplyPngButtonSkin(font, b);
        b->m_bToggleMode = i < 2;
        b->m_bToggled = i == 1;
        b->m_bArrow = i == 2;
        b->m_bFramed = i == 3;
        b->m_bPressed = i == 3;
        b->m_bSwatch = i == 4;
        b->m_crSwatch = RGB(220, 60, 40);
        b->m_bHoverOverlay = i == 5;
        b->m_bHover = i == 5;
        if (i == 5)
            b->setWindowTitle(ok);
    }
    // Static because the overlay is set for the class and not for one button, so its address must
    // stay valid after this page is gone. An alpha of 40 out of 255 lightens what lies beneath by
    // about a sixth.
    static CImageObj overlay;
    QImage glow(8, 8, QImage::Format_ARGB32_Premultiplied);
    glow.fill(QColor(255, 255, 255, 40));
    overlay.SetImage(glow, 1, 1);
    CPngButtonEx::SetHoverOverlay(&overlay);
    page->Note(QStringLiteral("CPngCheckBox: unchecked, checked, disabled"), 10, 120);
    for (int i = 0; i < 3; ++i) {
        auto* c = new CPngCheckBox(page.get());
        c->Create(LoadLangString(23714), QRect(10 + i * 90, 140, 82, 24), page.get(), 20 + i, 0);
        ApplyPngButtonSkin(font, c);
        c->m_nCheck = i == 1;
        c->setEnabled(i != 2);
    }
    page->Note(QStringLiteral("CPngButton2: idle, hovered, pressed"), 10, 180);
    // The file depends on the theme that ApplyGallerySkinAndLanguage set: theme 1, used with the
    // light skin, takes 640, and others take 645.
    const QString file = platform::InstallPath(QStringLiteral("res/img/png/%1.png").arg(theme == 1 ? 640 : 645));
    for (int i = 0; i < 3; ++i) {
        auto* b = new CPngButton2(page.get());
        b->Create(ok, QRect(10 + i * 90, 200, 72, 26), page.get(), 30 + i, 0);
        b->SetImage(file, 3, true);
        b->m_crText = GetColorManager()->GetColor(CLR_DIALOG_TEXT);
        b->m_pFont = font;
        b->m_bHover = i == 1;
        b->m_bPressed = i == 2;
    }
    return page;
}

std::unique_ptr<QWidget> SkinDialogPage()
{
    // Comes before the dialog exists, so that the resources are there at its first paint.
    LoadTradeDialogResources();
    struct Dialog : IBaseSkinDialog {
        Dialog() : IBaseSkinDialog(0)
        {
            resize(320, 200);
            setWindowTitle(LoadLangString(6136));
            edit = new CSkinEdit(this);
            // The edit's own frame is switched off because paintEvent draws one around it on the
            // dialog.
            edit->setFrame(false);
            edit->setGeometry(40, 70, 90, 20);
            edit->setText(QStringLiteral("0.01"));
            disabled = new CSkinEdit(this);
            disabled->setFrame(false);
            disabled->setGeometry(40, 110, 90, 20);
            disabled->setText(QStringLiteral("1.00"));
            disabled->setEnabled(false);
            m_nHotItem = 0;
        }
        // Draws straight onto the dialog; Qt paints the two edits over it afterwards. DrawFrame
        // goes first so that the edit frames and cell texts land on top of it. The colours passed
        // here are fixed numbers and do not come from the colour manager.
        void paintEvent(QPaintEvent* e) override
        {
            paint::Dc target(this);
            DrawFrame(target, RGB(212, 208, 199), false);
            DrawEditSpinFrame(edit, target, 1);
            DrawEditSpinFrame(disabled, target, 3);
            DrawCellText(LoadLangString(43126), paint::Rect(170, 70, 300, 90), RGB(0, 0, 0), &target, 0, true);
            DrawCellText(LoadLangString(43126), paint::Rect(170, 110, 300, 130), RGB(1, 65, 153), &target, 1, false);
        }
        // Both edits are children of the dialog, which deletes them; the pointers are kept for
        // paintEvent.
        CSkinEdit* edit;
        CSkinEdit* disabled;
    };
    auto dialog = std::make_unique<Dialog>();
    dialog->ensurePolished();
    return dialog;
}

// Serves all the message box pages. The two optional texts go to the constructor, while message
// and style are plain fields.
std::unique_ptr<QWidget> MessageBoxPage(uint32_t style, const QString& text, const QString& first = QString(),
                                        const QString& second = QString())
{
    auto box = std::make_unique<CDlgMessage>(nullptr, first, second);
    box->m_strText = text;
    box->m_nStyle = style;
    // Has to come after both fields are filled, since nothing passes them to the box later.
    box->Prepare();
    return box;
}

std::unique_ptr<QWidget> InfoTipPage()
{
    auto page = std::make_unique<Page>(QSize(360, 140));
    auto* tip = new CXInfoTip(page.get());
    // Makes the tip an ordinary child, so grabbing the page includes it. Changing the flags hides
    // a widget in Qt, hence the show() further down.
    tip->setWindowFlags(Qt::Widget);
    tip->SetIcon(paint::LoadPngResource(502).scaled(16, 16));
    tip->Show(LoadLangString(4753), QPoint());
    QSize box;
    // Returns the outline and also fills in the size of the box, which the geometry and the page
    // size below depend on.
    const QRegion region = tip->GetWindowRegion(&box);
    // Overrides whatever position Show chose. The extra 25 pixels extend the widget below the box.
    tip->setGeometry(10, 10, box.width(), box.height() + 25);
    tip->setMask(region);
    tip->show();
    // The page grows with the text: a box 400 wide gives 420, a narrow one stays at 360. The
    // height adds the 25 below the box and margins of 10 above and below.
    page->resize(std::max(360, box.width() + 20), box.height() + 45);
    return page;
}

// The images are not handed to the page as owner. They go into keep, which the caller must not
// clear while the page is still in use.
std::unique_ptr<QWidget> ImagesPage(std::vector<std::unique_ptr<CSkinImage>>& keep)
{
    auto page = std::make_unique<Page>(QSize(560, 200));
    page->Note(QStringLiteral("CSkinImage (with link), CGifImage, GIF player frames 1, 4, 7 of load.gif"), 10, 6);
    auto still = std::make_unique<CSkinImage>();
    still->LoadImage(platform::InstallPath(QStringLiteral("res/img/png/499.png")));
    still->m_strLink = QStringLiteral("https://example.com/");
    still->Create(page.get(), 10, 30, 48, 48);
    auto gif = std::make_unique<CGifImage>();
    gif->LoadImage(platform::InstallPath(QStringLiteral("img/loading.gif")));
    gif->Create(page.get(), 70, 30, 0, 0);
    keep.push_back(std::move(still));
    keep.push_back(std::move(gif));
    // Frames of the player, painted as the chart would.
    struct Pane : QWidget {
        CGifPlayer player;
        int frame;
        // Brings the player to the wanted frame by hand: for frame 4 it starts the player and
        // calls OnTimer three times. Stopping it then keeps the picture the same however long the
        // page is open.
        Pane(QWidget* parent, int f) : QWidget(parent), frame(f)
        {
            player.LoadFile(platform::InstallPath(QStringLiteral("load.gif")));
            player.AddTarget(this, QRect(0, 0, 48, 48));
            player.m_bStretch = true;
            player.Play();
            for (int i = 1; i < frame; ++i)
                player.OnTimer();
            player.Stop();
        }
        void paintEvent(QPaintEvent*) override
        {
            paint::Dc dc(this);
            player.DrawTarget(this, &dc);
        }
    };
    for (int i = 0; i < 3; ++i) {
        // Gives the frames 1, 4 and 7 named in the note. The pane is sized like the 48 by 48
        // target it registered with its player.
        auto* pane = new Pane(page.get(), 1 + i * 3);
        pane->setGeometry(130 + i * 60, 30, 48, 48);
    }
    page->Note(QStringLiteral("linking.gif, linking2.gif"), 10, 100);
    for (int i = 0; i < 2; ++i) {
        auto img = std::make_unique<CGifImage>();
        img->LoadImage(platform::InstallPath(i == 0 ? QStringLiteral("linking.gif") : QStringLiteral("linking2.gif")));
        img->Create(page.get(), 10, 120 + i * 20, 0, 0);
        keep.push_back(std::move(img));
    }
    return page;
}

std::unique_ptr<QWidget> SelectDayPage()
{
    auto dlg = std::make_unique<CSelectDayDlg>();
    // A fixed day replaces the calendar's default of today, so the month shown does not depend on
    // when the gallery runs.
    dlg->Calendar()->setSelectedDate(QDate(2026, 3, 18));
    dlg->adjustSize();
    return dlg;
}

std::unique_ptr<QWidget> ScreenshotPage()
{
    // A drawn picture stands in for a real screen, which would differ from one computer to the
    // next.
    QImage picture(360, 200, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 360, 200);
        g.setColorAt(0, QColor(20, 30, 50));
        g.setColorAt(1, QColor(60, 90, 140));
        p.fillRect(picture.rect(), g);
        p.setPen(QPen(QColor(240, 180, 60), 2));
        // Both ends of a segment use the same formula, so neighbours join: at x = 20 the remainder
        // is 20 and y is 130, both as the end of the first segment and as the start of the second.
        for (int x = 0; x < 360; x += 20)
            p.drawLine(x, 150 - (x * 37 % 90), x + 20, 150 - ((x + 20) * 37 % 90));
    }
    auto w = std::make_unique<CCaptureWindow>(picture);
    // Sets the selection a user would otherwise drag out with the mouse.
    w->SetMarkedRect(QRect(60, 40, 180, 110));
    return w;
}

std::unique_ptr<QWidget> MenuPage()
{
    // The menu itself is the page. It is shown like any other widget and not run with exec(), so
    // nothing waits for a choice.
    auto menu = std::make_unique<CSkinMenu>();
    menu->addAction(LoadLangString(23711));
    menu->addAction(LoadLangString(6136));
    menu->addSeparator();
    menu->addAction(LoadLangString(23714));
    menu->setFont(paint::MakeFont(QStringLiteral("宋体"), 14));
    // Sized after the items and the font are set, as both affect the size.
    menu->adjustSize();
    return menu;
}

using PageMaker = std::function<std::unique_ptr<QWidget>()>;

// Lists names and makers without building a page. The makers hold the font pointer and a reference
// to the caller's vector, so both must outlive the returned list.
std::vector<std::pair<QString, PageMaker>> Pages(QFont* dialogFont, std::vector<std::unique_ptr<CSkinImage>>& keep)
{
    std::vector<std::pair<QString, PageMaker>> pages{
        {QStringLiteral("skin_buttons"), SkinButtonsPage},
        {QStringLiteral("check_radio_edit"), CheckRadioPage},
        {QStringLiteral("png_buttons"), [dialogFont] { return PngButtonsPage(dialogFont); }},
        {QStringLiteral("skin_dialog"), SkinDialogPage},
        {QStringLiteral("message_box_ok"), [] { return MessageBoxPage(0, LoadLangString(4753)); }},
        {QStringLiteral("message_box_question"), [] { return MessageBoxPage(0x21, LoadLangString(4753)); }},
        {QStringLiteral("message_box_yes_no"), [] { return MessageBoxPage(0x24, LoadLangString(90108)); }},
        {QStringLiteral("message_box_lines"),
         [] {
             // Mixes an empty line and a single line break to show how the box handles several
             // lines.
             return MessageBoxPage(0x30, LoadLangString(4084) + QStringLiteral("\n\n") + LoadLangString(4753) +
                                             QStringLiteral("\n") + LoadLangString(90101));
         }},
        {QStringLiteral("message_box_long"),
         [] {
             // Contains no line breaks of its own, so any wrapping is up to the box.
             return MessageBoxPage(0x20, LoadLangString(90108) + QLatin1Char(' ') + LoadLangString(4753) +
                                             QLatin1Char(' ') + LoadLangString(90108));
         }},
        {QStringLiteral("message_box_stop_own_buttons"),
         [] { return MessageBoxPage(0x11, LoadLangString(4084), LoadLangString(90101), LoadLangString(23714)); }},
        {QStringLiteral("info_tip"), InfoTipPage},
        {QStringLiteral("images"), [&keep] { return ImagesPage(keep); }},
        {QStringLiteral("select_day"), SelectDayPage},
        {QStringLiteral("screenshot"), ScreenshotPage},
        {QStringLiteral("menu"), MenuPage},
        {QStringLiteral("grid"), GridQuotePage}, {QStringLiteral("grid_trade"), GridTradePage},
    };
    // The loop keeps the returned list alive until it ends, so its entries can be moved out
    // instead of copied.
    for (auto& page : VirtualGalleryPages())
        pages.push_back(std::move(page));
    for (auto& page : GridEditGalleryPages())
        pages.push_back(std::move(page));
    return pages;
}

void Apply(int skin, int lang)
{
    ApplyGallerySkinAndLanguage(skin, lang);
}

}  // namespace

// Runs in one of two modes: --show opens a single page and waits, --out writes pictures for the
// chosen skins and languages. With both given, --show wins. Returns 2 for missing options or an
// unknown page name, 1 when a picture could not be saved and 0 when none failed; an opened page
// passes on the result of the event loop.
int RunUiGallery()
{
    const QString out = GalleryArgument("--out");
    const QString show = GalleryArgument("--show");
    if (out.isEmpty() && show.isEmpty()) {
        std::fprintf(stderr, "usage: trader-gallery --only ui --out DIR | --show NAME\n");
        return 2;
    }
    // Reads the installation beside the program; writes nothing of a user's.
    QTemporaryDir data;
    // Points the program's data folder at a temporary one, which is deleted when this function
    // returns. This has to precede the first use of settings. The slash is added because path()
    // comes without one.
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));

    // Font and image list are declared ahead of the pages, so they are destroyed after them; pages
    // hold pointers into both.
    QFont dialogFont = paint::MakeFont(QStringLiteral("宋体"), 13, 400);
    std::vector<std::unique_ptr<CSkinImage>> keep;
    if (!show.isEmpty()) {
        // Index 0 in both lists: dark and zh_CN. The --skin and --lang options are not read in
        // this mode.
        Apply(0, 0);
        for (auto& [name, make] : Pages(&dialogFont, keep)) {
            if (name != show)
                continue;
            std::unique_ptr<QWidget> page = make();
            page->show();
            // The page and the list it came from stay alive during this call, because the return
            // happens inside the loop. By default Qt ends the event loop when the last window
            // closes.
            return QApplication::exec();
        }
        // Reached when no name matched, since a match returns from inside the loop. Names are
        // compared exactly, including case.
        std::fprintf(stderr, "no page %s\n", qPrintable(show));
        return 2;
    }
    int failed = 0, written = 0;
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            // Must run before any maker of this round, because pages pick up colours and texts as
            // they are built.
            Apply(skin, lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            // Creates the missing parent folders too and accepts an existing one. A failure is not
            // handled here but shows up as failed saves.
            QDir().mkpath(dir);
            for (auto& [name, make] : Pages(&dialogFont, keep)) {
                std::unique_ptr<QWidget> page = make();
                // Lets Qt show and lay out the page without a window appearing on screen. It has
                // to be set before show().
                page->setAttribute(Qt::WA_DontShowOnScreen);
                page->show();
                // Lets pending layout and show events reach the page before it is grabbed.
                QCoreApplication::processEvents();
                const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
                // The format follows from the .png ending. A failed save is reported and counted,
                // and the run goes on with the next page.
                if (!page->grab().save(path)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    ++failed;
                } else {
                    ++written;
                }
                page->hide();
            }
            // By now every page of this round has been destroyed, each at the end of its own pass
            // through the loop, so the images can go. Clearing per round keeps them from piling up
            // over the skins and languages.
            keep.clear();
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out));
    return failed == 0 ? 0 : 1;
}
