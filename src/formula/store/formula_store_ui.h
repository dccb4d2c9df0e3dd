#pragma once
// What the formula store asks of the user: message boxes, the yes/no
// question before an export overwrites a file, the skinned result dialog and
// the formula-exists prompt of an import. The dialogs install their own
// implementation; until then a placeholder answers as a user would (logs the
// texts, confirms, overwrites).

#include <QString>

namespace formula {

// Answers of the formula-exists prompt.
enum class FormulaExistsAnswer { Overwrite = 0, OverwriteAll = 1, Skip = 2, Stop = 3 };

class FormulaStoreUi {
public:
    virtual ~FormulaStoreUi() = default;
    virtual void ShowMessage(const QString& text) = 0;        // plain message box
    virtual bool AskYesNo(const QString& text) = 0;           // question icon, Yes/No
    virtual void ShowResult(const QString& text) = 0;         // skinned message dialog
    virtual FormulaExistsAnswer AskFormulaExists(const QString& name) = 0;
    virtual void DebugText(const QString& text) = 0;          // debugger output
    // A user file the store refused (cut or junk): true when it was moved
    // aside, so a save cannot replace it; false when it stays in place. By
    // default it is renamed beside itself with the date
    // ("formular.dat.2026-01-02") and the user told where it went.
    virtual bool KeepRefusedFile(const QString& path);
};

// The installed implementation, or the placeholder.
FormulaStoreUi& GetFormulaStoreUi();
// Not owned; null restores the placeholder.
void SetFormulaStoreUi(FormulaStoreUi* ui);

}  // namespace formula
