#pragma once
// The formula manager: the indicator formulas by category, all, favourites
// or the user's own, with new, edit, delete, favourite marking, import and
// export. The opener's title picks the mode: the full manager, add
// favourites (OK marks and the dialog stays) or remove favourites (delete
// un-marks). Every change is made in the formula list at once and posts
// the formulas-changed notice, so Cancel undoes nothing.
// UI thread only, modal.

#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>

class CFormularContent;
class CKlineTreeCtl;
class CTabCtlBarEx;
class QPlainTextEdit;
class QTreeWidgetItem;

class CKlineIndicatorsManage : public platform::MessageWindow<QDialog> {
public:
    enum Mode { kFull, kAddFavourites, kRemoveFavourites };
    // Title texts: the full manager's of the text library, the others module texts.
    static constexpr int kTextResFullTitle = 63513;
    static constexpr int kTextAddTitle = 4151, kTextRemoveTitle = 4154;
    // Tabs: categories, all, favourites, own.
    static constexpr int kTextTabFirst = 4048;
    static constexpr int kTextOk = 4046, kTextAddOk = 4152, kTextCancel = 4153, kTextMark = 4055;
    static constexpr int kTextUnmark = 4748, kTextEdit = 4053, kTextNew = 4052, kTextDelete = 4054;
    static constexpr int kTextRemove = 4036, kTextImport = 4057, kTextExport = 4056;
    static constexpr int kTextLastFavourites = 4719, kTextNoFormula = 4720, kTextAlreadyFavourite = 4721;
    static constexpr int kTextCategorySelected = 4722;

    static constexpr uint32_t kTabMessage = platform::WM_USER + 100;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    // Button b posts kOkMessage + b.
    enum Button { kOk, kCancel, kFavourite, kEdit, kNew, kDelete, kImport, kExport, kButtonCount };
    static constexpr std::array<int, kButtonCount> kButtonIds = {1, 2, 4, 1126, 999, 1127, 3, 879};

    // An empty title is the full manager's.
    explicit CKlineIndicatorsManage(const QString& title = QString(), QWidget* parent = nullptr);

    // The view the manager shows (the tree's views); the formula editor
    // reads it. 0 at every opening.
    static int CurrentView();
    static Mode ModeOfTitle(const QString& title);

    Mode GetMode() const { return m_nMode; }
    CKlineTreeCtl* Tree() const { return m_pTree; }
    CTabCtlBarEx* Tabs() const { return m_pTabs; }
    QPlainTextEdit* Explanation() const { return m_pExplanation; }
    CPngButtonEx& ButtonAt(Button b) { return m_buttons[b]; }

    // The handlers, as the buttons and the tab bar call them.
    void OnOK();
    void OnToggleFavourite();
    void OnEdit();
    void OnNew();
    void OnDelete();
    void OnImport();
    void OnExport();
    void OnTabChanged(int tab);
    void OnSelectionChanged();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void AddFavourite();
    void UnmarkFavourite();
    // The favourite rule: false (and message 4719) when un-marking this
    // formula would leave fewer than four favourite sub-chart formulas.
    bool MayUnmark(const CFormularContent& formula);
    QTreeWidgetItem* SelectedItem() const;
    CFormularContent* SelectedFormula() const;
    void SelectFirst();
    void EnableSelectionButtons(bool enable);

    Mode m_nMode = kFull;
    CTabCtlBarEx* m_pTabs = nullptr;           // 1226
    CKlineTreeCtl* m_pTree = nullptr;          // 1001
    QPlainTextEdit* m_pExplanation = nullptr;  // 994
    std::array<CPngButtonEx, kButtonCount> m_buttons;
    QFont m_font;  // "宋体" 13
    bool m_bSuspendSelection = false;
};
