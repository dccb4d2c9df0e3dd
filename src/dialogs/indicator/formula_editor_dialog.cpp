/*
 * Edits one formula: its name, password, category, chart, line levels, parameters, source and
 * texts. The first show runs InitDialog, which finds the record and loads it or the values for a
 * new formula. From then on the widgets and members such as m_params, m_strNotes and m_periodFlags
 * hold the working copy, and SaveRecord writes it to the record after its checks. Parameters are
 * shown one page at a time, so the visible cells must be stored into m_params before anything
 * reads that table. The skinned buttons and the tab bar report through window messages, which
 * OnWindowMessage hands to the methods.
 */
#include "dialogs/indicator/formula_editor_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/formula_small_dialogs.h"
#include "dialogs/indicator/formula_test_result_view.h"
#include "dialogs/indicator/function_help_table.h"
#include "dialogs/indicator/insert_function_dialog.h"
#include "formula/records/formular_content.h"
#include "formula/store/formula_categories.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/paint/fonts.h"
#include "shell/float_edit.h"
#include "ui/controls/tab_bar.h"

#include <QCheckBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a parameter limit or default that is not set; it is shown as an empty cell.
constexpr float kNoParamValue = -1000.0f;
// Levels below this bound count as unset and end the list when it is turned into text.
constexpr float kFirstLineLevel = -1.0e20f;
constexpr int kLineLevelCount = 7;
// How many period flags SaveRecord writes back; later flags in the record keep their values.
constexpr int kEditedPeriodFlags = CKlineDlgCanUsedPeriod::kPeriodCount;

constexpr int kTextTabFirst = 4066, kTextTabSecond = 4067, kTextDefaultTerm = 4910;
constexpr int kTitleSwitchNotes = 0, kTitleSwitchExplanation = 1;

// The form in client pixels. The frame around the action buttons is where
// the template has it.
constexpr int kWidth = 600, kHeightIndicator = 540, kHeightOther = 600;
// A QRect made from two points includes both corners, so this one is 205 by 111 pixels.
constexpr QRect kFrame(QPoint(11, 125), QPoint(215, 235));
constexpr int kFieldLeft = 80, kRowHeight = 22, kRowStep = 28, kTopRow = 10;
constexpr int kGridTop = 170, kGridStep = 22, kGridRowHeight = 20, kHeaderTop = 150;
constexpr int kTabLeft = 225, kTabTop = 125, kTabWidth = 365, kTabHeight = 22;
constexpr std::array<int, 4> kColumnLeft = {230, 334, 418, 502};  // name, minimum, maximum, default
constexpr std::array<int, 4> kColumnWidth = {100, 80, 80, 84};
constexpr int kSourceGap = 12, kMargin = 5;
constexpr int kButtonWidth = 90, kButtonHeight = 26;
// Template 152: the explanation and three buttons under the source.
constexpr int kExplanationHeight = 56, kUnderSource = kExplanationHeight + 6 + kButtonHeight + 6;

// Where each skinned button goes; the notes, colour and explanation ones of
// template 152 go under the source (see LayoutSource).
constexpr std::array<QRect, CKlineDlgEditScreenStock::kButtonCount> kButtonRects = {
    QRect(480, 10, 110, kButtonHeight),          QRect(480, 40, 110, kButtonHeight),
    QRect(19, 135, kButtonWidth, kButtonHeight), QRect(117, 135, kButtonWidth, kButtonHeight),
    QRect(117, 201, kButtonWidth, kButtonHeight), QRect(19, 168, kButtonWidth, kButtonHeight),
    QRect(117, 168, kButtonWidth, kButtonHeight), QRect(19, 201, kButtonWidth, kButtonHeight),
};
// Indexed by button like the rectangles and the text tables. The message of a button is kOkMessage
// plus the same index, so all these tables and the message numbers have to keep one order.
constexpr std::array<int, CKlineDlgEditScreenStock::kButtonCount> kButtonIds = {1, 2, 4, 1126, 999, 1127, 3, 879};
// Texts of the base editor and of the indicator editor.
constexpr std::array<int, CKlineDlgEditScreenStock::kButtonCount> kBaseButtonTexts = {4046, 4153, 4055, 4054,
                                                                                      4052, 4053, 4057, 4056};
constexpr std::array<int, CKlineDlgEditScreenStock::kButtonCount> kIndicatorButtonTexts = {4649, 2062, 4076, 4077,
                                                                                           4052, 4074, 5126, 4073};
constexpr std::array<int, 3> kFieldLabelTexts = {4059, 4060, 4062};
// A field label's colon, the new-formula title and the restore button.
constexpr int kTextLabelColon = 70400, kTextNewFormula = 70401, kTextRestoreDefaults = 70402;
constexpr int kTextEditorTitle = 4058, kTextPassword = 4061, kTextFavourite = 4050, kTextMainChart = 4064,
              kTextSubChart = 4065, kTextLines = 4072, kTextUsablePeriods = 4075;
constexpr std::array<int, 4> kHeaderTexts = {4068, 4069, 4070, 4071};

}  // namespace

