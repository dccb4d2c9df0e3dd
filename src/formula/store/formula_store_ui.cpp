#include "formula/store/formula_store_ui.h"

#include <QDebug>

namespace formula {

namespace {

class PlaceholderUi final : public FormulaStoreUi {
public:
    void ShowMessage(const QString& text) override { qInfo().noquote() << "formula:" << text; }
    bool AskYesNo(const QString& text) override
    {
        qInfo().noquote() << "formula (yes):" << text;
        return true;
    }
    void ShowResult(const QString& text) override { qInfo().noquote() << "formula:" << text; }
    FormulaExistsAnswer AskFormulaExists(const QString& name) override
    {
        qInfo().noquote() << "formula exists, overwriting:" << name;
        return FormulaExistsAnswer::Overwrite;
    }
    void DebugText(const QString& text) override { qDebug().noquote() << text.trimmed(); }
};

FormulaStoreUi* g_ui = nullptr;

}  // namespace

FormulaStoreUi& GetFormulaStoreUi()
{
    static PlaceholderUi placeholder;
    return g_ui ? *g_ui : placeholder;
}

void SetFormulaStoreUi(FormulaStoreUi* ui)
{
    g_ui = ui;
}

}  // namespace formula
