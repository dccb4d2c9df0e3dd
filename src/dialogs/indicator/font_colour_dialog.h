#pragma once
// The font and colour of a text in one small dialog (Qt's font dialog has
// no colour): face, size in pixels, bold, italic, underline, strike-out, a
// colour swatch and a sample. The record's other fields (charset, quality,
// family) come back as they went in. UI thread only, modal.

#include "app/config/config.h"  // LogFontRecord
#include "platform/colorref.h"

#include <QDialog>
#include <QFont>
#include <QFrame>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The sample text in the chosen font and colour.
class FontSampleView : public QFrame {
public:
    explicit FontSampleView(QWidget* parent);
    void Set(const QFont& font, COLORREF colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    COLORREF m_colour = 0;
};

class FontAndColourDialog : public QDialog {
public:
    static constexpr int kMinPixels = 6, kMaxPixels = 72;

    FontAndColourDialog(const LogFontRecord& font, COLORREF colour, QWidget* parent = nullptr);

    // The choice as it stands: height -n for n pixels, weight 700 bold,
    // else 300 for a light font that came in and 400 otherwise.
    LogFontRecord Font() const;
    COLORREF Colour() const { return m_colour; }

    QComboBox* m_pFace = nullptr;
    QSpinBox* m_pSize = nullptr;
    QCheckBox* m_pBold = nullptr;
    QCheckBox* m_pItalic = nullptr;
    QCheckBox* m_pUnderline = nullptr;
    QCheckBox* m_pStrikeOut = nullptr;
    QPushButton* m_pSwatch = nullptr;
    FontSampleView* m_pSample = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void OnSwatch();
    void Refresh();

    LogFontRecord m_in;
    COLORREF m_colour = 0;
};
