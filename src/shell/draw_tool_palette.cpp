/*
 * Builds a grid of tool buttons from one table that pairs each command with its tip text. The
 * table order also fixes the button order and which picture of the glyph strip a button gets, so
 * the button list and the command list share their indexes. Clicks are posted to the target and
 * not handled here; the checked state can also be set from outside by a message.
 */
#include "shell/draw_tool_palette.h"

#include "app/gui/keyboard_dispatch.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "platform/command_ids.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QToolButton>

namespace {

struct ToolTip {
    int command;
    int text;
};

// A row inserted in the middle shifts the pictures of all buttons after it, so the strip must
// change with the table.
constexpr ToolTip kTips[] = {
    {699, 4943}, {700, 4944}, {701, 4945}, {702, 4946}, {703, 4947}, {704, 4960}, {705, 5127}, {706, 5128},
    {707, 5129}, {708, 5130}, {709, 4950}, {710, 4949}, {711, 4952}, {712, 4951}, {713, 5131}, {714, 4956},
    {715, 4955}, {716, 4953}, {717, 4954}, {718, 4959}, {719, 5132}, {720, 4958}, {721, 5133}, {722, 5134},
    {723, 4957}, {724, 5135}, {725, 5136}, {726, 4961}, {729, 4962},
};

constexpr int kCaptionTextId = 2046;
constexpr int kGlyphSize = 16;

}  // namespace

int DrawToolTipTextId(int commandId)
{
    for (const ToolTip& t : kTips)
        if (t.command == commandId)
            return t.text;
    return 0;
}

const std::vector<int>& DrawToolCommands()
{
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const std::vector<int> commands = [] {
        std::vector<int> v;
        for (const ToolTip& t : kTips)
            v.push_back(t.command);
        return v;
    }();
    return commands;
}

CDrawToolPalette::CDrawToolPalette(QWidget* frame, QObject* target, std::function<void()> onClosed)
    : MessageWindow<QWidget>(frame, Qt::Tool), m_target(target), m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("drawToolPalette"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    // The glyph strip: one 16 x 16 picture per button, in button order.
    const QImage strip(platform::InstallPath(QStringLiteral("res/img/png/216.png")));
    const std::vector<int>& commands = DrawToolCommands();
    for (size_t i = 0; i < commands.size(); ++i) {
        const int id = commands[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("drawTool%1").arg(id));
        button->setAutoRaise(true);
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setIconSize(QSize(kGlyphSize, kGlyphSize));
        button->setCheckable(id == platform::cmd::DrawToolAstroCycles);
        // Button 5, for example, takes the pixels from x = 80 to 95. If the strip is missing or
        // too short, the button stays without an icon but still works.
        const QRect cell(int(i) * kGlyphSize, 0, kGlyphSize, kGlyphSize);
        if (!strip.isNull() && strip.rect().contains(cell))
            button->setIcon(QIcon(QPixmap::fromImage(strip.copy(cell))));
        connect(button, &QToolButton::clicked, this, [this, id] {
            // The target is held as a plain pointer and must outlive the palette.
            platform::PostWindowMessage(m_target, appmsg::WM_COMMAND, platform::WPARAM(id));
        });
        // Index 28, the last one, lands in row 9, column 1.
        grid->addWidget(button, int(i) / kColumns, int(i) % kColumns);
        m_buttons.push_back(button);
    }
    // Needs the complete button list, and comes before the size is fixed.
    Retranslate();
    adjustSize();
    setFixedSize(sizeHint());
    PlaceOnScreen();
}

void CDrawToolPalette::Retranslate()
{
    setWindowTitle(LoadLangString(kCaptionTextId));
    const std::vector<int>& commands = DrawToolCommands();
    for (size_t i = 0; i < commands.size(); ++i)
        m_buttons[i]->setToolTip(LoadLangString(DrawToolTipTextId(commands[i])));
}

QToolButton* CDrawToolPalette::Button(int commandId) const
{
    const std::vector<int>& commands = DrawToolCommands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i] == commandId)
            return m_buttons[i];
    return nullptr;
}

void CDrawToolPalette::PlaceOnScreen()
{
    // Without a primary screen the window keeps the position it has.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = screen->geometry();
    // On a 1920 x 1080 screen with its origin at 0, 0 this gives 1520, 270.
    move(r.left() + r.width() - 400, r.top() + r.height() / 4);
}

platform::LRESULT CDrawToolPalette::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == CDrawToolPalette::kCheckButton && m.wParam == platform::WPARAM(platform::cmd::DrawToolAstroCycles)) {
        if (QToolButton* button = Button(platform::cmd::DrawToolAstroCycles))
            button->setChecked(m.lParam != 0);
    }
    return 0;
}

void CDrawToolPalette::closeEvent(QCloseEvent* event)
{
    // The owner is told before the base class handles the event, while the palette still exists.
    if (m_onClosed)
        m_onClosed();
    QWidget::closeEvent(event);
}
