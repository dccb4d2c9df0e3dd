/*
 * Keeps a menu as a tree of items and turns it into Qt menus on demand. Edits work on the tree
 * alone, by position in one menu or by command id through the sub-menus. To show it, FillQMenu,
 * FillMenuBar and Track each clone the tree and build actions from the clone; AddPopupAction fills
 * a sub-menu through FillActions when it first opens, and ApplyState asks the owner's query for
 * fresh states. A choice travels back as the id stored in the action's data, posted to the owner
 * or returned by Track.
 */
#include "ui/controls/popup_menu.h"

#include "platform/window_message.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// One hook shared by Track and SetTrackHookForTesting, made on first use, so it does not depend on
// the start-up order of statics.
CPopupMenu::TrackHook& PopupTrackHook()
{
    static CPopupMenu::TrackHook hook;
    return hook;
}

// The Qt menus are made from a snapshot of the model that they keep alive,
// so a later edit of the model never reaches a menu still on screen; a
// sub-menu's actions are made when it first opens.
using MenuSnapshot = std::shared_ptr<const CPopupMenu>;

// Declared ahead because it and AddPopupAction call each other, one level of the tree per call.
void FillActions(const CPopupMenu& model, const MenuSnapshot& keep, QWidget* menu,
                 const CPopupMenu::StateQuery& state);

QString ShownText(const CPopupMenu::Item& item) { return item.isName ? MenuTextOfName(item.text) : item.text; }

void ApplyState(QMenu* qmenu, const CPopupMenu::StateQuery& state)
{
    // Without a query the actions keep the model's values that FillActions gave them.
    if (!state)
        return;
    for (QAction* action : qmenu->actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!ok || action->menu() || action->isSeparator())
            continue;
        // Starts from the model's values stored on the action, not from what it shows now, so an
        // earlier answer of the query, or Qt's own toggling of a checkable action on a click, does
        // not carry over to the next opening.
        bool enabled = action->property("modelEnabled").toBool();
        bool checked = action->property("modelChecked").toBool();
        state(id, enabled, checked);
        action->setEnabled(enabled);
        // Made checkable before the check is set, as Qt shows a check only on a checkable action.
        // Once checkable it stays so, and an unchecked answer then merely clears the mark.
        action->setCheckable(checked || action->isCheckable());
        action->setChecked(checked);
    }
}

void AddPopupAction(const CPopupMenu::Item& item, const MenuSnapshot& keep, QWidget* parentMenu,
                    const CPopupMenu::StateQuery& state)
{
    auto* sub = new QMenu(ShownText(item), parentMenu);
    sub->setEnabled(item.enabled);
    // This bare pointer points into the snapshot. The connection below captures keep as well, so
    // the model lives as long as the sub-menu that may still have to be filled from it.
    const CPopupMenu* model = item.sub.get();
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, model, keep, state] {
        // The filling happens once, on the first opening, or the actions would double with each
        // one. The states are asked again every time.
        if (!sub->property("filled").toBool()) {
            sub->setProperty("filled", true);
            FillActions(*model, keep, sub, state);
        }
        ApplyState(sub, state);
    });
    parentMenu->addAction(sub->menuAction());
}

void FillActions(const CPopupMenu& model, const MenuSnapshot& keep, QWidget* menu,
                 const CPopupMenu::StateQuery& state)
{
    // The model passed in must be the snapshot or a menu inside it, since AddPopupAction keeps
    // pointers to its sub-menus.
    for (int i = 0; i < model.ItemCount(); ++i) {
        const CPopupMenu::Item& item = *model.ItemAt(i);
        if (item.kind == CPopupMenu::Item::Separator) {
            auto* sep = new QAction(menu);
            sep->setSeparator(true);
            menu->addAction(sep);
            continue;
        }
        if (item.kind == CPopupMenu::Item::Popup) {
            AddPopupAction(item, keep, menu, state);
            continue;
        }
        auto* action = new QAction(ShownText(item), menu);
        // ApplyState, ConnectTrigger and Track read the id back from here. Separators carry no
        // data, which is how ApplyState and the posting tell them from commands.
        action->setData(item.id);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
        action->setProperty("modelEnabled", item.enabled);
        if (!item.bitmap.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(item.bitmap)));
        action->setProperty("modelChecked", item.checked);
        menu->addAction(action);
    }
}

