/*
 * Lays out, paints and runs the tool palette. A cell is addressed by group and index; tables map
 * it to a slot, and the slot gives the command and the tip's name. A press goes from `HitTest`
 * through `OnLeftButtonDown` to a command posted to the active chart view, and the cell normally
 * stays pressed until `ResetHotItem` or another press releases it. Hovering sets a separate hot
 * cell, used only for the tip. The constructor has to create the buttons before `Layout` and
 * `LoadImages`, which both use them.
 */
#include "dialogs/indicator/draw_tool_palette.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view_commands.h"
#include "dialogs/indicator/common_dialogs.h"
#include "platform/command_ids.h"
#include "platform/paint/dc.h"
#include "shell/business_wnd.h"
#include "ui/controls/png_button.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>

namespace {

constexpr int kPaletteCell = 20, kPaletteCellGap = 5, kPaletteGroupGap = 10;
constexpr int kPaletteRow1Top = 25, kPaletteRow2Top = 50;
constexpr int kPaletteTitleRow = 20;
constexpr int kPaletteTipDelayMs = 500, kPaletteTipWidth = 200;
// Cells in the first row of each group; the rest go below them.
constexpr std::array<int, CDlgDrawTool::kGroups> kPaletteFirstRowCells = {5, 6, 4};
// A cell's picture number is its group's first one plus its index: cell 2 of group 1 is
// tool-52.png.
constexpr std::array<int, CDlgDrawTool::kGroups> kPaletteFirstPicture = {31, 50, 70};

// Slot of each cell, group by group.
constexpr std::array<std::array<int, 12>, CDlgDrawTool::kGroups> kPaletteSlotOfCell = {{
    {0, 1, 2, 3, 4, 5, 17, 18, 27, 28, -1, -1},
    {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20},
    {21, 22, 23, 19, 24, 25, 26, -1, -1, -1, -1, -1},
}};

// Indexed by slot, not by cell, in step with `kPaletteSlotOfCell`.
constexpr std::array<int, CDlgDrawTool::kSlots> kPaletteTipTextIds = {
    4943, 4944, 4945, 4946, 4947, 4960, 5127, 5128, 5129, 5130, 4950, 4949, 4952, 4951, 5131,
    4956, 4955, 4953, 4954, 4959, 5132, 4958, 5133, 5134, 4957, 5135, 5136, 4961, 4962};

struct PaletteSkinColours {
    COLORREF back, border, title, separator, closeBack, colourBack, colourHover, arrowFill, arrowFrame, colourFrame;
};

constexpr PaletteSkinColours kPaletteWhiteSkin = {0xFFFFFF, 0xCCC6BB, 0x000000, 0xCCC6BB, 0xFFFFFF,
                                                  0xFFFFFF, 0xF5F5F5, 0x000000, 0x646464, 0xCBC4B9};
constexpr PaletteSkinColours kPaletteDarkSkin = {0x201B13, 0x554938, 0xFFFFFF, 0x554938, 0x201B13,
                                                 0x1A1A1A, 0x141414, 0xFFFFFF, 0xC8C8C8, 0x4C4C4C};

// Checks against the group's real cell count, so a pair that passes does not reach the -1 padding
// of the slot table.
bool IsPaletteCell(int group, int cell)
{
    return group >= 0 && group < CDlgDrawTool::kGroups && cell >= 0 && cell < CDlgDrawTool::kGroupCells[size_t(group)];
}

const PaletteSkinColours& CurrentPaletteSkin()
{
    return GetConfig()->IsWhiteSkin() ? kPaletteWhiteSkin : kPaletteDarkSkin;
}

// Shared by every palette: the astronomical marks they switch are one
// process-wide flag.
int g_paletteAstroClicks = 0;

// Commands and the colour go to the active business window, and only when
// it is a chart view.
QObject* PaletteTargetView()
{
    IMainFrameService* frame = GetAppServices().mainFrame;
    if (!frame || frame->ActiveBusinessType() != BusinessWindowType::ChartView)
        return nullptr;
    return frame->ActiveBusinessWindow();
}

// The tip's text broken into lines no wider than the tip.
QString WrapPaletteTip(const QString& text)
{
    const QFontMetrics metrics(QToolTip::font());
    if (metrics.horizontalAdvance(text) <= kPaletteTipWidth)
        return text;
    QTextLayout layout(text, QToolTip::font());
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before `textLength()` is
        // read and before the next line is created.
        line.setLineWidth(kPaletteTipWidth);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

CDlgDrawTool::CDlgDrawTool(QWidget* view) : platform::MessageWindow<QDialog>(view, Qt::Tool | Qt::FramelessWindowHint)
{
    // `paintEvent` fills the whole client area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down, and hovering would show no tip.
    setMouseTracking(true);
    m_pClose = new CPngButtonEx(this);
    m_pClose->Create(QString(), QRect(), this, kCloseButtonId, kMsgClose);
    m_pColour = new CPngButtonEx(this);
    m_pColour->m_bSwatch = true;
    m_pColour->m_bArrow = true;
    m_pColour->m_bFramed = true;
    m_pColour->m_crSwatch = m_crColour;
    m_pColour->Create(QString(), QRect(), this, kColourButtonId, kMsgColour);
    setFixedSize(kWidth, kHeight);
    // Runs after `setFixedSize`, since it reads `width()`. It is called directly because Qt holds
    // back the resize event of a hidden widget until it is shown.
    Layout();
    UpdateLangText();
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(kPaletteTipDelayMs);
    QObject::connect(&m_tipTimer, &QTimer::timeout, this, [this] { ShowTip(); });
    LoadImages();
}

CDlgDrawTool::~CDlgDrawTool() = default;

// Slot 0 is also a real slot, so the 0 for an invalid pair tells nothing by itself; callers have
// to rule that pair out themselves.
int CDlgDrawTool::SlotOf(int group, int cell)
{
    if (!IsPaletteCell(group, cell))
        return 0;
    return kPaletteSlotOfCell[size_t(group)][size_t(cell)];
}

int CDlgDrawTool::CommandOfSlot(int slot)
{
    // The other commands run on from the first one, but delete-all stands apart: slot 28 would
    // give 699 + 28 = 727, while its command is 729.
    return slot == kDeleteAllSlot ? chart_view_cmd::kDrawDeleteAll : platform::cmd::DrawToolFirst + slot;
}

void CDlgDrawTool::SetAstroClicksForTesting(int clicks)
{
    g_paletteAstroClicks = clicks;
}

paint::Rect CDlgDrawTool::CellRect(int group, int cell) const
{
    if (!IsPaletteCell(group, cell))
        return paint::Rect();
    return m_cells[size_t(group)][size_t(cell)];
}

QString CDlgDrawTool::ToolName(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_names[size_t(slot)] : QString();
}

void CDlgDrawTool::UpdateLangText()
{
    for (int slot = 0; slot < kSlots; ++slot)
        m_names[size_t(slot)] = LoadLangString(kPaletteTipTextIds[size_t(slot)]);
}

QString CDlgDrawTool::TipText() const
{
    return m_nHotGroup < 0 ? QString() : m_names[size_t(SlotOf(m_nHotGroup, m_nHotIndex))];
}

void CDlgDrawTool::ApplyButtonColours()
{
    const PaletteSkinColours& skin = CurrentPaletteSkin();
    m_pClose->m_crBack = skin.closeBack;
    m_pClose->m_crPressedBack = skin.closeBack;
    m_pColour->m_crBack = skin.colourBack;
    m_pColour->m_crPressedBack = skin.colourHover;
    m_pColour->m_crArrow = skin.arrowFill;
    m_pColour->m_crArrowFrame = skin.arrowFrame;
    m_pColour->m_crFrame = skin.colourFrame;
    m_pColour->update();
}

void CDlgDrawTool::LoadImages()
{
    ApplyButtonColours();
    const QString dir = GetConfig()->GetSkinImageDir();
    for (int group = 0; group < kGroups; ++group)
        for (int cell = 0; cell < kGroupCells[size_t(group)]; ++cell)
            m_images[size_t(group)][size_t(cell)].SetImage(
                dir + QStringLiteral("tool-%1.png").arg(kPaletteFirstPicture[size_t(group)] + cell), 2, 0);
    m_pClose->m_image.SetImage(dir + QStringLiteral("close-11x11.png"), 2, 0);
    m_pClose->update();
    update();
}

void CDlgDrawTool::ResetHotItem()
{
    // The repaint is asked for before the indices are cleared, as `CellRect` gives an empty
    // rectangle for -1.
    if (m_nPressedGroup >= 0)
        update(CellRect(m_nPressedGroup, m_nPressedIndex).ToQRect());
    m_nPressedGroup = m_nPressedIndex = -1;
    m_nHotGroup = m_nHotIndex = -1;
}

void CDlgDrawTool::Layout()
{
    const int w = width();
    const int top = 0;
    m_pClose->setGeometry(paint::Rect(w - 12, top + 1, w - 1, top + 13).ToQRect());
    int left = 5;
    for (int group = 0; group < kGroups; ++group) {
        // There are only two rows, so a group must hold no more than twice this number of cells,
        // or cells would overlap in the second row.
        const int perRow = kPaletteFirstRowCells[size_t(group)];
        for (int cell = 0; cell < kGroupCells[size_t(group)]; ++cell) {
            // Cell 7 of group 0 is column 7 % 5 = 2 of the second row: x = 5 + 2 * 25 = 55, y =
            // 50.
            const int x = left + (cell % perRow) * (kPaletteCell + kPaletteCellGap);
            const int y = top + (cell < perRow ? kPaletteRow1Top : kPaletteRow2Top);
            m_cells[size_t(group)][size_t(cell)] = paint::Rect(x, y, x + kPaletteCell, y + kPaletteCell);
        }
        // The trailing cell gap is replaced by the group gap: group 1 starts at 5 + 125 - 5 + 10 =
        // 135, group 2 at 290.
        left += perRow * (kPaletteCell + kPaletteCellGap) - kPaletteCellGap + kPaletteGroupGap;
    }
    // Right-aligns the colour button with group 0's last cell, which ends at 125: the button runs
    // from 75 to 125.
    const int groupZeroRight = m_cells[0][size_t(kGroupCells[0] - 1)].right;
    m_pColour->setGeometry(QRect(groupZeroRight - 50, 5, 50, 16));
}

void CDlgDrawTool::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void CDlgDrawTool::paintEvent(QPaintEvent*)
{
    paint::Dc dc(this);
    const paint::Rect client(0, 0, width(), height());
    const PaletteSkinColours& skin = CurrentPaletteSkin();
    dc.FillSolidRect(client, skin.back);
    dc.FrameRect(client, skin.border);
    static const QString kTitles[kGroups] = {QStringLiteral("常用"), QStringLiteral("进阶"), QStringLiteral("标记")};
    for (int group = 0; group < kGroups; ++group) {
        const int x = m_cells[size_t(group)][0].left;
        DrawLabelText(
            LabelInfo{kTitles[group], paint::Rect(x, client.top, x + 30, client.top + kPaletteTitleRow), 1, 0},
            skin.title, &dc);
    }
    // The last cell marks a group's right edge only because groups 0 and 1 fill their second row
    // (10 = 2 * 5, 12 = 2 * 6). The lines fall at x = 130 and 285, in the middle of the group gap.
    for (int group = 0; group < 2; ++group) {
        const int x = m_cells[size_t(group)][size_t(kGroupCells[size_t(group)] - 1)].right + 5;
        dc.FillSolidRect(paint::Rect(x, client.top, x + 1, client.bottom), skin.separator);
    }
    for (int group = 0; group < kGroups; ++group)
        for (int cell = 0; cell < kGroupCells[size_t(group)]; ++cell) {
            const bool pressed = group == m_nPressedGroup && cell == m_nPressedIndex;
            m_images[size_t(group)][size_t(cell)].DrawPng(&dc, m_cells[size_t(group)][size_t(cell)], pressed ? 1 : 0);
        }
}

CDlgDrawTool::Cell CDlgDrawTool::HitTest(QPoint pos) const
{
    Cell hit;
    for (int group = 0; group < kGroups; ++group)
        for (int cell = 0; cell < kGroupCells[size_t(group)]; ++cell)
            if (m_cells[size_t(group)][size_t(cell)].Contains(pos))
                hit = Cell{group, cell};
    return hit;
}

void CDlgDrawTool::mousePressEvent(QMouseEvent* event)
{
    m_tipTimer.stop();
    QToolTip::hideText();
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (pos.y() < kPaletteTitleRow) {
        // The title row drags the palette.
        m_bDragging = true;
        // The pointer's distance from the frame's corner; `mouseMoveEvent` subtracts it so the
        // grabbed point stays under the pointer.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    OnLeftButtonDown(pos);
}

void CDlgDrawTool::OnLeftButtonDown(QPoint pos)
{
    Cell hit = HitTest(pos);
    if (hit.group < 0)
        hit = Cell{m_nPressedGroup, m_nPressedIndex};  // outside every cell: the pressed one
    const int slot = SlotOf(hit.group, hit.index);
    // A repeated press is ignored, except on the astro slot, which toggles. With nothing pressed,
    // a press outside the cells compares -1 with -1 and ends here too, so the 0 from `SlotOf` is
    // not posted as a command.
    if (hit.group == m_nPressedGroup && hit.index == m_nPressedIndex && slot != kAstroSlot)
        return;
    m_nPressedGroup = hit.group;
    m_nPressedIndex = hit.index;
    if (QObject* view = PaletteTargetView())
        platform::PostWindowMessage(view, IBusinessWnd::WM_COMMAND, platform::WPARAM(CommandOfSlot(slot)));
    // Every second click switches the marks off again: the cell springs back.
    if (slot == kAstroSlot && ++g_paletteAstroClicks % 2 == 0)
        m_nPressedGroup = m_nPressedIndex = -1;
    update();
}

void CDlgDrawTool::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    const Cell hit = HitTest(event->position().toPoint());
    if (hit.group < 0)
        return;
    if (hit.group != m_nHotGroup || hit.index != m_nHotIndex) {
        m_nHotGroup = hit.group;
        m_nHotIndex = hit.index;
        // A tip already on screen follows the pointer to the new cell at once, without the delay.
        if (QToolTip::isVisible()) {
            ShowTip();
            return;
        }
    }
    // Each move over a cell restarts the timer, so the tip waits for 500 ms of rest.
    if (!QToolTip::isVisible())
        m_tipTimer.start();
}

void CDlgDrawTool::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mouseReleaseEvent(event);
    if (m_bDragging) {
        m_bDragging = false;
        return;
    }
    // Delete-all acts once, so its cell springs back on release; other cells are not released
    // here.
    if (m_nPressedGroup >= 0 && SlotOf(m_nPressedGroup, m_nPressedIndex) == kDeleteAllSlot) {
        paint::Rect r = CellRect(m_nPressedGroup, m_nPressedIndex);
        r.Inflate(1, 1);
        m_nPressedGroup = m_nPressedIndex = -1;
        update(r.ToQRect());
    }
}

void CDlgDrawTool::leaveEvent(QEvent* event)
{
    // A pending tip must not appear after the pointer has left.
    m_tipTimer.stop();
    QDialog::leaveEvent(event);
}

void CDlgDrawTool::ShowTip()
{
    const QString tip = TipText();
    // The timer may fire after the palette was hidden.
    if (tip.isEmpty() || !isVisible())
        return;
    // The tip lives while the pointer is inside `rect()`; passing the whole palette keeps it up
    // between cells.
    QToolTip::showText(QCursor::pos(), WrapPaletteTip(tip), this, rect());
}

void CDlgDrawTool::OnClose()
{
    // The palette is hidden, not destroyed, so it must come back with nothing pressed and the view
    // told that no tool is chosen.
    m_nHotGroup = m_nHotIndex = -1;
    m_nPressedGroup = m_nPressedIndex = -1;
    if (QObject* view = PaletteTargetView())
        platform::PostWindowMessage(view, IBusinessWnd::WM_COMMAND, platform::WPARAM(chart_view_cmd::kDrawNoTool));
    hide();
}

void CDlgDrawTool::OnColour()
{
    COLORREF colour = m_crColour;
    PickColour(this, colour);  // Cancel leaves the colour as it was
    m_crColour = colour;
    m_pColour->m_crSwatch = colour;
    m_pColour->update();
    if (QObject* view = PaletteTargetView())
        platform::PostWindowMessage(view, platform::msg::DrawToolColour, 0, platform::LPARAM(colour));
}

platform::LRESULT CDlgDrawTool::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kMsgClose: OnClose(); return 0;
    case kMsgColour: OnColour(); return 0;
    default: return 0;
    }
}
