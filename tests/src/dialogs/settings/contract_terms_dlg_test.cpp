// The contract terms table from small texts: the
// rows by product type, trading times, margin rows with and without levels,
// folding the levels with a real click on the expander, the end-time row and
// texts that are not JSON or carry wrong types.
#include "dialogs/settings/contract_terms_dlg.h"

#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "tests/src/dialogs/settings/settings_test_support.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

using settings_test::SettingsFixture;
using Rows = std::vector<std::pair<QString, QString>>;

// Open writes this id into the JSON and AddLevel into the level records; the match is what gives a
// dialog its levels. TearDown removes the levels by the same id.
constexpr uint32_t kSymbol = 9001;

// Each test fills a dialog from a small JSON text and reads the outcome back from its grid as
// label and value pairs.
class ContractTermsTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RegisterGridDrawingHandlers();  // as the terminal's start-up does
        savedSide_ = GetTradeData()->MarketSide();
    }
    // Levels and market side belong to the shared trade data. Levels left behind would turn up in
    // the next test, since all tests use the same symbol.
    void TearDown() override
    {
        GetTradeData()->RemoveMarginLevelsOfSymbol(kSymbol);
        GetTradeData()->SetMarketSideForTesting(savedSide_);
        SettingsFixture::TearDown();
    }
    // The dialog opened on a text; its members after `symbolID` are `members`.
    std::unique_ptr<CDlgSpecifications> Open(const QString& members, int32_t codeId = 0)
    {
        auto dialog = std::make_unique<CDlgSpecifications>();
        // The members are raw JSON without the outer braces or a leading comma. They are put in
        // last, so percent signs in them, as in "-6.50%", are not searched for place markers.
        dialog->Fill(QStringLiteral("{\"symbolID\": %1, %2}").arg(kSymbol).arg(members).toStdString(), codeId);
        return dialog;
    }
    // Row 0 is the header and is skipped, so rows[0] is grid row 1. Folded rows stay in the grid
    // with height 0 and are left out. The texts are copied, so the result may outlive a temporary
    // dialog.
    static Rows Shown(const CDlgSpecifications& dialog)
    {
        Rows rows;
        CGridCtrl* grid = dialog.Grid();
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            if (grid->GetRowHeight(row) > 0)
                rows.emplace_back(grid->GetItemText(row, 0), grid->GetItemText(row, 1));
        }
        return rows;
    }
    static QString Value(const Rows& rows, int labelId)
    {
        for (const auto& [label, value] : rows)
            if (label == LoadTextRes(labelId))
                return value;
        return QStringLiteral("<none>");
    }
    // A copy of the market side from before the test, put back by TearDown.
    TradeMarketSide savedSide_;
    // A level covers volumes above `from` up to `to`; a `to` of 0 leaves the range open at the
    // top. The hedged share goes into carried60.
    static void AddLevel(uint32_t id, double from, double to, double margin, uint16_t hedged)
    {
        QMR7_SYMBOL_MARGIN_LEVEL l;
        l.uID = id;
        l.symbolid = kSymbol;
        l.RangeMin = from;
        l.rangeMax = to;
        l.MarginInit = margin;
        l.carried60 = hedged;
        GetTradeData()->AddMarginLevelRecord(l);
    }
};

