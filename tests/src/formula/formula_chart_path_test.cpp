// The engine as charts run it (kept price columns, outputs computed into the
// chart's lines, repeated calls computed once, window extremes in blocks)
// gives what the plain engine gives, on bars made to hit the edge cases.
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/formula_bar_array.h"
#include "formula/store/formular_store.h"
#include "formula_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {
using formula_test::RandomBars;

// Flat runs, a gap, NaN closes and highs, on top of a random walk.
std::vector<KLineItem> AwkwardBars(int count, unsigned seed)
{
    // The steps run in this order so that the NaN bars come last and stay NaN. With 5 bars every
    // bar is in the flat run: bars 0 to 2 stand at 50, bars 3 and 4 at 150 after the gap, and no
    // NaN appears, since the first would be at bar 7.
    std::vector<KLineItem> bars = RandomBars(count, seed);
    for (int i = 0; i < count; ++i) {
        KLineItem& b = bars[size_t(i)];
        if (i % 97 < 12)  // flat run
            b.open = b.high = b.low = b.close = 50.0f;
        if (i > count / 2)  // gap
            b.open *= 3, b.high *= 3, b.low *= 3, b.close *= 3;
        // Bar 7 puts a NaN inside the first flat run, bars 0 to 11; the next one, bar 218, lies on
        // the random walk (218 % 97 is 24).
        if (i % 211 == 7)
            b.close = NAN;
        if (i % 307 == 11)
            b.high = NAN;
    }
    return bars;
}

// Looser than a comparison of bits: any two NaN count as equal, and so do 0.0 and -0.0.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

struct Lines {
    int rc = 0;
    std::vector<int> first, last;
    std::vector<std::vector<double>> values;
};

// Takes the engine's lines into vectors of their own, so a result outlives the engine and the
// buffers it was computed into. The caller's Compute() has already run by the time the body
// starts, as it is an argument of the call.
Lines ReadLines(CFormularComputeParent& e, int rc, int n, std::vector<std::vector<double>>* inPlace = nullptr)
{
    Lines out;
    out.rc = rc;
    for (int k = 0; k < e.outputCount; ++k) {
        std::vector<double> v(size_t(std::max(1, n)), 0.0);
        ARRAY_BE line;
        // Line k gets the same buffer that Chart() gave the engine as output k; without inPlace,
        // or past its end, the values are read into v.
        line.values = inPlace && k < int(inPlace->size()) ? (*inPlace)[size_t(k)].data() : v.data();
        QString name;
        e.GetOutputLine(k, line, name);
        // Values read in place are copied out, because the next Chart() call with the same vector
        // overwrites them.
        if (line.values != v.data())
            v.assign(line.values, line.values + v.size());
        // The buffer belongs to v or to inPlace, so the line lets go of it before it goes out of
        // scope.
        line.values = nullptr;
        out.first.push_back(e.outputLines[size_t(k)].firstBar);
        out.last.push_back(e.outputLines[size_t(k)].lastBar);
        out.values.push_back(std::move(v));
    }
    return out;
}

// A failed ASSERT leaves this helper but not the test that called it, so a loop over formulas goes
// on and reports the later ones too.
void ExpectSameLines(const Lines& a, const Lines& b, const std::string& what)
{
    ASSERT_EQ(a.rc, b.rc) << what;
    ASSERT_EQ(a.values.size(), b.values.size()) << what;
    for (size_t k = 0; k < a.values.size(); ++k) {
        ASSERT_EQ(a.first[k], b.first[k]) << what << " line " << k;
        ASSERT_EQ(a.last[k], b.last[k]) << what << " line " << k;
        // A line with no valid bars has nothing to compare; its range has already been found
        // equal.
        if (a.first[k] < 0 || a.first[k] > a.last[k])
            continue;
        for (int i = a.first[k]; i <= a.last[k]; ++i)
            ASSERT_TRUE(Same(a.values[k][size_t(i)], b.values[k][size_t(i)]))
                << what << " line " << k << " bar " << i << ": " << a.values[k][size_t(i)] << " vs "
                << b.values[k][size_t(i)];
    }
}

// The plain engine: every call computed, price words converted, lines copied.
Lines Plain(CFormularContent& f, const std::vector<KLineItem>& bars)
{
    const int n = int(bars.size());
    CFormularCompute e(0, n - 1, bars.data(), &f, f.source, f.name, 0, nullptr, 0);
    // Parameters go in before Compute(), which has to know their names to compile the source; they
    // are lower-cased because sources use lower-case words.
    for (int i = 0; i < f.ParamCount(); ++i)
        e.AddParameter(f.paramNames[i].toLower(), GetFormularParamValue(i, 0, f));
    // Has to be set before Compute() runs on the next line, or repeated calls would be shared here
    // as well and the reference would test nothing.
    e.shareRepeatedCalls = false;
    return ReadLines(e, e.Compute(), n);
}

