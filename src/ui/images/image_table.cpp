// The pictures of the installation, one row each. Bitmap resources live in
// res/img/skin/<id>.png, PNG resources in res/img/png/<id>.png, named files at
// the names the program opens. Add a row to add a picture.
#include "ui/images/image_painters.h"

#include <tuple>
#include <utility>

namespace images {

namespace {

ImageSpec Bmp(int id, int w, int h, Skin skin, Style style, Key key = Key::Magenta)
{
    ImageSpec s;
    s.file = QStringLiteral("res/img/skin/%1.png").arg(id);
    s.width = w;
    s.height = h;
    s.skin = skin;
    s.style = style;
    s.key = key;
    return s;
}

ImageSpec Png(int id, int w, int h, Skin skin, Style style)
{
    ImageSpec s = Bmp(id, w, h, skin, style, Key::Alpha);
    s.file = QStringLiteral("res/img/png/%1.png").arg(id);
    return s;
}

ImageSpec File(const QString& file, int w, int h, Skin skin, Style style, Key key = Key::Alpha)
{
    ImageSpec s = Bmp(0, w, h, skin, style, key);
    s.file = file;
    return s;
}

ImageSpec With(ImageSpec s, int states, bool vertical, Glyph glyph = Glyph::None, Tone tone = Tone::Neutral)
{
    s.states = states;
    s.vertical = vertical;
    s.glyph = glyph;
    s.tone = tone;
    return s;
}

ImageSpec PerState(ImageSpec s, bool vertical, std::vector<Glyph> glyphs, Tone tone = Tone::Neutral)
{
    s.states = static_cast<int>(glyphs.size());
    s.vertical = vertical;
    s.glyphs = std::move(glyphs);
    s.tone = tone;
    return s;
}

ImageSpec Tone_(ImageSpec s, Tone tone, Glyph glyph = Glyph::None)
{
    s.tone = tone;
    s.glyph = glyph;
    return s;
}

std::vector<ImageSpec> BuildTable()
{
    const Skin C = Skin::Common, D = Skin::Dark, L = Skin::Light;
    using enum Style;
    using G = Glyph;
    std::vector<ImageSpec> t;

    // Formula tree of the document: 16 x 16, white transparent.
    t.push_back(Tone_(Bmp(148, 16, 16, C, Icon, Key::White), Tone::Accent, G::Folder));
    t.push_back(Tone_(Bmp(150, 16, 16, C, Icon, Key::White), Tone::Accent, G::Formula));
    t.push_back(Tone_(Bmp(149, 16, 16, C, Icon, Key::White), Tone::Up, G::Formula));
    t.push_back(Tone_(Bmp(156, 16, 16, C, Icon, Key::White), Tone::Down, G::Star));

    // Skin bitmaps of the colour table (dark resource, light resource).
    t.push_back(Bmp(483, 2, 46, D, Bar, Key::Opaque));
    t.push_back(Bmp(423, 2, 46, L, Bar, Key::Opaque));
    t.push_back(With(Bmp(380, 91, 23, D, Buttons), 1, true));
    t.push_back(With(Bmp(394, 91, 23, L, Buttons), 1, true));
    t.push_back(With(Bmp(400, 24, 23, D, Buttons), 1, true, G::ArrowDown));
    t.push_back(With(Bmp(403, 24, 23, L, Buttons, Key::Alpha), 1, true, G::ArrowDown));
    t.push_back(With(Bmp(406, 97, 42, D, Buttons), 2, true));
    t.push_back(With(Bmp(631, 97, 42, L, Buttons), 2, true));
    t.push_back(With(Bmp(399, 75, 60, D, Buttons), 3, true));
    for (int id : {53000, 53001, 53002, 53003, 53004, 53005, 53006, 53007}) {
        Tone tone = (id % 3 == 0) ? Tone::Up : (id % 3 == 1) ? Tone::Down : Tone::Neutral;
        if (id == 53007) tone = Tone::Accent;
        t.push_back(Tone_(Bmp(id, 94, 248, C, Tile), tone));
    }
    t.push_back(With(Bmp(53104, 16, 36, C, Glyphs), 2, true, G::Plus));
    t.push_back(With(Bmp(53102, 16, 36, C, Glyphs), 2, true, G::Minus));
    t.push_back(PerState(Bmp(53103, 16, 36, C, Glyphs), true, {G::Lines, G::Cross}));
    // Skin bitmap kind 17: the light skin's four-state button strip (the
    // floating trade panel's buttons).
    t.push_back(With(Bmp(53105, 72, 88, L, Buttons), 4, true));
    t.push_back(Bmp(53106, 130, 112, C, Panel));
    t.push_back(With(Bmp(636, 28, 14, C, Check), 2, false));
    // The disclaimer window's check box on the dark skin.
    t.push_back(With(Bmp(635, 28, 14, D, Check), 2, false));
    t.push_back(With(Bmp(581, 14, 28, C, Check), 2, true));
    t.push_back(With(Bmp(53108, 96, 32, C, Buttons), 1, true, G::None, Tone::Accent));
    t.push_back(Bmp(582, 129, 87, C, Panel));

    // Shared drawing resources.
    t.push_back(With(Bmp(329, 18, 54, C, Glyphs), 3, true, G::Plus));
    t.push_back(Bmp(51010, 82, 88, C, Panel));
    t.push_back(With(Bmp(51007, 10, 7, C, Glyphs), 1, true, G::ArrowDown));
    t.push_back(Tone_(Bmp(51000, 94, 248, C, Tile), Tone::Neutral));
    t.push_back(Tone_(Bmp(51003, 94, 248, C, Tile), Tone::Up));
    t.push_back(Tone_(Bmp(51001, 94, 248, C, Tile), Tone::Down));
    t.push_back(Tone_(Bmp(51002, 94, 248, C, Tile), Tone::Accent));
    t.push_back(With(Bmp(51009, 16, 32, C, Glyphs), 2, true, G::Star));
    t.push_back(With(Bmp(51004, 11, 22, C, Glyphs), 2, true, G::Dot));
    t.push_back(Tone_(Bmp(51012, 89, 248, C, Tile), Tone::Up));
    t.push_back(Tone_(Bmp(51011, 89, 248, C, Tile), Tone::Down));
    t.push_back(Tone_(Bmp(51015, 94, 248, C, Tile), Tone::Neutral));
    t.push_back(Tone_(Bmp(51014, 94, 248, C, Tile), Tone::Accent));
    t.push_back(Bmp(51016, 10, 26, C, Bar, Key::Opaque));
    // A tile's title icon: the product may be traded now, or not.
    t.push_back(Tone_(Bmp(51017, 10, 10, C, Icon), Tone::Up, G::Check));
    t.push_back(Tone_(Bmp(51018, 10, 10, C, Icon), Tone::Neutral, G::Minus));
    t.push_back(With(Bmp(492, 14, 28, C, Check), 2, true));
    t.push_back(With(Bmp(491, 28, 14, C, Check), 2, false));
    t.push_back(Bmp(485, 130, 112, C, Panel));
    t.push_back(With(Bmp(489, 120, 31, C, Buttons), 1, true, G::None, Tone::Up));
    t.push_back(With(Bmp(490, 120, 31, C, Buttons), 1, true, G::None, Tone::Down));
    t.push_back(With(Bmp(488, 120, 62, C, Buttons), 2, true, G::None, Tone::Accent));
    t.push_back(With(Bmp(487, 15, 45, C, Glyphs), 3, true, G::ArrowUp));
    t.push_back(With(Bmp(486, 15, 45, C, Glyphs), 3, true, G::ArrowDown));
    t.push_back(Bmp(498, 232, 120, C, Panel));
    t.push_back(PerState(Bmp(266, 128, 16, C, Glyphs), false,
                       {G::Folder, G::Formula, G::Star, G::Check, G::Cross, G::Plus, G::Minus, G::Dot}, Tone::Accent));

    // The trade panel's floating window: its float/dock and close buttons
    // (four states), the dock marker and the marker strip's pattern.
    t.push_back(With(Bmp(507, 72, 88, D, Buttons), 4, true));
    t.push_back(With(Bmp(511, 28, 25, C, Glyphs), 1, true, G::ArrowDown, Tone::Accent));
    t.push_back(Bmp(512, 2, 59, C, Bar, Key::Opaque));
    // Formula icons of the K-line chart's drawing function, 15 x 15, keyed magenta.
    for (auto [id, glyph, tone] : {std::tuple{468, G::ArrowUp, Tone::Up}, std::tuple{469, G::ArrowDown, Tone::Down},
                                   std::tuple{470, G::Check, Tone::Up}, std::tuple{471, G::Cross, Tone::Down},
                                   std::tuple{472, G::Star, Tone::Accent}, std::tuple{473, G::Dot, Tone::Up},
                                   std::tuple{474, G::Dot, Tone::Down}, std::tuple{475, G::Plus, Tone::Up},
                                   std::tuple{476, G::Minus, Tone::Down}, std::tuple{477, G::Exclamation, Tone::Accent},
                                   std::tuple{478, G::Question, Tone::Accent}, std::tuple{479, G::Stop, Tone::Down},
                                   std::tuple{480, G::ArrowLeft, Tone::Accent}, std::tuple{481, G::ArrowRight, Tone::Accent}})
        t.push_back(With(Bmp(id, 15, 15, C, Glyphs), 1, true, glyph, tone));
    // K-line bar marks under the price pane (setting 1: 269, setting 2: 268).
    t.push_back(With(Bmp(269, 16, 13, C, Glyphs), 1, true, G::ArrowUp, Tone::Accent));
    t.push_back(With(Bmp(268, 16, 13, C, Glyphs), 1, true, G::Star, Tone::Up));

    // The trade panel: the pending-order price cell's left and right images
    // (dark, light), the grids' button faces in the dark theme and the
    // yellow action buttons (idle, pressed).
    for (auto [left, right, skin] : {std::tuple{471, 472, D}, std::tuple{678, 679, L}}) {
        t.push_back(With(Png(left, 10, 20, skin, Glyphs), 1, true, G::ArrowLeft, Tone::Accent));
        t.push_back(With(Png(right, 10, 20, skin, Glyphs), 1, true, G::ArrowRight, Tone::Accent));
    }
    t.push_back(With(Bmp(1671, 130, 90, D, Buttons), 3, true));
    {
        ImageSpec yellow = With(File(QStringLiteral("img/button-yellow.png"), 70, 40, C, Buttons), 2, true,
                                G::None, Tone::Yellow);
        yellow.looks = {0, 2};
        t.push_back(yellow);
    }

    // The swap report's query button and its paging bar's go button (four states).
    t.push_back(With(Bmp(1679, 60, 80, C, Buttons), 4, true));
    t.push_back(With(Bmp(1681, 60, 72, C, Buttons), 4, true));

    // Grid: button-face strip (three states) and check boxes.
    t.push_back(With(Bmp(187, 103, 75, C, Buttons), 3, true));
    t.push_back(With(Bmp(219, 39, 13, C, Check), 3, false));

    // Page tab strip arrows: light left/right, dark left/right.
    t.push_back(With(Bmp(675, 13, 39, L, Buttons), 3, true, G::ArrowLeft));
    t.push_back(With(Bmp(674, 13, 39, L, Buttons), 3, true, G::ArrowRight));
    t.push_back(With(Bmp(676, 13, 39, D, Buttons), 3, true, G::ArrowLeft));
    t.push_back(With(Bmp(677, 13, 39, D, Buttons), 3, true, G::ArrowRight));

    // Keyboard wizard list icons, 10 x 10.
    int k = 0;
    for (int id : {166, 167, 168, 169, 170, 171}) {
        static const G glyphs[] = {G::Dot, G::Formula, G::Star, G::Folder, G::Lines, G::Plus};
        t.push_back(With(Bmp(id, 10, 10, C, Glyphs), 1, true, glyphs[k++], Tone::Accent));
    }

    // Trade combo box image list: 52 x 18 pictures (buy, sell).
    t.push_back(With(Bmp(484, 104, 18, C, Buttons), 2, false));

    // Trade dialogs: close button (white key), up and down arrows (black key).
    t.push_back(With(Bmp(33522, 48, 14, C, Glyphs, Key::White), 3, false, G::Cross));
    // The connection balloon's close button: three states stacked.
    t.push_back(With(Bmp(440, 12, 36, C, Glyphs), 3, true, G::Cross, Tone::Accent));
    // The live room's toggle (collapsed: expand, expanded: shrink) and close
    // buttons: four states of 23 x 23 stacked, on its white body.
    t.push_back(With(Bmp(771, 23, 92, C, Glyphs), 4, true, G::Maximize, Tone::Accent));
    t.push_back(With(Bmp(774, 23, 92, C, Glyphs), 4, true, G::Minus, Tone::Accent));
    t.push_back(With(Bmp(775, 23, 92, C, Glyphs), 4, true, G::Cross, Tone::Accent));
    t.push_back(With(Bmp(643, 24, 12, C, Glyphs, Key::Black), 2, false, G::ArrowUp, Tone::Up));
    t.push_back(With(Bmp(642, 24, 11, C, Glyphs, Key::Black), 2, false, G::ArrowDown, Tone::Down));

    // Message box icons and button strips (PNG, alpha).
    t.push_back(Tone_(Png(499, 32, 32, C, Icon), Tone::Accent, G::Exclamation));
    t.push_back(Tone_(Png(501, 32, 32, C, Icon), Tone::Up, G::Stop));
    t.push_back(Tone_(Png(502, 32, 32, C, Icon), Tone::Accent, G::Question));
    // The order dialog's success page.
    t.push_back(Tone_(Png(503, 32, 32, C, Icon), Tone::Up, G::Check));
    // The PNG buttons read their strip as idle, pressed, hovered.
    // 640/645 also agree and close in the disclaimer windows, 641/644 decline there.
    for (ImageSpec s : {With(Png(640, 72, 78, L, Buttons), 3, true), With(Png(645, 72, 78, D, Buttons), 3, true),
                        With(Png(641, 72, 78, L, Buttons), 3, true), With(Png(644, 72, 78, D, Buttons), 3, true)}) {
        s.looks = {0, 2, 1};
        t.push_back(s);
    }
    // The order dialog's submit button on its input page: buy and sell, per skin.
    for (auto [id, skin, tone] : {std::tuple{119, L, Tone::Up}, std::tuple{120, L, Tone::Down},
                                  std::tuple{121, D, Tone::Up}, std::tuple{122, D, Tone::Down}}) {
        ImageSpec s = With(Png(id, 72, 78, skin, Buttons), 3, true, G::None, tone);
        s.looks = {0, 2, 1};
        t.push_back(s);
    }

    // The default-setting popup's confirm button per skin folder: idle,
    // pressed, hovered stacked; the light theme's check boxes of the system
    // settings (checked, unchecked side by side).
    for (auto [file, skin] : {std::pair{"img/white/default-setting-ok.png", L}, std::pair{"img/black/default-setting-ok.png", D}}) {
        ImageSpec s = With(File(QLatin1String(file), 90, 78, skin, Buttons), 3, true, G::None, Tone::Accent);
        s.looks = {0, 2, 1};
        t.push_back(s);
    }
    t.push_back(With(Bmp(53107, 28, 14, L, Check), 2, false));

    // The binding dialog's account buttons: unchecked, checked, locked unchecked, locked checked.
    t.push_back(Tone_(Png(463, 12, 12, C, Radio), Tone::Accent));
    t.push_back(Tone_(Png(464, 12, 12, C, Radio), Tone::Accent, G::Dot));
    t.push_back(Tone_(Png(461, 12, 12, C, Radio), Tone::Neutral));
    t.push_back(Tone_(Png(462, 12, 12, C, Radio), Tone::Neutral, G::Dot));

    // The drawing-tool palette: 29 glyphs of 16 x 16 in palette order.
    t.push_back(With(Png(216, 29 * 16, 16, C, DrawTools), 29, false));
    // The title bar's logo, dark and light scheme.
    t.push_back(File(QStringLiteral("img/main_logo.png"), 180, 26, D, Logo));
    t.push_back(File(QStringLiteral("img/main_logo_white.png"), 180, 26, L, Logo));

    // The tick lists' arrows, 7 x 13: rise and fall of colour mode 0 (green
    // rises), then of mode 1 (red rises).
    for (auto [id, glyph, ink] : {std::tuple{589, G::TickUp, 0x43B431}, std::tuple{590, G::TickDown, 0xD73232},
                                  std::tuple{5645, G::TickUp, 0xD73232}, std::tuple{5647, G::TickDown, 0x43B431}}) {
        ImageSpec s = With(Png(id, 7, 13, C, Glyphs), 1, true, glyph);
        s.ink = QColor::fromRgb(QRgb(ink));
        t.push_back(s);
    }

    // The depth panel's level price buttons: normal, hovered, pressed stacked
    // (dark skin, light skin).
    t.push_back(With(Bmp(442, 54, 60, D, Buttons), 3, true));
    t.push_back(With(Bmp(580, 54, 60, L, Buttons), 3, true));

    // Named files.
    t.push_back(Tone_(File(QStringLiteral("img/main.ico"), 32, 32, C, Icon), Tone::Accent, G::Formula));
    t.push_back(With(File(QStringLiteral("ScrollBar.bmp"), 17, 51, C, Buttons, Key::Opaque), 3, true));
    // The chart drawing tools' pointers (hot spots: the loader's table).
    for (auto [name, which] : {std::pair{"hover", CursorPicture::Hover}, std::pair{"hmove", CursorPicture::Move},
                               std::pair{"hselect", CursorPicture::Select}, std::pair{"herase", CursorPicture::Erase},
                               std::pair{"hdraw", CursorPicture::Draw},
                               // the quote list's row drag (hot spot 16, 16)
                               std::pair{"hGridMove", CursorPicture::Move},
                               // the K-line chart's time-axis drag (hot spot 16, 16)
                               std::pair{"hLeftright", CursorPicture::LeftRight}}) {
        ImageSpec s = File(QStringLiteral("cursor/%1.png").arg(QLatin1String(name)), 32, 32, C, Cursor);
        s.cursor = which;
        t.push_back(s);
    }
    // The chart's order lines: the same pointers under cursor/DealLine/.
    for (auto [name, which] : {std::pair{"hover", CursorPicture::Hover}, std::pair{"hmove", CursorPicture::Move},
                               std::pair{"hselect", CursorPicture::Select}, std::pair{"herase", CursorPicture::Erase},
                               std::pair{"hdraw", CursorPicture::Draw}}) {
        ImageSpec s = File(QStringLiteral("cursor/DealLine/%1.png").arg(QLatin1String(name)), 32, 32, C, Cursor);
        s.cursor = which;
        t.push_back(s);
    }
    // An order line's label: its settings icon (normal, highlighted) and,
    // per skin, the frame and the frame of a dragged line's ghost.
    t.push_back(With(File(QStringLiteral("img/KLineOrderSet.png"), 18, 36, C, Glyphs), 2, true, G::Frame, Tone::Accent));
    for (Skin skin : {D, L}) {
        const QString dir = skin == D ? QStringLiteral("img/black/") : QStringLiteral("img/white/");
        t.push_back(File(dir + QStringLiteral("KLineOrderFrame.png"), 100, 20, skin, Panel));
        t.push_back(Tone_(File(dir + QStringLiteral("KLineOrderFrameMove.png"), 100, 20, skin, Panel), Tone::Accent));
    }
    // The contract terms table's margin-level expander: unfolded, folded.
    for (Skin skin : {D, L}) {
        const QString dir = skin == D ? QStringLiteral("img/black/") : QStringLiteral("img/white/");
        t.push_back(PerState(File(dir + QStringLiteral("cell-right-btn.bmp"), 12, 24, skin, Glyphs, Key::White), true,
                             {G::ArrowDown, G::ArrowRight}, Tone::Accent));
    }
    // The chart tool strip's buttons: normal, hover, pressed side by side,
    // in the accent colour that reads on both skins' strip.
    for (auto [name, glyph] : {std::pair{"Size_left", G::ArrowLeft}, std::pair{"Size_right", G::ArrowRight},
                               std::pair{"SwichChart", G::Panes}, std::pair{"DealLine", G::Lines},
                               std::pair{"KlinePos", G::RightSpace}, std::pair{"ZhiBiaoMgr", G::Formula},
                               std::pair{"kline-askline", G::ArrowUp}, std::pair{"kline-bidline", G::ArrowDown},
                               std::pair{"refreshdata", G::Refresh}})
        t.push_back(With(File(QStringLiteral("img/%1.png").arg(QLatin1String(name)), 66, 22, C, Glyphs), 3, false,
                         glyph, Tone::Accent));
    // The title bar's top strip: window, mini-mode and dock buttons of 25 x 30
    // (the dock 26), idle, pressed, hovered stacked; white skin, dark skin.
    for (auto [white, dark, width, glyph] : {std::tuple{668, 5670, 25, G::Cross}, std::tuple{665, 5671, 25, G::Maximize},
                                             std::tuple{667, 5669, 25, G::Restore}, std::tuple{666, 5672, 25, G::Minus},
                                             std::tuple{663, 664, 25, G::Frame}, std::tuple{688, 687, 26, G::Panes}}) {
        t.push_back(With(Png(white, width, 90, L, Glyphs), 3, true, glyph));
        t.push_back(With(Png(dark, width, 90, D, Glyphs), 3, true, glyph));
    }
    // The mini window: its title buttons (close, minimise, back to the
    // workspace) 25 x 25, and beside the account summary the figures, switch
    // account and expand buttons 20 x 20, states stacked; white skin, dark
    // skin. Four-state strips carry the disabled look.
    for (auto [white, dark, glyph] : {std::tuple{651, 658, G::Cross}, std::tuple{650, 648, G::Minus},
                                      std::tuple{652, 5642, G::Restore}}) {
        t.push_back(With(Png(white, 25, 75, L, Glyphs), 3, true, glyph));
        t.push_back(With(Png(dark, 25, 75, D, Glyphs), 3, true, glyph));
    }
    for (auto [id, skin, states, glyph, tone] :
         {std::tuple{654, L, 4, G::Eye, Tone::Neutral}, std::tuple{659, D, 4, G::Eye, Tone::Neutral},
          std::tuple{662, L, 3, G::EyeClosed, Tone::Neutral}, std::tuple{699, L, 4, G::ArrowUp, Tone::Up},
          std::tuple{698, D, 4, G::ArrowUp, Tone::Up}, std::tuple{653, L, 4, G::Plus, Tone::Accent},
          std::tuple{657, D, 4, G::Plus, Tone::Accent}, std::tuple{655, L, 3, G::ArrowUp, Tone::Neutral},
          std::tuple{660, D, 3, G::ArrowUp, Tone::Neutral}, std::tuple{656, C, 4, G::ArrowDown, Tone::Neutral}})
        t.push_back(With(Png(id, 20, 20 * states, skin, Glyphs), states, true, glyph, tone));
    // The mini window's logo, dark and white skin.
    t.push_back(File(QStringLiteral("img/mini_logo.png"), 122, 18, D, Logo));
    t.push_back(File(QStringLiteral("img/mini_logo_white.png"), 122, 18, L, Logo));
    // The exit question's icon and the tray menu's icons.
    t.push_back(Tone_(Png(695, 32, 32, C, Icon), Tone::Accent, G::Question));
    t.push_back(Tone_(File(QStringLiteral("Img/main_icon.png"), 16, 16, C, Icon), Tone::Accent, G::Panes));
    t.push_back(Tone_(File(QStringLiteral("Img/contact_icon.png"), 16, 16, C, Icon), Tone::Neutral, G::Dot));
    t.push_back(Tone_(File(QStringLiteral("Img/deposit_icon.png"), 16, 16, C, Icon), Tone::Up, G::Plus));
    t.push_back(Tone_(File(QStringLiteral("Img/exit_icon.png"), 16, 16, C, Icon), Tone::Down, G::Cross));
    // The chart title strip's image buttons (two states stacked, dimmed then
    // lit), its overflow and link buttons, and the bitmaps the intraday
    // strips fall back on and the overflow menu shows (the top state).
    for (auto [name, glyph] : {std::pair{"kline-linetool", G::Formula}, std::pair{"zoom-in", G::Plus},
                               std::pair{"zoom-out", G::Minus}, std::pair{"kline-right", G::ArrowRight},
                               std::pair{"kline-left", G::ArrowLeft}, std::pair{"kline-+Line", G::Crosshair},
                               std::pair{"kline-btn-list", G::Lines}})
        t.push_back(With(File(QStringLiteral("img/%1.png").arg(QLatin1String(name)), 24, 40, C, Glyphs), 2, true,
                         glyph, Tone::Accent));
    t.push_back(With(File(QStringLiteral("img/kline-link.png"), 24, 48, C, Glyphs), 2, true, G::Link, Tone::Accent));
    for (auto [id, glyph] : {std::pair{185, G::ArrowRight}, std::pair{186, G::ArrowLeft}, std::pair{302, G::Crosshair},
                             std::pair{303, G::Minus}, std::pair{304, G::Plus}, std::pair{605, G::RightSpace},
                             std::pair{606, G::Formula}, std::pair{607, G::ArrowLeft}, std::pair{608, G::ArrowRight},
                             std::pair{609, G::Plus}, std::pair{610, G::Minus}, std::pair{670, G::Crosshair}})
        t.push_back(With(Bmp(id, 24, 40, C, Glyphs), 2, true, glyph, Tone::Accent));
    // Image strips of the skin folders, both skins.
    for (Skin skin : {D, L}) {
        const QString dir = skin == D ? QStringLiteral("img/black/") : QStringLiteral("img/white/");
        t.push_back(With(File(dir + QStringLiteral("Size_left.png"), 12, 48, skin, Buttons), 2, true, G::ArrowLeft));
        // The tick-list page's collapse button: two states, unlike the
        // tool strip's three-state img/Size_right.png.
        t.push_back(With(File(dir + QStringLiteral("Size_right.png"), 12, 48, skin, Buttons), 2, true, G::ArrowRight));
        t.push_back(PerState(File(dir + QStringLiteral("ZhiBiaoCheckBok.png"), 26, 13, skin, Check), false, {G::None, G::Check}));
        t.push_back(With(File(dir + QStringLiteral("ZhiBiaoClose.png"), 26, 13, skin, Glyphs), 2, false, G::Cross));
        t.push_back(File(dir + QStringLiteral("ZhiBiaoFrame.png"), 40, 16, skin, Panel));
        // A workspace pane's caption button: idle, pressed, hovered.
        t.push_back(With(File(dir + QStringLiteral("BusinessWnd_Max.png"), 14, 42, skin, Glyphs), 3, true, G::Maximize));
        t.push_back(With(File(dir + QStringLiteral("BusinessWnd_Restore.png"), 14, 42, skin, Glyphs), 3, true, G::Restore));
    }
    // The status bar: the disclaimer link's icon and the size grip (magenta
    // keyed), the notice icon and the connection icon (down, up) per skin.
    t.push_back(Tone_(Bmp(384, 16, 16, C, Icon), Tone::Accent, G::Exclamation));
    t.push_back(With(Bmp(418, 10, 10, C, Glyphs), 1, true, G::Lines));
    t.push_back(Tone_(Png(500, 12, 12, D, Icon), Tone::Accent, G::Exclamation));
    t.push_back(Tone_(Png(592, 12, 12, L, Icon), Tone::Accent, G::Exclamation));
    t.push_back(Tone_(Png(593, 16, 16, D, Icon), Tone::Neutral, G::Cross));
    t.push_back(Tone_(Png(594, 16, 16, D, Icon), Tone::Accent, G::Check));
    t.push_back(Tone_(Png(596, 16, 16, L, Icon), Tone::Neutral, G::Cross));
    t.push_back(Tone_(Png(597, 16, 16, L, Icon), Tone::Accent, G::Check));
    // The tool bar's buttons, one icon per skin (config/ziver.ini names them).
    for (Skin skin : {D, L}) {
        const QString suffix = skin == D ? QStringLiteral("_black.png") : QStringLiteral("_white.png");
        for (auto [name, glyph, tone] :
             {std::tuple{"account", G::Star, Tone::Accent}, std::tuple{"trade", G::Lines, Tone::Up},
              std::tuple{"indicator", G::Formula, Tone::Accent}, std::tuple{"settings", G::Frame, Tone::Neutral},
              std::tuple{"period", G::Refresh, Tone::Accent}, std::tuple{"message", G::Exclamation, Tone::Accent},
              std::tuple{"friend", G::Plus, Tone::Up}, std::tuple{"openreal", G::Check, Tone::Up},
              std::tuple{"report", G::Folder, Tone::Accent}, std::tuple{"deposit", G::ArrowDown, Tone::Up},
              std::tuple{"service", G::Question, Tone::Accent}})
            t.push_back(Tone_(File(QStringLiteral("img/toolbar/") + QLatin1String(name) + suffix, 16, 16, skin, Icon,
                                   Key::Magenta),
                              tone, glyph));
    }
    // Full-screen mode's floating tool bar: its 15 x 15 buttons (magenta
    // keyed), the logo bitmap whose size is the logo's double-click area,
    // and the logo file ([PIC] f11-logo, and its default name).
    for (auto [id, glyph, tone] :
         {std::tuple{201, G::Restore, Tone::Accent}, std::tuple{202, G::Lines, Tone::Up},
          std::tuple{203, G::Formula, Tone::Accent}, std::tuple{205, G::Frame, Tone::Accent},
          std::tuple{211, G::Refresh, Tone::Accent}, std::tuple{206, G::Folder, Tone::Accent},
          std::tuple{207, G::Panes, Tone::Accent}, std::tuple{200, G::Star, Tone::Accent},
          std::tuple{198, G::Question, Tone::Accent}, std::tuple{208, G::ArrowDown, Tone::Up},
          std::tuple{209, G::Dot, Tone::Accent}, std::tuple{210, G::Lines, Tone::Accent},
          std::tuple{192, G::Check, Tone::Up}})
        t.push_back(With(Bmp(id, 15, 15, C, Glyphs), 1, true, glyph, tone));
    t.push_back(Bmp(165, 30, 30, C, Logo, Key::Opaque));
    t.push_back(File(QStringLiteral("img/f11_logo.png"), 30, 30, L, Logo));
    t.push_back(File(QStringLiteral("img/f11-logo.png"), 30, 30, L, Logo));
    // The quick-trade panel: the mode toggle (two 20-pixel frames), the
    // quick-lot buttons of each theme (three 14-pixel frames), the price
    // buttons' rise and fall backgrounds (three 38-pixel frames, stretched),
    // the lots spin arrows (disabled left, enabled right, white keyed) and
    // the last price's arrows: green and red per theme and colour mode.
    // Their last frame is the disabled look.
    for (ImageSpec s : {With(Png(585, 65, 40, C, Buttons), 2, true, G::None, Tone::Accent),
                        With(Png(586, 30, 42, C, Buttons), 3, true), With(Png(637, 30, 42, D, Buttons), 3, true)}) {
        s.looks = s.states == 2 ? std::vector<int>{0, 3} : std::vector<int>{0, 1, 3};
        t.push_back(s);
    }
    for (auto [id, tone] : {std::pair{683, Tone::Down}, std::pair{682, Tone::Up}, std::pair{703, Tone::Down},
                            std::pair{702, Tone::Up}})
        t.push_back(With(Bmp(id, 127, 114, C, Buttons), 3, true, G::None, tone));
    t.push_back(With(Bmp(690, 24, 8, C, Glyphs, Key::White), 2, false, G::ArrowUp, Tone::Accent));
    t.push_back(With(Bmp(689, 24, 8, C, Glyphs, Key::White), 2, false, G::ArrowDown, Tone::Accent));
    // The order window: the prices' rise and fall arrows (459/460, and
    // 681/680 under the swapped colour mode) and the stop section's
    // expand/collapse button per theme (691/692 expanded, 693/694 collapsed;
    // dark/light), three 22-pixel frames stacked.
    // Tone::Down inks green and Tone::Up red, as the rise colours of the two modes.
    for (auto [id, glyph, tone] : {std::tuple{459, G::ArrowUp, Tone::Down}, std::tuple{460, G::ArrowDown, Tone::Up},
                                   std::tuple{681, G::ArrowUp, Tone::Up}, std::tuple{680, G::ArrowDown, Tone::Down}})
        t.push_back(With(Png(id, 9, 12, C, Glyphs), 1, true, glyph, tone));
    for (auto [id, skin, glyph] : {std::tuple{691, D, G::ArrowUp}, std::tuple{692, L, G::ArrowUp},
                                   std::tuple{693, D, G::ArrowDown}, std::tuple{694, L, G::ArrowDown}}) {
        ImageSpec s = With(Png(id, 25, 66, skin, Buttons), 3, true, glyph, Tone::Accent);
        s.looks = {0, 1, 3};
        t.push_back(s);
    }
    for (auto [id, glyph, ink] : {std::tuple{5644, G::TickUp, 0xD73232}, std::tuple{588, G::TickUp, 0x43B431},
                                  std::tuple{709, G::TickUp, 0xE04848}, std::tuple{707, G::TickUp, 0x3CC86C},
                                  std::tuple{5646, G::TickDown, 0x43B431}, std::tuple{587, G::TickDown, 0xD73232},
                                  std::tuple{710, G::TickDown, 0x3CC86C}, std::tuple{708, G::TickDown, 0xE04848}}) {
        ImageSpec s = With(Png(id, 13, 20, C, Glyphs), 1, true, glyph);
        s.ink = QColor::fromRgb(QRgb(ink));
        t.push_back(s);
    }
    return t;
}

}  // namespace

const std::vector<ImageSpec>& ImageTable()
{
    static const std::vector<ImageSpec> table = BuildTable();
    return table;
}

}  // namespace images
