#pragma once
// The modal dialog from which the chart view takes a day: a month calendar
// opened on the dealer's day (today while no server time has arrived).

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

class CSelectDayDlg : public QDialog {
public:
    static constexpr int kTemplateId = 367;
    explicit CSelectDayDlg(QWidget* parent = nullptr);

    // The chosen day (valid after OK; the opening day before).
    QDate m_day;
    QCalendarWidget* Calendar() const { return calendar_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The day the dialog opens on for a server time (0: today, local time).
    static QDate OpeningDay(int64_t serverTime);

protected:
    void accept() override;

private:
    QCalendarWidget* calendar_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
