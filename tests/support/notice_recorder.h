#pragma once
// An observer window that records the codes of the notices it receives, in
// order.

#include "platform/window_message.h"

#include <QObject>

#include <algorithm>
#include <vector>

class NoticeRecorder : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            codes.push_back(static_cast<int>(m.wParam));
        return 0;
    }
    int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
};
