/*
 * Shows one product's contract terms in a fixed-size window with a single confirm button. The
 * constructor builds an empty, styled grid. Fill then stores the JSON text and product code, and
 * OnInitDialog has FillRows parse the text and append one row per term through AddRow. A product
 * with several margin levels also gets an expander row, whose index and cell data tell
 * ToggleLevelRows which rows to fold. Button and grid both report back through OnWindowMessage,
 * while the product name and the note are painted straight onto the dialog above the grid.
 */
#include "dialogs/settings/contract_terms_dlg.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/shared_draw/grid_public.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "dialogs/settings/settings_window_rules.h"
#include "login/trade_draw.h"
#include "platform/paint/fonts.h"
#include "trade/hub/contract_terms_json.h"
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/png_button.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"

#include <json/json.h>

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kTermsTextTitle = 7510, kTermsTextOk = 23711, kTermsTextNote = 64600;
constexpr int kTermsTextLabelHeader = 63300, kTermsTextValueHeader = 63303;
constexpr int kTermsTextPointDiff = 64400, kTermsTextMinStop = 64406, kTermsTextContractSize = 64409,
              kTermsTextBaseCurrency = 64412, kTermsTextProfitCurrency = 64415, kTermsTextThreeDay = 64451,
              kTermsTextMarginInitial = 64457, kTermsTextHolidayMargin = 64460, kTermsTextUnitUsd = 64463,
              kTermsTextUnitCny = 64466, kTermsTextLevelPrefix = 64469, kTermsTextLevelRange = 64472,
              kTermsTextLevelMargin = 64475, kTermsTextDealListTime = 64503, kTermsTextTradeTime = 64506,
              kTermsTextRates = 64509, kTermsTextHedged = 64512, kTermsTextHedgedPrefix = 64515,
              kTermsTextVolumeStep = 64518, kTermsTextVolumes = 64521, kTermsTextDigits = 64524,
              kTermsTextMarginCurrency = 64527, kTermsTextEndTime = 60748, kTermsTextLots = 40621,
              kTermsTextLotsFormat = 70230, kTermsTextPerLotFormat = 70231;
// FillRows leaves out the minimum stop row for a product whose MarketKey equals this value.
constexpr uint32_t kTermsNoStopMarket = 0x080306;
constexpr COLORREF kTermsLevelText = 0x333333;
constexpr COLORREF kTermsNoteColour = 0x0001FE, kTermsMarginColour = 0xEE8541, kTermsLevelBack = 0xFFF0E6,
                   kTermsSelectedBack = 0xFAD4BB;
// Together 321 of the grid's 340 pixels, so both columns fit without scrolling sideways.
constexpr int kTermsLabelWidth = 105, kTermsValueWidth = 216;
constexpr uint32_t kTermsCellFormat =
    paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;

// Members of the outside text: a wrong type reads as the empty value.
QString TermsText(const Json::Value& root, const char* key)
{
    // The const operator[] returns a null value for a missing member and inserts nothing, so an
    // absent member also reads as empty. It accepts only an object or null, which is why FillRows
    // checks the root before its first read.
    const Json::Value& v = root[key];
    return v.isString() ? QString::fromUtf8(v.asCString()) : QString();
}
int64_t TermsInteger(const Json::Value& root, const char* key)
{
    const Json::Value& v = root[key];
    // jsoncpp also accepts a real without a fraction here: 5.0 gives 5, while 5.5 or the string
    // "5" falls through to 0.
    if (v.isInt64())
        return v.asInt64();
    // Reached only by values above the signed 64-bit maximum, which turn negative in the cast.
    if (v.isUInt64())
        return static_cast<int64_t>(v.asUInt64());
    return 0;
}
// The store writes its switches as 0 or 1.
bool TermsFlag(const Json::Value& root, const char* key)
{
    const Json::Value& v = root[key];
    // JSON true and false are taken as they stand and a nonzero whole number counts as true. The
    // string "1" reads as false.
    return v.isBool() ? v.asBool() : (v.isIntegral() && TermsInteger(root, key) != 0);
}

}  // namespace