TEST_F(ContractTermsTest, RowsByProductType)
{
    // Everything but symbolType, so that the same product can be opened as different types.
    // Volumes and rates come as ready text, digits and marginHedged as numbers.
    const QString common = QStringLiteral(
        "\"contractSize\": \"100000.00\", \"baseCurrency\": \"EUR\", \"profitCurrency\": \"USD\", "
        "\"marginCurrency\": \"USD\", \"digits\": 5, \"minVolume\": \"0.01\", \"maxVolume\": \"50.00\", "
        "\"volumeStep\": \"0.01\", \"marginHedged\": 50, \"buyRate\": \"-6.50%\", \"saleRate\": \"1.20%\", "
        "\"showName\": \"EURUSD\", \"minSLRange\": \"3.0点\"");
    auto forex = Open(common + QStringLiteral(", \"symbolType\": 0"));
    const Rows rows = Shown(*forex);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], std::pair(LoadTextRes(64409), QStringLiteral("100000.00")));
    // Type 0 has the base currency in second place. Type 1 below has label 64527 with USD there
    // instead, and no base currency row.
    EXPECT_EQ(rows[1], std::pair(LoadTextRes(64412), QStringLiteral("EUR")));
    EXPECT_EQ(rows[2], std::pair(LoadTextRes(64415), QStringLiteral("USD")));
    EXPECT_EQ(Value(rows, 64527), QStringLiteral("<none>"));
    EXPECT_EQ(Value(rows, 64524), QStringLiteral("5"));
    // The unit is added to both ends of the range, not once after it.
    EXPECT_EQ(Value(rows, 64521), QStringLiteral("0.01手 ~ 50.00手"));
    EXPECT_EQ(Value(rows, 64518), QStringLiteral("0.01手"));
    EXPECT_EQ(Value(rows, 64406), QStringLiteral("3.0点"));
    EXPECT_EQ(Value(rows, 64509), QStringLiteral("-6.50% / 1.20%"));
    EXPECT_EQ(Value(rows, 64512), LoadTextRes(64515) + QStringLiteral("50%"));
    EXPECT_EQ(forex->NameText(), QStringLiteral("EURUSD"));
    EXPECT_EQ(forex->windowTitle(), LoadTextRes(7510));
    EXPECT_EQ(forex->NoteText(), LoadTextRes(64600));

    auto metal = Open(common + QStringLiteral(", \"symbolType\": 1"));
    const Rows metalRows = Shown(*metal);
    EXPECT_EQ(metalRows[1], std::pair(LoadTextRes(64527), QStringLiteral("USD")));
    EXPECT_EQ(Value(metalRows, 64412), QStringLiteral("<none>"));

    // A product of the market without stop distances has no such row.
    TradeMarketSide side;
    // Answers for every code id with the same market key, so the id 77 passed to Open merely has
    // to be given.
    side.getSymbolInfo = [](int32_t, SymbolInfo& out) {
        out.SetMarketKey(0x080306);
        return true;
    };
    GetTradeData()->SetMarketSideForTesting(side);
    // The text still carries a minSLRange of 3.0; the row is missing because of the product's
    // market, not for want of a value.
    EXPECT_EQ(Value(Shown(*Open(common, 77)), 64406), QStringLiteral("<none>"));
}

TEST_F(ContractTermsTest, TradingTimesAndEndTime)
{
    // With a list time of 0 the deal-list row is still shown, but its value is empty.
    GetTradeData()->SetListTime(0);  // no deal list yet
    // Five entries for seven days: the first, for Sunday, is empty and Friday and Saturday have
    // none. Those days still get a row with just their name.
    const Rows rows = Shown(*Open(
        QStringLiteral("\"tradeTime\": [\"\", \"a\", \"b\", \"c\", \"d\"], \"showEndTime\": true, \"symbolType\": 1, "
                       "\"endTime\": \"2027-03-19 22:00:00\"")));
    const QStringList days = {QStringLiteral("周日:"),  QStringLiteral("周一:a"), QStringLiteral("周二:b"),
                              QStringLiteral("周三:c"), QStringLiteral("周四:d"), QStringLiteral("周五:"),
                              QStringLiteral("周六:")};
    auto first = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.first == LoadTextRes(64506); });
    ASSERT_NE(first, rows.end());
    // The seven days take consecutive rows and only the first has the label. The iterator ends on
    // the row after Saturday, which is checked next.
    for (int i = 0; i < 7; ++i, ++first) {
        ASSERT_NE(first, rows.end());
        EXPECT_EQ(first->second, days[i]);
        if (i > 0) {
            EXPECT_TRUE(first->first.isEmpty());
        }
    }
    EXPECT_EQ(first->first, LoadTextRes(64503)) << "the deal-list time follows";
    EXPECT_EQ(first->second, QString());
    EXPECT_EQ(Value(rows, 60748), QStringLiteral("<none>")) << "end time only for type 2";

    // Here showEndTime is the number 1 where the text above had true; both count as set, and the
    // type decides whether the row appears. The eighth trading time has no day and must not give a
    // row, hence the count of 7.
    const QString withEnd = QStringLiteral(
        "\"showEndTime\": 1, \"symbolType\": 2, \"endTime\": \"2027-03-19 22:00:00\", "
        "\"tradeTime\": [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"]");
    const Rows ending = Shown(*Open(withEnd));
    EXPECT_EQ(Value(ending, 60748), QStringLiteral("2027-03-19 22:00:00"));
    EXPECT_EQ(std::count_if(ending.begin(), ending.end(),
                            [](const auto& r) { return r.second.startsWith(QStringLiteral("周")); }),
              7);
}

