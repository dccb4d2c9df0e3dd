#pragma once
// A main window that keeps the command ids posted to it, in order.

#include "app/gui/keyboard_dispatch.h"
#include "platform/window_message.h"

#include <QWidget>

#include <vector>

class CommandRecordingMain : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == appmsg::WM_COMMAND)
            commands.push_back(static_cast<int>(m.wParam));
        return 0;
    }
    std::vector<int> commands;
};
