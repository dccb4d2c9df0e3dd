/*
 * Edits the parameters of one formula directly in its record. The constructor builds all eight
 * rows hidden, then LoadParams finds the record, fills and shows the rows the formula uses and
 * fits the form's height. The buttons come back through OnWindowMessage: OK runs StoreParams,
 * which checks every row before StoreValue writes any, then notifies the config's observers and
 * accepts, while Cancel just rejects. The chart mode and the period column, both fixed at
 * construction, decide which field of the record is read and written.
 */
#include "dialogs/indicator/indicator_param_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/grid/num_spin_ctrl.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kParamTextOk = 23711, kParamTextCancel = 23714, kParamTextRestore = 4089;
constexpr int kParamTextAllPeriods = 50228, kParamTextTitle = 4747, kParamTextNoColumn = 50229;
constexpr int kParamTextNoParams = 4710, kParamTextOutOfRange = 4758, kParamTextReenter = 4759;

// The form in client pixels: eight rows of label, edit and arrows on the
// left, OK, Cancel and restore defaults in a column on the right.
constexpr int kParamWidth = 318;
// A step of 30 leaves 8 pixels between rows 22 high.
constexpr int kParamRowTop = 12, kParamRowStep = 30, kParamRowHeight = 22;
constexpr int kParamLabelLeft = 12, kParamLabelWidth = 96;
constexpr int kParamEditLeft = 112, kParamEditWidth = 84, kParamSpinWidth = 16;
constexpr int kParamButtonLeft = 226, kParamButtonWidth = 80, kParamButtonHeight = 26;
constexpr int kParamBottomMargin = 26;
// The growth of 25 is the box's own 15 pixels and 10 of margin below it.
constexpr int kParamBoxHeight = 15, kParamBoxGrowth = 25, kParamBoxLeft = 10;

// Buttons use the rows' top and step, so button n starts level with row n. Slot 2 spans 72 to 98,
// which is the least content height in FitHeight.
QRect ParamButtonSlot(int index)
{
    return QRect(kParamButtonLeft, kParamRowTop + index * kParamRowStep, kParamButtonWidth, kParamButtonHeight);
}

// "%f" without trailing zeros, then without a trailing point.
QString ParamValueText(float value)
{
    // 12.5 prints as "12.500000" and shows as "12.5". More than six decimals are rounded here, and
    // since StoreParams reads every used edit back, OK stores the rounded value.
    return platform::WithoutTrailingZeros(QString::fromStdString(platform::FormatC("%f", static_cast<double>(value))));
}