// In English the dialog's own words (lots, per lot, weekdays) are English;
// the texts the JSON brings are the builder's, in the same language.
TEST_F(ContractTermsTest, EnglishRowsKeepNoChinese)
{
    // The destructor puts the language back even when a failed assertion leaves the test early. It
    // must live until the end, because Value finds its rows by label texts in the current
    // language.
    struct Language {
        Language() { GetLangPublic()->SetLanguage(2); }
        ~Language() { GetLangPublic()->SetLanguage(0); }
    } english;
    // The levels, with useLevelMargin set, bring the level-based margin texts under the language
    // check as well.
    AddLevel(1, 0, 10, 1000, 50);
    AddLevel(2, 10, 50, 2000, 50);
    const Rows rows = Shown(*Open(QStringLiteral(
        "\"minVolume\": \"0.01\", \"maxVolume\": \"50.00\", \"volumeStep\": \"0.01\", \"marginInitial\": 1000, "
        "\"useLevelMargin\": true, \"marginCurrency\": \"USD\", \"tradeTime\": [\"\", \"08:00-17:00. \"], "
        "\"symbolType\": 1")));
    EXPECT_EQ(Value(rows, 64521), QStringLiteral("0.01 lots ~ 50.00 lots"));
    EXPECT_EQ(Value(rows, 64518), QStringLiteral("0.01 lots"));
    EXPECT_TRUE(Value(rows, 64457).endsWith(QStringLiteral("/lot"))) << Value(rows, 64457).toStdString();
    EXPECT_EQ(Value(rows, 64506), QStringLiteral("Sunday:"));
    // Covers the CJK blocks with their punctuation, and the full-width forms, so a full-width
    // colon left after an English weekday is caught too. The sign ≤ lies outside both ranges.
    static const QRegularExpression han(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{FF01}-\\x{FF5E}]"));
    for (const auto& [label, value] : rows)
        EXPECT_FALSE(label.contains(han) || value.contains(han)) << label.toStdString() << " | " << value.toStdString();
}

TEST_F(ContractTermsTest, MarginRowsWithoutLevelsByCurrency)
{
    // 4294967295 is the largest unsigned 32-bit value; it must be printed in full, neither as a
    // negative number nor rounded. The text ends at the currency so that each case can append its
    // own.
    const QString margins = QStringLiteral(
        "\"marginInitial\": 1000, \"holidayMarginInitial\": 4294967295, "
        "\"useLevelMargin\": false, \"marginCurrency\": ");
    const Rows usd = Shown(*Open(margins + QStringLiteral("\"USD\"")));
    EXPECT_EQ(Value(usd, 64457), QStringLiteral("1000.00") + LoadTextRes(64463) + QStringLiteral("/手"));
    EXPECT_EQ(Value(usd, 64460), QStringLiteral("4294967295.00") + LoadTextRes(64463) + QStringLiteral("/手"));
    // USD is written with the unit text 64463, HKD with its code.
    const Rows hkd = Shown(*Open(margins + QStringLiteral("\"HKD\"")));
    EXPECT_EQ(Value(hkd, 64457), QStringLiteral("1000.00HKD/手"));
    // Marked for levels but holding none: the product's own margins, not 0.
    const Rows noLevels =
        Shown(*Open(QStringLiteral("\"marginInitial\": 1000, \"useLevelMargin\": true, "
                                   "\"marginCurrency\": \"USD\"")));
    EXPECT_EQ(Value(noLevels, 64457), QStringLiteral("1000.00") + LoadTextRes(64463) + QStringLiteral("/手"));
    // For a margin currency of EUR both margin rows are left out altogether, not shown empty.
    const Rows eur = Shown(*Open(margins + QStringLiteral("\"EUR\"")));
    EXPECT_EQ(Value(eur, 64457), QStringLiteral("<none>"));
    EXPECT_EQ(Value(eur, 64460), QStringLiteral("<none>"));
}

