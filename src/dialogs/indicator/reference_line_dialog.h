#pragma once
// The reference lines of one product: up to eight prices the K-line chart
// draws as horizontal lines. The chart view reads and writes the product's
// file; the dialog only edits the list. UI thread only, modal.

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

class CReferenceLineDlg : public QDialog {
public:
    static constexpr int kLineCount = 8;
    static constexpr int kFirstEditId = 33703;

    // The first eight prices show in the edits at the product's decimals.
    CReferenceLineDlg(int32_t codeId, const std::vector<float>& prices, QWidget* parent = nullptr);
    ~CReferenceLineDlg() override;

    // The list after OK: the accepted edits in order.
    const std::vector<float>& Prices() const { return m_prices; }

    // One edit's text as a price: trimmed, digits and points only (a lone
    // point too), read by its leading number; none for anything else.
    static std::optional<float> ParsePrice(const QString& text);

    std::array<QLineEdit*, kLineCount> m_edits{};
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void OnOK();

    int32_t m_nCodeId = 0;
    std::vector<float> m_prices;
};