// Leaves the table without terms: rows, name, note and title come with Fill. The two column
// headings are loaded here, so a later Fill does not reload them.
CDlgSpecifications::CDlgSpecifications(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("contractTerms"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);

    // The grid resources are shared with other grids. They are created here if nobody has done so
    // yet, and loaded only while the check box strip is still empty.
    CGridPublic* res = GetGridPublic() ? GetGridPublic() : CreateGridPublic();
    if (res->CheckBoxStrip().isNull())
        res->LoadResources();
    m_grid = new CGridCtrl(0, 0, 0, 0);
    m_grid->Create(QRect(5, 40, 340, 510), this, kGridId);
    res->ApplyGridStyle({LoadTextRes(kTermsTextLabelHeader), LoadTextRes(kTermsTextValueHeader)}, m_grid);
    m_grid->SetRowHeight(0, CGridPublic::kHeaderRowHeight);
    CColorManager* colours = GetColorManager();
    // The counter packs two flags to visit the four default cells: bit 1 selects the fixed row and
    // bit 0 is the second argument. Only the row flag decides the colours, so i = 2 and i = 3 both
    // get the heading colours.
    for (int i = 0; i < 4; ++i) {
        const bool fixedRow = i & 2;
        CGridDefaultCell* cell = m_grid->GetDefaultCell(fixedRow, i & 1);
        cell->SetBackClr(colours->GetColor(fixedRow ? CLR_GRID_HEAD_BACK : CLR_GRID_ROW_BACK));
        cell->SetTextClr(colours->GetColor(fixedRow ? CLR_GRID_HEAD_TEXT : CLR_GRID_TEXT));
        cell->SetSelBackClr(kTermsSelectedBack);
    }
    m_grid->m_crGridLineColour = colours->GetColor(CLR_GRID_LINE);
    m_grid->m_crFixedLineColour = colours->GetColor(CLR_GRID_LINE);
    m_grid->SetGridFont(GetTradeDraw()->GetLogFont(CTradeDraw::kDefaultFont));
    m_grid->SetListMode(true);
    m_grid->m_bEditable = false;
    m_grid->SetColumnWidth(0, kTermsLabelWidth);
    m_grid->SetColumnWidth(1, kTermsValueWidth);

    const int theme = GetUserUsageHabit()->m_nTheme;
    m_expander = QImage(GetImageDir(theme != 0 ? 1 : 2) + QStringLiteral("cell-right-btn.bmp"));

    m_ok = new CPngButtonEx(this);
    // With the constants of the header this is x 130 and y 560, ten pixels below the grid, which
    // ends at 550.
    m_ok->Create(QString(), QRect((kWidth - 90) / 2, kHeight - 36, 90, 26), this, kOkId, kOkMessage);
    m_ok->setObjectName(QStringLiteral("ok"));
    ApplySettingsButtonSkin(&m_font, m_ok);
}

CDlgSpecifications::~CDlgSpecifications() = default;

// Both members must be stored before OnInitDialog, because FillRows reads the text and looks up
// the product by its code.
void CDlgSpecifications::Fill(std::string text, int32_t codeId)
{
    m_json = std::move(text);
    m_codeId = codeId;
    OnInitDialog();
}

// FillRows sets the name and this method the note, both of which paintEvent draws, so the repaint
// is requested last.
void CDlgSpecifications::OnInitDialog()
{
    m_ok->setWindowTitle(LoadLangString(kTermsTextOk));
    m_note = LoadTextRes(kTermsTextNote);
    FillRows();
    setWindowTitle(LoadTextRes(kTermsTextTitle));
    update();
}

// Adds one row and returns its index, which FillRows keeps for the expander. ToggleLevelRows
// relies on rows landing in the order of the calls, with the level rows directly below the
// expander row.
int CDlgSpecifications::AddRow(const QString& label, const QString& value)
{
    const int row = m_grid->InsertRow(label);
    m_grid->SetRowHeight(row, kRowHeight);
    m_grid->SetItemText(row, 1, value);
    for (int col = 0; col < 2; ++col) {
        m_grid->SetItemFormat(row, col, kTermsCellFormat);
        m_grid->SetItemSelectedBkColour(row, col, kTermsSelectedBack);
    }
    // The cell format cuts a long value with an ellipsis, so the tip carries the whole text.
    m_grid->SetItemTipText({row, 1, true, value, m_grid->m_nTipDelay});
    return row;
}

