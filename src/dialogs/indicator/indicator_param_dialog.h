#pragma once
// The parameters of one indicator formula on the chart the user works in.
// On a K-line chart the dialog edits the value of the chart's period (or of
// all periods at once, with the box below the rows); on the time-sharing
// and tick charts it edits the parameter's default. Values go straight into
// the record of the formula list; writing the formula file stays with the
// list's owner. UI thread only, modal.

#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

class CFormularContent;
class CNumSpinCtrl;
class QLabel;
class QLineEdit;

// Column of the per-period parameter table for a K-line period kind, -1 for
// kinds the table has no column for (the first 14 period slots).
int GetChartPeriodColumn(int periodKind);

class CKlineDlgChangeIndexParam : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kRowCount = 8;
    static constexpr int kOkId = 1, kCancelId = 2, kRestoreId = 738, kAllPeriodsId = 2233;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr uint32_t kRestoreMessage = platform::WM_USER + 113;
    static constexpr uint32_t kAllPeriodsMessage = platform::WM_USER + 114;

    // chartMode: the chart view's mode (0 K-line, others time-sharing and
    // tick); periodKind: its K-line chart's period kind.
    CKlineDlgChangeIndexParam(const QString& formula, int chartMode, int periodKind, QWidget* parent = nullptr);
    ~CKlineDlgChangeIndexParam() override;

    // A formula without parameters ends the dialog at opening (after its
    // message): exec() then answers 0 at once.
    int exec() override;
    bool EndedAtOpening() const { return m_bEndedAtOpening; }

    // Row n's rectangle (label, edit and arrows), 0-based.
    static QRect RowRect(int n);
    int Column() const { return m_nColumn; }
    bool AllPeriods() const { return m_allPeriods.m_nCheck != 0; }

    std::array<QLabel*, kRowCount> m_labels{};
    std::array<QLineEdit*, kRowCount> m_edits{};
    std::array<CNumSpinCtrl*, kRowCount> m_spins{};
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;
    CPngButtonEx m_restore;
    CMySkinCheckBox m_allPeriods;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadParams();
    void FitHeight(int rows);
    bool StoreParams();
    void OnOK();
    void OnRestoreDefaults();
    // The value row n shows when the dialog opens.
    float ShownValue(int n) const;
    void StoreValue(int n, float value);

    QString m_strName;
    CFormularContent* m_pRecord = nullptr;
    int m_nChartMode = 0;
    int m_nColumn = -1;
    bool m_bEndedAtOpening = false;
    QFont m_font;
};