// The context of a fill's connections to its menu. The menu outlives its
// fills (the frame's bar is refilled on every active-window change): the
// last fill's connections go, or each choice would be posted once per fill.
QObject* FreshBinding(QWidget* menu)
{
    static const QString kName = QStringLiteral("popupMenuBinding");
    for (QObject* old : menu->findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly)) {
        // Cut at once, because deleteLater leaves the old object alive until the event loop runs
        // and a choice made before then would still be posted through it. Its name is cleared so
        // that another refill in the meantime does not find it again.
        QObject::disconnect(menu, nullptr, old, nullptr);
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto* binding = new QObject(menu);
    binding->setObjectName(kName);
    return binding;
}

void ConnectTrigger(QWidget* menu, QObject* binding, QObject* owner)
{
    // The guarded pointer turns a choice into nothing when the owner is gone by then. Id 0 is not
    // posted either, as it stands for no command.
    auto post = [owner = QPointer<QObject>(owner)](QAction* action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && id != 0 && owner)
            platform::PostWindowMessage(owner, CPopupMenu::kWmCommand, platform::WPARAM(id));
    };
    // Qt passes a choice in a sub-menu up to the menu or bar it hangs from, so this one connection
    // at the top serves the whole tree. Connecting the sub-menus too would post a choice more than
    // once.
    if (auto* m = qobject_cast<QMenu*>(menu))
        QObject::connect(m, &QMenu::triggered, binding, post);
    else if (auto* b = qobject_cast<QMenuBar*>(menu))
        QObject::connect(b, &QMenuBar::triggered, binding, post);
}

}  // namespace

QString MenuTextOfName(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    // A name such as "A&B" followed by a tab and "C" comes out as "A&&B C", which Qt shows with a
    // single "&".
    for (const QChar c : name) {
        if (c == QLatin1Char('&'))
            shown += QStringLiteral("&&");
        else if (c.category() == QChar::Other_Control)
            shown += QLatin1Char(' ');
        else
            shown += c;
    }
    return shown;
}

std::unique_ptr<CPopupMenu> CPopupMenu::Clone() const
{
    auto copy = std::make_unique<CPopupMenu>();
    for (const Item& item : m_items) {
        // An item owns its sub-menu and so cannot be copied whole. A field added to Item must be
        // added here too, or it is lost in what is shown, because the Qt menus are built from a
        // clone.
        Item c;
        c.kind = item.kind;
        c.id = item.id;
        c.text = item.text;
        c.isName = item.isName;
        c.checked = item.checked;
        c.enabled = item.enabled;
        c.data = item.data;
        c.bitmap = item.bitmap;
        if (item.sub)
            c.sub = item.sub->Clone();
        copy->m_items.push_back(std::move(c));
    }
    return copy;
}

std::unique_ptr<CPopupMenu> CPopupMenu::FromLangItems(const std::vector<LangMenuItem>& items)
{
    auto menu = std::make_unique<CPopupMenu>();
    for (const LangMenuItem& item : items) {
        switch (item.kind) {
        case LangMenuItem::Command: menu->AppendItem(item.commandId, item.text); break;
        case LangMenuItem::Separator: menu->AppendSeparator(); break;
        // The children are converted first and then handed over; a popup without children becomes
        // an empty sub-menu.
        case LangMenuItem::Popup: menu->AppendPopup(item.text, FromLangItems(item.children)); break;
        }
    }
    return menu;
}

std::unique_ptr<CPopupMenu> CPopupMenu::FromLangMenu(const LangMenu& menu) { return FromLangItems(menu.items); }

const CPopupMenu::Item* CPopupMenu::ItemAt(int pos) const
{
    // The item pointer holds only until items are next added to or removed from this menu, as the
    // vector may move them. A sub-menu's own address survives such moves.
    return pos >= 0 && pos < ItemCount() ? &m_items[size_t(pos)] : nullptr;
}

CPopupMenu::Item* CPopupMenu::ItemAt(int pos)
{
    return pos >= 0 && pos < ItemCount() ? &m_items[size_t(pos)] : nullptr;
}