// Rebuilds the whole table from the stored text. It starts by clearing the rows, the expander
// index and the name, so a second run leaves nothing of the previous product behind, even when the
// new text cannot be read.
void CDlgSpecifications::FillRows()
{
    m_grid->DeleteNonFixedRows();
    m_expanderRow = -1;
    m_name.clear();
    Json::Value root;
    Json::CharReaderBuilder builder;
    // newCharReader hands its object over to the caller, so the unique_ptr frees it on the early
    // return as well.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const char* begin = m_json.data();
    // Valid JSON with another top level, such as an array, ends here too, since the member readers
    // need an object.
    if (!reader->parse(begin, begin + m_json.size(), &root, &errors) || !root.isObject()) {
        m_grid->Redraw();
        return;
    }
    const auto symbolId = static_cast<uint32_t>(TermsInteger(root, "symbolID"));
    const int symbolType = static_cast<int>(TermsInteger(root, "symbolType"));
    const QString marginCurrency = TermsText(root, "marginCurrency");
    const CTradeData* data = GetTradeData();
    const QString lotsFormat = LoadTextRes(kTermsTextLotsFormat);
    const QString perLotFormat = LoadTextRes(kTermsTextPerLotFormat);
    auto lots = [&](const QString& v) { return lotsFormat.arg(v); };
    // The amount is rounded to two decimals and the unit follows without a space: 1234.5 with
    // "HKD" puts "1234.50HKD" into the format's place marker.
    auto perLot = [&](double amount, const QString& unit) {
        return perLotFormat.arg(QString::asprintf("%.2f", amount) + unit);
    };

    AddRow(LoadTextRes(kTermsTextContractSize), TermsText(root, "contractSize"));
    if (symbolType == 0) {
        AddRow(LoadTextRes(kTermsTextBaseCurrency), TermsText(root, "baseCurrency"));
        AddRow(LoadTextRes(kTermsTextProfitCurrency), TermsText(root, "profitCurrency"));
    } else {
        AddRow(LoadTextRes(kTermsTextMarginCurrency), marginCurrency);
    }
    AddRow(LoadTextRes(kTermsTextDigits), QString::number(TermsInteger(root, "digits")));
    AddRow(LoadTextRes(kTermsTextPointDiff), TermsText(root, "pointDiff"));
    AddRow(LoadTextRes(kTermsTextVolumes),
           lots(TermsText(root, "minVolume")) + QStringLiteral(" ~ ") + lots(TermsText(root, "maxVolume")));
    SymbolInfo info;
    // Only a successful lookup with the matching market drops the row. A product that is not found
    // keeps it.
    if (!(data->LookupSymbolInfo(m_codeId, info) && info.MarketKey() == kTermsNoStopMarket))
        AddRow(LoadTextRes(kTermsTextMinStop), TermsText(root, "minSLRange"));
    AddRow(LoadTextRes(kTermsTextVolumeStep), lots(TermsText(root, "volumeStep")));

    // Margins: from the store's levels of the product, or the text's figures.
    int hedged = static_cast<int>(TermsInteger(root, "marginHedged"));
    const bool cny = marginCurrency == QLatin1String("CNY");
    // The product's own initial and holiday margins per lot in a unit.
    auto productMargins = [&](const QString& unit) {
        // Only a product with CNY margins has its figure converted; in other currencies the number
        // is shown as delivered.
        auto amount = [&](const char* key) {
            double v = static_cast<double>(static_cast<uint32_t>(TermsInteger(root, key)));
            if (cny)
                v = ConvertUsdToAccountCurrency(v);
            return perLot(v, unit);
        };
        AddRow(LoadTextRes(kTermsTextMarginInitial), amount("marginInitial"));
        AddRow(LoadTextRes(kTermsTextHolidayMargin), amount("holidayMarginInitial"));
    };
    // Stays empty for any currency other than these three. With levels, the group's currency then
    // fills in; without the level switch, the margin rows are left out altogether.
    QString unit;
    if (marginCurrency == QLatin1String("USD"))
        unit = LoadTextRes(kTermsTextUnitUsd);
    else if (cny)
        unit = LoadTextRes(kTermsTextUnitCny);
    else if (marginCurrency == QLatin1String("HKD"))
        unit = QStringLiteral("HKD");  // without levels listed like USD margins
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> levels;
    const bool byLevels = TermsFlag(root, "useLevelMargin");
    if (byLevels)
        data->GetMarginLevels(symbolId, &levels);
    if (byLevels && levels.empty()) {
        // The store marks every product for levels: one without any shows its
        // own margins rather than a margin of 0.
        productMargins(unit.isEmpty() ? data->GetCurrentGroup().Currency : unit);
    } else if (byLevels) {
        // Must be read before the sort, which may bring another level to the front. It replaces
        // the text's marginHedged in the hedged row further down.
        hedged = levels.front().carried60;  // the first in the store's order
        // Ascending order puts the lowest level first, where the main margin row takes its amount,
        // and the highest last, where the range is shown as open-ended. Levels with the same
        // RangeMin keep the store's order.
        std::stable_sort(levels.begin(), levels.end(),
                         [](const auto& a, const auto& b) { return a.RangeMin < b.RangeMin; });
        if (unit.isEmpty())
            unit = data->GetCurrentGroup().Currency;
        double first = levels.front().MarginInit;
        if (cny)
            first = ConvertUsdToAccountCurrency(first);
        const QString amount = perLot(first, unit);
        const int row = AddRow(LoadTextRes(kTermsTextMarginInitial),
                               levels.size() > 1 ? LoadTextRes(kTermsTextLevelPrefix) + amount : amount);
        m_grid->SetItemFgColour(row, 1, kTermsMarginColour);
        // A single level is already told in full by the row above, so it gets no expander and no
        // level rows.
        if (levels.size() > 1) {
            m_expanderRow = row;
            if (CGridCellBase* cell = m_grid->GetCell(row, 1)) {
                cell->SetToggleImage(0, &m_expander, 2, true);
                // The cell keeps the number of levels for ToggleLevelRows, which has no other
                // access to the list.
                cell->SetData(static_cast<platform::LPARAM>(levels.size()));
            }
            const QString lotsText = LoadTextRes(kTermsTextLots);
            // Adds a row with an empty label and two parts in its value, range and margin, joined
            // by the bar that SetSplitText gets as separator.
            auto levelRow = [&](const QString& value) {
                const int r = AddRow(QString(), value);
                m_grid->SetItemBkColour(r, -1, kTermsLevelBack);
                // Dark text on the pale level background in either skin.
                if (CGridCellBase* cell = m_grid->GetCell(r, 1))
                    cell->SetSplitText(QStringLiteral("|"), kTermsLevelText, kTermsLevelText, kTermsCellFormat,
                                       kTermsCellFormat);
            };
            // The heading of the level rows. It folds along with them, so one row more than the
            // stored count belongs to the expander.
            levelRow(lotsText + LoadTextRes(kTermsTextLevelRange) + QLatin1Char('|') +
                     LoadTextRes(kTermsTextLevelMargin));
            const bool converted = marginCurrency != QLatin1String("USD") && marginCurrency != QLatin1String("HKD");
            for (size_t i = 0; i < levels.size(); ++i) {
                const QMR7_SYMBOL_MARGIN_LEVEL& l = levels[i];
                // Each level but the last shows both bounds, the last only its lower one. Levels
                // from 0 to 10 and from 10 upwards give "0.00<", the lots text and "≤10.00", then
                // the lots text and ">10.00".
                const QString range = i + 1 < levels.size() ? QString::asprintf("%.2f<", l.RangeMin) + lotsText +
                                                                  QString::asprintf("≤%.2f", l.rangeMax)
                                                            : lotsText + QString::asprintf(">%.2f", l.RangeMin);
                const double margin = converted ? ConvertUsdToAccountCurrency(l.MarginInit) : l.MarginInit;
                levelRow(range + QLatin1Char('|') + perLot(margin, unit));
            }
        }
    } else if (!unit.isEmpty()) {
        productMargins(unit);
    }
    // The last percent sign is no place marker, so arg leaves it alone: 50 becomes "50%".
    AddRow(LoadTextRes(kTermsTextHedged), LoadTextRes(kTermsTextHedgedPrefix) + QStringLiteral("%1%").arg(hedged));
    AddRow(LoadTextRes(kTermsTextRates),
           TermsText(root, "buyRate") + QStringLiteral(" / ") + TermsText(root, "saleRate"));
    AddRow(LoadTextRes(kTermsTextThreeDay), TermsText(root, "threeDayInterest"));

    const Json::Value& times = root["tradeTime"];
    // There are seven rows whatever the text holds. A missing or short array, or an entry that is
    // no string, leaves the weekday with its colon and no time. Only the first row carries the
    // label.
    for (int i = 0; i < 7; ++i) {
        QString time;
        if (times.isArray() && static_cast<Json::ArrayIndex>(i) < times.size() && times[i].isString())
            time = QString::fromUtf8(times[i].asCString());
        AddRow(i == 0 ? LoadTextRes(kTermsTextTradeTime) : QString(),
               LoadTextRes(WeekdayTextId(i)) + QLatin1Char(':') + time);
    }
    // No time before today's deal list arrived, rather than the zone's midnight of 1970.
    const int64_t listTime = data->GetListTime();
    // Keeps the last eight characters of the formatted time, the length of hh:mm:ss.
    AddRow(LoadTextRes(kTermsTextDealListTime), listTime != 0 ? FormatDisplayTime(listTime).right(8) : QString());
    // The end time needs both the switch and symbol type 2; either alone adds no row.
    if (TermsFlag(root, "showEndTime") && symbolType == 2)
        AddRow(LoadTextRes(kTermsTextEndTime), TermsText(root, "endTime"));
    m_name = TermsText(root, "showName");
    m_grid->ResetScrollBars();
    m_grid->Redraw();
}

