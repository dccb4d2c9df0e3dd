#pragma once
// CDlgMiniProduct: the modal chooser of the favourites block's products.
// Left, the tradable products of one classification chosen by a tab (the
// tabs come from [SELECTBLOCK] of ziver.ini); right, the chosen products,
// at most 20. The arrow buttons and double clicks move products between the
// lists; OK rewrites the favourites block in the right list's order and
// saves it, Cancel writes nothing. Opened by the mini-mode window and the
// quote list. UI thread only.
#include "shell/ok_cancel_dialog.h"

#include <QFont>

#include <cstdint>
#include <vector>

class CGridCtrl;
class CTabCtlBarEx;
struct ProductTradeStatus;

// Whether a [SELECTBLOCK] block id becomes a tab for this product type:
// tradable means its classification has at least one tradable code.
bool AcceptChooserBlock(int productType, int32_t blockId, bool tradable);

class CDlgMiniProduct : public COkCancelSkinDialog {
public:
    static constexpr int kTemplateId = 633;
    static constexpr int kTabId = 4080, kAllGridId = 4081, kChosenGridId = 4082, kAddId = 981, kRemoveId = 978;
    static constexpr uint32_t kTabMessage = platform::WM_USER + 100, kAddMessage = platform::WM_USER + 113,
                              kRemoveMessage = platform::WM_USER + 114;
    static constexpr int kMaxChosen = 20;
    static constexpr int kMaxPositions = 100;
    static constexpr int kWidth = 468, kHeight = 372;

    explicit CDlgMiniProduct(QWidget* parent);
    ~CDlgMiniProduct() override;

    void OnTabChanged();
    void ReloadAllProducts();
    void LoadChosenProducts();
    // False for a code the right list holds already or a full right list.
    bool AddChosenProduct(int32_t code);
    bool RemoveChosenProduct(int32_t code);
    void OnAddButton();
    void OnRemoveButton();
    void OnAllListDblClk(int row);
    void OnChosenListDblClk(int row);
    void OnOkButton();
    void OnCancelButton();

    const std::vector<int32_t>& TabBlockIds() const { return m_tabBlocks; }
    int CurrentTab() const { return m_nCurrentTab; }
    // The codes of a grid's product rows, top to bottom.
    std::vector<int32_t> AllCodes() const;
    std::vector<int32_t> ChosenCodes() const;
    CTabCtlBarEx* TabBar() const { return m_tabs; }
    CGridCtrl* AllGrid() const { return m_allGrid; }
    CGridCtrl* ChosenGrid() const { return m_chosenGrid; }
    CPngButtonEx& AddButton() { return m_add; }
    CPngButtonEx& RemoveButton() { return m_remove; }

    void accept() override { OnOkButton(); }
    void reject() override { OnCancelButton(); }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadTabs();
    void AddAllProductsRow(int32_t code);
    void AppendChosenRow(int32_t code, const ProductTradeStatus& status);
    // The left list's product row into the chosen list; false when it stays.
    bool MoveToChosen(int row);
    bool ChosenListFull() const;
    static std::vector<int32_t> CodesOf(const CGridCtrl* grid);
    void Layout();

    CTabCtlBarEx* m_tabs = nullptr;
    CGridCtrl* m_allGrid = nullptr;
    CGridCtrl* m_chosenGrid = nullptr;
    CPngButtonEx m_add;
    CPngButtonEx m_remove;
    QFont m_font;
    std::vector<int32_t> m_tabBlocks;  // grows with the accepted blocks
    int m_nCurrentTab = 0;
    std::vector<int32_t> m_chosen;     // mirror of the right list
};
