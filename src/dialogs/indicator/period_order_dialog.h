#pragma once
// The period cycle order: the chart periods the next- and previous-period
// hot keys step through, each switched on or off. The dialog works on a
// copy of the configuration's order; only OK puts it back (the order is
// saved with the user's settings). UI thread only, modal.

#include "app/config/config.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class QListWidget;
class QPushButton;

class CDlgZhouQiCiXu : public QDialog {
public:
    static constexpr int kListId = 1014, kMoveUpId = 1010, kMoveDownId = 1011;
    // A row's check rectangle ends here: a press left of it toggles.
    static constexpr int kCheckRight = 21;

    explicit CDlgZhouQiCiXu(QWidget* parent = nullptr);
    ~CDlgZhouQiCiXu() override;

    // The rows as they stand (the working copy, in list order).
    std::vector<PeriodOrderItem> Rows() const;
    // The hint above the list: its text with the next-period key text in
    // place of "%s", and where it is drawn.
    QString HintText() const;
    QRect HintRect() const;
    // Key text of the last hot key of the next-period function; empty when none.
    static QString NextPeriodKeyText();

    QListWidget* m_pList = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pMoveUp = nullptr;
    QPushButton* m_pMoveDown = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnMove(int delta);
    void OnOK();

    QString m_strKeyText;
    QImage m_checks;  // three 13 x 13 frames: enabled, disabled, unused
};
