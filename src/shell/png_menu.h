#pragma once
// CPngMenu: a pop-up menu whose items the program draws: a light flat look
// with a grey icon column, an optional PNG icon per item and a 20-pixel
// text (the tray menu's). Items go in by position only, as records that
// the drawing reads; sub-menus are copied as CPngMenus too. UI thread only.
#include <QImage>
#include <QMenu>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class CPngMenu;

struct tagPNGMENUITEM {
    enum Kind { Command = 0, Separator = 1, Popup = 2 };
    QString text;
    int id = 0;       // 0 for a separator
    QImage icon;      // set by the menu's user; none draws no icon
    int kind = Command;
    int enabled = 1;  // cleared the first time the item is drawn disabled
    CPngMenu* submenu = nullptr;
};

class CPngMenu : public QMenu {
    Q_OBJECT
public:
    // The menu flags AppendItem understands.
    static constexpr uint32_t MF_GRAYED = 0x1;
    static constexpr uint32_t MF_DISABLED = 0x2;
    static constexpr uint32_t MF_POPUP = 0x10;
    static constexpr uint32_t MF_BYPOSITION = 0x400;
    static constexpr uint32_t MF_SEPARATOR = 0x800;
    static constexpr int kSeparatorWidth = 16;
    static constexpr int kSeparatorHeight = 2;
    static constexpr int kTextLeft = 46;

    explicit CPngMenu(QWidget* parent = nullptr);
    ~CPngMenu() override;

    // Inserts at position (past the end or negative: at the end). Without
    // MF_BYPOSITION nothing is done and false returned. A popup copies
    // source (required) into a new CPngMenu.
    bool AppendItem(int position, uint32_t flags, int id, const QString& text, const QMenu* source = nullptr);
    // Empties this menu, then copies source; whether every item was copied.
    bool LoadMenu(const QMenu* source);
    // Appends source's items in order (separators, sub-menus, commands with
    // their enabled state); stops at the first failure.
    bool LoadFromMenu(const QMenu* source);
    // Empties the records and the menu.
    void DestroyItems();

    // The size of every item but the separators (the owner's choice).
    void SetItemSize(const QSize& size) { m_itemSize = size; }
    QSize ItemSize() const { return m_itemSize; }

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    tagPNGMENUITEM* Item(int position) const;
    // The record of an action of this menu; null for a foreign one.
    tagPNGMENUITEM* ItemOf(const QAction* action) const;
    // The size an item measures: separators 16 x 2 whatever was proposed,
    // other items the owner's size, wider where their text needs it.
    QSize MeasureItem(const tagPNGMENUITEM& item) const;
    // The command of a chosen action (0 when none).
    static int CommandOf(const QAction* action);

    // The item font: 20 pixels, "微软雅黑" through the face table.
    const QFont& ItemFont() const { return m_font; }

private:
    std::vector<tagPNGMENUITEM*> m_items;
    QSize m_itemSize{120, 36};
    QFont m_font;
};
