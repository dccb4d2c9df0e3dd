#pragma once
// The favourites block manager. Creating, renaming and deleting a block act
// on the favourites store at once (its notice 15 refills the block list);
// the products of each block and their order are edited in a working copy
// that only the confirm button writes back and saves. Codes the dictionary
// does not know stay in the working copy, hidden, in their place. Enter in
// the search edit adds, elsewhere it does nothing; Escape cancels.
// UI thread only, modal.

#include "data/market_stores.h"
#include "platform/window_message.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CCustomListCtrl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CEditBlockStock : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kBlockComboId = 2060, kNewId = 2057, kDeleteId = 2058, kRenameId = 1229;
    static constexpr int kChosenId = 1014, kAvailableId = 988, kCategoryId = 993, kSearchId = 1001;
    static constexpr int kAddId = 981, kRemoveId = 978, kRemoveAllId = 1009;
    static constexpr int kTopId = 1013, kUpId = 1010, kDownId = 1011, kBottomId = 1012;
    static constexpr int kConfirmId = 2065, kCancelId = 2066;

    struct Entry {
        int32_t code = 0;
        bool shown = false;  // the dictionary knows it: it has a row
        SymbolInfo info;
    };
    using EntryList = std::vector<Entry>;

    explicit CEditBlockStock(QWidget* parent = nullptr);
    ~CEditBlockStock() override;

    // The stored name of the selected block (by position in the store's
    // list); empty without a selection.
    QString GetSelectedBlockName() const;

    void OnNewBlock();
    void OnDeleteBlock();
    void OnRenameBlock();
    void OnAddProducts();
    void OnRemoveProducts();
    void OnRemoveAll();
    void OnMoveUp();
    void OnMoveDown();
    void OnMoveToTop();
    void OnMoveToBottom();
    // False (dialog open, nothing written) when a block has no working copy.
    bool OnConfirm();

    QComboBox* m_pBlocks = nullptr;
    QComboBox* m_pCategories = nullptr;
    QLineEdit* m_pSearch = nullptr;
    CCustomListCtrl* m_pChosen = nullptr;
    CCustomListCtrl* m_pAvailable = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pRename = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pRemoveAll = nullptr;
    QPushButton* m_pTop = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QPushButton* m_pBottom = nullptr;
    QPushButton* m_pConfirm = nullptr;
    QPushButton* m_pCancel = nullptr;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillBlockList();
    void OnBlockSelected();
    void ApplyEnablingRule();
    void FillChosenList();
    void FillAvailableFromCategory();
    void OnCategorySelected(int index);
    void OnSearchChanged(const QString& text);
    EntryList* SelectedList();
    int FirstSelectedChosenRow() const;
    void MoveRow(int from, int to);
    void SelectChosenRow(int row);
    EntryList ReadStoredBlock(const QString& block) const;
    void AddWorkingList(const QString& block);

    std::map<QString, EntryList> m_working;
    // The codes each copy was made from: a block the user left alone is not
    // written back over what reached the store since (held products).
    std::map<QString, std::vector<int32_t>> m_opened;
    std::vector<uint32_t> m_categoryKeys;  // the category combo's sectors
    int m_nCategory = 0;
    int m_nRestoreSelection = 0;
};
