/*
 * Builds four sample widgets and offers them as a list of names with maker functions, so no widget
 * exists until a caller runs its maker. One page hosts panes without windows of their own and
 * reacts to clicks and dragged bars; the others show two kinds of tab strip and a popup menu.
 * Hover, pressed and dragging states are mostly forced by writing the controls' fields, since a
 * picture has no pointer. Colours and texts are read during construction, so skin and language
 * must be set first. Pictures and fonts handed over by address are static or members of the page.
 */
#include "ui/tools/gallery_virtual_pages.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/controls/page_wnd.h"
#include "ui/controls/pop_menu_wnd.h"
#include "ui/controls/tab_bar.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

COLORREF Skin(int id) { return GetColorManager()->GetColor(id); }

// The background colour is looked up on every paint, while a label's colour is fixed when Note is
// called.
class GalleryPanel : public QWidget {
public:
    explicit GalleryPanel(const QSize& size) { resize(size); }
    // The label belongs to the panel, which deletes it. Call this before the panel is shown,
    // because Qt keeps a child added later hidden until it is shown itself.
    void Note(const QString& text, int x, int y)
    {
        auto* label = new QLabel(text, this);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, platform::ToQColor(Skin(CLR_DIALOG_TEXT)));
        label->setPalette(pal);
        label->setFont(paint::MakeFont(QStringLiteral("Arial"), -11));
        label->move(x, y);
        label->adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), platform::ToQColor(Skin(CLR_DIALOG_BACK))); }
};

// A pane that fills itself on one layer and writes a caption in the overlay.
class FillPane : public CVirtualWnd {
public:
    FillPane(int layer, COLORREF color, QString caption) : m_layer(layer), m_color(color), m_caption(std::move(caption)) {}
    // Nothing is allocated here; the pane just records its size. OnDraw works in coordinates that
    // start at the pane's own top left corner, so the position is not kept.
    void Create(CVirtualScreen*, int w, int h) override { OnSize(w, h); }
    void OnSize(int w, int h) override { m_w = w, m_h = h; }
    // Called with a layer number, and the pane answers to two of them: its own layer for the fill
    // and -1 for the caption. Other layers are left untouched, so what other panes drew there
    // stays visible.
    void OnDraw(int layer, paint::Dc* dc) override
    {
        if (layer == m_layer)
            dc->FillSolidRect(paint::Rect(0, 0, m_w, m_h), m_color);
        if (layer == -1 && !m_caption.isEmpty()) {
            dc->SetBkMode(paint::TRANSPARENT);
            dc->SetTextColor(Skin(CLR_DIALOG_TEXT));
            dc->SelectFont(paint::MakeFont(QStringLiteral("宋体"), 12));
            dc->DrawText(m_caption, paint::Rect(4, 2, m_w - 4, 18), paint::DT_LEFT | paint::DT_SINGLELINE);
        }
    }

private:
    int m_layer;
    COLORREF m_color;
    QString m_caption;
    int m_w = 0, m_h = 0;
};

// A chart-like pane: background and grid on layer 0, a price line on
// layer 1, a cross on layer 2.
class ChartPane : public CVirtualWnd {
public:
    void Create(CVirtualScreen*, int w, int h) override { OnSize(w, h); }
    void OnSize(int w, int h) override { m_w = w, m_h = h; }
    // Layer 0 alone paints a full background. Layers 1 and 2 draw lines and nothing else; a fill
    // there would cover the layers beneath.
    void OnDraw(int layer, paint::Dc* dc) override
    {
        QPainter* p = dc->painter();
        if (layer == 0) {
            dc->FillSolidRect(paint::Rect(0, 0, m_w, m_h), Skin(CLR_VIEW_BACK));
            p->setPen(QPen(platform::ToQColor(Skin(CLR_BORDER)), 1, Qt::DotLine));
            // Starts at 40 so that no line falls on the top edge. At the first layout the pane is
            // 377 high and gets nine lines, from 40 to 360.
            for (int y = 40; y < m_h; y += 40)
                p->drawLine(0, y, m_w, y);
        } else if (layer == 1) {
            p->setPen(QPen(QColor(230, 180, 40), 2));
            QPainterPath path;
            for (int x = 0; x < m_w; x += 8) {
                // A sine wave with a slow rise and a sawtooth from 0 to 22 for roughness; integer
                // arithmetic makes that part repeatable. With a height of 377 the line starts at
                // 207.35, and at x = 8 the sawtooth adds 20. Smaller y is higher on screen.
                const double y = m_h * 0.55 - 50 * std::sin(x / 37.0) - 0.15 * x + ((x * 37) % 23);
                // The first point has to be a move: a path that opens with lineTo starts at the
                // origin and would draw a stray line from the corner.
                x == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
            }
            p->drawPath(path);
        } else if (layer == 2) {
            p->setPen(QPen(QColor(120, 180, 255), 1, Qt::DashLine));
            p->drawLine(m_w * 2 / 3, 0, m_w * 2 / 3, m_h);
            p->drawLine(0, m_h / 3, m_w, m_h / 3);
        }
    }

private:
    int m_w = 0, m_h = 0;
};