// Titles have the form name, two hyphens, description; the part before the first "--" is what goes
// into the source. A title without "--" gives an empty text. Three names get a ready-made form
// instead, and LINETHICK starts with a comma because it is appended to an existing statement.
QString FormulaInsertText(const QString& functionTitle)
{
    const qsizetype cut = functionTitle.indexOf(QStringLiteral("--"));
    const QString name = cut < 0 ? QString() : functionTitle.left(cut);
    if (name == QLatin1String("LINETHICK"))
        return QStringLiteral(",LINETHICK2");
    if (name == QLatin1String("PARTLINE"))
        return QStringLiteral("PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)");
    if (name == QLatin1String("RGB"))
        return QStringLiteral("RGB(r , g, b)");
    return name;
}

// An unset, infinite or NaN value gives an empty cell. Otherwise four decimals are printed and the
// zeros at the end removed: 12.5 is first "12.5000", then "12.5".
QString FormulaParamCellText(float value)
{
    if (value == kNoParamValue || !std::isfinite(value))
        return QString();
    // "%.4f" of a finite value always has its point.
    return platform::WithoutTrailingZeros(
        QString::fromStdString(platform::FormatC("%.4f", static_cast<double>(value))));
}

// Levels 20 and 80 followed by an unset one give "20.00;80.00;". The first unset level ends the
// text, so the used levels must stand at the front of the array, which has to hold seven values.
QString FormulaLineLevelsText(const float* levels)
{
    QString text;
    for (int i = 0; i < kLineLevelCount && levels[i] >= kFirstLineLevel; ++i)
        text += QString::fromStdString(platform::FormatC("%.2f;", static_cast<double>(levels[i])));
    return text;
}

// Reads back what FormulaLineLevelsText writes, and also accepts line breaks as separators. Empty
// pieces take no place: "20;;80" stores 20 and 80 in the first two entries and leaves the other
// five unset.
std::array<float, 7> ParseFormulaLineLevels(const QString& text)
{
    std::array<float, 7> levels;
    levels.fill(kUnsetLineLevel);
    QString split = text;
    split.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    size_t stored = 0;
    for (const QString& piece : split.split(QLatin1Char(';'))) {
        if (piece.trimmed().isEmpty())
            continue;
        // An eighth level has no place in the array and is dropped along with the rest.
        if (stored == levels.size())
            break;
        levels[stored++] = FormulaCellNumber(piece);
    }
    return levels;
}

