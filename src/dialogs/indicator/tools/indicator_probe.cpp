// indicator-probe: the indicator dialogs' tables, printed headless.
//   indicator-probe help-ids
// prints the function help table's shape and its running language ids:
// "records 230 categories 13 functions 217 ids 4182-4619".
// An unknown command exits 2.
#include "dialogs/indicator/function_help_table.h"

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "help-ids") == 0)
        return HelpIds();
    std::fprintf(stderr, "usage: indicator-probe help-ids\n");
    return 2;
}