// Folds by setting row heights to 0 instead of deleting rows, so texts and row indices stay valid.
// AddRow gives every row its full height, so the first call after a fill folds the levels and the
// next one opens them.
void CDlgSpecifications::ToggleLevelRows()
{
    if (m_expanderRow < 0)
        return;
    const auto count = static_cast<int>(m_grid->GetItemData(m_expanderRow, 1));
    // The range covers the heading row and the levels: an expander at row 6 with 3 levels switches
    // rows 7 to 10.
    for (int row = m_expanderRow + 1; row <= m_expanderRow + 1 + count && row < m_grid->GetRowCount(); ++row)
        m_grid->SetRowHeight(row, m_grid->GetRowHeight(row) > 0 ? 0 : kRowHeight);
    // The total height of the rows has changed, so the scroll range must follow.
    m_grid->ResetScrollBars();
    m_grid->update();
}

// Takes the confirm button's message and the grid's notifications. A notification carries a
// pointer to its record in lParam, which is read during the call and not kept.
platform::LRESULT CDlgSpecifications::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kOkMessage) {
        accept();
    } else if (m.message == gridmsg::WM_NOTIFY && m.lParam) {
        const auto* record = reinterpret_cast<const GridNotifyRecord*>(m.lParam);
        // A toggle from another control or another row is ignored.
        if (record->hdr.idFrom == kGridId && record->hdr.code == gridmsg::NmToggle && record->iRow == m_expanderRow)
            ToggleLevelRows();
    }
    return 0;
}