void CPopupMenu::AppendItem(int id, const QString& text, intptr_t data)
{
    Item item;
    item.id = id;
    item.text = text;
    item.data = data;
    m_items.push_back(std::move(item));
}

void CPopupMenu::AppendItem(int id, const Name& name, intptr_t data)
{
    AppendItem(id, name.text, data);
    // The other overload has just appended the item, so the last one is the one to mark.
    m_items.back().isName = true;
}

void CPopupMenu::AppendSeparator()
{
    Item item;
    item.kind = Item::Separator;
    m_items.push_back(std::move(item));
}

CPopupMenu* CPopupMenu::AppendPopup(const QString& text, std::unique_ptr<CPopupMenu> sub)
{
    return InsertPopup(ItemCount(), text, std::move(sub));
}

CPopupMenu* CPopupMenu::AppendPopup(const Name& name, std::unique_ptr<CPopupMenu> sub)
{
    return InsertPopup(ItemCount(), name, std::move(sub));
}

bool CPopupMenu::InsertItem(int pos, int id, const QString& text)
{
    if (pos < 0)
        return false;
    Item item;
    item.id = id;
    item.text = text;
    // A position past the end is cut to the count: 9 in a menu of 3 items inserts at 3.
    m_items.insert(m_items.begin() + std::min(pos, ItemCount()), std::move(item));
    return true;
}

CPopupMenu* CPopupMenu::InsertPopup(int pos, const QString& text, std::unique_ptr<CPopupMenu> sub)
{
    if (pos < 0)
        return nullptr;
    Item item;
    item.kind = Item::Popup;
    item.text = text;
    // A null sub is replaced by an empty menu, so a Popup item has a sub-menu. RemoveCommand and
    // FindCommand follow that pointer without a test.
    item.sub = sub ? std::move(sub) : std::make_unique<CPopupMenu>();
    // Taken before the item is moved into the vector; the sub-menu itself stays where it is, so
    // the returned pointer remains good.
    CPopupMenu* raw = item.sub.get();
    m_items.insert(m_items.begin() + std::min(pos, ItemCount()), std::move(item));
    return raw;
}

CPopupMenu* CPopupMenu::InsertPopup(int pos, const Name& name, std::unique_ptr<CPopupMenu> sub)
{
    CPopupMenu* raw = InsertPopup(pos, name.text, std::move(sub));
    // The insert has raised the count by one, hence the - 1. With 3 items and pos 9 the popup went
    // to 3, the count is 4, and min(9, 3) finds it again.
    if (raw)
        m_items[size_t(std::min(pos, ItemCount() - 1))].isName = true;
    return raw;
}

bool CPopupMenu::RemoveAt(int pos)
{
    if (!ItemAt(pos))
        return false;
    m_items.erase(m_items.begin() + pos);
    return true;
}

std::unique_ptr<CPopupMenu> CPopupMenu::DetachAt(int pos)
{
    Item* item = ItemAt(pos);
    if (!item || item->kind != Item::Popup)
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the sub-menu along with its item.
    std::unique_ptr<CPopupMenu> sub = std::move(item->sub);
    m_items.erase(m_items.begin() + pos);
    return sub;
}

int CPopupMenu::RemoveCommand(int id)
{
    int removed = 0;
    // Runs from the end so that an erase does not shift the positions still to be visited. A
    // sub-menu left empty by this stays in place, as do separators around a removed command.
    for (int i = ItemCount() - 1; i >= 0; --i) {
        Item& item = m_items[size_t(i)];
        if (item.kind == Item::Popup) {
            removed += item.sub->RemoveCommand(id);
        } else if (item.kind == Item::Command && item.id == id) {
            m_items.erase(m_items.begin() + i);
            ++removed;
        }
    }
    return removed;
}

