// trader-window-probe indicator: the indicator dialogs' tables, printed
// headless.
//   indicator help-ids
// prints the function help table's shape and its running language ids:
// "records 230 categories 13 functions 217 ids 4182-4619".
//   indicator test-compile --mode 0|1|2 --source FILE
//                   [--param NAME,MAX,MIN,DEF]... [--lines TEXT]
// runs the formula editor's test on the source file (UTF-8), the parameter
// rows in order and the horizontal-line text, and prints "ok N" (N output
// lines, exit 0) or "error POS ID" (the position and the language text id,
// or the engine's message in place of the id; exit 1).
// The formulas of a user (the user's formular.dat under the data folder,
// else the installation's default set):
//   indicator export --data DIR --user NAME --names A,B --out F.xj
//                   [--password P]
// writes the named formulas to an exchange file (with P on the copies of
// those without a password) and prints "exported N";
//   indicator import F.xj --data DIR --user NAME --answer 0|1|2|3
// reads an exchange file, answering every formula-exists prompt with the
// answer (0 overwrite, 1 overwrite all, 2 skip, 3 skip the rest), and prints
// "imported N"; both save the user's formular.dat and exit 1 when no
// formula was written or imported;
//   indicator info NAME --data DIR --user NAME
// prints "name NAME favourite F protected P built-in B" (exit 1: no such
// formula).
// A bad command line exits 2.
#include "app/lang/lang_public.h"
#include "dialogs/indicator/formula_test_compile.h"
#include "dialogs/indicator/function_help_table.h"
#include "dialogs/indicator/tools/indicator_probe.h"
#include "formula/formula_texts.h"
#include "formula/records/formular_content.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formula_categories.h"
#include "formula/store/formula_store_ui.h"
#include "formula/store/formular_store.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

int HelpIds()
{
    const FunctionHelpRecords& table = BuiltinFunctionHelp();
    int categories = 0;
    for (const FunctionHelpRecord& record : table)
        categories += record.kind == kFunctionHelpCategoryKind ? 1 : 0;
    // The running ids: those that follow one another in record order; the
    // records with ids of their own stand outside the run.
    const int first = FunctionHelpIdsOf(0).title;
    int next = first;
    for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
        const FunctionHelpTextIds ids = FunctionHelpIdsOf(r);
        for (int id : {ids.title, ids.help})
            if (id != 0 && id == next)
                ++next;
    }
    std::printf("records %d categories %d functions %d ids %d-%d\n", kFunctionHelpRecordCount, categories,
                kFunctionHelpRecordCount - categories, first, next - 1);
    return 0;
}

int TestCompile(int argc, char** argv)
{
    FormulaTestInput input;
    bool haveMode = false, haveSource = false;
    int rows = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const char* option = argv[i];
        const QString value = QString::fromUtf8(argv[i + 1]);
        if (std::strcmp(option, "--mode") == 0 && (value == u"0" || value == u"1" || value == u"2")) {
            input.mode = value.toInt();
            haveMode = true;
        } else if (std::strcmp(option, "--source") == 0) {
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
                return 2;
            }
            input.source = QString::fromUtf8(file.readAll());
            haveSource = true;
        } else if (std::strcmp(option, "--param") == 0 && rows < FormulaTestInput::kRows) {
            const QStringList cells = value.split(QLatin1Char(','));
            if (cells.size() != 4)
                return -1;
            input.rows[size_t(rows++)] = {cells[0], cells[1], cells[2], cells[3]};
        } else if (std::strcmp(option, "--lines") == 0) {
            input.lineText = value;
        } else {
            return -1;
        }
    }
    if (argc % 2 != 0 || !haveMode || !haveSource)
        return -1;
    const FormulaTestResult result = TestFormular(input);
    if (result.Passed()) {
        std::printf("ok %d\n", result.outputCount);
        return 0;
    }
    const QByteArray what = result.textId ? QByteArray::number(result.textId) : result.engineMessage.toUtf8();
    std::printf("error %d %s\n", result.errorPos, what.constData());
    return 1;
}

