#pragma once
// The column chooser as the quote list calls it: run modally for one tab
// with a copy of the tab map, and on OK asked to store the chosen columns.
// The settings subsystem registers its dialog at start-up; until then a
// stand-in answers Cancel and keeps what it was given.

#include "ui/controls/page_wnd.h"

#include <map>

class QWidget;

class IColumnSettingsDialog {
public:
    virtual ~IColumnSettingsDialog() = default;
    // 1 OK, anything else cancelled.
    virtual int RunModal(QWidget* parent, int tabIndex, std::map<int, PageTabInfo> tabs) = 0;
    virtual void SaveColumns() = 0;
};

class ColumnSettingsDialogStandIn : public IColumnSettingsDialog {
public:
    int RunModal(QWidget* parent, int tabIndex, std::map<int, PageTabInfo> tabs) override
    {
        (void)parent;
        lastTab = tabIndex;
        lastTabs = std::move(tabs);
        ++runs;
        return answer;
    }
    void SaveColumns() override { ++saves; }

    int answer = 2;
    int lastTab = -1;
    std::map<int, PageTabInfo> lastTabs;
    int runs = 0;
    int saves = 0;
};

// Null puts the stand-in back.
void RegisterColumnSettingsDialog(IColumnSettingsDialog* dialog);
IColumnSettingsDialog* GetColumnSettingsDialog();