// An unknown template number falls back to the indicator form, so the other methods need to tell
// just two forms apart.
CKlineDlgEditScreenStock::CKlineDlgEditScreenStock(int templateId, QWidget* parent)
    : platform::MessageWindow<QDialog>(parent), m_nTemplate(templateId == kTemplateOther ? kTemplateOther : kTemplateIndicator)
{
    setObjectName(QStringLiteral("formulaEditor"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    // A new formula starts out usable in every period; LoadFromRecord replaces the flags with
    // those of an existing record.
    m_periodFlags.fill(1);
    // Must come before the dialog is laid out, since LayoutSource uses the cells and the source
    // control without checking them.
    CreateControls();
    setWindowTitle(LoadLangString(m_nTemplate == kTemplateOther ? kTextNewFormula : kTextEditorTitle));
    resize(sizeHint());
    // Leaves at least about 55 pixels for the source below the parameter grid, plus the room for
    // the explanation and its buttons in template 152.
    setMinimumSize(kWidth, kGridTop + kGridRows * kGridStep + kSourceGap + 60 +
                               (m_nTemplate == kTemplateOther ? kUnderSource : 0));
}

CKlineDlgEditScreenStock::~CKlineDlgEditScreenStock() = default;

QSize CKlineDlgEditScreenStock::sizeHint() const
{
    return QSize(kWidth, m_nTemplate == kTemplateOther ? kHeightOther : kHeightIndicator);
}

// Creates the controls of both templates and hides those the current one does not use. The load,
// test and save methods can therefore read and set them without asking which template is shown.
void CKlineDlgEditScreenStock::CreateControls()
{
    CColorManager* colours = GetColorManager();
    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    auto label = [&](const QString& text, const QRect& rect, const char* objectName) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(objectName));
        l->setGeometry(rect);
        l->setFont(m_font);
        l->setPalette(textPalette);
        return l;
    };
    auto edit = [&](const QRect& rect, const char* objectName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(objectName));
        e->setGeometry(rect);
        e->setMaxLength(std::numeric_limits<int>::max());  // texts from files are kept whole
        return e;
    };
    // A template, so that it hands back the exact type and serves both check boxes and radio
    // buttons.
    auto check = [&]<typename Box>(Box* box, const QRect& rect, const char* objectName) {
        box->setObjectName(QLatin1String(objectName));
        box->setGeometry(rect);
        box->setFont(m_font);
        box->setPalette(textPalette);
        return box;
    };

    for (int i = 0; i < 3; ++i)
        m_fieldLabels[static_cast<size_t>(i)] =
            label(LoadLangString(kFieldLabelTexts[static_cast<size_t>(i)]) + LoadLangString(kTextLabelColon),
                  QRect(10, kTopRow + i * kRowStep, kFieldLeft - 10, kRowHeight),
                  i == 0 ? "nameLabel" : i == 1 ? "descriptionLabel" : "categoryLabel");
    m_pName = edit(QRect(kFieldLeft, kTopRow, 120, kRowHeight), "name");
    m_pHasPassword = check(new QCheckBox(LoadLangString(kTextPassword), this), QRect(212, kTopRow, 84, kRowHeight),
                           "hasPassword");
    m_pPassword = edit(QRect(300, kTopRow, 116, kRowHeight), "password");
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setEnabled(false);
    m_pDescription = edit(QRect(kFieldLeft, kTopRow + kRowStep, 336, kRowHeight), "description");
    m_pCategory = edit(QRect(kFieldLeft, kTopRow + 2 * kRowStep, 120, kRowHeight), "category");
    m_pFavourite =
        check(new QCheckBox(LoadLangString(kTextFavourite), this), QRect(212, kTopRow + 2 * kRowStep, 64, kRowHeight), "favourite");
    m_pMain = check(new QRadioButton(LoadLangString(kTextMainChart), this), QRect(280, kTopRow + 2 * kRowStep, 66, kRowHeight),
                    "mainChart");
    m_pSub = check(new QRadioButton(LoadLangString(kTextSubChart), this), QRect(350, kTopRow + 2 * kRowStep, 66, kRowHeight),
                   "subChart");
    m_pLinesLabel = label(LoadLangString(kTextLines),
                          QRect(10, kTopRow + 3 * kRowStep, 262, kRowHeight), "linesLabel");
    m_pLines = edit(QRect(274, kTopRow + 3 * kRowStep, 142, kRowHeight), "lines");
    m_pStatus = label(QString(), QRect(430, 72, 160, 48), "status");
    m_pStatus->setWordWrap(true);
    m_pStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The signal comes only when the tick changes, so the load methods also set the enabled state
    // of the password field themselves.
    connect(m_pHasPassword, &QCheckBox::toggled, m_pPassword, &QWidget::setEnabled);

    m_pTabs = new CTabCtlBarEx(this);
    m_pTabs->setObjectName(QStringLiteral("pages"));
    m_pTabs->setGeometry(kTabLeft, kTabTop, kTabWidth, kTabHeight);
    // The bar reports a click on a tab with this message, which OnWindowMessage passes to OnPage.
    m_pTabs->m_nNotifyMessage = kPageMessage;
    ApplyDialogTabSkin(m_pTabs, colours->GetColor(CLR_DIALOG_BACK));
    m_pTabs->AddTab(LoadLangString(kTextTabFirst), false);
    m_pTabs->AddTab(LoadLangString(kTextTabSecond), false);
    m_pTabs->Layout();
    m_pTabs->SetCurSel(0);

    for (size_t c = 0; c < 4; ++c)
        m_headers[c] = label(LoadLangString(kHeaderTexts[c]), QRect(kColumnLeft[c], kHeaderTop, kColumnWidth[c], 18), "header");
    // Screen columns name, minimum, maximum, default; table columns name,
    // maximum, minimum, default.
    constexpr std::array<size_t, 4> kTableColumnOnScreen = {0, 2, 1, 3};
    // Cells are created in screen order, which is also the order the Tab key follows, but stored
    // in table order. The second cell on screen, the minimum at x 334, becomes m_cells[r][2], and
    // the maximum at x 418 becomes m_cells[r][1].
    for (int r = 0; r < kGridRows; ++r) {
        for (size_t screen = 0; screen < 4; ++screen) {
            QLineEdit* cell = screen == 0 ? new QLineEdit(this) : new CFloatEdit(this);
            cell->setObjectName(QStringLiteral("cell%1%2").arg(r + 1).arg(screen));
            cell->setGeometry(kColumnLeft[screen], kGridTop + r * kGridStep, kColumnWidth[screen], kGridRowHeight);
            m_cells[static_cast<size_t>(r)][kTableColumnOnScreen[screen]] = cell;
        }
    }

    m_pSource = new CRichEditFormular(this);
    m_pSource->setObjectName(QStringLiteral("source"));
    m_pExplanation = new QPlainTextEdit(this);
    m_pExplanation->setObjectName(QStringLiteral("explanation"));
    m_pPeriods = new QPushButton(LoadLangString(kTextUsablePeriods), this);
    m_pPeriods->setObjectName(QStringLiteral("usablePeriods"));
    // Takes the place of the skinned "other" button, which is hidden below.
    m_pPeriods->setGeometry(kButtonRects[kOther]);
    connect(m_pPeriods, &QPushButton::clicked, this, [this] { OnUsablePeriods(); });
    m_pRestore = new QPushButton(LoadLangString(kTextRestoreDefaults), this);
    m_pRestore->setObjectName(QStringLiteral("restoreDefaults"));
    m_pRestore->hide();
    connect(m_pRestore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });

    const char* buttonNames[] = {"ok", "cancel", "insertFunction", "test", "other", "notes", "insertColour", "explain"};
    for (size_t b = 0; b < kButtonCount; ++b) {
        CPngButtonEx& button = m_buttons[b];
        button.Create(LoadLangString(kBaseButtonTexts[b]), kButtonRects[b], this, kButtonIds[b],
                      kOkMessage + static_cast<uint32_t>(b));
        button.setObjectName(QLatin1String(buttonNames[b]));
        ApplyPngButtonSkin(&m_font, &button);
    }
    m_buttons[kOther].hide();

    const bool other = m_nTemplate == kTemplateOther;
    m_pMain->setVisible(!other);
    m_pSub->setVisible(!other);
    m_pLines->setVisible(!other);
    m_pLinesLabel->setVisible(!other);
    m_pExplanation->setVisible(other);
    m_pPeriods->setVisible(other);
}

