// Colouring the formula source after one keystroke: a source of 8,000
// tokens compiled on a text-only engine, its spans, and the highlight of the
// changed blocks. Budget 8 ms, half a frame.
#include "dialogs/indicator/formula_source_edit.h"

#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

// Sixty output lines in a roomy layout (blanks around operators, an
// indent), each with two averages and price differences: the recording's
// 8,000 tokens (every blank is one) within the compiler's code limit.
QString SourceOf8000Tokens()
{
    QString text;
    for (int line = 0; line < 60; ++line) {
        text += QStringLiteral("        out%1 : ma( c , n ) - ref( c , 1 )").arg(line);
        for (int unit = 0; unit < 3; ++unit)
            text += QStringLiteral("  +  (  c  -  o  )  *  (  h  -  l  )");
        text += QStringLiteral(" ;\n");
    }
    return text;
}

void BM_ColorizeSource8000(benchmark::State& state)
{
    FormulaSourceParams params;
    params[0] = {.name = QStringLiteral("N"), .defaultValue = QStringLiteral("5")};
    CRichEditFormular edit;
    edit.resize(600, 400);
    edit.setPlainText(SourceOf8000Tokens());
    if (edit.ColourAsTyped(&params), edit.ColourSpans().empty()) {
        state.SkipWithError("the source does not compile");
        return;
    }
    // A blank typed in the middle and taken away again: each is one change.
    QTextCursor cursor(edit.document());
    const int middle = int(edit.toPlainText().indexOf(QStringLiteral("out30")));
    bool typed = false;
    for (auto _ : state) {
        cursor.setPosition(middle);
        if (typed) {
            cursor.deleteChar();
        } else {
            cursor.insertText(QStringLiteral(" "));
        }
        typed = !typed;
        benchmark::DoNotOptimize(edit.ColourSpans().size());
    }
    state.counters["spans"] = double(edit.ColourSpans().size());
    state.counters["budget_ms"] = 8;
}
BENCHMARK(BM_ColorizeSource8000)->Unit(benchmark::kMillisecond);

}  // namespace
