#pragma once
// The shell's dialogs that the main view opens. The layout manager comes
// with its own window later; until then the placeholder records each call
// and answers cancel. UI thread only.

#include <QString>

#include <vector>

class CMainView;

class IShellDialogs {
public:
    virtual ~IShellDialogs() = default;
    // The layout manager over the view, modal. firstMode is cleared for the
    // "manage" entry; saveAfterQuestion is set when the user chose to save a
    // changed page. 1 on OK, 0 on cancel.
    virtual int RunLayoutManager(CMainView* view, bool firstMode, bool saveAfterQuestion) = 0;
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
    std::vector<Call> calls;
};

// The dialogs in use (a placeholder until one is set); never null.
IShellDialogs* GetShellDialogs();
void SetShellDialogs(IShellDialogs* dialogs);
