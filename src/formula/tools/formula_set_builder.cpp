// Build tool: turns the readable formula sources (res/formulas/*.txt, format
// in res/formulas/README.md) into the installation's formula store file.
// Every formula is compiled first; a source that does not compile fails the
// build.
//
//   formula_set_builder <sources folder> <traditional Chinese copy> <output file>

#include "formula/formular_compute.h"
#include "formula/records/formular_content.h"
#include "formula/store/formular_store.h"
#include "formula/tools/formula_set_builder_sources.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: formula_set_builder <sources folder> <traditional Chinese copy> <output file>\n";
        return 2;
    }
    QString error;
    formula::FormulaRecords records = formula::ReadFormulaSetSources(QString::fromLocal8Bit(argv[1]), &error);
    formula::FormulaRecords traditional;
    if (error.isEmpty())
        traditional = formula::ReadFormulaSetSources(QString::fromLocal8Bit(argv[2]), &error);
    if (error.isEmpty())
        formula::TakeTraditionalTexts(records, traditional, &error);
    if (!error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    std::vector<CFormularContent*> list;
    for (auto& r : records) {
        KLineItem dummy{};
        CFormularComputeParent engine(0, 0, &dummy, r->source.toLower());
        for (int i = 0; i < r->ParamCount(); ++i)
            engine.AddParameter(r->paramNames[i].toLower(), r->fixed.paramDefault[i]);
        engine.Compile();
        if (engine.errorPos != -1) {
            err << r->name << ": compile error at " << engine.errorPos << ": " << engine.errorText << '\n';
            return 1;
        }
        r->fixed.usesPriceDistribution = engine.usesPriceDistribution;
        list.push_back(r.get());
    }
    if (!formula::WriteFormulaFileAtomically(QString::fromLocal8Bit(argv[3]),
                                             formula::SerializeFormularStoreFile(list, 2))) {
        err << "cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