// What the store asks: messages to standard error, every question answered
// yes, every formula-exists prompt with the command line's answer.
class ProbeStoreUi final : public formula::FormulaStoreUi {
public:
    explicit ProbeStoreUi(formula::FormulaExistsAnswer answer) : m_answer(answer) {}
    void ShowMessage(const QString& text) override { Print(text); }
    bool AskYesNo(const QString& text) override
    {
        Print(text + QStringLiteral(" (yes)"));
        return true;
    }
    void ShowResult(const QString& text) override { Print(text); }
    formula::FormulaExistsAnswer AskFormulaExists(const QString& name) override
    {
        Print(QStringLiteral("exists: ") + name);
        return m_answer;
    }
    void DebugText(const QString& text) override { Print(text.trimmed()); }

private:
    static void Print(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
    formula::FormulaExistsAnswer m_answer;
};

// Options after the command and its one positional argument (if any).
bool ReadOptions(int argc, char** argv, int first, QMap<QString, QString>& options)
{
    if ((argc - first) % 2 != 0)
        return false;
    for (int i = first; i < argc; i += 2) {
        const QString key = QString::fromUtf8(argv[i]);
        if (!key.startsWith(QLatin1String("--")) || options.contains(key))
            return false;
        options.insert(key, QString::fromUtf8(argv[i + 1]));
    }
    return true;
}

// The user's formulas loaded; false for a bad data folder or user name.
bool LoadUserFormulas(const QMap<QString, QString>& options)
{
    const QString data = options.value(QStringLiteral("--data"));
    const QString user = options.value(QStringLiteral("--user"));
    if (data.isEmpty() || !platform::IsValidAccountName(user))
        return false;
    platform::SetDataDirForTesting(data.endsWith(QLatin1Char('/')) ? data : data + QLatin1Char('/'));
    GetLangPublic()->Init();
    SetFormulaTextLookup([](int id) { return LoadLangString(id); });
    formula::SetFormularUserFolder(user);
    formula::LoadOrSaveFormulars(true);
    return true;
}

int Export(const QMap<QString, QString>& options)
{
    const QString out = options.value(QStringLiteral("--out"));
    const QStringList names = options.value(QStringLiteral("--names")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (out.isEmpty() || names.isEmpty())
        return -1;
    std::vector<CFormularContent*> records;
    for (const QString& name : names) {
        CFormularContent* record = formula::GetFormulaCatalogue().FindFormular(name);
        if (!record) {
            std::fprintf(stderr, "no formula %s\n", name.toUtf8().constData());
            return 1;
        }
        records.push_back(record);
    }
    const QString password = options.value(QStringLiteral("--password"));
    int written = 0;
    formula::ExportFormularFile(out, !password.isEmpty(), password, records, {}, {}, &written);
    formula::LoadOrSaveFormulars(false);
    std::printf("exported %d\n", written);
    return written > 0 ? 0 : 1;
}

int Import(const QString& path)
{
    int imported = 0;
    formula::ImportFormularFile(path, true, true, &imported);
    if (imported > 0) {
        formula::RefreshFormularCategories();
        formula::LoadOrSaveFormulars(false);
    }
    std::printf("imported %d\n", imported);
    return imported > 0 ? 0 : 1;
}

int Info(const QString& name)
{
    const CFormularContent* record = formula::GetFormulaCatalogue().FindFormular(name);
    if (!record) {
        std::fprintf(stderr, "no formula %s\n", name.toUtf8().constData());
        return 1;
    }
    std::printf("name %s favourite %d protected %d built-in %d\n", record->name.toUtf8().constData(),
                record->fixed.showInKLineStrip != 0 ? 1 : 0, record->fixed.isProtected != 0 ? 1 : 0,
                record->fixed.isSystem != 0 ? 1 : 0);
    return 0;
}

// export, import and info; -1 for a bad command line.
int FormulaCommand(int argc, char** argv)
{
    const QString command = QString::fromUtf8(argv[1]);
    const bool positional = command != QLatin1String("export");
    if (positional && argc < 3)
        return -1;
    QMap<QString, QString> options;
    if (!ReadOptions(argc, argv, positional ? 3 : 2, options))
        return -1;
    const QStringList allowed = command == QLatin1String("export")
                                    ? QStringList{"--data", "--user", "--names", "--out", "--password"}
                                : command == QLatin1String("import") ? QStringList{"--data", "--user", "--answer"}
                                                                     : QStringList{"--data", "--user"};
    for (const QString& key : options.keys())
        if (!allowed.contains(key))
            return -1;
    auto answer = formula::FormulaExistsAnswer::Stop;
    if (command == QLatin1String("import")) {
        static const QStringList answers = {"0", "1", "2", "3"};
        const qsizetype index = answers.indexOf(options.value(QStringLiteral("--answer")));
        if (index < 0)
            return -1;
        answer = static_cast<formula::FormulaExistsAnswer>(index);
    }
    ProbeStoreUi ui(answer);
    formula::SetFormulaStoreUi(&ui);
    if (!LoadUserFormulas(options)) {
        formula::SetFormulaStoreUi(nullptr);
        return -1;
    }
    const QString argument = positional ? QString::fromUtf8(argv[2]) : QString();
    const int rc = command == QLatin1String("export")   ? Export(options)
                   : command == QLatin1String("import") ? Import(argument)
                                                        : Info(argument);
    formula::SetFormulaStoreUi(nullptr);
    return rc;
}

}  // namespace

const char kIndicatorProbeUsage[] =
    "trader-window-probe indicator help-ids\n"
    "       trader-window-probe indicator test-compile --mode 0|1|2 --source FILE [--param NAME,MAX,MIN,DEF]...\n"
    "                           [--lines TEXT]\n"
    "       trader-window-probe indicator export --data DIR --user NAME --names A,B --out F.xj [--password P]\n"
    "       trader-window-probe indicator import F.xj --data DIR --user NAME --answer 0|1|2|3\n"
    "       trader-window-probe indicator info NAME --data DIR --user NAME\n";

int RunIndicatorProbe(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "help-ids") == 0)
        return HelpIds();
    if (argc >= 2 && std::strcmp(argv[1], "test-compile") == 0) {
        const int rc = TestCompile(argc, argv);
        if (rc >= 0)
            return rc;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "export") == 0 || std::strcmp(argv[1], "import") == 0 ||
                      std::strcmp(argv[1], "info") == 0)) {
        QCoreApplication app(argc, argv);
        const int rc = FormulaCommand(argc, argv);
        if (rc >= 0)
            return rc;
    }
    std::fprintf(stderr, "usage: %s", kIndicatorProbeUsage);
    return 2;
}