// Stacks one picture per state from top to bottom, so 24 by 20 with three states gives an image 24
// wide and 60 high.
QImage ButtonStrip(int w, int h, int states)
{
    QImage img(w, h * states, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fills[] = {QColor(90, 90, 96), QColor(120, 130, 150), QColor(40, 120, 220)};
    for (int s = 0; s < states; ++s) {
        // The inset keeps the outline inside its own row. Row 1 covers 20 to 40, its rectangle
        // 21.5 to 38.5, and the one-pixel pen reaches 21 to 39, so nothing leaks into the
        // neighbouring state.
        const QRectF r(1.5, s * h + 1.5, w - 3, h - 3);
        // States after the third reuse the last colour instead of reading past the array.
        p.setBrush(fills[std::min(s, 2)]);
        p.setPen(QColor(200, 200, 200));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(r.left() + 6, r.center().y()), QPointF(r.right() - 6, r.center().y()));
        p.drawLine(QPointF(r.center().x(), r.top() + 5), QPointF(r.center().x(), r.bottom() - 5));
    }
    return img;
}

// The host page: three layers, overlapping panes, a border, image buttons
// in each state and two splitters (the lower one shown mid-drag). Dragging
// the vertical bar resizes the chart and the side panel; a click on an
// image button checks or unchecks it.
class VirtualHostPage : public GalleryPanel, public CVirtualButtonEventHandler, public CVirtualSplitterWndEventHandler {
public:
    VirtualHostPage() : GalleryPanel(QSize(660, 440))
    {
        Note(QStringLiteral("layers 0-2; buttons: idle, hovered, pressed, checked, text, bitmap; lower bar mid-drag"),
             10, 4);
        m_host = new CVirtualScreen(this);
        m_host->setGeometry(10, 24, 640, 406);
        m_host->CreateLayer(0);
        m_host->CreateLayer(1);
        m_host->CreateLayer(2);
        // The buttons below store the address of this member, so it has to stay in place as long
        // as they draw from it.
        m_strip = ButtonStrip(24, 20, 3);
        m_bitmap = paint::LoadBitmapResource(675);

        m_host->AddVirtualWnd(&m_title, nullptr, true, paint::Rect(0, 0, 640, 28));
        const int kStates = 4;
        for (int i = 0; i < 6; ++i) {
            CVirtualButton& b = m_buttons[i];
            // Buttons are 24 wide and start every 30 pixels, which leaves gaps of 6: button 3
            // covers 96 to 120.
            m_host->AddVirtualWnd(&b, &m_title, true, paint::Rect(6 + i * 30, 4, 6 + i * 30 + 24, 24));
            // The id must equal the array index, because OnButtonClicked uses it directly as a
            // subscript.
            b.m_nId = i;
            b.m_pHandler = this;
            b.m_pImage = &m_strip;
            b.m_nStates = 3;
            b.m_strTip = LoadLangString(2021 + i);
        }
        m_buttons[1].m_bHover = true;
        m_buttons[2].m_bPressed = true;
        m_buttons[3].m_bChecked = true;
        m_buttons[4].m_pImage = nullptr;
        m_buttons[4].m_strText = LoadLangString(2028);
        m_buttons[4].m_nTextColorIndex = 4;
        // The text button needs more room, so it grows from 24 to 54 pixels and covers 126 to 180.
        // That takes up the place button 5 was given in the loop, which is why that one moves to
        // 190.
        m_host->MoveVirtualWnd(&m_buttons[4], paint::Rect(6 + kStates * 30, 4, 6 + kStates * 30 + 54, 24));
        m_buttons[5].m_pImage = nullptr;
        m_buttons[5].m_bitmap = m_bitmap;
        m_buttons[5].m_bChecked = true;
        m_host->MoveVirtualWnd(&m_buttons[5], paint::Rect(190, 4, 203, 17));
        m_host->AddVirtualWnd(&m_titleBorder, nullptr, true, paint::Rect(0, 28, 640, 29));

        // Panes added with an empty rectangle get their place from Lay. The two cards have fixed
        // places, and they overlap from 150 to 230 across and 240 to 290 down to show the
        // stacking.
        m_host->AddVirtualWnd(&m_chart, nullptr, true, paint::Rect());
        m_host->AddVirtualWnd(&m_side, nullptr, true, paint::Rect());
        m_host->AddVirtualWnd(&m_sideTop, &m_side, true, paint::Rect());
        m_host->AddVirtualWnd(&m_sideBottom, &m_side, true, paint::Rect());
        m_host->AddVirtualWnd(&m_card1, &m_chart, true, paint::Rect(30, 200, 230, 290));
        m_host->AddVirtualWnd(&m_card2, &m_chart, true, paint::Rect(150, 240, 330, 340));
        m_host->AddVirtualWnd(&m_barBorder, nullptr, true, paint::Rect());
        m_host->AddVirtualWnd(&m_bar, nullptr, true, paint::Rect());
        m_host->AddVirtualWnd(&m_hbar, &m_side, true, paint::Rect());
        // The handler tells the bars apart by id: the lower one is given 1 here, while this one
        // keeps its default, which OnSplitterMoved expects to be 0.
        m_bar.m_nOrientation = 1;
        m_bar.m_pHandler = this;
        m_hbar.m_nOrientation = 0;
        m_hbar.m_pHandler = this;
        m_hbar.m_nId = 1;
        m_hbar.m_crDrag = RGB(40, 120, 220);
        m_bar.m_crDrag = RGB(40, 120, 220);
        // Must come after the AddVirtualWnd calls, since it moves panes the host has to know
        // already.
        Lay(440, 160);
        // Shown mid-drag in the pictures.
        m_hbar.m_bDragging = true;
        m_host->InvalidateVirtualWnd(0, &m_hbar);
    }

