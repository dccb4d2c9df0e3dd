// The bar store's formula operations and indicator computation through the
// real engine, with the tick and trend stores' conversions.

#include "data/market_stores.h"
#include "formula/chart_entry/indicator_lines.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formula_store_ui.h"
#include "formula/store/formular_store.h"
#include "formula_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using formula::GetFormulaCatalogue;

namespace {

// Builds a formula that the caller owns until it is moved into the store. The defaults suit tests
// that care only about the name.
std::unique_ptr<CFormularContent> Formula(const QString& name, const QString& source = QStringLiteral("x:close;"),
                                          const QString& description = {})
{
    auto r = CFormularContent::CreateObject();
    r->name = name;
    r->source = source;
    r->description = description;
    return r;
}

const QString kMa = QStringLiteral("MA");
const QString kMaSource = QStringLiteral("MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);");

// Reference average of the n closes ending at bar at, summed directly. It needs at >= n - 1: with
// n = 5 the first usable bar is 4, which sums bars 0 to 4, and an earlier one would index before
// the array.
double NaiveMa(const std::vector<KLineItem>& bars, int at, int n)
{
    double sum = 0.0;
    for (int i = at - n + 1; i <= at; ++i)
        sum += bars[size_t(i)].close;
    return sum / n;
}

// Runs each test with the real engine registered and an empty catalogue. Both outlive a single
// test, so SetUp and TearDown must reset them, or one test's formulas would turn up in the next.
class BarStoreIndicators : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered anew each time, because TearDown takes the engine away from the store.
        formula::RegisterBarStoreFormulas();
        GetFormulaCatalogue().Clear();
    }
    void TearDown() override
    {
        // Registered, a store's Clear elsewhere would write the user's file.
        RegisterKLineFormulas(nullptr);
        GetFormulaCatalogue().Clear();
    }
    CKLineData& Store() { return GetData()->KLineData(); }
};

TEST_F(BarStoreIndicators, WithoutAnEngineEveryOperationAnswersNone)
{
    Store().AddFormular(Formula(kMa, kMaSource));
    ASSERT_NE(Store().FindFormular(kMa), nullptr);
    // From here the store has no engine to pass calls to, though the formula added above still
    // exists in the catalogue.
    RegisterKLineFormulas(nullptr);

    Store().AddFormular(Formula(QStringLiteral("B")));  // freed by the caller, not kept
    EXPECT_EQ(Store().FindFormular(kMa), nullptr);
    EXPECT_EQ(Store().GetFirstUsableFormular(), nullptr);
    EXPECT_FALSE(Store().IsFormularNameUsed(kMa, nullptr));
    std::vector<FormulaNameText> found;
    // The search still answers true without an engine; only the empty result tells that nothing
    // was found.
    EXPECT_TRUE(Store().SearchFormulars(QStringLiteral("M"), found));
    EXPECT_TRUE(found.empty());
    const auto bars = formula_test::RandomBars(30, 1);
    IndicatorLines lines;
    EXPECT_FALSE(Store().ComputeFormular(kMa, bars.data(), 5, 0, 30, 0, lines));
    // -1 is the state of lines that were never computed, as opposed to the 0 that a failed
    // computation leaves when an engine is present.
    EXPECT_EQ(lines.lineCount, -1);
    EXPECT_EQ(GetFormulaCatalogue().Count(), 1) << "the engine's list is untouched";
}

