// formula-eval --bars FILE --source FILE [--param NAME=VALUE]...
// formula-eval --bars FILE --formula-file FILE --name NAME [--param NAME=VALUE]...
//   takes the formula by name from a formula store file (formular.dat or the
//   installation's DATA/Formular) with its parameters' default values.
// Bars: CSV with a header line; columns time (seconds since 1970 UTC), open,
// high, low, close, volume, amount. Prints a CSV of the formula's output
// lines, one row per bar, an empty field outside a line's valid range.
// Exit codes: 0 done, 1 bad arguments or input, 2 compile error, 3 the
// computation failed.

#include "data/kline_item.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/formula_vocabulary.h"
#include "formula/formular_compute.h"
#include "formula/store/formular_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Returns the exit code for bad arguments along with printing, so a caller can leave main with a
// single return statement.
int Usage(const char* why)
{
    std::fprintf(stderr,
                 "formula-eval: %s\nusage: formula-eval --bars FILE (--source FILE | --formula-file FILE --name NAME)"
                 " [--param NAME=VALUE]...\n",
                 why);
    return 1;
}

// Appends one bar per data line and stops at the first bad line, which error names as path:line.
// Bars read before that line stay in the vector, so the caller must give up on false. A file with
// nothing but a header gives true and no bars. Neither the order of the times nor duplicates are
// checked.
bool ReadBars(const QString& path, std::vector<KLineItem>& bars, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        // The header is recognised by its position, not its content, so a file without one loses
        // its first bar. Empty lines are counted before they are skipped, which keeps the line
        // numbers in errors equal to those of the file.
        if (lineNo == 1 || line.isEmpty())
            continue;  // header
        const QStringList cols = line.split(QLatin1Char(','));
        // More than seven columns are accepted and the extra ones ignored. An empty field still
        // counts as a column here and fails in the conversion below.
        if (cols.size() < 7) {
            error = QStringLiteral("%1:%2: expected 7 columns").arg(path).arg(lineNo);
            return false;
        }
        double v[7];
        for (int i = 0; i < 7; ++i) {
            bool ok = false;
            v[i] = cols[i].trimmed().toDouble(&ok);  // locale-independent
            if (!ok) {
                error = QStringLiteral("%1:%2: column %3 is not a number").arg(path).arg(lineNo).arg(i + 1);
                return false;
            }
        }
        // Written so that nan fails too: its conversion to an integer is undefined.
        if (!(v[0] >= 0 && v[0] <= 4294967295.0)) {
            error = QStringLiteral("%1:%2: time out of range").arg(path).arg(lineNo);
            return false;
        }
        KLineItem b;
        // The range test above is what makes this conversion defined. A fraction is cut off:
        // 1700000000.9 becomes 1700000000.
        b.time = uint32_t(v[0]);
        b.open = float(v[1]);
        b.high = float(v[2]);
        b.low = float(v[3]);
        b.close = float(v[4]);
        // Narrowing to float keeps about seven digits, so a volume of 16777217 is stored as
        // 16777216.
        b.volume = float(v[5]);
        b.amount = float(v[6]);
        bars.push_back(b);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString barsPath, sourcePath, formulaFile, formulaName;
    std::vector<std::pair<QString, float>> params;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // One test for all the options that take a value, so that args[++i] in the branches below
        // cannot run past the end. The next argument is taken as it stands: in "--bars --source x"
        // the bars path is "--source", and x is then an unknown argument.
        if ((a == QLatin1String("--bars") || a == QLatin1String("--source") || a == QLatin1String("--param") ||
             a == QLatin1String("--formula-file") || a == QLatin1String("--name")) &&
            i + 1 >= args.size())
            return Usage("missing value after an option");
        if (a == QLatin1String("--bars")) {
            barsPath = args[++i];
        } else if (a == QLatin1String("--source")) {
            sourcePath = args[++i];
        } else if (a == QLatin1String("--formula-file")) {
            formulaFile = args[++i];
        } else if (a == QLatin1String("--name")) {
            formulaName = args[++i];
        } else if (a == QLatin1String("--param")) {
            const QString p = args[++i];
            const int eq = p.indexOf(QLatin1Char('='));
            bool ok = false;
            // eq > 0 refuses both a missing '=' (-1) and an empty name (0), leaving ok false.
            // "N=5" has eq 1 and gives 5; "N=" fails because an empty string is no number.
            const double value = eq > 0 ? p.mid(eq + 1).toDouble(&ok) : 0.0;
            if (!ok)
                return Usage("--param needs NAME=NUMBER");
            // Names are kept in lower case: the store branch compares them with the record's names
            // lowered in the same way, and the source branch uses them as they are.
            params.emplace_back(p.left(eq).trimmed().toLower(), float(value));
        } else {
            return Usage("unknown argument");
        }
    }
    // The equality of the two isEmpty calls holds when both or neither of --source and
    // --formula-file are given; the last test holds when --formula-file and --name do not come
    // together. So "--source s --name n" passes the first and is refused by the second.
    if (barsPath.isEmpty() || (sourcePath.isEmpty() == formulaFile.isEmpty()) ||
        formulaFile.isEmpty() != formulaName.isEmpty())
        return Usage("--bars and either --source or --formula-file with --name are required");

    std::vector<KLineItem> bars;
    QString error;
    if (!ReadBars(barsPath, bars, error)) {
        std::fprintf(stderr, "formula-eval: %s\n", qPrintable(error));
        return 1;
    }
    // The tool runs formulas as a chart does: through CreateFormularCompute,
    // with a formula record whose parameters take the values given.
    formula::FormulaRecords records;
    // Ownership lies with records or own, depending on the branch taken; record only points into
    // one of them. Both are declared ahead of the engine, so the formula is still there when the
    // engine is destroyed.
    std::unique_ptr<CFormularContent> own;
    CFormularContent* record = nullptr;
    if (!formulaFile.isEmpty()) {
        QFile ff(formulaFile);
        if (!ff.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "formula-eval: cannot read %s\n", qPrintable(formulaFile));
            return 1;
        }
        records = formula::ParseFormularStoreFile(ff.readAll());
        // The formula name must match exactly, case included, unlike parameter names. With
        // duplicates in the store the first one is used.
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const auto& r) { return r->name == formulaName; });
        if (it == records.end()) {
            std::fprintf(stderr, "formula-eval: no formula %s in %s\n", qPrintable(formulaName),
                         qPrintable(formulaFile));
            return 1;
        }
        record = it->get();
        // The record's parameters with their defaults; --param replaces one.
        for (int k = 0; k < record->ParamCount(); ++k) {
            const QString name = record->paramNames[k].toLower();
            // The first match wins, so "--param N=5 --param N=9" computes with 5.
            const auto given = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
            record->fixedValues[k] = given != params.end() ? given->second : record->fixed.paramDefault[k];
        }
        for (const auto& p : params) {
            // A name the formula does not have is only reported; the run goes on and the exit code
            // does not change.
            const bool known = std::any_of(record->paramNames, record->paramNames + record->ParamCount(),
                                           [&](const QString& n) { return n.toLower() == p.first; });
            if (!known)
                std::fprintf(stderr, "formula-eval: parameter %s not added (not a parameter of %s)\n",
                             qPrintable(p.first), qPrintable(formulaName));
        }
    } else {
        QFile sf(sourcePath);
        if (!sf.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "formula-eval: cannot read %s\n", qPrintable(sourcePath));
            return 1;
        }
        own = std::make_unique<CFormularContent>();
        record = own.get();
        record->source = QString::fromUtf8(sf.readAll());
        int n = 0;
        for (const auto& [name, value] : params) {
            const QString& wanted = name;  // older clang cannot capture a structured binding
            // Only the first n slots are filled so far, so the search for a duplicate stops there.
            // A repeated name keeps its first value here too.
            const bool taken = std::any_of(record->paramNames, record->paramNames + n,
                                           [&](const QString& p) { return p == wanted; });
            // The limit is tested first because it keeps the writes below inside the record's
            // parameter arrays. A refused parameter is reported and skipped, and the next accepted
            // one takes its slot, so no gaps arise.
            const char* why = n >= kMaxFormulaParams ? "too many parameters"
                              : (taken || FormularWordId(name)) ? "name is a word of the language or taken"
                                                                : nullptr;
            if (why) {
                std::fprintf(stderr, "formula-eval: parameter %s not added (%s)\n", qPrintable(name), why);
                continue;
            }
            record->paramNames[n] = name;
            record->fixedValues[n] = value;
            ++n;
        }
        // Set after the loop, from n, so that it counts the accepted parameters and not those on
        // the command line.
        record->fixed.paramCount = uint8_t(n);
    }
    record->fixed.fixedValueMode = 1;
    RegisterExtFunctions();

    const int count = int(bars.size());
    FormularComputeArgs run;
    // lastBar is an index, not a count: three bars give 2, and no bars give -1 with a null bars
    // pointer.
    run.lastBar = count - 1;
    run.bars = count ? bars.data() : nullptr;
    run.formula = record;
    run.name = record->name;
    run.period = -1;  // no index bars behind the tool
    std::unique_ptr<CFormularCompute> engine;
    const int rc = CreateFormularCompute(engine, run);
    // Tested before rc, so that a formula that does not compile exits with 2 even if rc is nonzero
    // as well. An errorPos of -1 means no compile error. The engine may be null here, hence the
    // guard, which the failure message below repeats.
    if (engine && engine->errorPos != -1) {
        std::fprintf(stderr, "formula-eval: compile error at position %d: %s\n", engine->errorPos,
                     qPrintable(engine->errorText));
        return 2;
    }
    if (rc != 0) {
        std::fprintf(stderr, "formula-eval: computation failed (%d): %s\n", rc,
                     engine ? qPrintable(engine->errorText) : "");
        return 3;
    }

    QTextStream out(stdout);
    // From here on the code relies on CreateFormularCompute leaving an engine whenever it returns
    // 0.
    const int lines = engine->outputCount;
    std::vector<std::unique_ptr<double[]>> buffers;
    std::vector<std::unique_ptr<ARRAY_BE>> values;
    QStringList header{QStringLiteral("time")};
    for (int k = 0; k < lines; ++k) {
        // The trailing parentheses zero the buffer, and max keeps at least one element when there
        // are no bars. The line's ARRAY_BE holds a bare pointer to this memory, so buffers must
        // live as long as values is read. Growing the vectors moves the unique_ptrs but not what
        // they point to.
        buffers.emplace_back(new double[size_t(std::max(1, count))]());
        values.push_back(std::make_unique<ARRAY_BE>());
        values.back()->values = buffers.back().get();
        QString name;
        engine->GetOutputLine(k, *values.back(), name);
        // An unnamed output gets its index as a name, so the third line becomes line2.
        header << (name.isEmpty() ? QStringLiteral("line%1").arg(k) : name);
    }
    out << header.join(QLatin1Char(',')) << '\n';
    for (int i = 0; i < count; ++i) {
        QStringList row{QString::number(bars[size_t(i)].time)};
        for (int k = 0; k < lines; ++k) {
            const ARRAY_BE& line = *values[size_t(k)];
            // Both ends of the range belong to it. With 10 bars, firstBar 4 and lastBar 9, rows 0
            // to 3 get an empty field and rows 4 to 9 a value. The range itself is checked against
            // count before it is used.
            const bool inRange = line.RangeValid(count) && i >= line.firstBar && i <= line.lastBar;
            // Ten significant digits: 3.14159265358979 is printed as 3.141592654.
            row << (inRange ? QString::number(line.values[i], 'g', 10) : QString());
        }
        out << row.join(QLatin1Char(',')) << '\n';
    }
    return 0;
}