// The column is the one of the table, not of the screen: 0 name, 1 maximum, 2 minimum, 3 default.
QLineEdit* CKlineDlgEditScreenStock::Cell(int r, int c) const
{
    return m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

bool CKlineDlgEditScreenStock::Locked() const
{
    // A sealed source is hidden; saving then would replace it with the
    // empty control.
    return m_pRecord && IsFormularSealed(*m_pRecord);
}

// Counts the formulas that are in the chart strip and drawn in a sub chart. LoadFromRecord
// compares the number with the minimum that must stay there.
int CKlineDlgEditScreenStock::CountFavouriteSubCharts() const
{
    int count = 0;
    GetData()->KLineData().ForEachFormular([&count](CFormularContent& f) {
        if (f.fixed.showInKLineStrip != 0 && f.fixed.drawOnMainChart == 0)
            ++count;
    });
    return count;
}

// Loading waits for the first show, so the caller can set the mode, the name, the period key and
// the other inputs after construction. Showing the dialog again does not reload and so keeps what
// was typed.
void CKlineDlgEditScreenStock::showEvent(QShowEvent* event)
{
    if (!m_bInitialised)
        InitDialog();
    QDialog::showEvent(event);
}

void CKlineDlgEditScreenStock::InitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    const QIcon loaded(MainIconPath());
    // An icon whose file could not be read has no sizes; the window then keeps the icon it has.
    if (!loaded.availableSizes().isEmpty())
        setWindowIcon(loaded);
    LocalizeFunctionHelp();
    // A negative count means the caller supplied none. It has to be known before the record is
    // loaded, as it decides whether the favourite box may be unticked.
    if (m_nFavouriteSubCount < 0)
        m_nFavouriteSubCount = CountFavouriteSubCharts();
    // If no record is found, m_pRecord stays null and the dialog treats the formula as new.
    if (m_nMode == 2 && !m_strNameAtOpening.isEmpty())
        m_pRecord = GetData()->KLineData().FindFormular(m_strNameAtOpening);
    OnRestoreDefaults();
    // Set after the load, and only for a new formula; an existing record shows its own category.
    if (!m_strPresetCategory.isEmpty() && !m_pRecord)
        m_pCategory->setText(m_strPresetCategory);
    LayoutSource();
}

// Needs m_pRecord to be set. Besides filling the controls it notes whether the formula was a
// favourite and on the main chart, from which SaveRecord works out the change in the favourite
// count.
void CKlineDlgEditScreenStock::LoadFromRecord()
{
    CFormularContent& record = *m_pRecord;
    m_pName->setText(m_strNameAtOpening);
    m_bWasMain = record.fixed.drawOnMainChart != 0;
    (m_bWasMain ? m_pMain : m_pSub)->setChecked(true);
    // Line levels can be edited for sub-chart formulas only.
    m_pLines->setEnabled(!m_bWasMain);
    const bool builtIn = record.fixed.isSystem != 0;
    // A built-in formula keeps its chart, and below its name becomes read-only too.
    m_pMain->setEnabled(!builtIn);
    m_pSub->setEnabled(!builtIn);
    m_pLines->setText(FormulaLineLevelsText(record.fixed.lineLevels));
    m_pDescription->setText(record.description);
    const bool protectedRecord = record.fixed.isProtected != 0;
    m_pHasPassword->setChecked(protectedRecord);
    m_pPassword->setText(protectedRecord ? record.password : QString());
    m_pPassword->setEnabled(protectedRecord);
    m_pName->setReadOnly(builtIn);
    m_strExplanation = record.annotation;
    m_pExplanation->setPlainText(record.annotation);
    // The record itself is trimmed here, not just the text on screen, so this change does not wait
    // for OK.
    record.source = record.source.trimmed();
    m_pSource->setPlainText(record.source);
    m_pSource->setFocus();
    m_bWasFavourite = record.fixed.showInKLineStrip == 1;
    m_pFavourite->setChecked(record.fixed.showInKLineStrip != 0);
    // The box is locked while ticked if the formula is a favourite sub chart and no more than the
    // minimum number of them is left. Unticking it would take the strip below that minimum.
    m_pFavourite->setEnabled(!(m_bWasFavourite && !m_bWasMain && m_nFavouriteSubCount <= kMinFavouriteSubCharts));
    FillParams();
    std::copy(std::begin(record.fixed.periodEnabled), std::end(record.fixed.periodEnabled), m_periodFlags.begin());
    // A record without a term class keeps the default that OnRestoreDefaults set just before.
    if (!record.termClass.isEmpty())
        m_strTerm = record.termClass;
    m_pCategory->setText(record.category);
    m_strNotes = record.secondText;
}