CPopupMenu* CPopupMenu::ReplaceWithPopup(int pos, const QString& text, std::unique_ptr<CPopupMenu> sub)
{
    Item* item = ItemAt(pos);
    if (!item)
        return nullptr;
    // Works on any kind of item. The data and bitmap of the old item are kept; the rest is set
    // anew, and a sub-menu it had is destroyed, so pointers to that one end here.
    item->kind = Item::Popup;
    item->id = 0;
    item->text = text;
    item->isName = false;
    item->checked = false;
    item->enabled = true;
    item->sub = sub ? std::move(sub) : std::make_unique<CPopupMenu>();
    return item->sub.get();
}

CPopupMenu* CPopupMenu::SubMenu(int pos) const
{
    const Item* item = ItemAt(pos);
    return item && item->kind == Item::Popup ? item->sub.get() : nullptr;
}

int CPopupMenu::CommandAt(int pos) const
{
    const Item* item = ItemAt(pos);
    return item && item->kind == Item::Command ? item->id : 0;
}

QString CPopupMenu::TextAt(int pos) const
{
    const Item* item = ItemAt(pos);
    return item ? item->text : QString();
}

bool CPopupMenu::SetTextAt(int pos, const QString& text)
{
    Item* item = ItemAt(pos);
    if (!item || item->kind == Item::Separator)
        return false;
    item->text = text;
    // The new text is an ordinary one, so an "&" in it marks a mnemonic again even if the old text
    // was a name.
    item->isName = false;
    return true;
}

bool CPopupMenu::SetCommandAt(int pos, int id)
{
    Item* item = ItemAt(pos);
    if (!item)
        return false;
    // Turns a popup or separator into a command and deletes a sub-menu it had. Text, check and
    // enabled state stay, so a former separator is a command with an empty text until SetTextAt.
    item->kind = Item::Command;
    item->id = id;
    item->sub.reset();
    return true;
}

bool CPopupMenu::CheckAt(int pos, bool on)
{
    Item* item = ItemAt(pos);
    if (!item || item->kind == Item::Separator)
        return false;
    // On a popup the flag is stored but not shown, since AddPopupAction reads only the text and
    // the enabled state.
    item->checked = on;
    return true;
}

bool CPopupMenu::EnableAt(int pos, bool on)
{
    Item* item = ItemAt(pos);
    if (!item || item->kind == Item::Separator)
        return false;
    item->enabled = on;
    return true;
}

bool CPopupMenu::IsCheckedAt(int pos) const
{
    const Item* item = ItemAt(pos);
    return item && item->checked;
}

bool CPopupMenu::IsEnabledAt(int pos) const
{
    const Item* item = ItemAt(pos);
    return item && item->enabled;
}

CPopupMenu::Found CPopupMenu::FindCommand(int id) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        const Item& item = m_items[size_t(i)];
        if (item.kind == Item::Command && item.id == id)
            return {const_cast<CPopupMenu*>(this), i};
        if (item.kind == Item::Popup)
            if (Found f = item.sub->FindCommand(id))
                return f;
    }
    return {};
}

bool CPopupMenu::CheckCommand(int id, bool on)
{
    bool any = false;
    // Walks the whole tree without stopping at the first hit, as the same id may stand in several
    // sub-menus and all must agree.
    ForEachItem([&](Item& item) {
        if (item.kind == Item::Command && item.id == id) {
            item.checked = on;
            any = true;
        }
    });
    return any;
}

bool CPopupMenu::EnableCommand(int id, bool on)
{
    bool any = false;
    ForEachItem([&](Item& item) {
        if (item.kind == Item::Command && item.id == id) {
            item.enabled = on;
            any = true;
        }
    });
    return any;
}

bool CPopupMenu::SetCommandText(int id, const QString& text)
{
    // Changes only the first item that FindCommand meets, unlike CheckCommand and EnableCommand,
    // which reach every item of the id.
    const Found f = FindCommand(id);
    return f && f.menu->SetTextAt(f.pos, text);
}

bool CPopupMenu::SetCommandData(int id, intptr_t data)
{
    const Found f = FindCommand(id);
    if (!f)
        return false;
    f.menu->ItemAt(f.pos)->data = data;
    return true;
}

bool CPopupMenu::SetCommandBitmap(int id, const QImage& bitmap)
{
    const Found f = FindCommand(id);
    if (!f)
        return false;
    f.menu->ItemAt(f.pos)->bitmap = bitmap;
    return true;
}