    void OnButtonClicked(int id) override
    {
        m_buttons[id].m_bChecked = !m_buttons[id].m_bChecked;
        m_host->InvalidateVirtualWnd(0, &m_buttons[id]);
    }

    // Takes the moved bar's new position from the host and the other bar's from the last layout,
    // then places everything again. This also renews the drag limits.
    void OnSplitterMoved(int id) override
    {
        if (id == 0)
            Lay(m_host->GetVirtualWndRect(&m_bar).left, m_split2);
        else
            Lay(m_split1, m_host->GetVirtualWndRect(&m_hbar).top);
    }

private:
    // Places the panes around both bars. x is measured from the host's left edge, y from the top
    // of the side panel. With 440 and 160 the chart ends at 440, the side panel runs from 444 to
    // 640, and inside it the lower bar covers 160 to 164.
    void Lay(int x, int y)
    {
        const int w = 640, h = 406, top = 29, bar = 4;
        m_split1 = x;
        m_split2 = y;
        m_host->MoveVirtualWnd(&m_chart, paint::Rect(0, top, x, h));
        // A two-pixel line in the middle of the four-pixel bar: 441 to 443 when x is 440.
        m_host->MoveVirtualWnd(&m_barBorder, paint::Rect(x + 1, top, x + 3, h));
        m_host->MoveVirtualWnd(&m_bar, paint::Rect(x, top, x + bar, h));
        // Limits are distances from the bar's present position, so they go stale with each move
        // and are worked out again here. At x = 440 they are -320 and 100, which keeps the bar
        // between 120 and 540.
        m_bar.m_nLowerLimit = 120 - x;
        m_bar.m_nUpperLimit = w - 100 - x;
        m_host->MoveVirtualWnd(&m_side, paint::Rect(x + bar, top, w, h));
        const int sw = w - x - bar, sh = h - top;
        m_host->MoveVirtualWnd(&m_sideTop, paint::Rect(0, 0, sw, y));
        m_host->MoveVirtualWnd(&m_hbar, paint::Rect(0, y, sw, y + bar));
        m_host->MoveVirtualWnd(&m_sideBottom, paint::Rect(0, y + bar, sw, sh));
        // The same for the lower bar: at y = 160 the limits are -120 and 177, so it stays between
        // 40 and 337.
        m_hbar.m_nLowerLimit = 40 - y;
        m_hbar.m_nUpperLimit = sh - 40 - y;
    }

