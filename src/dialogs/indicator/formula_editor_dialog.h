#pragma once
// The formula editor: one indicator formula of the formula list (name,
// texts, category, password, favourite and chart placement, line levels,
// eight parameters on two grid pages, source with colouring, notes and
// explanation), its test, and on OK the record written, a new one added to
// the list and the charts told (formula-change notice). Writing the formula
// file stays with the list's owner. UI thread only, modal.
//
// Template 141 is the indicator editor; 152 edits a formula of another kind
// (modes 0 and 1), without placement and line levels, with its explanation
// and usable periods on the form.

#include "dialogs/indicator/formula_source_edit.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class CFloatEdit;
class CFormularContent;
class CTabCtlBarEx;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// What the insert-function button puts into the source for a chosen title:
// the part before the first "--" (empty without one), with the three names
// that stand for a longer text replaced.
QString FormulaInsertText(const QString& functionTitle);
// A parameter limit or default as the grid shows it: "%.4f" without trailing
// zeros and point; empty for -1000 (no value) and for non-finite values.
QString FormulaParamCellText(float value);
// The line levels as the editor shows them: "%.2f;" per level up to the
// first below -1.0e20.
QString FormulaLineLevelsText(const float* levels);
// The line text split at ";" and CR LF: the C-locale leading number of each
// non-blank piece, at most seven, the rest -1.0e21.
std::array<float, 7> ParseFormulaLineLevels(const QString& text);

class CKlineDlgEditScreenStock : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kTemplateIndicator = 141, kTemplateOther = 152;
    static constexpr int kRows = FormulaTestInput::kRows;
    static constexpr int kGridRows = 4;
    static constexpr uint32_t kPageMessage = platform::WM_USER + 100;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr uint32_t kInsertFunctionMessage = platform::WM_USER + 113;
    static constexpr uint32_t kTestMessage = platform::WM_USER + 114;
    static constexpr uint32_t kOtherMessage = platform::WM_USER + 115;
    static constexpr uint32_t kNotesMessage = platform::WM_USER + 116;
    static constexpr uint32_t kColourMessage = platform::WM_USER + 117;
    static constexpr uint32_t kExplanationMessage = platform::WM_USER + 118;

    // Button b sends kOkMessage + b.
    enum Button { kOk, kCancel, kInsertFunction, kTest, kOther, kNotes, kColour, kExplanation, kButtonCount };
    static_assert(kOkMessage + kExplanation == kExplanationMessage);

    // Message texts.
    static constexpr int kTextBadName = 4713, kTextTestFailed = 4714, kTextNameUsed = 4715;
    static constexpr int kTextBuiltIn = 4716, kTextNewNameUsed = 4717, kTextNameTooLong = 4750;
    static constexpr int kMaxNameLength = 10;
    // Favourite sub-chart formulas the editor never drops below.
    static constexpr int kMinFavouriteSubCharts = 4;
    // The formula manager's favourites view.
    static constexpr int kManagerFavouritesView = 2;

    CKlineDlgEditScreenStock(int templateId, QWidget* parent = nullptr);
    ~CKlineDlgEditScreenStock() override;

    // Set by the opener before the dialog shows.
    int m_nMode = 2;                // 0, 1: another kind (1: handed back, not added); 2: indicator
    QString m_strNameAtOpening;     // empty: a new formula
    int m_nPeriodKey = -1;          // -1: the defaults; else that period's values
    int m_nFavouriteSubCount = -1;  // -1: counted from the formula list
    int m_nManagerView = 0;         // the formula manager's view, for a new formula
    QString m_strPresetCategory;    // a new formula's category

    // Loads the form (first show; exec shows).
    void InitDialog();
    // After OK: the record (a new one in mode 1 is the dialog's until taken).
    CFormularContent* Record() const { return m_pRecord; }
    std::unique_ptr<CFormularContent> TakeNewRecord() { return std::move(m_pNewRecord); }
    int Page() const { return m_nPage; }
    const FormulaSourceParams& ParamTable() const { return m_params; }

    // The grid cell of row r (0-3 on screen) and table column c (0 name,
    // 1 maximum, 2 minimum, 3 default).
    QLineEdit* Cell(int r, int c) const;
    // The title chosen in the insert-function dialog into the source.
    void InsertFunction(const QString& functionTitle);
    // Restore defaults: everything loaded again from the record.
    void OnRestoreDefaults();
    // The template's size.
    QSize sizeHint() const override;

    QLineEdit* m_pName = nullptr;         // 917
    QCheckBox* m_pHasPassword = nullptr;  // 877
    QLineEdit* m_pPassword = nullptr;     // 875
    QLineEdit* m_pDescription = nullptr;  // 1106
    QLineEdit* m_pCategory = nullptr;     // 1000
    QCheckBox* m_pFavourite = nullptr;    // 1086
    QRadioButton* m_pMain = nullptr;      // 973
    QRadioButton* m_pSub = nullptr;       // 974
    CTabCtlBarEx* m_pTabs = nullptr;      // 1226
    QLineEdit* m_pLines = nullptr;        // 990
    QLabel* m_pLinesLabel = nullptr;      // 1061
    QLabel* m_pStatus = nullptr;          // 870
    CRichEditFormular* m_pSource = nullptr;      // 922
    QPlainTextEdit* m_pExplanation = nullptr;    // 876, shown in template 152
    QPushButton* m_pPeriods = nullptr;           // 1132, shown in template 152
    QPushButton* m_pRestore = nullptr;           // 927, hidden
    std::array<QLabel*, 3> m_fieldLabels{};      // 1054, 1055, 1056
    std::array<QLabel*, 4> m_headers{};          // 1057-1060: name, minimum, maximum, default
    std::array<CPngButtonEx, kButtonCount> m_buttons;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void LoadFromRecord();
    void LoadNew();
    void FillParams();
    void ShowRows(int firstRow);
    void StoreRows(int firstRow);
    void OnPage(int page);
    // Rows of the shown page kept, those of `page` shown, the tab selected.
    void SwitchToPage(int page);
    // Lays the source out; grid row 4's bottom is its top reference.
    void LayoutSource();
    void OnOK();
    bool SaveRecord();
    void OnTest();
    void OnInsertFunction();
    void OnInsertColour();
    void OnEditText(bool explanation);
    void OnUsablePeriods();
    void ReplaceSourceSelection(const QString& text);
    FormulaTestInput TestInput() const;
    FormulaTestResult RunTest();
    int CountFavouriteSubCharts() const;
    bool Locked() const;

    int m_nTemplate;
    CFormularContent* m_pRecord = nullptr;
    std::unique_ptr<CFormularContent> m_pNewRecord;  // mode 1
    bool m_bInitialised = false;
    bool m_bWasFavourite = false;
    bool m_bWasMain = false;
    int m_nPage = 0;
    FormulaSourceParams m_params;
    std::array<uint8_t, 16> m_periodFlags{};
    QString m_strNotes;
    QString m_strExplanation;  // template 141: edited through the explanation button
    QString m_strTerm;
    std::array<std::array<QLineEdit*, 4>, kGridRows> m_cells{};  // table column order
    QFont m_font;
};

// The indicator editor: template 141 with its own buttons and title.
class CKlineDlgEditIndecator : public CKlineDlgEditScreenStock {
public:
    explicit CKlineDlgEditIndecator(QWidget* parent = nullptr);

private:
    void ApplyTexts();
};