// Starting values for a formula without a record: sub chart, no password, and nothing to restore.
void CKlineDlgEditScreenStock::LoadNew()
{
    m_pName->setText(m_strNameAtOpening);
    m_strExplanation.clear();
    m_pExplanation->clear();
    m_pSub->setChecked(true);
    m_pHasPassword->setChecked(false);
    m_pPassword->setEnabled(false);
    m_pRestore->setEnabled(false);
    // When opened from the favourites view, the new formula has to be a favourite, so the box is
    // ticked and locked.
    if (m_nManagerView == kManagerFavouritesView) {
        m_pFavourite->setChecked(true);
        m_pFavourite->setEnabled(false);
    }
}

// Fills m_params from the record and shows the first page. It needs a record and overwrites
// whatever was typed in the cells.
void CKlineDlgEditScreenStock::FillParams()
{
    // A count over eight shows no parameters; the record keeps its byte
    // until OK stores the rows.
    const int count = m_pRecord->fixed.paramCount > kMaxFormulaParams ? 0 : m_pRecord->fixed.paramCount;
    for (int n = 0; n < kRows; ++n) {
        FormulaTestRow& row = m_params[static_cast<size_t>(n)];
        // Rows past the count are emptied, so nothing from an earlier load or from typing remains.
        if (n >= count) {
            row = {};
            continue;
        }
        row.name = m_pRecord->paramNames[n];
        row.maximum = FormulaParamCellText(m_pRecord->fixed.paramMax[n]);
        row.minimum = FormulaParamCellText(m_pRecord->fixed.paramMin[n]);
        // Key -1 stands for the formula's general defaults; with another key the column shows the
        // values that apply to that period.
        const float value =
            m_nPeriodKey == -1 ? m_pRecord->fixed.paramDefault[n] : GetFormularParamValue(n, m_nPeriodKey, *m_pRecord);
        row.defaultValue = FormulaParamCellText(value);
    }
    // The page is set directly because SwitchToPage would first store the old cells over the rows
    // just filled.
    m_nPage = 0;
    m_pTabs->SetCurSel(0);
    ShowRows(0);
}

// Copies one page of m_params into the cells. The first row is the page number times kGridRows,
// and the cells' old contents are lost unless StoreRows ran before.
void CKlineDlgEditScreenStock::ShowRows(int firstRow)
{
    for (int r = 0; r < kGridRows; ++r) {
        const FormulaTestRow& row = m_params[static_cast<size_t>(firstRow + r)];
        Cell(r, 0)->setText(row.name);
        Cell(r, 1)->setText(row.maximum);
        Cell(r, 2)->setText(row.minimum);
        Cell(r, 3)->setText(row.defaultValue);
    }
}

// The way back, from the cells into m_params. The first row must belong to the page on screen,
// otherwise that page's texts overwrite the other one's.
void CKlineDlgEditScreenStock::StoreRows(int firstRow)
{
    for (int r = 0; r < kGridRows; ++r) {
        FormulaTestRow& row = m_params[static_cast<size_t>(firstRow + r)];
        row.name = Cell(r, 0)->text();
        row.maximum = Cell(r, 1)->text();
        row.minimum = Cell(r, 2)->text();
        row.defaultValue = Cell(r, 3)->text();
    }
}

// Refuses the second page while a name on the first is empty. Saving stops counting at the first
// unnamed row, so parameters after such a gap would not be kept.
void CKlineDlgEditScreenStock::OnPage(int page)
{
    if (page == m_nPage || page < 0 || page > 1)
        return;
    if (page == 1) {
        for (int r = 0; r < kGridRows; ++r) {
            if (Cell(r, 0)->text().isEmpty()) {
                // Puts the bar back on the page whose cells are still showing.
                m_pTabs->SetCurSel(0);
                return;
            }
        }
    }
    SwitchToPage(page);
}

// The old page is stored with the old m_nPage before the cells are refilled; in any other order
// its edits would be lost or land in the wrong rows. It does not check for empty names, so RunTest
// can use it to reach any cell.
void CKlineDlgEditScreenStock::SwitchToPage(int page)
{
    StoreRows(m_nPage * kGridRows);
    ShowRows(page * kGridRows);
    m_nPage = page;
    m_pTabs->SetCurSel(page);
}