    CVirtualScreen* m_host = nullptr;
    QImage m_strip, m_bitmap;
    // These initialisers look up colours and texts before the constructor body runs, so a page
    // built earlier keeps its old skin and language.
    FillPane m_title{0, Skin(CLR_CHART_TITLE_BACK), QString()};
    CVirtualButton m_buttons[6];
    CVirtualBorderWnd m_titleBorder;
    ChartPane m_chart;
    FillPane m_side{0, Skin(CLR_DIALOG_PANEL), QString()};
    FillPane m_sideTop{0, Skin(CLR_DIALOG_PANEL), LoadLangString(301)};
    FillPane m_sideBottom{0, Skin(CLR_DIALOG_FRAME), LoadLangString(307)};
    FillPane m_card1{1, RGB(70, 90, 130), LoadLangString(4662)};
    FillPane m_card2{1, RGB(130, 80, 70), LoadLangString(4663)};
    CVirtualBorderWnd m_barBorder;
    CVirtualSplitterWnd m_bar;
    CVirtualSplitterWnd m_hbar;
    int m_split1 = 0, m_split2 = 0;
};

std::unique_ptr<QWidget> PageTabsPage()
{
    auto page = std::make_unique<GalleryPanel>(QSize(660, 150));
    page->Note(QStringLiteral("CPageWnd: few tabs (second current)"), 10, 4);
    auto* few = new CPageWnd(page.get());
    few->Create(QString(), QRect(10, 22, 640, 22), page.get());
    for (int id : {2028, 2029, 2030, 341})
        few->AddPage(-1, LoadLangString(id), id);
    // Page numbers start at 0, so 1 is the second tab.
    few->SetCurPage(1);
    page->Note(QStringLiteral("25 tabs, scroll mode"), 10, 52);
    auto* many = new CPageWnd(page.get());
    many->Create(QString(), QRect(10, 70, 640, 22), page.get());
    for (int i = 0; i < 25; ++i)
        many->AddPage(-1, LoadLangString(300 + i), 300 + i);
    many->resize(640, 22);
    many->SetCurPage(2);
    page->Note(QStringLiteral("after the right arrow, last tab current"), 10, 100);
    auto* right = new CPageWnd(page.get());
    right->Create(QString(), QRect(10, 118, 490, 22), page.get());
    for (int i = 0; i < 25; ++i)
        right->AddPage(-1, LoadLangString(300 + i), 300 + i);
    right->resize(490, 22);
    // The arrow message goes first and the current page is set after it; 24 is the last of the 25
    // tabs.
    platform::SendWindowMessage(right, CPageWnd::kRightArrowMessage);
    right->SetCurPage(24);
    return page;
}

std::unique_ptr<QWidget> PopMenuPage()
{
    // Static because the menu is given the addresses of the icon and the font and lives on after
    // this function. Each call refills the same objects.
    static QImage icon;
    icon = QImage(14, 14, QImage::Format_RGB32);
    icon.fill(QColor(40, 120, 220));
    auto menu = std::make_unique<CPopMenuWnd>();
    static QFont font;
    font = paint::MakeFont(QStringLiteral("宋体"), 12);
    menu->m_pFont = &font;
    for (int id : {2021, 2022, 2023})
        menu->AddItem(LoadLangString(id));
    menu->AddItem(LoadLangString(2028), true, &icon);
    // The second item under the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 2 + 26 + 10), QPointF(20, 38), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The y of 38 is a top margin of 2, one item of 26 and 10 more, which lands in the second
    // item. sendEvent delivers at once, so the menu has handled the move before it is returned.
    QCoreApplication::sendEvent(menu.get(), &move);
    return menu;
}