// A limit as the arrows take it: cut to an int, held at the int range.
int ParamArrowLimit(float limit)
{
    // The clamp runs in double, which holds both int limits exactly; casting a float outside them
    // would be undefined. 1e10 becomes 2147483647 and 2.7 becomes 2. NaN would pass the clamp, so
    // LoadParams filters it out before calling.
    return static_cast<int>(
        std::clamp(static_cast<double>(limit), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Title suffix of a column: "(15分)" or "(" text ")".
QString ParamColumnSuffix(int column)
{
    static const int kMinuteColumns[] = {1, 3, 5, 15, 30, 60};
    static const int kTextColumns[] = {2026, 2027, 2028, 2029, 2030, 50225, 50226, 50227};
    QString inner;
    // Six minute columns come first, then eight named ones: column 9 takes entry 3 of the text
    // table. Anything else, -1 included, gets the "no column" text.
    if (column >= 0 && column < 6)
        inner = QStringLiteral("%1分").arg(kMinuteColumns[column]);
    else if (column >= 6 && column < 14)
        inner = LoadLangString(kTextColumns[column - 6]);
    else
        inner = LoadLangString(kParamTextNoColumn);
    return QLatin1Char('(') + inner + QLatin1Char(')');
}

}  // namespace

int GetChartPeriodColumn(int periodKind)
{
    // The same 14 columns that ParamColumnSuffix can name (6 + 8), so a column found here has a
    // title. Both must change together.
    constexpr int kEditedColumns = 14;
    for (int column = 0; column < kEditedColumns; ++column)
        if (kPeriodSlotTable[static_cast<size_t>(column)] == periodKind)
            return column;
    return -1;
}

CKlineDlgChangeIndexParam::CKlineDlgChangeIndexParam(const QString& formula, int chartMode, int periodKind,
                                                     QWidget* parent)
    : platform::MessageWindow<QDialog>(parent),
      m_strName(formula),
      m_nChartMode(chartMode),
      m_nColumn(GetChartPeriodColumn(periodKind))
{
    setObjectName(QStringLiteral("indicatorParams"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    CColorManager* colours = GetColorManager();

    m_ok.Create(LoadLangString(kParamTextOk), ParamButtonSlot(0), this, kOkId, kOkMessage);
    m_cancel.Create(LoadLangString(kParamTextCancel), ParamButtonSlot(1), this, kCancelId, kCancelMessage);
    m_restore.Create(LoadLangString(kParamTextRestore), ParamButtonSlot(2), this, kRestoreId, kRestoreMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    m_cancel.setObjectName(QStringLiteral("cancel"));
    m_restore.setObjectName(QStringLiteral("restore"));
    for (CPngButtonEx* button : {&m_ok, &m_cancel, &m_restore})
        ApplyPngButtonSkin(&m_font, button);

    // Created without a place and hidden; FitHeight positions and shows it, and does so for the
    // K-line mode alone.
    m_allPeriods.Create(LoadLangString(kParamTextAllPeriods), QRect(), this, kAllPeriodsId, kAllPeriodsMessage);
    m_allPeriods.setObjectName(QStringLiteral("allPeriods"));
    m_allPeriods.m_pFont = &m_font;
    m_allPeriods.m_crBackColor = colours->GetColor(CLR_DIALOG_BACK);
    m_allPeriods.m_crTextColor = colours->GetColor(CLR_DIALOG_TEXT);
    const QImage checks = paint::LoadBitmapResource(GetUserUsageHabit()->m_nTheme != 0 ? 636 : 635);
    m_allPeriods.m_checkImages.Create(UncheckedFirstCheckImages(checks), 14, 14, paint::kKeyMagenta);
    m_allPeriods.hide();

    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    for (int n = 0; n < kRowCount; ++n) {
        const QRect row = RowRect(n);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("label%1").arg(n + 1));
        label->setGeometry(kParamLabelLeft, row.top(), kParamLabelWidth, kParamRowHeight);
        label->setFont(m_font);
        label->setPalette(labelPalette);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit%1").arg(n + 1));
        edit->setGeometry(kParamEditLeft, row.top(), kParamEditWidth, kParamRowHeight);
        // Lets eventFilter see the focus arriving at this edit.
        edit->installEventFilter(this);
        auto* spin = new CNumSpinCtrl(this);
        spin->setObjectName(QStringLiteral("spin%1").arg(n + 1));
        spin->setGeometry(kParamEditLeft + kParamEditWidth, row.top(), kParamSpinWidth, kParamRowHeight);
        // The arrows work without decimals, yet a typed fraction is kept, as StoreParams reads the
        // edit's text as a double.
        spin->m_iNumDecimals = 0;
        spin->SetBuddy(edit);
        // An explicit hide keeps Qt from showing these children along with the dialog; LoadParams
        // shows the rows in use.
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(spin)})
            w->hide();
        m_labels[static_cast<size_t>(n)] = label;
        m_edits[static_cast<size_t>(n)] = edit;
        m_spins[static_cast<size_t>(n)] = spin;
    }

    // The size that remains when LoadParams returns before FitHeight: 98 + 26 = 124 pixels high.
    setFixedSize(kParamWidth, ParamButtonSlot(2).bottom() + 1 + kParamBottomMargin);
    LoadParams();
    // Outside the K-line mode the default is edited, which belongs to no period, so the column is
    // left out of the title.
    const QString suffix = m_nChartMode == 0 ? ParamColumnSuffix(m_nColumn) : ParamColumnSuffix(-1);
    setWindowTitle(m_strName + LoadLangString(kParamTextTitle) + suffix);
}

// m_pRecord is not deleted here: the record belongs to the formula list.
CKlineDlgChangeIndexParam::~CKlineDlgChangeIndexParam() = default;

int CKlineDlgChangeIndexParam::exec()
{
    // LoadParams has already run in the constructor, so the flag is what keeps an empty form from
    // being shown.
    if (m_bEndedAtOpening)
        return 0;
    return QDialog::exec();
}

// Spans from the label's left edge to the arrows' right edge, 200 pixels. Row 7 starts at 12 + 7 *
// 30 = 222 and ends at 244.
QRect CKlineDlgChangeIndexParam::RowRect(int n)
{
    return QRect(kParamLabelLeft, kParamRowTop + n * kParamRowStep,
                 kParamEditLeft + kParamEditWidth + kParamSpinWidth - kParamLabelLeft, kParamRowHeight);
}

float CKlineDlgChangeIndexParam::ShownValue(int n) const
{
    if (m_nChartMode != 0)
        return m_pRecord->fixed.paramDefault[n];
    const size_t row = static_cast<size_t>(n);
    // A record whose table lacks the row shows the default, as the charts use it.
    if (row >= m_pRecord->periodParams.size())
        return m_pRecord->fixed.paramDefault[n];
    // Without a column (-1) the row shows column 0, though StoreValue writes nothing for such a
    // chart unless all periods are ticked.
    return m_pRecord->periodParams[row].values[static_cast<size_t>(std::max(m_nColumn, 0))];
}

void CKlineDlgChangeIndexParam::LoadParams()
{
    // This is the list's own record, not a copy, so whatever StoreValue writes is in effect at
    // once.
    m_pRecord = GetData()->KLineData().FindFormular(m_strName);
    if (!m_pRecord)
        return;
    const int count = m_pRecord->ParamCount();
    if (count == 0) {
        // The message hangs on the parent because this dialog is still under construction and not
        // visible.
        ShowMessageBox(m_strName + LoadLangString(kParamTextNoParams), 0, parentWidget());
        m_bEndedAtOpening = true;
        setResult(0);
        return;
    }
    // Relies on ParamCount() staying within kRowCount, the size of the widget arrays.
    for (int n = 0; n < count; ++n) {
        const size_t i = static_cast<size_t>(n);
        m_labels[i]->setText(m_pRecord->paramNames[n]);
        m_edits[i]->setText(ParamValueText(ShownValue(n)));
        CNumSpinCtrl* spin = m_spins[i];
        const float low = m_pRecord->fixed.paramMin[n];
        const float high = m_pRecord->fixed.paramMax[n];
        // Limits that are no numbers leave the arrows without a range.
        const bool finite = std::isfinite(low) && std::isfinite(high);
        // Limits of 0.5 and 99.9 give the arrows 0 to 99. StoreParams compares with the uncut
        // limits, so it still questions a 0 reached by the arrows.
        spin->m_MinVal = finite ? ParamArrowLimit(low) : 0;
        spin->m_MaxVal = finite ? ParamArrowLimit(high) : 0;
        spin->UpdateRange();
        spin->setEnabled(finite);
        m_labels[i]->show();
        m_edits[i]->show();
        spin->show();
    }
    FitHeight(count);
}

// Up to three rows the buttons decide the height: 98 + 26 = 124. Four rows end at 124 and give
// 150; in the K-line mode the box then sits at 150 and the form grows to 175.
void CKlineDlgChangeIndexParam::FitHeight(int rows)
{
    const int lastRowBottom = RowRect(rows - 1).bottom() + 1;
    int height = std::max(lastRowBottom, ParamButtonSlot(2).bottom() + 1) + kParamBottomMargin;
    if (m_nChartMode == 0) {
        m_allPeriods.setGeometry(kParamBoxLeft, height, kParamWidth - kParamBoxLeft, kParamBoxHeight);
        m_allPeriods.show();
        height += kParamBoxGrowth;
    }
    setFixedSize(kParamWidth, height);
}

void CKlineDlgChangeIndexParam::StoreValue(int n, float value)
{
    if (m_nChartMode != 0) {
        m_pRecord->fixed.paramDefault[n] = value;
        return;
    }
    // No column to write to, so the record stays as it is.
    if (!AllPeriods() && m_nColumn < 0)
        return;
    const size_t row = static_cast<size_t>(n);
    // Rows missing from the table start from the default in every column.
    while (m_pRecord->periodParams.size() <= row) {
        FLOAT11 filled;
        // The size before the push is the index of the row being added, so each new row gets its
        // own default. With one row present and n = 2, rows 1 and 2 are added.
        std::fill(std::begin(filled.values), std::end(filled.values),
                  m_pRecord->fixed.paramDefault[m_pRecord->periodParams.size()]);
        m_pRecord->periodParams.push_back(filled);
    }
    // Taken after the loop, once the row is certain to exist.
    float* values = m_pRecord->periodParams[row].values;
    if (AllPeriods())
        std::fill(values, values + kPeriodSlotCount, value);
    else
        values[m_nColumn] = value;
}

// False means nothing was stored and OnOK leaves the dialog open; that is also the answer when the
// formula was not found.
bool CKlineDlgChangeIndexParam::StoreParams()
{
    if (!m_pRecord)
        return false;
    const int count = m_pRecord->ParamCount();
    // Every row is checked before any is stored: a row refused after others
    // were stored would leave the record changed without the charts knowing.
    std::array<float, kRowCount> values{};
    for (int n = 0; n < count; ++n) {
        QLineEdit* edit = m_edits[static_cast<size_t>(n)];
        double read = platform::LeadingDouble(edit->text());
        // Must come before the limits: comparisons with NaN are false, so it would pass both and
        // be stored.
        if (std::isnan(read))
            read = 0;  // "nan" is no number either
        float value = static_cast<float>(read);
        const QString question =
            LoadLangString(kParamTextOutOfRange) + QString::number(n + 1) + LoadLangString(kParamTextReenter);
        const float high = m_pRecord->fixed.paramMax[n];
        const float low = m_pRecord->fixed.paramMin[n];
        // Upper limit first, then the lower one on the possibly replaced value. With limits 1 and
        // 100, a typed 250 raises the question; answer 1 returns to the edit, another answer goes
        // on with 100. A limit that is NaN refuses nothing.
        for (const bool above : {true, false}) {
            if (!(above ? value > high : low > value))
                continue;
            if (ShowMessageBox(question, kMessageBoxTwoButtons, this) == 1) {
                edit->setFocus();
                edit->selectAll();
                return false;
            }
            value = above ? high : low;
        }
        values[static_cast<size_t>(n)] = value;
    }
    for (int n = 0; n < count; ++n)
        StoreValue(n, values[static_cast<size_t>(n)]);
    return true;
}

void CKlineDlgChangeIndexParam::OnOK()
{
    if (!StoreParams())
        return;
    // Sent after the last value is stored, so observers find the complete new set.
    GetConfig()->NotifyObservers24();
    accept();
}

// With all periods ticked on a K-line chart the defaults go into the record immediately, and
// Cancel does not take them back. Otherwise only the edits change and the values wait for OK.
// Outside the K-line mode this brings back the stored default in place of what was typed.
void CKlineDlgChangeIndexParam::OnRestoreDefaults()
{
    if (!m_pRecord)
        return;
    const int count = m_pRecord->ParamCount();
    for (int n = 0; n < count; ++n) {
        const float value = m_pRecord->fixed.paramDefault[n];
        if (m_nChartMode == 0 && AllPeriods())
            StoreValue(n, value);  // into all 16 columns
        m_edits[static_cast<size_t>(n)]->setText(ParamValueText(value));
    }
    GetConfig()->NotifyObservers24();
}

platform::LRESULT CKlineDlgChangeIndexParam::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage: OnOK(); return 1;
    case kCancelMessage: reject(); return 1;
    case kRestoreMessage: OnRestoreDefaults(); return 1;
    case kAllPeriodsMessage: return 1;  // the box keeps its own state
    default: return 0;
    }
}

bool CKlineDlgChangeIndexParam::eventFilter(QObject* watched, QEvent* event)
{
    // An edit taking the focus selects its whole text, also by a click.
    if (event->type() == QEvent::FocusIn) {
        // A mouse press places the cursor after the focus event and would undo a selection made
        // now, so it waits for the next turn of the event loop. With the edit as context, the call
        // is dropped if the edit is gone by then.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    // The event is passed on, so the edit still handles its focus normally.
    return QDialog::eventFilter(watched, event);
}

void CKlineDlgChangeIndexParam::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}