void CDlgSpecifications::paintEvent(QPaintEvent*)
{
    CColorManager* colours = GetColorManager();
    paint::Dc target(this);
    CMemDCLy dc(&target, paint::Rect(0, 0, width(), height()));
    dc.FillSolidRect(paint::Rect(0, 0, width(), height()), colours->GetColor(CLR_DIALOG_BACK));
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(m_font);
    const uint32_t line = paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS;
    dc.SetTextColor(colours->GetColor(CLR_DIALOG_TEXT));
    // The name ends at x 170, where the note begins, and both end above the grid's top at 40.
    // Longer text is cut with an ellipsis instead of running into its neighbour.
    dc.DrawText(m_name, paint::Rect(8, 10, 170, 34), line | paint::DT_LEFT);
    dc.SetTextColor(kTermsNoteColour);
    dc.DrawText(m_note, paint::Rect(170, 10, width() - 8, 34), line | paint::DT_RIGHT);
}

void CDlgSpecifications::keyPressEvent(QKeyEvent* event)
{
    // As every settings dialog: only the confirm button and the close box end it.
    const int key = event->key();
    // QDialog would reject on Escape and press a default button on Enter, so these keys must not
    // reach it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Blocks until the dialog closes. The dialog lives on the stack without a parent, and Fill has to
// come before exec so that the table is complete when it appears.
void ContractTermsDialogRunner::RunModal(const std::string& specJson, int32_t codeId)
{
    CDlgSpecifications dialog;
    dialog.Fill(specJson, codeId);
    dialog.exec();
}