// Gives the source the height left below the grid. In template 152 at height 600 the source ends
// at 600 - 5 - 94 = 501, the explanation starts at 507 and the buttons at 569, which leaves the
// margin of 5 under them.
void CKlineDlgEditScreenStock::LayoutSource()
{
    // QRect's bottom() is the last row inside the rectangle, hence the added 1.
    const int top = Cell(kGridRows - 1, 0)->geometry().bottom() + 1 + kSourceGap;
    const bool other = m_nTemplate == kTemplateOther;
    const int bottom = height() - kMargin - (other ? kUnderSource : 0);
    m_pSource->setGeometry(kMargin, top, width() - 2 * kMargin, std::max(bottom - top, 0));
    if (!other)
        return;
    m_pExplanation->setGeometry(kMargin, bottom + 6, width() - 2 * kMargin, kExplanationHeight);
    const int buttonTop = bottom + 6 + kExplanationHeight + 6;
    int left = kMargin;
    // The buttons stand at x 5, 103 and 201: each is 90 wide with a gap of 8.
    for (Button b : {kNotes, kExplanation, kColour}) {
        m_buttons[b].setGeometry(left, buttonTop, kButtonWidth, kButtonHeight);
        left += kButtonWidth + 8;
    }
}

void CKlineDlgEditScreenStock::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutSource();
}

void CKlineDlgEditScreenStock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CColorManager* colours = GetColorManager();
    painter.fillRect(rect(), platform::ToQColor(colours->GetColor(CLR_DIALOG_BACK)));
    painter.setPen(platform::ToQColor(colours->GetColor(CLR_BORDER)));
    painter.drawRect(kFrame.adjusted(0, 0, -1, -1));
}

void CKlineDlgEditScreenStock::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // Accepting the key also keeps it from travelling on to the parent window.
        event->accept();  // no help here
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CKlineDlgEditScreenStock::event(QEvent* event)
{
    if (event->type() == QEvent::WhatsThis)
        return true;
    return platform::MessageWindow<QDialog>::event(event);
}

// Takes the parameters from m_params, not from the cells, so StoreRows must have run for the
// visible page.
FormulaTestInput CKlineDlgEditScreenStock::TestInput() const
{
    FormulaTestInput input;
    input.rows = m_params;
    input.lineText = m_pLines->text();
    input.source = m_pSource->toPlainText();
    input.mode = m_nMode;
    return input;
}

// Tests the working copy and shows the outcome in the status text and the controls. The record is
// not written, and the caller must have stored the visible rows.
FormulaTestResult CKlineDlgEditScreenStock::RunTest()
{
    const FormulaTestResult result = TestFormular(TestInput());
    FormulaTestTargets targets;
    targets.setStatus = [this](const QString& text) { m_pStatus->setText(text); };
    targets.source = m_pSource;
    // The line levels are offered as a place to show an error in mode 2 only, the mode in which
    // SaveRecord stores them.
    targets.lineEdit = m_nMode == 2 ? m_pLines : nullptr;
    targets.focusCell = [this](int row, int column) {
        // The row counts over both pages: row kGridRows + 1 is the second row of the second page,
        // which is brought up before the cell gets the focus.
        const int page = row / kGridRows;
        if (page != m_nPage)
            SwitchToPage(page);
        QLineEdit* cell = Cell(row % kGridRows, column);
        cell->setFocus();
        cell->selectAll();
    };
    ApplyFormulaTestResult(result, targets);
    return result;
}

void CKlineDlgEditScreenStock::OnTest()
{
    StoreRows(m_nPage * kGridRows);
    const FormulaTestResult result = RunTest();
    // The test keeps the names it handed to the engine lowered.
    for (size_t n = 0; n < static_cast<size_t>(kRows); ++n)
        m_params[n].name = result.names[n];
    // RunTest may have changed the page to show a bad cell, so the rows are chosen by m_nPage as
    // it is now.
    for (int r = 0; r < kGridRows; ++r)
        Cell(r, 0)->setText(m_params[static_cast<size_t>(m_nPage * kGridRows + r)].name);
}

// For a sealed formula OK does nothing and the dialog stays open. It also stays open when
// SaveRecord returns false, so the user can correct the input.
void CKlineDlgEditScreenStock::OnOK()
{
    StoreRows(m_nPage * kGridRows);
    if (Locked())
        return;
    if (SaveRecord())
        accept();
}

