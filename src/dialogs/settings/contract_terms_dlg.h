#pragma once
// The contract terms of one product: a modal two-column table
// (label, value) built from the trade store's contract terms text, with the
// margin levels of the product folded under an expander row. The text is
// outside input: members of the wrong type read as 0, false or "", and a
// text that is not JSON leaves the table empty. UI thread only.
#include "platform/window_message.h"
#include "trade/hub/trading_module.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

class CGridCtrl;
class CPngButtonEx;

class CDlgSpecifications : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kGridId = 10001;
    static constexpr int kOkId = 1;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr int kRowHeight = 26;
    static constexpr int kWidth = 350, kHeight = 596;

    explicit CDlgSpecifications(QWidget* parent = nullptr);
    ~CDlgSpecifications() override;

    // The product's contract terms text and code, then the texts, the table
    // from the text and the title. Run once before showing.
    void Fill(std::string text, int32_t codeId = 0);

    CGridCtrl* Grid() const { return m_grid; }
    QString NameText() const { return m_name; }
    QString NoteText() const { return m_note; }
    // The value row that folds the margin levels; -1 without one.
    int ExpanderRow() const { return m_expanderRow; }
    // Folds or unfolds the rows under the expander (the cell button's job).
    void ToggleLevelRows();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void FillRows();
    int AddRow(const QString& label, const QString& value);

    int32_t m_codeId = 0;
    std::string m_json;
    CGridCtrl* m_grid = nullptr;
    CPngButtonEx* m_ok = nullptr;
    QFont m_font;
    QImage m_expander;
    QString m_name, m_note;
    int m_expanderRow = -1;
};

// Runs the dialog for the trading module's ShowProductSpecification.
class ContractTermsDialogRunner : public IProductSpecDialog {
public:
    void RunModal(const std::string& specJson, int32_t codeId) override;
};
