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
int Usage(const char* why)
{
    std::fprintf(stderr,
                 "formula-eval: %s\nusage: formula-eval --bars FILE (--source FILE | --formula-file FILE --name NAME)"
                 " [--param NAME=VALUE]...\n",
                 why);
    return 1;
}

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
        if (lineNo == 1 || line.isEmpty())
            continue;  // header
        const QStringList cols = line.split(QLatin1Char(','));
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
        b.time = uint32_t(v[0]);
        b.open = float(v[1]);
        b.high = float(v[2]);
        b.low = float(v[3]);
        b.close = float(v[4]);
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
            const double value = eq > 0 ? p.mid(eq + 1).toDouble(&ok) : 0.0;
            if (!ok)
                return Usage("--param needs NAME=NUMBER");
            params.emplace_back(p.left(eq).trimmed().toLower(), float(value));
        } else {
            return Usage("unknown argument");
        }
    }
    if (barsPath.isEmpty() || (sourcePath.isEmpty() == formulaFile.isEmpty()) ||
        formulaFile.isEmpty() != formulaName.isEmpty())
        return Usage("--bars and either --source or --formula-file with --name are required");

    std::vector<KLineItem> bars;
    QString error;
    if (!ReadBars(barsPath, bars, error)) {
        std::fprintf(stderr, "formula-eval: %s\n", qPrintable(error));
        return 1;
    }
    QString source;
    if (!formulaFile.isEmpty()) {
        QFile ff(formulaFile);
        if (!ff.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "formula-eval: cannot read %s\n", qPrintable(formulaFile));
            return 1;
        }
        const formula::FormulaRecords records = formula::ParseFormularStoreFile(ff.readAll());
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const auto& r) { return r->name == formulaName; });
        if (it == records.end()) {
            std::fprintf(stderr, "formula-eval: no formula %s in %s\n", qPrintable(formulaName),
                         qPrintable(formulaFile));
            return 1;
        }
        const CFormularContent* found = it->get();
        source = found->source;
        // The record's parameters with their defaults; --param replaces one.
        std::vector<std::pair<QString, float>> defaults;
        for (int k = 0; k < found->ParamCount(); ++k) {
            const QString name = found->paramNames[k].toLower();
            const bool given =
                std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
            if (!given)
                defaults.emplace_back(name, found->fixed.paramDefault[k]);
        }
        params.insert(params.end(), defaults.begin(), defaults.end());
    } else {
        QFile sf(sourcePath);
        if (!sf.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "formula-eval: cannot read %s\n", qPrintable(sourcePath));
            return 1;
        }
        source = QString::fromUtf8(sf.readAll());
    }
    RegisterExtFunctions();

    const int count = int(bars.size());
    auto engine = std::make_unique<CFormularComputeParent>(0, count - 1, count ? bars.data() : nullptr, nullptr,
                                                           source, QString(), 0, nullptr, -1);
    for (const auto& [name, value] : params) {
        const int rc = engine->AddParameter(name, value);
        if (rc != 0)
            std::fprintf(stderr, "formula-eval: parameter %s not added (%s)\n", qPrintable(name),
                         rc == 1 ? "too many parameters" : "name is a word of the language or taken");
    }
    engine->Compile();
    if (engine->errorPos != -1) {
        std::fprintf(stderr, "formula-eval: compile error at position %d: %s\n", engine->errorPos,
                     qPrintable(engine->errorText));
        return 2;
    }
    const int rc = engine->Compute();
    if (rc != 0) {
        std::fprintf(stderr, "formula-eval: computation failed (%d): %s\n", rc, qPrintable(engine->errorText));
        return 3;
    }

    QTextStream out(stdout);
    const int lines = engine->outputCount;
    std::vector<std::unique_ptr<double[]>> buffers;
    std::vector<std::unique_ptr<ARRAY_BE>> values;
    QStringList header{QStringLiteral("time")};
    for (int k = 0; k < lines; ++k) {
        buffers.emplace_back(new double[size_t(std::max(1, count))]());
        values.push_back(std::make_unique<ARRAY_BE>());
        values.back()->values = buffers.back().get();
        QString name;
        engine->GetOutputLine(k, *values.back(), name);
        header << (name.isEmpty() ? QStringLiteral("line%1").arg(k) : name);
    }
    out << header.join(QLatin1Char(',')) << '\n';
    for (int i = 0; i < count; ++i) {
        QStringList row{QString::number(bars[size_t(i)].time)};
        for (int k = 0; k < lines; ++k) {
            const ARRAY_BE& line = *values[size_t(k)];
            const bool inRange = line.RangeValid(count) && i >= line.firstBar && i <= line.lastBar;
            row << (inRange ? QString::number(line.values[i], 'g', 10) : QString());
        }
        out << row.join(QLatin1Char(',')) << '\n';
    }
    return 0;
}
