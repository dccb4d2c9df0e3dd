#pragma once
// The properties of one drawn object: begin and end point (date, time of
// day, price) and colour. The drawing managers fill it from the selected
// object and write the answer back; the dialog only moves values. One-point
// tools get a shorter form without the end point. UI thread only, modal.

#include "chart/draw/draw_object_dialogs.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QRect>

#include <cstdint>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

class CDlgDrawlineProprety : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kCancelId = 2, kColourId = 738;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr uint32_t kColourMessage = platform::WM_USER + 113;

    // The dialog starts from `values` (tool, times, prices, colour, period
    // kind); Values() holds the answer after OK.
    explicit CDlgDrawlineProprety(const DrawPropertiesDialogValues& values, QWidget* parent = nullptr);
    ~CDlgDrawlineProprety() override;

    const DrawPropertiesDialogValues& Values() const { return m_values; }
    bool IsOnePoint() const;

    // The time a date and a time of day make for a chart of that period
    // kind: minute charts drop the seconds, hour charts minutes and
    // seconds. Local time, so a daylight-saving day comes out right.
    static int64_t ComposeTime(const QDate& date, const QTime& time, int periodKind);
    // The price text with at most seven characters after the point.
    static QString CutPriceText(const QString& text);

    QDateEdit* m_pBeginDate = nullptr;
    QTimeEdit* m_pBeginTime = nullptr;
    QDateEdit* m_pEndDate = nullptr;
    QTimeEdit* m_pEndTime = nullptr;
    QLineEdit* m_pBeginPrice = nullptr;  // 1000
    QLineEdit* m_pEndPrice = nullptr;    // 1001
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;
    CPngButtonEx m_colour;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnOK();
    void OnColour();
    void ApplyOnePointLayout();
    void PlaceButtons();
    void ComputeLabelRects();

    DrawPropertiesDialogValues m_values;
    QFont m_labelFont;   // 12 pixels
    QFont m_buttonFont;  // 13 pixels
    // Where the form's own OK, Cancel and colour buttons sit; the skinned
    // buttons are kept on them.
    QRect m_rcOkSlot, m_rcCancelSlot, m_rcColourSlot;
    QRect m_rcBeginHead, m_rcBeginTime, m_rcBeginPrice;
    QRect m_rcEndHead, m_rcEndTime, m_rcEndPrice;
};
