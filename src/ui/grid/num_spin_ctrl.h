#pragma once
// The number spin control: up and down arrows that step a real number in a
// buddy line edit within a range, with a step and a number of decimals.
// Numbers are written with "." whatever the locale. UI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;

class CNumSpinCtrl : public QWidget {
public:
    explicit CNumSpinCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_buddy; }
    // Recomputes the position count and the position after the owner set
    // minimum, maximum and step.
    void UpdateRange();
    void SetPos(double value);
    double GetPos() const;
    void SetValueText(double value);
    QString FormatValue(double value) const;
    // One arrow click: delta +1 up, -1 down.
    void Step(int delta);
    int Position() const { return m_nPos; }

    double m_MinVal = 0.0;
    double m_MaxVal = 100.0;
    double m_Delta = 1.0;
    int m_IntRange = 100;
    int m_iNumDecimals = -1;  // -1: general format
    QString m_strFormat;      // a printf format of one real number; empty: FormatValue
    bool m_bTrimTrailingZeros = true;
    QChar m_DecSymbol = QLatin1Char('.');
    double m_dStartValue = 0.0;
    bool m_bWrap = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void SetPosFromValue(double value);

    QPointer<QLineEdit> m_buddy;
    int m_nPos = 0;
};

// The custom format when it holds exactly one real-number conversion (so a
// wrong format cannot read past its one argument), else empty.
QString CheckedSpinFormat(const QString& format);