intptr_t CPopupMenu::CommandData(int id) const
{
    const Found f = FindCommand(id);
    // 0 means either no such command or a stored 0; HasCommand tells them apart.
    return f ? f.menu->ItemAt(f.pos)->data : 0;
}

bool CPopupMenu::IsCommandChecked(int id) const
{
    const Found f = FindCommand(id);
    return f && f.menu->IsCheckedAt(f.pos);
}

bool CPopupMenu::IsCommandEnabled(int id) const
{
    const Found f = FindCommand(id);
    return f && f.menu->IsEnabledAt(f.pos);
}

void CPopupMenu::ForEachItem(const std::function<void(Item&)>& fn)
{
    for (Item& item : m_items) {
        // The item is passed before its sub-menu is entered, so a change made to it decides where
        // the walk goes next. The function must not add or remove items in the menu being walked,
        // which would break this loop.
        fn(item);
        if (item.kind == Item::Popup && item.sub)
            item.sub->ForEachItem(fn);
    }
}

int CPopupMenu::TotalItemCount() const
{
    // Popups and separators count too: a command and a popup holding two commands make 2 + 2 = 4.
    int n = ItemCount();
    for (const Item& item : m_items)
        if (item.sub)
            n += item.sub->TotalItemCount();
    return n;
}

void CPopupMenu::FillQMenu(QMenu* menu, QObject* owner, const StateQuery& state) const
{
    menu->clear();
    // The connections of the sub-menus hold this snapshot after the return. Without sub-menus it
    // is freed here, which does no harm as the actions have their own copies of text, id and
    // states.
    MenuSnapshot keep(Clone());
    FillActions(*keep, keep, menu, state);
    QObject* binding = FreshBinding(menu);
    // Serves the top level only; each sub-menu asks for its states in its own connection.
    QObject::connect(menu, &QMenu::aboutToShow, binding, [menu, state] { ApplyState(menu, state); });
    ConnectTrigger(menu, binding, owner);
}

void CPopupMenu::FillMenuBar(QMenuBar* bar, QObject* owner, const StateQuery& state) const
{
    // The bar owns the popups of its previous fill, and clearing it drops
    // only their actions: each refill (every active-window change) would
    // keep a whole menu tree more. Later, as one may be showing.
    const QList<QAction*> previous = bar->actions();
    bar->clear();
    for (QAction* action : previous)
        if (QMenu* popup = action->menu<QMenu*>(); popup && popup->parent() == bar)
            popup->deleteLater();
    MenuSnapshot keep(Clone());
    for (const Item& item : keep->m_items) {
        if (item.kind == Item::Popup) {
            AddPopupAction(item, keep, bar, state);
        } else if (item.kind == Item::Command) {
            auto* action = new QAction(ShownText(item), bar);
            // A command directly on the bar shows the model's enabled state and is not put to the
            // query, which runs when a popup opens. Separators are not carried over to the bar.
            action->setData(item.id);
            action->setEnabled(item.enabled);
            bar->addAction(action);
        }
    }
    ConnectTrigger(bar, FreshBinding(bar), owner);
}

int CPopupMenu::Track(const QPoint& globalPos, QObject* owner, bool returnCommand, const StateQuery& state) const
{
    int id = 0;
    if (PopupTrackHook()) {
        // The hook's id goes through the same posting rule below as a real choice.
        id = PopupTrackHook()(*this);
    } else {
        QMenu menu;
        MenuSnapshot keep(Clone());
        FillActions(*keep, keep, &menu, state);
        // Asked directly because no aboutToShow connection is made for this short-lived menu.
        // ConnectTrigger is left out as well, since the post below would then be a second one.
        ApplyState(&menu, state);
        // Blocks until the menu closes and gives null when it is dismissed. The id is read inside
        // this block because the action dies with the menu.
        if (QAction* chosen = menu.exec(globalPos))
            id = chosen->data().toInt();
    }
    if (id != 0 && !returnCommand && owner)
        platform::PostWindowMessage(owner, kWmCommand, platform::WPARAM(id));
    return id;
}

void CPopupMenu::SetTrackHookForTesting(TrackHook hook) { PopupTrackHook() = std::move(hook); }