TEST_F(BarStoreIndicators, ListOperationsGoByName)
{
    Store().AddFormular(Formula(QStringLiteral("A"), QStringLiteral("x:close;"), QStringLiteral("first")));
    Store().AddFormular(Formula(QStringLiteral("B")));
    // A second formula of the same name replaces the first and goes to the end of the list, which
    // is why the walk below gives B before A. The null that follows is ignored.
    Store().AddFormular(Formula(QStringLiteral("A"), QStringLiteral("x:open;"), QStringLiteral("second")));
    Store().AddFormular(nullptr);
    EXPECT_EQ(GetFormulaCatalogue().Count(), 2);
    CFormularContent* a = Store().FindFormular(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->description, QStringLiteral("second"));
    EXPECT_EQ(Store().FindFormular(QStringLiteral("a")), nullptr) << "names are case-sensitive";

    CFormularContent* b = Store().FindFormular(QStringLiteral("B"));
    // except names a formula whose own use of the name does not count, as when it is checked
    // against the others: A is free for a itself but taken for b.
    struct Case {
        const char* name;
        const CFormularContent* except;
        bool used;
    } cases[] = {{"A", nullptr, true}, {"A", a, false}, {"A", b, true}, {"C", nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Store().IsFormularNameUsed(QString::fromUtf8(c.name), c.except), c.used) << c.name;

    std::vector<QString> walked;
    Store().ForEachFormular([&](CFormularContent& f) {
        walked.push_back(f.name);
        EXPECT_NE(Store().FindFormular(f.name), nullptr);  // a walk may look up
    });
    EXPECT_EQ(walked, (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A")}));
    // Copies live in a list of their own: the walk over them meets this A but not B.
    Store().AddFormularCopy(Formula(QStringLiteral("A")));
    walked.clear();
    Store().ForEachFormularCopy([&](const CFormularContent& f) {
        walked.push_back(f.name);
        EXPECT_NE(Store().FindFormular(f.name), nullptr);  // so may the copies' walk
    });
    EXPECT_EQ(walked, std::vector<QString>{QStringLiteral("A")});

    // The pointer a must not be used after this call, since the formula it pointed to has left the
    // list.
    EXPECT_TRUE(Store().DeleteFormular(a));
    EXPECT_EQ(Store().FindFormular(QStringLiteral("A")), nullptr);
    // This formula was never added, so the store refuses it and it stays owned by the test.
    auto stray = Formula(QStringLiteral("Z"));
    EXPECT_FALSE(Store().DeleteFormular(stray.get()));
    EXPECT_FALSE(Store().DeleteFormular(nullptr));
}

TEST_F(BarStoreIndicators, FirstUsableIsInTheStripAndNotOnTheMainChart)
{
    auto hidden = Formula(QStringLiteral("H"));
    hidden->fixed.showInKLineStrip = 0;
    auto main = Formula(QStringLiteral("M"));
    main->fixed.showInKLineStrip = 1;
    main->fixed.drawOnMainChart = 1;
    auto usable = Formula(QStringLiteral("U"));
    usable->fixed.showInKLineStrip = 1;
    usable->fixed.drawOnMainChart = 0;
    EXPECT_EQ(Store().GetFirstUsableFormular(), nullptr);
    Store().AddFormular(std::move(hidden));
    Store().AddFormular(std::move(main));
    // Two formulas are listed, but the first is not in the strip and the second is drawn on the
    // main chart, so neither qualifies. Both conditions must hold at once.
    EXPECT_EQ(Store().GetFirstUsableFormular(), nullptr);
    Store().AddFormular(std::move(usable));
    ASSERT_NE(Store().GetFirstUsableFormular(), nullptr);
    EXPECT_EQ(Store().GetFirstUsableFormular()->name, QStringLiteral("U"));
}

TEST_F(BarStoreIndicators, SearchIsCaseSensitiveInListOrderAndStopsAtFifty)
{
    // The names run down from K59 to K0 while the descriptions run up from d0, so list order
    // differs from alphabetical order. Fifty hits therefore end at K10, which is the entry with i
    // = 49.
    for (int i = 0; i < 60; ++i)
        Store().AddFormular(Formula(QStringLiteral("K%1").arg(59 - i), QStringLiteral("x:close;"),
                                    QStringLiteral("d%1").arg(i)));
    Store().AddFormular(Formula(QStringLiteral("k-lower")));
    std::vector<FormulaNameText> found;
    EXPECT_TRUE(Store().SearchFormulars(QStringLiteral("K"), found));
    ASSERT_EQ(found.size(), 50u);
    EXPECT_EQ(found.front().name, QStringLiteral("K59"));
    EXPECT_EQ(found.front().description, QStringLiteral("d0"));
    EXPECT_EQ(found.back().name, QStringLiteral("K10"));

    // The caller's entries count towards the fifty.
    found.assign(48, FormulaNameText{});
    // Matches are appended to what the caller passes in. Eleven names contain K5 (K59 to K50, and
    // K5 itself), but after 48 entries only two more fit.
    Store().SearchFormulars(QStringLiteral("K5"), found);
    EXPECT_EQ(found.size(), 50u);
}

TEST_F(BarStoreIndicators, MovingAveragesThroughTheEngine)
{
    Store().AddFormular(Formula(kMa, kMaSource));
    const auto bars = formula_test::RandomBars(300, 7);
    IndicatorLines lines;
    EXPECT_EQ(lines.lineCount, -1);
    ASSERT_TRUE(Store().ComputeFormular(kMa, bars.data(), 5, 0, 300, 0, lines));
    ASSERT_EQ(lines.lineCount, 3);
    const int periods[] = {5, 10, 20};
    // Starting from the infinities lets the first real value replace both limits.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int k = 0; k < 3; ++k) {
        const IndicatorLine& line = lines.lines[k];
        EXPECT_EQ(line.value.text, QStringLiteral("MA%1").arg(k + 1).toLower());
        // An average over n bars has its first value at bar n - 1, so the three lines start at
        // bars 4, 9 and 19.
        EXPECT_EQ(line.value.firstBar, periods[k] - 1);
        EXPECT_EQ(line.value.lastBar, 299);
        // The buffer has one slot more than the 300 bars passed in.
        EXPECT_EQ(line.capacity, 301);
        for (int i : {periods[k] - 1, 150, 299})
            EXPECT_NEAR(line.value.values[i], NaiveMa(bars, i, periods[k]), 1e-4) << k << " at " << i;
        // The range leaves the newest bar out.
        double mn = HUGE_VAL, mx = -HUGE_VAL;
        for (int i = line.value.firstBar; i < line.value.lastBar; ++i) {
            mn = std::min(mn, line.value.values[i]);
            mx = std::max(mx, line.value.values[i]);
        }
        EXPECT_EQ(line.lineMin, mn);
        EXPECT_EQ(line.lineMax, mx);
        lo = std::min(lo, mn);
        hi = std::max(hi, mx);
    }
    // The overall range spans the ranges of the three lines, so it leaves out the newest bar as
    // they do.
    EXPECT_EQ(lines.hasRange, 1);
    EXPECT_EQ(lines.minValue, lo);
    EXPECT_EQ(lines.maxValue, hi);

    // Reused: the same buffers while they are large enough.
    const double* kept = lines.lines[0].buffer.get();
    // 200 bars fit the 301 slots already held, so the pointer must not change.
    ASSERT_TRUE(Store().ComputeFormular(kMa, bars.data(), 5, 0, 200, 0, lines));
    EXPECT_EQ(lines.lines[0].buffer.get(), kept);

    // An unknown formula, a null array or no bars: false with no lines.
    EXPECT_FALSE(Store().ComputeFormular(QStringLiteral("ma"), bars.data(), 5, 0, 300, 0, lines));
    // A failure drops the three lines of the previous success instead of leaving them to be drawn.
    // The name failed because lookup is case-sensitive.
    EXPECT_EQ(lines.lineCount, 0);
    EXPECT_FALSE(Store().ComputeFormular(kMa, nullptr, 5, 0, 300, 0, lines));
    EXPECT_FALSE(Store().ComputeFormular(kMa, bars.data(), 5, 0, 0, 0, lines));
    EXPECT_FALSE(Store().ComputeFormular(kMa, bars.data(), 5, 0, 300, 300, lines));
}

// The chart's lines are computed into in place and, after a new bar or a
// tick, only at their end: each step gives what a fresh computation gives,
// every bar outside a line's range 0, also after another formula's values.
TEST_F(BarStoreIndicators, AppendedBarsAndTicksGiveAFreshComputation)
{
    Store().AddFormular(Formula(kMa, kMaSource));
    Store().AddFormular(Formula(QStringLiteral("LONG"), QStringLiteral("X:MA(CLOSE,50);")));
    std::vector<KLineItem> bars = formula_test::RandomBars(400, 9);  // never reallocated
    IndicatorLines kept;
    struct Step {
        const char* formula;
        int count;
        float tick;  // added to the last close
    };
    // The steps cover one new bar (300 to 301), a tick on an unchanged count, a jump of 49 bars, a
    // switch to a formula with one line instead of three, and a switch back together with a tick.
    const Step steps[] = {{"MA", 300, 0}, {"MA", 301, 0}, {"MA", 301, 0.5f}, {"MA", 350, 0},
                          {"LONG", 351, 0}, {"LONG", 352, 0}, {"MA", 352, -0.25f}, {"MA", 353, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.formula) + " " + std::to_string(step.count));
        // The change lands on the newest bar of this step and stays in the array, so later steps
        // see it as history.
        bars[size_t(step.count - 1)].close += step.tick;
        const QString name = QString::fromLatin1(step.formula);
        ASSERT_TRUE(Store().ComputeFormular(name, bars.data(), 5, 0, step.count, 0, kept));
        // An empty IndicatorLines has no earlier values to build on, which makes it the yardstick
        // for kept.
        IndicatorLines fresh;
        ASSERT_TRUE(Store().ComputeFormular(name, bars.data(), 5, 0, step.count, 0, fresh));
        ASSERT_EQ(kept.lineCount, fresh.lineCount);
        EXPECT_EQ(kept.minValue, fresh.minValue);
        EXPECT_EQ(kept.maxValue, fresh.maxValue);
        for (int k = 0; k < fresh.lineCount; ++k) {
            const IndicatorLine& a = kept.lines[k];
            const IndicatorLine& b = fresh.lines[k];
            EXPECT_EQ(a.value.firstBar, b.value.firstBar);
            EXPECT_EQ(a.value.lastBar, b.value.lastBar);
            EXPECT_EQ(a.lineMin, b.lineMin);
            EXPECT_EQ(a.lineMax, b.lineMax);
            // The loop starts at bar 0, not at firstBar, to catch leftovers: LONG begins at bar
            // 49, so an old MA1 value at bar 20 would show up here.
            for (int i = 0; i < step.count; ++i)
                ASSERT_EQ(a.value.values[i], b.value.values[i]) << "line " << k << " bar " << i;
        }
    }
}

TEST_F(BarStoreIndicators, FirstValidPastTheLastBarLeavesNoRange)
{
    Store().AddFormular(Formula(kMa, kMaSource));
    const auto bars = formula_test::RandomBars(50, 3);
    IndicatorLines lines;
    ASSERT_TRUE(Store().ComputeFormular(kMa, bars.data(), 5, 30, 50, 0, lines));
    // MA1 could start at bar 4, but the first valid bar passed in lifts that to 30.
    EXPECT_EQ(lines.lines[0].value.firstBar, 30);
    EXPECT_EQ(lines.hasRange, 1);
    // With the first valid bar at 60 and only 50 bars, both ends become 60. That looks like a
    // range of one bar but lies past the data, so hasRange must be checked before the ends are
    // used as indexes.
    ASSERT_TRUE(Store().ComputeFormular(kMa, bars.data(), 5, 60, 50, 0, lines));
    for (int k = 0; k < lines.lineCount; ++k) {
        EXPECT_EQ(lines.lines[k].value.firstBar, 60);
        EXPECT_EQ(lines.lines[k].value.lastBar, 60);
    }
    EXPECT_EQ(lines.hasRange, 0);
}

// The engine itself refuses a formula of more than 64 output lines (a compile
// error), so 64 is the most a computation holds.
TEST_F(BarStoreIndicators, SixtyFourLinesAtMost)
{
    // Line i is the close plus i, so a value tells which line it belongs to. arg replaces both %1
    // marks with the same number.
    auto source = [](int lines) {
        QString s;
        for (int i = 0; i < lines; ++i)
            s += QStringLiteral("L%1:CLOSE+%1;").arg(i);
        return s;
    };
    Store().AddFormular(Formula(QStringLiteral("L64"), source(64)));
    Store().AddFormular(Formula(QStringLiteral("L70"), source(70)));
    const auto bars = formula_test::RandomBars(40, 5);
    IndicatorLines lines;
    ASSERT_TRUE(Store().ComputeFormular(QStringLiteral("L64"), bars.data(), 5, 0, 40, 0, lines));
    EXPECT_EQ(lines.lineCount, 64);
    EXPECT_NEAR(lines.lines[63].value.values[10], bars[10].close + 63, 1e-4);
    // A formula with too many lines is refused whole rather than cut to its first 64, and the
    // count of 64 left by L64 falls to 0.
    EXPECT_FALSE(Store().ComputeFormular(QStringLiteral("L70"), bars.data(), 5, 0, 40, 0, lines));
    EXPECT_EQ(lines.lineCount, 0);
}

// The price columns kept between computations must follow the bars the
// caller hands in: a scrolled window, another product in the same buffer, or
// a stored bar changed in the middle.
TEST_F(BarStoreIndicators, KeptColumnsFollowTheBars)
{
    Store().AddFormular(Formula(QStringLiteral("C"), QStringLiteral("x:close;")));
    auto bars = formula_test::RandomBars(100, 11);
    const auto other = formula_test::RandomBars(100, 12);
    IndicatorLines lines;
    // Looks the buffer up on each call, so it follows lines even if a computation replaces the
    // storage.
    auto closeAt = [&](int i) { return lines.lines[0].value.values[i]; };
    ASSERT_TRUE(Store().ComputeFormular(QStringLiteral("C"), bars.data(), 5, 0, 100, 0, lines));

    // Both vectors hold 100 bars, so the assignment reuses the storage and bars.data() stays the
    // same. An unchanged address and count therefore prove nothing about the contents.
    bars = other;  // same array, new contents
    ASSERT_TRUE(Store().ComputeFormular(QStringLiteral("C"), bars.data(), 5, 0, 100, 0, lines));
    EXPECT_FLOAT_EQ(closeAt(50), other[50].close);

    bars[50].close += 1.0f;  // a bar in the middle, as a received block replaces it
    // Whoever changes an older bar in place has to announce it; the newest bar, changed further
    // down, needs no such call.
    Store().NoteFormulaBarsChanged();
    ASSERT_TRUE(Store().ComputeFormular(QStringLiteral("C"), bars.data(), 5, 0, 100, 0, lines));
    EXPECT_FLOAT_EQ(closeAt(50), other[50].close + 1.0f);

    bars[99].close = 1234.0f;  // the newest bar moves with a quote: no bump needed
    ASSERT_TRUE(Store().ComputeFormular(QStringLiteral("C"), bars.data(), 5, 0, 100, 0, lines));
    EXPECT_FLOAT_EQ(closeAt(99), 1234.0f);
}

TEST_F(BarStoreIndicators, StoredBarChangesBumpTheVersion)
{
    // SetUp has already registered the engine; calling again is the way to get a reference to it
    // for reading the version.
    formula::BarStoreFormulas& engine = formula::RegisterBarStoreFormulas();
    const uint64_t before = engine.barVersion();
    // A received block of two day bars for a product the store does not hold.
    std::vector<uint8_t> block(16 + 2 * 28, 0);
    // Writes one 32-bit word at a byte offset. The block has a 16-byte header with product,
    // period, a zero and the bar count, then 28 bytes per bar: the time, four prices, and the rest
    // left at zero. The second bar thus starts at byte 44.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(block.data() + at, &v, 4); };
    put(0, 777001);
    put(4, 5);
    put(8, 0);
    put(12, 2);
    for (int i = 0; i < 2; ++i) {
        put(16 + 28 * size_t(i), 1700006400u + 86400u * uint32_t(i));
        const float p = 10.0f + float(i);
        for (size_t w = 1; w <= 4; ++w)
            std::memcpy(block.data() + 16 + 28 * size_t(i) + 4 * w, &p, 4);
    }
    ASSERT_TRUE(Store().OnRecvKLine(777001, 5, block.data(), block.size()));
    // Only growth is required, so the number of bumps per block may change.
    EXPECT_GT(engine.barVersion(), before);
    // The store is shared by the whole test program, so the made-up product is removed again.
    Store().ClearData(777001, 5, 0);
}

TEST_F(BarStoreIndicators, TickBufferBecomesOnePriceBars)
{
    Store().AddFormular(Formula(QStringLiteral("TV"), QStringLiteral("P:HIGH;Q:VOL;")));
    DetailBuffer ticks;
    ticks.capacity = 80;
    ticks.items = std::make_unique<DetailItem[]>(80);
    // The window starts at item 10 and holds 60, so items 10 to 69 are filled and the others stay
    // unused.
    ticks.oldestIndex = 10;
    ticks.copied = 60;
    for (int i = 10; i < 70; ++i)
        ticks.items[size_t(i)] = DetailItem{uint32_t(1700000000 + i), 5.0f + float(i), float(i * 3), 0, i};
    IndicatorLines lines;
    CDetailData& store = GetData()->DetailData();
    ASSERT_TRUE(store.ComputeFormular(QStringLiteral("TV"), ticks, 10, 70, lines));
    ASSERT_EQ(lines.lineCount, 2);
    // The lines keep the buffer's own item indexes: values[40] belongs to item 40 with price 5 +
    // 40 = 45, and values[69] of the volume line is 69 * 3 = 207.
    EXPECT_EQ(lines.lines[0].value.firstBar, 10);
    EXPECT_EQ(lines.lines[0].value.lastBar, 69);
    EXPECT_FLOAT_EQ(lines.lines[0].value.values[40], 45.0f);
    EXPECT_FLOAT_EQ(lines.lines[1].value.values[69], 207.0f);

    // A window the buffer does not hold, or an end past the converted bars.
    ticks.copied = 71;
    EXPECT_FALSE(store.ComputeFormular(QStringLiteral("TV"), ticks, 10, 70, lines));
    ticks.copied = 60;
    EXPECT_FALSE(store.ComputeFormular(QStringLiteral("TV"), ticks, 10, 5000, lines));
}

TEST_F(BarStoreIndicators, TrendDaysBecomeBarsOldestDayFirst)
{
    Store().AddFormular(Formula(QStringLiteral("P"), QStringLiteral("P:CLOSE;")));
    TrendDays days;
    days.dayCount = 2;
    const int filled[] = {3, 5};  // entry 0 is the newest day
    for (int d = 0; d < 2; ++d) {
        // Each day has all its slots allocated but only the first few filled; the empty rest must
        // not turn into bars.
        days.days[d].points.resize(TrendDay::kSlots);
        days.days[d].filled = filled[d];
        for (int s = 0; s < filled[d]; ++s)
            days.days[d].points[size_t(s)] = UptrendItem{uint32_t(60 * s), float(100 * d + s), 0.0f, 1.0f, 0};
    }
    IndicatorLines lines;
    CUptrendData& store = GetData()->UptrendData();
    ASSERT_TRUE(store.ComputeFormular(QStringLiteral("P"), days, lines));
    ASSERT_EQ(lines.lineCount, 1);
    // The five points of entry 1, the older day, come first as 100 to 104, then the three of entry
    // 0. That makes eight bars, the last at index 7.
    const double expected[] = {100, 101, 102, 103, 104, 0, 1, 2};
    EXPECT_EQ(lines.lines[0].value.lastBar, 7);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lines.lines[0].value.values[i], expected[i]) << i;

    days.dayCount = -1;
    EXPECT_FALSE(store.ComputeFormular(QStringLiteral("P"), days, lines));
}

