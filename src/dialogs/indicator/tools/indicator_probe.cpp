// indicator-probe: the indicator dialogs' tables, printed headless.
//   indicator-probe help-ids
// prints the function help table's shape and its running language ids:
// "records 230 categories 13 functions 217 ids 4182-4619".
//   indicator-probe test-compile --mode 0|1|2 --source FILE
//                   [--param NAME,MAX,MIN,DEF]... [--lines TEXT]
// runs the formula editor's test on the source file (UTF-8), the parameter
// rows in order and the horizontal-line text, and prints "ok N" (N output
// lines, exit 0) or "error POS ID" (the position and the language text id,
// or the engine's message in place of the id; exit 1).
// A bad command line exits 2.
#include "dialogs/indicator/formula_test_compile.h"
#include "dialogs/indicator/function_help_table.h"

#include <QFile>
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "help-ids") == 0)
        return HelpIds();
    if (argc >= 2 && std::strcmp(argv[1], "test-compile") == 0) {
        const int rc = TestCompile(argc, argv);
        if (rc >= 0)
            return rc;
    }
    std::fprintf(stderr,
                 "usage: indicator-probe help-ids\n"
                 "       indicator-probe test-compile --mode 0|1|2 --source FILE [--param NAME,MAX,MIN,DEF]... "
                 "[--lines TEXT]\n");
    return 2;
}
