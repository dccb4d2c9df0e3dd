/*
 * Keeps a pop-up menu as two parallel lists, Qt's actions and the program's own records, where the
 * record at an index belongs to the action at the same index. AppendItem inserts into both, ItemOf
 * goes from an action to its record by index, and DestroyItems empties both. Painting and
 * measuring run the other way: Qt asks the shared style, which casts the widget back to CPngMenu
 * and takes text, icon and size from it. Actions added to or removed from the menu by other means
 * would shift the pairing.
 */
#include "shell/png_menu.h"

#include "platform/colorref.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/log_font.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// Draws and measures the items of every CPngMenu from their records.
class PngMenuItemStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // With these metrics at zero the items fill the panel from edge to edge, leaving no border
        // of Qt's own around them.
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth: return 0;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const CPngMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !menu || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // The option carries no action, so a temporary record stands in for the real one. A popup
        // goes in as a Command, which is enough because MeasureItem only tells separators from the
        // rest.
        tagPNGMENUITEM record;
        record.kind = item->menuItemType == QStyleOptionMenuItem::Separator ? tagPNGMENUITEM::Separator
                                                                           : tagPNGMENUITEM::Command;
        record.text = item->text;
        return menu->MeasureItem(record);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelMenu && qobject_cast<const CPngMenu*>(widget)) {
            painter->fillRect(option->rect, Qt::white);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const CPngMenu*>(widget);
        const auto* opt = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuEmptyArea && menu) {
            painter->fillRect(option->rect, Qt::white);
            return;
        }
        if (element != CE_MenuItem || !menu || !opt) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The option does not name its action either, so it is found by the centre of the
        // rectangle being painted. Where no action lies there the record is null, and DrawItem
        // paints the background without text or icon.
        tagPNGMENUITEM* record = menu->ItemOf(menu->actionAt(opt->rect.center()));
        DrawItem(*painter, *menu, opt->rect, opt->state, record);
    }

    static void DrawItem(QPainter& p, const CPngMenu& menu, const QRect& r, QStyle::State state,
                         tagPNGMENUITEM* record)
    {
        const bool disabled = !(state & State_Enabled);
        if (record && disabled)
            record->enabled = 0;
        const bool enabled = !disabled && (!record || record->enabled);
        const QColor selectedFill = platform::ToQColor(RGB(0xDA, 0xE7, 0xEF));
        const QColor grey = platform::ToQColor(RGB(0xE6, 0xE6, 0xE6));
        const bool selected = enabled && (state & State_Selected);
        p.save();
        p.fillRect(r, selected ? selectedFill : QColor(Qt::white));
        if (selected) {
            p.setPen(selectedFill);
            // A one-pixel outline reaches one pixel beyond the given rectangle at the right and
            // bottom, hence the shrinking by one.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        // The frame lines at both edges.
        p.fillRect(QRect(r.left() + 1, r.top(), 3, r.height()), grey);
        p.fillRect(QRect(r.right() + 1, r.top(), 3, r.height()), grey);
        if (enabled && !selected) {
            // The icon column and the one-pixel divider belong to enabled, unselected items only.
            // For an item 120 wide starting at x 0, the column covers 0 to 35 and the divider runs
            // from 48 to 114.
            p.fillRect(QRect(r.left(), r.top(), 36, r.height()), grey);
            p.fillRect(QRect(QPoint(r.left() + 48, r.bottom()), QPoint(r.right() - 5, r.bottom())), grey);
        }
        if (record && !record->text.isEmpty()) {
            p.setFont(menu.ItemFont());
            p.setPen(platform::ToQColor(enabled ? RGB(0x33, 0x33, 0x33) : RGB(0x80, 0x80, 0x80)));
            const QFontMetrics metrics(menu.ItemFont());
            // drawText takes the baseline, so adding the ascent puts the top of the text 6 pixels
            // below the item's top, whatever the item's height.
            p.drawText(QPoint(r.left() + CPngMenu::kTextLeft, r.top() + 6 + metrics.ascent()), record->text);
        }
        // The icon is centred vertically and not scaled: one 16 high in an item 36 high starts 10
        // pixels down.
        if (record && !record->icon.isNull())
            p.drawImage(QPoint(r.left() + 10, r.top() + (r.height() - record->icon.height()) / 2), record->icon);
        p.restore();
    }
};

QStyle* SharedPngMenuStyle()
{
    // A widget does not own the style set on it, so the application does. The QPointer turns null
    // when the application deletes the style, and a later call then builds a new one instead of
    // returning a dangling pointer.
    static QPointer<PngMenuItemStyle> style;
    if (!style) {
        style = new PngMenuItemStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

CPngMenu::CPngMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("pngMenu"));
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), -20, 400, 134));
    // Fixes the size at 20 pixels whatever the conversion gave. MeasureItem and DrawItem both use
    // this font, so measured and painted widths agree.
    m_font.setPixelSize(20);
    setStyle(SharedPngMenuStyle());
}