// Runs the checks and questions first and fills the record after them, so an existing record is
// unchanged when one of them ends the save. Returns true once the record is complete and the
// observers have been told. The rows must already be in m_params.
bool CKlineDlgEditScreenStock::SaveRecord()
{
    const QString typedName = m_pName->text();
    QString bareName = typedName;
    bareName.remove(QLatin1Char(' '));
    // Spaces are removed for this check, so a name made of spaces counts as empty and "STOCK
    // FILTER" as reserved. The length is checked, and the name later stored, as typed.
    const bool reserved = bareName.isEmpty() || bareName == QLatin1String("STOCKMODEKLINE") ||
                          bareName == QLatin1String("STOCKFILTER");
    if (reserved || typedName.size() > kMaxNameLength) {
        ShowMessageBox(LoadLangString(reserved ? kTextBadName : kTextNameTooLong), 0, this);
        m_pName->setFocus();
        return false;
    }
    // A failed test does not forbid saving: answer 1, the OK button, goes on regardless.
    if (!RunTest().Passed() &&
        ShowMessageBox(LoadLangString(kTextTestFailed), kMessageBoxOkCancel | kMessageBoxIconQuestion, this) != 1)
        return false;

    auto& list = GetData()->KLineData();
    const int lang = formula::FormulaLanguageIndex();
    const bool editing = m_pRecord != nullptr;
    if (editing) {
        if (list.IsFormularNameUsed(typedName, m_pRecord)) {
            ShowMessageBox(typedName + LoadLangString(kTextNameUsed), 0, this);
            return false;
        }
        if (m_pRecord->fixed.isSystem != 0 && ShowMessageBox(LoadLangString(kTextBuiltIn), kMessageBoxTwoButtons, this) != 1)
            return false;
    } else {
        auto record = CFormularContent::CreateObject();
        // In mode 1 the dialog owns the new record through m_pNewRecord and does not put it in the
        // formula list. m_pRecord just points into it.
        if (m_nMode == 1) {
            m_pNewRecord = std::move(record);
            m_pRecord = m_pNewRecord.get();
        } else {
            if (list.FindFormular(typedName)) {
                ShowMessageBox(typedName + LoadLangString(kTextNewNameUsed), 0, this);
                return false;
            }
            record->name = typedName;
            // The list takes over the record, which leaves the local pointer empty. That is why
            // the name is set first and the record then looked up by it.
            list.AddFormular(std::move(record));
            m_pRecord = list.FindFormular(typedName);
            if (!m_pRecord)
                return false;  // no formula list to take it
            m_pRecord->fixed.isSystem = 0;
            m_pRecord->categoryByLang[lang] = m_pCategory->text();
        }
    }
    CFormularContent& record = *m_pRecord;

    // Outside mode 2 the levels and the chart choice of the record stay as they are.
    if (m_nMode == 2) {
        const std::array<float, 7> levels = ParseFormulaLineLevels(m_pLines->text());
        std::copy(levels.begin(), levels.end(), record.fixed.lineLevels);
        record.fixed.drawOnMainChart = m_pMain->isChecked() ? 1 : 0;
    }

    // Parameters count up to the first row without a name or a default. If the third row lacks its
    // default the count is 2, even when the fourth is complete.
    int count = 0;
    while (count < kRows && !m_params[static_cast<size_t>(count)].name.isEmpty() &&
           !m_params[static_cast<size_t>(count)].defaultValue.isEmpty())
        ++count;
    // Taken before anything changes; together with the renamed flag it decides below whether the
    // per-period values are set up afresh.
    const int oldRows = static_cast<int>(record.periodParams.size());
    bool renamed = false;
    record.fixed.paramCount = static_cast<uint8_t>(count);
    for (int n = 0; n < count; ++n) {
        const FormulaTestRow& row = m_params[static_cast<size_t>(n)];
        // The comparison has to come before the next line overwrites the stored name.
        renamed = renamed || record.paramNames[n] != row.name;
        record.paramNames[n] = row.name.toLower();
        record.fixed.paramMax[n] = FormulaCellNumber(row.maximum);
        record.fixed.paramMin[n] = FormulaCellNumber(row.minimum);
        // With a period key the cells show that period's values, which must not replace the
        // general defaults.
        if (m_nPeriodKey == -1)
            record.fixed.paramDefault[n] = FormulaCellNumber(row.defaultValue);
    }

    record.source = m_pSource->toPlainText();
    const bool hasPassword = m_pHasPassword->isChecked();
    // Without the tick the password is cleared, even if text is still in the disabled field.
    record.password = hasPassword ? m_pPassword->text() : QString();
    record.fixed.isProtected = hasPassword ? 1 : 0;
    record.description = m_pDescription->text();
    record.name = typedName;
    // In template 152 the explanation can be typed straight into the dialog. In the other one the
    // field is hidden and m_strExplanation already holds the text from the record or the text
    // dialog.
    if (m_nTemplate == kTemplateOther)
        m_strExplanation = m_pExplanation->toPlainText();
    record.annotation = m_strExplanation;
    // The term class is stored in the formula file's own words, whatever the language.
    static const QString kTerms[] = {QStringLiteral("长期"), QStringLiteral("中期"), QStringLiteral("短期")};
    // The default term comes from the language texts, so it may not be one of the three stored
    // words; anything else is saved as the middle one.
    record.termClass = std::find(std::begin(kTerms), std::end(kTerms), m_strTerm) != std::end(kTerms)
                           ? m_strTerm
                           : QStringLiteral("中期");
    std::copy(m_periodFlags.begin(), m_periodFlags.begin() + kEditedPeriodFlags, record.fixed.periodEnabled);
    record.secondText = m_strNotes;
    record.category = m_pCategory->text();
    formula::AddFormularCategory(record.category, 0);
    const bool favourite = m_pFavourite->isChecked();
    record.fixed.showInKLineStrip = favourite ? 1 : 0;
    // The edited texts also go into the slot of the current language; those of the other languages
    // are left alone.
    record.descriptionByLang[lang] = record.description;
    record.secondTextByLang[lang] = record.secondText;
    record.annotationByLang[lang] = record.annotation;

    // Read from the record rather than the radio buttons, because outside mode 2 the buttons have
    // not been applied to it.
    const bool main = record.fixed.drawOnMainChart != 0;
    // A favourite counts only in a sub chart. Moving one to the main chart gives before 1 and
    // after 0, so the count drops by one; ticking a sub chart raises it by one.
    const int before = m_bWasFavourite && !m_bWasMain ? 1 : 0;
    const int after = favourite && !main ? 1 : 0;
    m_nFavouriteSubCount += after - before;

    // Values kept per period belong to the old set of parameters, so a different count or name
    // starts them again.
    if (count != oldRows || renamed)
        record.InitPeriodParams();
    // Comes after the source and the parameters are in place; the observers are told last and so
    // find a finished record.
    record.CheckCompile();
    GetConfig()->NotifyObservers24();
    return true;
}

