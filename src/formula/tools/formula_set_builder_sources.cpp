/*
 * Reads a folder of formula text files into formula records and fills in their traditional Chinese
 * texts from a second set of records. ReadFormulaSetSources passes each file to ReadFile, which
 * walks through its lines, starts a record at each "==" line and hands the values to SetTexts and
 * SetParams. TakeTraditionalTexts then works on two finished sets, matching them by formula name,
 * which is why names must be unique in a set. Errors travel as text in the error argument, and the
 * first one ends the reading.
 */
#include "formula/tools/formula_set_builder_sources.h"

#include "platform/locale_numbers.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace formula {

namespace {

// Indexes into descriptionByLang and categoryByLang.
constexpr int kZh = 0, kZhTw = 1, kEn = 2;

// "中文 | English": the Chinese text serves both Chinese languages until the
// traditional copy's texts replace it.
void SetTexts(const QString& value, QString& plain, QString* byLang)
{
    // "均线 | Average" gives 均线 for both Chinese slots and Average for English. Without a '|' the
    // English slot gets the Chinese text too, and anything after a second '|' is dropped.
    const QStringList parts = value.split(QLatin1Char('|'));
    const QString zh = parts.value(0).trimmed();
    const QString en = parts.size() > 1 ? parts[1].trimmed() : zh;
    plain = zh;
    byLang[kZh] = zh;
    byLang[kZhTw] = zh;
    byLang[kEn] = en;
}

// Reads items such as "N 1 100 5; M 2 50 10": here N runs from 1 to 100 with default 5. paramCount
// is written only at success; after a failure the arrays may be partly filled, and the caller
// abandons the record.
bool SetParams(const QString& value, CFormularContent& r)
{
    const QStringList items = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (items.size() > kMaxFormulaParams)
        return false;
    int n = 0;
    for (const QString& item : items) {
        // simplified() turns runs of spaces and tabs into one space, so items aligned in columns
        // still split into four fields.
        const QStringList f = item.simplified().split(QLatin1Char(' '));
        if (f.size() != 4)
            return false;
        float v[3];
        for (int k = 0; k < 3; ++k) {
            const auto d = platform::ParseDouble(f[k + 1].toStdString());
            if (!d)
                return false;
            v[k] = static_cast<float>(*d);
        }
        // Refuses a minimum above the maximum and a default outside the two, as in "N 1 100 200".
        // A default equal to either bound is accepted.
        if (v[0] > v[1] || v[2] < v[0] || v[2] > v[1])
            return false;
        r.paramNames[n] = f[0];
        r.fixed.paramMin[n] = v[0];
        r.fixed.paramMax[n] = v[1];
        r.fixed.paramDefault[n] = v[2];
        r.fixedValues[n] = v[2];
        ++n;
    }
    r.fixed.paramCount = static_cast<uint8_t>(n);
    return true;
}

std::unique_ptr<CFormularContent> NewRecord(const QString& name)
{
    auto r = CFormularContent::CreateObject();
    r->name = name;
    r->termClass = QStringLiteral("中期");
    // The text format has no key for line levels, so they are marked as unset here.
    std::fill(std::begin(r->fixed.lineLevels), std::end(r->fixed.lineLevels), kUnsetLineLevel);
    return r;
}

// A reader with three states: before the first "==" only blank and '#' lines may stand, then come
// "key: value" lines, and after "source:" everything is formula text until the next "==". On
// failure, records finished earlier remain in out for the caller to drop.
bool ReadFile(const QString& path, FormulaRecords& out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::unique_ptr<CFormularContent> current;
    bool inSource = false;
    // Closes the record being read, if there is one. It runs at each "==" line and once more after
    // the loop, because no header follows the last formula. InitPeriodParams waits until here
    // because the parameters are not known when the record is created.
    auto finish = [&]() {
        if (current) {
            current->source = current->source.trimmed();
            current->InitPeriodParams();
            out.push_back(std::move(current));
        }
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const auto fail = [&](const QString& what) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(what);
            return false;
        };
        // Tested ahead of inSource, so that a new header can end a source. The line is not
        // trimmed: an indented "==" inside a source stays part of it.
        if (line.startsWith(QLatin1String("=="))) {
            finish();
            const QString name = line.mid(2).trimmed();
            if (name.isEmpty())
                return fail(QStringLiteral("formula without a name"));
            current = NewRecord(name);
            inSource = false;
            continue;
        }
        if (inSource) {
            // Source lines are kept as they are, with blank lines and lines that begin with '#'.
            current->source += line + QLatin1Char('\n');
            continue;
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        if (!current)
            return fail(QStringLiteral("text before the first formula"));
        // Splits at the first colon, so a value may hold more: "description: a: b" gives "a: b".
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return fail(QStringLiteral("expected \"key: value\""));
        const QString key = t.left(colon).trimmed();
        const QString value = t.mid(colon + 1).trimmed();
        CFormularContent& r = *current;
        if (key == QLatin1String("description")) {
            SetTexts(value, r.description, r.descriptionByLang);
        } else if (key == QLatin1String("category")) {
            SetTexts(value, r.category, r.categoryByLang);
        } else if (key == QLatin1String("pane")) {
            if (value != QLatin1String("main") && value != QLatin1String("sub"))
                return fail(QStringLiteral("pane is main or sub"));
            r.fixed.drawOnMainChart = value == QLatin1String("main") ? 1 : 0;
            r.fixed.showInKLineStrip = value == QLatin1String("sub") ? 1 : 0;
        } else if (key == QLatin1String("params")) {
            if (!SetParams(value, r))
                return fail(QStringLiteral("params: up to 8 of \"NAME min max default\""));
        } else if (key == QLatin1String("source")) {
            // The formula starts on the next line; text after the colon is not used.
            inSource = true;
        } else {
            return fail(QStringLiteral("unknown key ") + key);
        }
    }
    finish();
    return true;
}

}  // namespace

FormulaRecords ReadFormulaSetSources(const QString& folder, QString* error)
{
    FormulaRecords records;
    error->clear();
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        *error = folder + QStringLiteral(": no formula sources");
        return {};
    }
    for (const QString& f : files) {
        if (!ReadFile(dir.filePath(f), records, error))
            return {};
    }
    // Compares each name with those before it, across all the files, since one formula may be
    // repeated in another file.
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (records[i]->name == records[j]->name) {
                *error = records[i]->name + QStringLiteral(": defined twice");
                return {};
            }
        }
    }
    return records;
}

bool TakeTraditionalTexts(FormulaRecords& records, const FormulaRecords& traditional, QString* error)
{
    for (auto& r : records) {
        // Formulas that exist only in the traditional set are ignored. When one is missing, the
        // records before it have already taken their new texts.
        const auto t = std::find_if(traditional.begin(), traditional.end(),
                                    [&r](const auto& candidate) { return candidate->name == r->name; });
        if (t == traditional.end()) {
            *error = r->name + QStringLiteral(": not in the traditional Chinese sources");
            return false;
        }
        // The copy is read by the same SetTexts, so its traditional text lies in its kZh slot and
        // moves from there to kZhTw. The English texts stay those of the first set.
        r->descriptionByLang[kZhTw] = (*t)->descriptionByLang[kZh];
        r->categoryByLang[kZhTw] = (*t)->categoryByLang[kZh];
    }
    return true;
}

}  // namespace formula