std::unique_ptr<QWidget> TabBarPage()
{
    auto page = std::make_unique<GalleryPanel>(QSize(460, 250));
    static QImage tabSkin, markSkin;
    // Two tab pictures, each 22 high, one above the other. The shapes are 26 high, so most of
    // their lower rounding is lost: the second is painted over the first from 22 on and itself
    // runs past the edge at 44.
    tabSkin = QImage(30, 44, QImage::Format_RGB32);
    {
        tabSkin.fill(QColor(255, 0, 255));
        QPainter p(&tabSkin);  // no smoothing: the corners stay the exact key colour
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 76));
        p.drawRoundedRect(QRectF(0, 0, 30, 26), 6, 6);
        p.setBrush(QColor(110, 110, 120));
        p.drawRoundedRect(QRectF(0, 22, 30, 26), 6, 6);
    }
    markSkin = QImage(12, 24, QImage::Format_RGB32);
    markSkin.fill(QColor(255, 255, 255));
    {
        // The block ends the painter before any bar gets the picture's address. The two marks sit
        // 2 pixels inside cells 12 high.
        QPainter p(&markSkin);
        p.fillRect(2, 2, 8, 8, QColor(40, 120, 220));
        p.fillRect(2, 14, 8, 8, QColor(150, 150, 150));
    }
    const int ids[] = {341, 2056, 340, 2044};
    // Adds a note and, 16 pixels below it, one bar. The tweak runs after the common fields but
    // before the tabs are added and laid out, so a fixed width or a picture is in place when
    // Layout runs.
    auto make = [&](int y, int style, const QString& note, auto&& tweak) {
        page->Note(note, 10, y);
        auto* bar = new CTabCtlBarEx(page.get());
        bar->setGeometry(10, y + 16, 440, 30);
        bar->m_nStyle = style;
        bar->m_crBack = Skin(CLR_DIALOG_FRAME);
        bar->m_crText = Skin(CLR_DIALOG_TEXT);
        bar->m_crSelText = Skin(CLR_PAGE_TAB_TEXT_ACTIVE);
        bar->m_crSelFill = Skin(CLR_DIALOG_PANEL);
        bar->m_crSelUnderline = RGB(40, 120, 220);
        bar->m_crLine = Skin(CLR_BORDER);
        bar->m_crStyle2Fill = Skin(CLR_DIALOG_BACK);
        tweak(bar);
        for (int id : ids)
            bar->AddTab(LoadLangString(id), false);
        bar->Layout();
        bar->SetCurSel(1);
        // Selection and hover are numbered from 0 and set when the tabs exist. The third tab is
        // hovered in all five bars, though one note alone mentions it.
        bar->m_nHover = 2;
    };
    make(4, 1, QStringLiteral("style 1 (hover on the third)"), [](CTabCtlBarEx*) {});
    make(52, 2, QStringLiteral("style 2"), [](CTabCtlBarEx*) {});
    make(100, 3, QStringLiteral("third style, marker strip, fixed width 80"), [](CTabCtlBarEx* b) {
        b->m_pMarkBitmap = &markSkin;
        b->m_nFixedWidth = 80;
    });
    make(148, 1, QStringLiteral("skin pictures (three slices)"), [](CTabCtlBarEx* b) { b->m_pTabBitmap = &tabSkin; });
    make(196, 1, QStringLiteral("disabled"), [](CTabCtlBarEx* b) { b->setEnabled(false); });
    return page;
}

}  // namespace

// The names must differ from those of other pages, because the ui gallery finds a page by its name
// and uses it as the PNG file name.
std::vector<std::pair<QString, GalleryPageMaker>> VirtualGalleryPages()
{
    return {
        {QStringLiteral("virtual"), [] { return std::make_unique<VirtualHostPage>(); }},
        {QStringLiteral("page_tabs"), PageTabsPage},
        {QStringLiteral("pop_menu"), PopMenuPage},
        {QStringLiteral("tab_bar"), TabBarPage},
    };
}