// Replaces the selected text, or inserts at the cursor when nothing is selected. textCursor()
// returns a copy, but inserting through it still changes the document.
void CKlineDlgEditScreenStock::ReplaceSourceSelection(const QString& text)
{
    m_pSource->setFocus();
    m_pSource->textCursor().insertText(text);
}

void CKlineDlgEditScreenStock::InsertFunction(const QString& functionTitle)
{
    ReplaceSourceSelection(FormulaInsertText(functionTitle));
}

void CKlineDlgEditScreenStock::OnInsertFunction()
{
    StoreRows(m_nPage * kGridRows);
    CDialogEDITZBGSHS dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        InsertFunction(dialog.Result());
}

void CKlineDlgEditScreenStock::OnInsertColour()
{
    COLORREF colour = 0;
    // A COLORREF has blue in the high byte and red in the low one, so pure red is written as
    // ",COLOR0000FF". The comma appends it to the statement before the cursor.
    if (PickColour(this, colour))
        ReplaceSourceSelection(QString::fromStdString(platform::FormatC(",COLOR%06X", static_cast<unsigned>(colour))));
}

// Edits the explanation or the notes in a larger window. The result stays in the members until
// SaveRecord stores it.
void CKlineDlgEditScreenStock::OnEditText(bool explanation)
{
    StoreRows(m_nPage * kGridRows);
    // Picks up what was typed into the dialog's own field; the text window would otherwise open
    // with an older explanation.
    if (explanation && m_nTemplate == kTemplateOther)
        m_strExplanation = m_pExplanation->toPlainText();
    CDialogLOGGSSM dialog(this);
    dialog.SetReadOnly(0);
    dialog.SetTitleSwitch(explanation ? kTitleSwitchExplanation : kTitleSwitchNotes);
    dialog.SetText(explanation ? m_strExplanation : m_strNotes);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (explanation) {
        m_strExplanation = dialog.Text();
        m_pExplanation->setPlainText(m_strExplanation);
    } else {
        m_strNotes = dialog.Text();
    }
}

// The flags change in m_periodFlags alone and reach the record with OK, so cancelling the editor
// drops them.
void CKlineDlgEditScreenStock::OnUsablePeriods()
{
    CKlineDlgCanUsedPeriod dialog(this);
    dialog.SetFlags(m_periodFlags.data());
    if (dialog.exec() == QDialog::Accepted)
        dialog.GetFlags(m_periodFlags.data());
}

// Serves both the first load and the restore button. The default term is set first because
// LoadFromRecord replaces it when the record has its own.
void CKlineDlgEditScreenStock::OnRestoreDefaults()
{
    m_strTerm = LoadLangString(kTextDefaultTerm);
    if (m_pRecord)
        LoadFromRecord();
    else if (m_nMode == 2)
        LoadNew();
    // Clears the control only; the record keeps its source, and OnOK refuses to save over it.
    if (Locked())
        m_pSource->clear();
    m_pSource->ColourAsTyped(&m_params);
}

// Returns 1 for the messages handled here, including that of the hidden "other" button, which has
// no action, and 0 for the rest.
platform::LRESULT CKlineDlgEditScreenStock::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kPageMessage: OnPage(static_cast<int>(m.wParam)); return 1;
    case kOkMessage: OnOK(); return 1;
    case kCancelMessage: reject(); return 1;
    case kInsertFunctionMessage: OnInsertFunction(); return 1;
    case kTestMessage: OnTest(); return 1;
    case kOtherMessage: return 1;
    case kNotesMessage: OnEditText(false); return 1;
    case kColourMessage: OnInsertColour(); return 1;
    case kExplanationMessage: OnEditText(true); return 1;
    default: return 0;
    }
}

// The base constructor has already made the buttons with its own texts; they are relabelled here
// for the indicator editor.
CKlineDlgEditIndecator::CKlineDlgEditIndecator(QWidget* parent)
    : CKlineDlgEditScreenStock(kTemplateIndicator, parent)
{
    ApplyTexts();
}

void CKlineDlgEditIndecator::ApplyTexts()
{
    // Follows the same button order as the base texts, so each caption meets the button whose
    // message it describes.
    for (size_t b = 0; b < kButtonCount; ++b)
        m_buttons[b].setWindowTitle(LoadLangString(kIndicatorButtonTexts[b]));
    setWindowTitle(LoadLangString(kTextEditorTitle));
}
