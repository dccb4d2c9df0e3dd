/*
 * Gives the formula store its user interface: the installed implementation, or a placeholder that
 * logs and answers at once. KeepRefusedFile is shared default behaviour and reports through the
 * virtual ShowMessage, so its text reaches whichever implementation is active.
 */
#include "formula/store/formula_store_ui.h"

#include "formula/formula_texts.h"
#include "platform/file_aside.h"

#include <QDebug>
#include <QDir>

namespace formula {

namespace {
// The store's own messages, on ids no dialog uses.
constexpr int kKeptAside = 4701;
constexpr int kNotKeptAside = 4702;
}  // namespace

bool FormulaStoreUi::KeepRefusedFile(const QString& path)
{
    const QString aside = platform::SetFileAside(path);
    // An empty result means the file was not moved. The false returned then makes
    // LoadOrSaveFormulars hold back later saves.
    if (aside.isEmpty()) {
        ShowMessage(FormulaText(kNotKeptAside) + QDir::toNativeSeparators(path));
        return false;
    }
    ShowMessage(FormulaText(kKeptAside) + QDir::toNativeSeparators(aside));
    return true;
}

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
        // Overwrite covers one formula only, so an import that asks comes back here for each
        // further clash.
        return FormulaExistsAnswer::Overwrite;
    }
    void DebugText(const QString& text) override { qDebug().noquote() << text.trimmed(); }
};

// Borrowed: the installer must keep the object alive until it sets another or null.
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
