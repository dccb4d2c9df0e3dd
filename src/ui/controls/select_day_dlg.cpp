/*
 * Builds a month calendar with OK and Cancel in the interface language and colours, and stores the
 * day the user takes. The constructor selects the opening day from the server clock; every
 * acceptance then goes through accept(), which copies the calendar's selection into m_day.
 */
#include "ui/controls/select_day_dlg.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/server_clock.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CSelectDayDlg::CSelectDayDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadLangString(6136));
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("calendar2054"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    // Month and weekday names in the interface language, not the process's.
    static const QLocale kLocales[] = {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China),
                                       QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan),
                                       QLocale(QLocale::English, QLocale::UnitedStates)};
    // Index 0 is simplified Chinese, 1 traditional, 2 English; a value outside that range takes
    // the nearest end instead of reading past the array.
    calendar_->setLocale(kLocales[std::clamp(g_nLangIndex, 0, 2)]);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    ok_ = new QPushButton(LoadLangString(4649), this);
    cancel_ = new QPushButton(LoadLangString(2062), this);
    ok_->setDefault(true);
    // accept is virtual, so this and the calendar's activation below both reach the override that
    // stores the day.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addLayout(buttons);

    CColorManager* colors = GetColorManager();
    const QColor back = platform::ToQColor(colors->GetColor(CLR_DIALOG_BACK));
    const QColor text = platform::ToQColor(colors->GetColor(CLR_DIALOG_TEXT));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    setAutoFillBackground(true);

    // Set before the dialog is shown, so m_day holds a valid date even if the user cancels.
    m_day = OpeningDay(ServerTimeNow());
    calendar_->setSelectedDate(m_day);
}

QDate CSelectDayDlg::OpeningDay(int64_t serverTime)
{
    if (serverTime <= 0)
        return QDate::currentDate();
    // The date is taken in the machine's time zone: 82800 is 23:00 UTC on 1 January 1970, but
    // already 2 January at UTC+8.
    return QDateTime::fromSecsSinceEpoch(serverTime).date();
}

void CSelectDayDlg::accept()
{
    // Must precede the base call, which ends the dialog and lets the caller read m_day.
    m_day = calendar_->selectedDate();
    QDialog::accept();
}