TEST_F(ContractTermsTest, ThreeLevelsFoldUnderTheExpander)
{
    // The store keeps its levels by id: the first there (not the lowest range)
    // gives the hedged share, the rows go by range.
    AddLevel(1, 10, 50, 2000, 40);
    AddLevel(2, 0, 10, 1000, 50);
    AddLevel(3, 50, 0, 5000, 60);
    // The 9 in the text must not show: with levels present the hedged row takes 40% from level id
    // 1.
    auto dialog = Open(QStringLiteral("\"useLevelMargin\": true, \"marginCurrency\": \"USD\", \"marginHedged\": 9"));
    dialog->show();
    const Rows rows = Shown(*dialog);
    const QString unit = LoadTextRes(64463);
    const QString lots = LoadTextRes(40621);
    // The summary row starts with text 64469 and gives the margin of the lowest range, 1000.00
    // from level id 2, although level id 1 comes first in the store.
    EXPECT_EQ(Value(rows, 64457), LoadTextRes(64469) + QStringLiteral("1000.00") + unit + QStringLiteral("/手"));
    const int expander = dialog->ExpanderRow();
    ASSERT_GT(expander, 0);
    CGridCtrl* grid = dialog->Grid();
    // A COLORREF holds blue in its high byte and red in its low one: 0xEE8541 is red 0x41, green
    // 0x85, blue 0xEE, a blue text. The level rows' 0xFFF0E6 is a pale blue in the same order.
    EXPECT_EQ(grid->GetCell(expander, 1)->GetTextClr(), COLORREF(0xEE8541));
    // One heading and three levels, each in a single cell with '|' between its two parts. The last
    // level has no upper end and is written as more than 50.00.
    const QStringList levels = {
        lots + LoadTextRes(64472) + QLatin1Char('|') + LoadTextRes(64475),
        QStringLiteral("0.00<") + lots + QStringLiteral("≤10.00|1000.00") + unit + QStringLiteral("/手"),
        QStringLiteral("10.00<") + lots + QStringLiteral("≤50.00|2000.00") + unit + QStringLiteral("/手"),
        lots + QStringLiteral(">50.00|5000.00") + unit + QStringLiteral("/手")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->GetItemText(expander + 1 + i, 1), levels[i]);
        EXPECT_EQ(grid->GetCell(expander + 1 + i, 1)->GetBackClr(), COLORREF(0xFFF0E6));
    }
    EXPECT_EQ(Value(rows, 64512), LoadTextRes(64515) + QStringLiteral("40%"));

    // A real click on the expander picture folds the four rows, a second unfolds them.
    paint::Rect cell;
    ASSERT_TRUE(grid->GetCellRect(expander, 1, cell));
    // The expander picture sits at the right end of the cell; the point is 16 pixels in from that
    // edge, at half height.
    const QPoint button(cell.right - 16, cell.top + cell.Height() / 2);
    settings_test::Click(grid, button);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(grid->GetRowHeight(expander + i), 0);
    // Folding sets heights and deletes nothing, so row numbers stay valid and the hedged row is
    // still the fifth below the expander.
    EXPECT_EQ(grid->GetRowHeight(expander + 5), CDlgSpecifications::kRowHeight) << "the hedged row stays";
    // The expander row lies above the folded rows and has not moved, so the same point hits it
    // again.
    settings_test::Click(grid, button);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(grid->GetRowHeight(expander + i), CDlgSpecifications::kRowHeight);
}

TEST_F(ContractTermsTest, OnlyTheConfirmButtonEndsTheDialog)
{
    auto dialog = Open(QStringLiteral("\"contractSize\": \"1\""));
    dialog->show();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // The keys are sent straight to the dialog, whatever has the focus. A plain QDialog would
        // close on Escape and press its default button on Enter.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.get(), &press);
    }
    EXPECT_TRUE(dialog->isVisible());
    QWidget* ok = dialog->findChild<QWidget*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    settings_test::Click(ok);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ContractTermsTest, OneLevelHasNoExpander)
{
    AddLevel(1, 0, 100, 800, 50);
    auto dialog = Open(QStringLiteral("\"useLevelMargin\": true, \"marginCurrency\": \"HKD\""));
    // A single level leaves nothing to unfold: its margin stands in the margin row itself, without
    // the text 64469 in front.
    EXPECT_EQ(dialog->ExpanderRow(), -1);
    EXPECT_EQ(Value(Shown(*dialog), 64457), QStringLiteral("800.00HKD/手"));
}

TEST_F(ContractTermsTest, BadTextsLeaveEmptyOrDefaultRows)
{
    // An empty text, plain words, an array as root and an object cut short. All leave the header
    // as the only row, and the title is set all the same.
    for (const char* text : {"", "not json", "[1, 2]", "{\"symbolID\": 1,"}) {
        CDlgSpecifications dialog;
        dialog.Fill(text);
        EXPECT_EQ(dialog.Grid()->GetRowCount(), 1) << text;
        EXPECT_EQ(dialog.windowTitle(), LoadTextRes(7510)) << text;
    }
    // Wrong types read as empty values; a tradeTime that is no array gives empty times.
    const Rows rows = Shown(*Open(QStringLiteral(
        "\"contractSize\": 5, \"digits\": \"7\", \"symbolType\": \"1\", \"tradeTime\": \"x\", \"minVolume\": []")));
    // The first row is the contract size; a number where a text is expected gives an empty value.
    EXPECT_EQ(rows[0].second, QString());
    EXPECT_EQ(Value(rows, 64524), QStringLiteral("0"));
    // Finding the base currency row shows that the text "1" was not taken as type 1, which has no
    // such row. It is empty because the JSON gives no baseCurrency.
    EXPECT_EQ(Value(rows, 64412), QString()) << "symbolType read as 0";
    EXPECT_EQ(Value(rows, 64506), QStringLiteral("周日:"));
}

}  // namespace
