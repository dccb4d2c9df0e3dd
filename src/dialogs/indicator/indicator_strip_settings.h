#pragma once
// Which formulas the indicator strip under the charts offers: in mode 0 its
// favourites (the favourite flag of every formula), in mode 1 the user's own
// formulas (the record's intraday strip flag, own formulas only). The
// dialog works on copies of the whole formula list; only OK writes the
// mode's one flag back into the records of the same name. Writing the
// formula file stays with the store. UI thread only, modal.

#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CFormularContent;
class QLabel;
class QLineEdit;
class QListWidget;

class CDlgZhibiaoSetting : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kFavouritesMode = 0, kOwnFormulasMode = 1;
    // At most this many rows not shown may be shown at once by show all.
    static constexpr int kShowAllLimit = 30;
    static constexpr int kOkId = 1, kCancelId = 2, kSearchId = 738, kShowAllId = 743, kShowSelectedId = 744,
                         kHideSelectedId = 745, kHideAllId = 746, kRestoreId = 747;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr uint32_t kSearchMessage = platform::WM_USER + 113;
    static constexpr uint32_t kShowAllMessage = platform::WM_USER + 114;
    static constexpr uint32_t kShowSelectedMessage = platform::WM_USER + 115;
    static constexpr uint32_t kHideSelectedMessage = platform::WM_USER + 116;
    static constexpr uint32_t kHideAllMessage = platform::WM_USER + 117;
    static constexpr uint32_t kRestoreMessage = platform::WM_USER + 118;
    // The text colour of the shown formulas' list.
    static constexpr COLORREF kShownTextColour = 0xFF9563;

    // mode: 0 favourites, anything else own formulas.
    explicit CDlgZhibiaoSetting(int mode, QWidget* parent = nullptr);
    ~CDlgZhibiaoSetting() override;

    int Mode() const { return m_nMode; }
    // Empties and fills both lists from the working copies.
    void FillLists();
    // "name(category)description"
    static QString RowText(const CFormularContent& formula);
    // The formula a row stands for: its text up to the first "(".
    static QString RowName(const QString& rowText);
    // The row texts of a list, top to bottom.
    static QStringList RowTexts(const QListWidget* list);
    static QStringList SelectedRowTexts(const QListWidget* list);

    void OnOK();
    void OnSearch();
    void OnShowAll();
    void OnShowSelected();
    void OnHideSelected();
    void OnHideAll();
    void OnRestore();

    QLabel* m_pNotShownLabel = nullptr;  // 740
    QLabel* m_pShownLabel = nullptr;     // 739
    QLabel* m_pSearchLabel = nullptr;    // 736
    QLineEdit* m_pSearch = nullptr;      // 737
    QListWidget* m_pNotShown = nullptr;  // 741, sorted by text
    QListWidget* m_pShown = nullptr;     // 742, in formula-list order
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;
    CPngButtonEx m_searchButton;
    CPngButtonEx m_showAll;
    CPngButtonEx m_showSelected;
    CPngButtonEx m_hideSelected;
    CPngButtonEx m_hideAll;
    CPngButtonEx m_restore;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Flag(const CFormularContent& formula) const;
    void SetFlag(CFormularContent& formula, bool on) const;
    // Whether the mode edits a copy: every one, or the own formulas only.
    bool InMode(const CFormularContent& formula) const;
    // Appends a working copy of `formula`.
    void AddCopy(const CFormularContent& formula);
    // Sets or clears the flag of the first copy called `name`.
    void SetNamedFlag(const QString& name, bool on);
    // Sets or clears the flag of the selected rows of `from` (the first one
    // only for a double click), refills, then selects in the other list the
    // rows beginning with the last name handled.
    void MoveSelected(QListWidget* from, bool on, bool firstOnly);
    static void SelectRowsBeginningWith(QListWidget* list, const QString& name);

    int m_nMode = kFavouritesMode;
    std::vector<std::unique_ptr<CFormularContent>> m_copies;  // the whole formula list, in order
    QFont m_font;
};
