#pragma once
// The column chooser of the quote list: per tab of the list's strip, which
// columns of the tab's catalogue it shows and in which order. Each tab
// starts from its own key's stored column list; nothing is stored until the
// owner saves the confirmed tabs. The trade-volume column
// (id 30) is neither added nor removed, the chosen list never empties and
// no move up passes the first two rows. Enter never closes it.
// UI thread only, modal.

#include "quote/view/column_settings_dialog.h"

#include <QDialog>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

class CEditColumn : public QDialog {
public:
    static constexpr int kVolumeColumn = 30;

    // One caption of a list and the column id behind it.
    struct Column {
        int id = -1;
        QString caption;
        bool operator==(const Column&) const = default;
    };
    struct Tab {
        PageTabInfo info;
        std::vector<Column> chosen;
        std::vector<Column> available;
        std::vector<Column> stored;  // the chosen columns as the tab opened
    };

    CEditColumn(QWidget* parent, int tabIndex);

    // Replaces the tabs with a copy of the map and fills their lists.
    void SetColumns(const std::map<int, PageTabInfo>& tabs);
    // SaveChosenColumns over this dialog's tabs.
    void SaveColumns();

    const std::vector<Tab>& Tabs() const { return m_tabs; }
    int CurrentTab() const { return m_nCurrent; }

    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnTabChanged(int index);

    QTabBar* m_pTabBar = nullptr;
    QLineEdit* m_pName = nullptr;
    QListWidget* m_pChosen = nullptr;
    QListWidget* m_pAvailable = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare();
    void ShowTab(int index);
    void FillList(QListWidget* list, const std::vector<Column>& columns);
    std::vector<Column> ListColumns(const QListWidget* list) const;
    void CopyBack();
    // The selected rows of the list, taken out of it; an empty result when
    // the volume column is among them and refused is set.
    std::vector<Column> Collect(QListWidget* source, bool refuseVolume, bool* refused);
    void InsertBlock(QListWidget* list, int row, const std::vector<Column>& block);
    // The move buttons after the rows selected by mouse or key changed.
    void OnChosenSelected();
    void OnAvailableSelected();
    void SetMoveButtons(bool enabled);

    std::vector<Tab> m_tabs;
    int m_nCurrent;
    bool m_bPrepared = false;
};

// Writes the chosen columns of each changed tab into its key's column list
// (tabs may share a list: an unchanged one must not undo another).
void SaveChosenColumns(const std::vector<CEditColumn::Tab>& tabs);

// The registered column chooser: runs CEditColumn and keeps the tabs of a
// confirmed one until they are saved (the dialog itself goes with exec: its
// parent, the quote list, may go first).
class ColumnSettingsDialog : public IColumnSettingsDialog {
public:
    int RunModal(QWidget* parent, int tabIndex, std::map<int, PageTabInfo> tabs) override;
    void SaveColumns() override;

private:
    std::optional<std::vector<CEditColumn::Tab>> m_confirmed;
};