// The sub-menus are also children of this menu. Deleting them here, ahead of QMenu's destructor,
// takes them off the child list, so they are not deleted twice.
CPngMenu::~CPngMenu() { DestroyItems(); }

bool CPngMenu::AppendItem(int position, uint32_t flags, int id, const QString& text, const QMenu* source)
{
    if (!(flags & MF_BYPOSITION))
        return false;
    const QList<QAction*> current = actions();
    // With three actions, -1 and 7 both become 3, before is then null and insertAction appends.
    // Position 1 puts the new item in front of the present second one.
    if (position < 0 || position > static_cast<int>(current.size()))
        position = static_cast<int>(current.size());
    QAction* before = position < current.size() ? current.at(position) : nullptr;
    auto* record = new tagPNGMENUITEM;
    QAction* action = nullptr;
    // The separator flag is tested first and wins over MF_POPUP; the id and text passed with it
    // are ignored.
    if (flags & MF_SEPARATOR) {
        record->kind = tagPNGMENUITEM::Separator;
        action = new QAction(this);
        action->setSeparator(true);
    } else if (flags & MF_POPUP) {
        if (!source) {
            delete record;
            return false;
        }
        auto* submenu = new CPngMenu(this);
        // The size is handed down before loading so that deeper levels inherit it too. A later
        // SetItemSize on this menu does not reach sub-menus already made.
        submenu->SetItemSize(m_itemSize);
        // Copies the sub-menu recursively. Nothing has been inserted yet, so on failure deleting
        // the two new objects leaves this menu as it was.
        if (!submenu->LoadFromMenu(source)) {
            delete submenu;
            delete record;
            return false;
        }
        submenu->setTitle(text);
        record->kind = tagPNGMENUITEM::Popup;
        record->text = text;
        record->id = id;
        record->submenu = submenu;
        // This action belongs to the sub-menu and gets no data, so CommandOf answers 0 for it; the
        // id is kept in the record alone.
        action = submenu->menuAction();
    } else {
        record->text = text;
        record->id = id;
        action = new QAction(text, this);
        action->setData(id);
    }
    if (record->kind != tagPNGMENUITEM::Separator)
        action->setText(text);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    insertAction(before, action);
    // Must use the same index as insertAction above, since ItemOf relies on equal positions in
    // both lists.
    m_items.insert(m_items.begin() + position, record);
    return true;
}

bool CPngMenu::LoadMenu(const QMenu* source)
{
    // Happens before source is checked, so a null source still leaves the menu empty and returns
    // false.
    if (!m_items.empty() || !actions().isEmpty())
        DestroyItems();
    return source && LoadFromMenu(source);
}

bool CPngMenu::LoadFromMenu(const QMenu* source)
{
    if (!source)
        return false;
    for (const QAction* action : source->actions()) {
        bool ok = false;
        const uint32_t state = action->isEnabled() ? 0 : MF_GRAYED;
        // Separators are recognised first and carry no enabled state. Popups get the id -1, and a
        // command whose data is no number gets 0.
        if (action->isSeparator())
            ok = AppendItem(-1, MF_SEPARATOR | MF_BYPOSITION, 0, QString());
        else if (const QMenu* sub = action->menu())
            ok = AppendItem(-1, state | MF_POPUP | MF_BYPOSITION, -1, action->text(), sub);
        else
            ok = AppendItem(-1, state | MF_BYPOSITION, action->data().toInt(), action->text());
        if (!ok)
            return false;
    }
    return true;
}

void CPngMenu::DestroyItems()
{
    for (tagPNGMENUITEM* record : m_items) {
        // Deleting a sub-menu destroys its own records in turn and takes its action out of this
        // menu. The final clear() then removes the remaining actions, deleting those this menu
        // owns.
        delete record->submenu;
        delete record;
    }
    m_items.clear();
    clear();
}

tagPNGMENUITEM* CPngMenu::Item(int position) const
{
    return position >= 0 && position < ItemCount() ? m_items[static_cast<size_t>(position)] : nullptr;
}

tagPNGMENUITEM* CPngMenu::ItemOf(const QAction* action) const
{
    if (!action)
        return nullptr;
    // A foreign action gives the index -1, which Item turns into null. The cast only satisfies the
    // list's element type; the action is not changed.
    const int index = static_cast<int>(actions().indexOf(const_cast<QAction*>(action)));
    return Item(index);
}

QSize CPngMenu::MeasureItem(const tagPNGMENUITEM& item) const
{
    if (item.kind == tagPNGMENUITEM::Separator)
        return QSize(kSeparatorWidth, kSeparatorHeight);
    // Wider than the owner's size when the text would be cut.
    const int textRight = kTextLeft + QFontMetrics(m_font).horizontalAdvance(item.text) + kTextLeft / 4;
    // A text 100 pixels wide needs 46 + 100 + 11 = 157 and widens a 120-pixel item to 157; one of
    // 50 needs 107 and stays at 120. The height never grows.
    return QSize(std::max(m_itemSize.width(), textRight), m_itemSize.height());
}

int CPngMenu::CommandOf(const QAction* action) { return action ? action->data().toInt() : 0; }