TEST_F(BarStoreIndicators, InitLoadsOnlyWhileTheListIsEmptyAndClearSaves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString userFile = dir.filePath(QStringLiteral("formular.dat"));
    // Sends loading and saving to the temporary folder; without this, Clear below would write the
    // user's own file.
    formula::SetFormularFilePathsForTesting(userFile, dir.filePath(QStringLiteral("Formular")));
    // The destructor also runs when an ASSERT leaves the test early. Being declared after dir, it
    // resets the paths before the folder is removed.
    struct Restore {
        ~Restore() { formula::SetFormularFilePathsForTesting({}, {}); }
    } restore;

    Store().AddFormular(Formula(QStringLiteral("SAVED")));
    Store().Clear();  // writes the file and empties the list
    EXPECT_EQ(GetFormulaCatalogue().Count(), 0);
    ASSERT_TRUE(QFileInfo::exists(userFile));

    // Clear has emptied the list, so Init reads the file and SAVED comes back from disk.
    Store().Init();
    ASSERT_NE(Store().FindFormular(QStringLiteral("SAVED")), nullptr);
    Store().AddFormular(Formula(QStringLiteral("UNSAVED")));
    Store().Init();  // a second dictionary: the session's edit stays
    EXPECT_NE(Store().FindFormular(QStringLiteral("UNSAVED")), nullptr);
    // Two entries show that the second Init neither dropped UNSAVED nor loaded SAVED twice.
    EXPECT_EQ(GetFormulaCatalogue().Count(), 2);
}

}  // namespace
