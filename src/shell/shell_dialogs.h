#pragma once
// The dialogs of other subsystems that the frame's and the main view's
// commands open. Each owner registers its implementation in src/main.cpp;
// until one is set the placeholder records each call and answers
// "cancelled". UI thread only.

#include <QString>
#include <QStringList>

#include <vector>

class CMainView;
class QWidget;

class IShellDialogs {
public:
    virtual ~IShellDialogs() = default;
    // The layout manager over the view, modal. firstMode is cleared for the
    // "manage" entry; saveAfterQuestion is set when the user chose to save a
    // changed page. 1 on OK, 0 on cancel.
    virtual int RunLayoutManager(CMainView* view, bool firstMode, bool saveAfterQuestion) = 0;

    // The others answer 1 on OK, 0 on cancel, unless said.
    virtual int RunDisclaimerPage(QWidget* owner) = 0;
    // owner null: the settings without an owner.
    virtual int RunSystemSettings(QWidget* owner) = 0;
    virtual int RunHotKeys(QWidget* owner) = 0;
    // type -1 lists every product.
    virtual int RunProductTable(QWidget* owner, int type) = 0;
    // title empty: the dialog's own title; the favourite modes' titles open
    // it adding to or removing from the favourite indicators.
    static constexpr int kTextAddFavouriteIndicators = 4151, kTextRemoveFavouriteIndicators = 4154;
    virtual int RunFormulaManager(QWidget* owner, const QString& title) = 0;
    virtual int RunServerSpeedTest(QWidget* owner) = 0;
    virtual void ShowTradeReport(int report) = 0;
    virtual void ShowMessageCenter() = 0;
    virtual int RunBlockEditor(QWidget* owner) = 0;
    // The name typed (in *name) on OK.
    virtual int RunBlockName(QWidget* owner, QString* name) = 0;
    virtual int RunPeriodOrder(QWidget* owner) = 0;
};

// Records the calls and answers cancel.
class PlaceholderShellDialogs : public IShellDialogs {
public:
    struct Call {
        CMainView* view;
        bool firstMode;
        bool saveAfterQuestion;
    };
    int RunLayoutManager(CMainView* view, bool firstMode, bool saveAfterQuestion) override
    {
        calls.push_back({view, firstMode, saveAfterQuestion});
        return 0;
    }
    int RunDisclaimerPage(QWidget* owner) override { return Record(QStringLiteral("disclaimer"), owner); }
    int RunSystemSettings(QWidget* owner) override { return Record(QStringLiteral("settings"), owner); }
    int RunHotKeys(QWidget* owner) override { return Record(QStringLiteral("hotkeys"), owner); }
    int RunProductTable(QWidget* owner, int type) override
    {
        return Record(QStringLiteral("products %1").arg(type), owner);
    }
    int RunFormulaManager(QWidget* owner, const QString& title) override
    {
        return Record(QStringLiteral("formulas ") + title, owner);
    }
    int RunServerSpeedTest(QWidget* owner) override { return Record(QStringLiteral("speedtest"), owner); }
    void ShowTradeReport(int report) override { Record(QStringLiteral("report %1").arg(report), nullptr); }
    void ShowMessageCenter() override { Record(QStringLiteral("messagecenter"), nullptr); }
    int RunBlockEditor(QWidget* owner) override { return Record(QStringLiteral("blockeditor"), owner); }
    int RunBlockName(QWidget* owner, QString*) override { return Record(QStringLiteral("blockname"), owner); }
    int RunPeriodOrder(QWidget* owner) override { return Record(QStringLiteral("periodorder"), owner); }

    std::vector<Call> calls;
    // "<dialog>[ argument]" per call, and whether it had an owner.
    QStringList opened;
    std::vector<bool> owned;

private:
    int Record(const QString& what, QWidget* owner)
    {
        opened << what;
        owned.push_back(owner != nullptr);
        return 0;
    }
};

// The dialogs in use (a placeholder until one is set); never null.
IShellDialogs* GetShellDialogs();
void SetShellDialogs(IShellDialogs* dialogs);