// As a chart runs it.
Lines Chart(CFormularContent& f, const std::vector<KLineItem>& bars, FormulaBarArray& array,
            std::vector<std::vector<double>>& lines)
{
    // The caller must have called array.Update() with these same bars first. The results are
    // computed straight into lines, which the engine holds by address, so the vector must not be
    // resized until they are read.
    const int n = int(bars.size());
    FormularComputeArgs args;
    args.lastBar = n - 1;
    args.bars = bars.data();
    args.formula = &f;
    args.name = f.name;
    args.barArray = &array;
    // The compiler refuses a formula of 65 outputs, so 64 buffers leave none without its own. The
    // size is at least 1 so that data() points at storage even for no bars.
    lines.assign(64, std::vector<double>(size_t(std::max(1, n)), 0.0));
    for (auto& l : lines)
        args.outputs.push_back(l.data());
    std::unique_ptr<CFormularCompute> e;
    const int rc = CreateFormularCompute(e, args);
    return ReadLines(*e, rc, n, &lines);
}

TEST(FormulaChartPath, DefaultSetGivesThePlainResultsAtBlockEdges)
{
    // The chart's entry installs the extended functions. The destructor takes them out again even
    // when an ASSERT returns early, so later tests start without them.
    struct Restore {
        ~Restore() { SetExtFunctionEvaluator({}); }
    } restore;
    QFile file(QStringLiteral(TRADER_INSTALL_TREE "/DATA/Formular"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const formula::FormulaRecords records = formula::ParseFormularStoreFile(file.readAll());
    ASSERT_FALSE(records.empty());
    // Window extremes work in blocks of 1,024 bars; 5 bars is shorter than
    // every window of the set.
    for (int count : {5, 1023, 1024, 1025, 2049}) {
        const auto bars = AwkwardBars(count, unsigned(count));
        // One array serves all the records at this length, so the later formulas run on price
        // columns that earlier ones had converted.
        FormulaBarArray array;
        array.Update(bars.data(), count, 1);
        for (const auto& record : records) {
            std::vector<std::vector<double>> lines;
            const std::string what = record->name.toStdString() + " at " + std::to_string(count) + " bars";
            ExpectSameLines(Plain(*record, bars), Chart(*record, bars, array, lines), what);
        }
    }
}

// The window extremes as the engine built them over whole lines, level by
// level: the blocked form must give the same bits, NaN included.
std::vector<double> WholeLineExtreme(const std::vector<double>& x, int p, bool high)
{
    // a must be the older side. A comparison with NaN is false, which keeps a: a NaN in the older
    // part is kept, one in the newer part is passed over. Swapping the arguments would give other
    // results on the NaN bars.
    auto pick = [high](double a, double b) { return high ? (b > a ? b : a) : (b < a ? b : a); };
    const int l = int(x.size()) - 1;
    std::vector<double> cur = x, out(x.size());
    // cur[i] holds the extreme of the span bars ending at i, and the loop doubles span up to the
    // largest power of two not above p. For p = 9 it passes 1, 2 and 4 and stops at 8; for p = 1
    // it doesn't run.
    int span = 1;
    while (span <= p / 2) {
        // Bars before span have no earlier half to join; cur there already covers everything from
        // bar 0.
        for (int i = 0; i <= l; ++i)
            out[size_t(i)] = i < span ? cur[size_t(i)] : pick(cur[size_t(i - span)], cur[size_t(i)]);
        cur.swap(out);
        span *= 2;
    }
    std::vector<double> v(x.size());
    for (int i = 0; i <= l; ++i) {
        // Two overlapping spans make up the window. For p = 9 and span 8, j is i - 1: cur[j]
        // covers bars i - 8 to i - 1 and cur[i] covers i - 7 to i, together the nine bars wanted.
        // A negative j means that cur[i] already reaches back to bar 0.
        const int j = i - p + span;
        v[size_t(i)] = j < 0 ? cur[size_t(i)] : pick(cur[size_t(j)], cur[size_t(i)]);
    }
    return v;
}

TEST(FormulaChartPath, BlockedWindowExtremesKeepTheirBits)
{
    const auto bars = AwkwardBars(3000, 5);
    std::vector<double> close(bars.size());
    for (size_t i = 0; i < bars.size(); ++i)
        close[i] = bars[i].close;
    // The periods sit on both sides of powers of two, where the doubling changes, and of the
    // 1,024-bar block; 2999 nearly fills the 3,000 bars and 5000 exceeds them.
    for (int p : {1, 2, 3, 8, 9, 250, 1023, 1024, 1025, 2999, 5000}) {
        for (bool high : {true, false}) {
            const QString text = QStringLiteral("a:%1(c,%2)").arg(high ? "hhv" : "llv").arg(p);
            const auto r = formula_test::RunFormula(text, bars);
            ASSERT_EQ(r.rc, 0);
            const auto want = WholeLineExtreme(close, p, high);
            for (int i = r[0].first; i <= r[0].last; ++i)
                ASSERT_TRUE(Same(r[0][i], want[size_t(i)])) << text.toStdString() << " bar " << i;
        }
    }
}

TEST(FormulaChartPath, RepeatedCallsAreComputedOnce)
{
    const auto bars = RandomBars(300, 8);
    // The count covers nested calls and plain arithmetic too. In ma(ma(c,3),5)-ma(ma(c,3),5) the
    // inner and the outer mean are each run once instead of twice, which saves 2; in the rsi
    // formula the shared operation is the subtraction c-lc.
    const struct {
        const char* text;
        int saved;  // operations not run again
    } cases[] = {
        {"a:std(c,20)+std(c,20)", 1},
        {"a:ma(c,5)*2; b:ma(c,5)+1", 1},
        {"a:ma(c,5); b:ma(c,5)+1", 1},  // read from the output line
        {"a:ma(ma(c,3),5)-ma(ma(c,3),5)", 2},
        {"rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1)", 1},
        {"a:std(c,20)+std(c,21)", 0},  // another argument
        {"a:ma(c,5)+ma(o,5)", 0},
        {"a:ma(c,5.0)+ma(c,5)", 0},  // a number with a point is another constant
        {"a:ref(c,1)+ref(c,1)", 1},
        {"lc:=ref(c,1); rsi:sma(max(c-lc,0),14,1)/sma(abs(c-lc),14,1)*100", 1},
        {"x:=ma(x,5)+1; y:ma(x,5)", 0},  // read before and after x has its value
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        auto shared = formula_test::RunFormula(text, bars);
        CFormularComputeParent plain(0, int(bars.size()) - 1, bars.data(), nullptr, text, QString(), 0, nullptr,
                                     -1);
        plain.shareRepeatedCalls = false;
        const Lines all = ReadLines(plain, plain.Compute(), int(bars.size()));
        Lines once;
        once.rc = shared.rc;
        for (const auto& line : shared.lines) {
            once.first.push_back(line.first);
            once.last.push_back(line.last);
            once.values.push_back(line.values);
        }
        ExpectSameLines(all, once, c.text);
        // The difference says that sharing took place; equal values alone would not show it. Both
        // engines have run by now, so both counts are final.
        EXPECT_EQ(plain.operationsRun - shared.engine->operationsRun, c.saved) << c.text;
    }
}

TEST(FormulaChartPath, KeptColumnsFollowTheirBars)
{
    auto bars = RandomBars(100, 2);
    FormulaBarArray array;
    uint64_t version = 7;
    // Each call makes a new engine, so what is kept from one call to the next is kept by the
    // array.
    auto compute = [&](int n) {
        CFormularComputeParent e(0, n - 1, bars.data(), nullptr, QStringLiteral("a:c-o"), QString(), 0, nullptr, -1);
        e.UseBarArray(&array);
        const Lines r = ReadLines(e, e.Compute(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(r.values[0][size_t(i)], double(bars[size_t(i)].close) - bars[size_t(i)].open) << "bar " << i;
    };
    array.Update(bars.data(), 90, version);
    compute(90);
    // A running total of bars, not of columns: c and o are both used, yet 90 bars count as 90. The
    // appended bar then adds 2, the tick 1 and the new version all 91, which makes 184 at the end.
    EXPECT_EQ(array.convertedBars(), 90);
    array.Update(bars.data(), 91, version);  // one bar appended
    compute(91);
    EXPECT_EQ(array.convertedBars(), 92) << "the new bar and the former last one";
    bars[90].close += 5;  // a tick on the last bar
    array.Update(bars.data(), 91, version);
    compute(91);
    // Only the last bar is taken to change under an unchanged version, so without the new number
    // this older close would stay in the kept column.
    bars[10].close += 5;  // an older bar replaced: the owner bumps the version
    array.Update(bars.data(), 91, ++version);
    compute(91);
    EXPECT_EQ(array.convertedBars(), 92 + 1 + 91);

    // Another chart's bars through the same array: the engine does not take
    // columns made from bars other than its own.
    const auto other = RandomBars(100, 3);
    // The array still describes the first chart's bars here, since no Update() was made for these.
    CFormularComputeParent e(0, 99, other.data(), nullptr, QStringLiteral("a:c"), QString(), 0, nullptr, -1);
    e.UseBarArray(&array);
    const Lines r = ReadLines(e, e.Compute(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(r.values[0][size_t(i)], double(other[size_t(i)].close));
}

// What one computation leaves to the next on the thread (compiled code,
// buffers, working lists, a bar array's columns) changes no result: the same
// formula twice over one chart's bars, then over another product's bars
// through the same array, gives what a fresh engine gives.
TEST(FormulaChartPath, ComputingAgainGivesWhatAFreshEngineGives)
{
    const char* texts[] = {"ma5:ma(c,5); ma10:ma(c,10); ma20:ma(c,20)",
                           "dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dif-dea)*2",
                           "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k-2*d",
                           "lc:=ref(c,1); rsi:sma(max(c-lc,0),14,1)/sma(abs(c-lc),14,1)*100",
                           "mid:ma(c,20); upper:mid+2*std(c,20); lower:mid-2*std(c,20)"};
    const std::vector<KLineItem> products[] = {AwkwardBars(3000, 21), AwkwardBars(1000, 22)};
    for (const char* text : texts) {
        CFormularContent f;
        f.source = QString::fromLatin1(text);
        // Lives across both products and both rounds, so the second product meets columns made
        // from the first, and the second round meets those of its own bars.
        FormulaBarArray array;
        uint64_t version = 1;
        for (const auto& bars : products) {
            // The version rises with each product because the bars are different ones; both rounds
            // then run on that one version.
            array.Update(bars.data(), int(bars.size()), ++version);
            const Lines fresh = Plain(f, bars);
            for (int round = 0; round < 2; ++round) {
                std::vector<std::vector<double>> lines;
                ExpectSameLines(fresh, Chart(f, bars, array, lines),
                                std::string(text) + " at " + std::to_string(bars.size()) + " bars, round " +
                                    std::to_string(round));
            }
        }
    }
}

TEST(FormulaChartPath, TwoThreadsComputeAsOne)
{
    struct Restore {
        ~Restore() { SetExtFunctionEvaluator({}); }
    } restore;
    // Done before any thread starts, so that the word sin2 is known when Plain() compiles the
    // first formula.
    RegisterExtFunctions();
    const char* texts[] = {"dif:ema(c,12)-ema(c,26); dea:ema(dif,9); macd:(dif-dea)*2; s:sin2(c)",
                           "rsv:=(c-llv(l,9))/(hhv(h,9)-llv(l,9))*100; k:sma(rsv,3,1); d:sma(k,3,1); j:3*k-2*d"};
    const std::vector<KLineItem> bars[] = {RandomBars(3000, 11), RandomBars(2500, 12)};
    CFormularContent records[2];
    for (int t = 0; t < 2; ++t)
        records[t].source = QString::fromLatin1(texts[t]);
    Lines alone[2];
    for (int t = 0; t < 2; ++t)
        alone[t] = Plain(records[t], bars[t]);
    // If the first formula failed, both sides would hold the same error and the comparison would
    // pass without testing a value.
    ASSERT_EQ(alone[0].rc, 0);
    Lines together[2][20];
    auto work = [&](int t) {
        // Record, array, lines and result row belong to one thread alone; the bars are shared but
        // only read. A difference would thus come from state inside the engine.
        CFormularContent f;
        f.source = records[t].source;
        FormulaBarArray array;
        array.Update(bars[t].data(), int(bars[t].size()), 1);
        std::vector<std::vector<double>> lines;
        for (auto& r : together[t])
            r = Chart(f, bars[t], array, lines);
    };
    std::thread a(work, 0), b(work, 1);
    // Both joins must come before the results are read, and before the locals that work refers to
    // go away.
    a.join();
    b.join();
    for (int t = 0; t < 2; ++t)
        for (const auto& r : together[t])
            ExpectSameLines(alone[t], r, texts[t]);
}

TEST(FormulaChartPath, AnExtensionNobodyHandlesIsAnError)
{
    struct Restore {
        ~Restore() { SetExtFunctionEvaluator({}); }
    } restore;
    RegisterExtFunctions();  // enters sin2, which only the chart's engine handles
    const auto bars = RandomBars(20, 1);
    const auto base = formula_test::RunFormula(QStringLiteral("a:sin2(c)"), bars);
    EXPECT_EQ(base.rc, kFormulaExtFailed);
}
}  // namespace
