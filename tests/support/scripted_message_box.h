#pragma once
// A message box service for dialog tests: registered while it lives, it
// answers from a script and keeps the texts, captions and styles shown.
#include "app/gui/app_services.h"

#include <QList>
#include <QStringList>

#include <deque>

// Answers each box with the next scripted answer (1 first button, 2 second;
// 1 once the script is used up) and keeps what each box showed.
class ScriptedMessageBox : public IMessageBoxService {
public:
    ScriptedMessageBox() { GetAppServices().messageBox = this; }
    ~ScriptedMessageBox() override { GetAppServices().messageBox = nullptr; }
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    int DoModal(const QString& text, const QString& caption, uint32_t style, QWidget*, const QString&,
                const QString&) override
    {
        texts << text;
        captions << caption;
        styles << style;
        if (answers.empty())
            return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<int> answers;
    QStringList texts, captions;
    QList<uint32_t> styles;
};
