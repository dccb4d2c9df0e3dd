/*
 * Answers the dialogs' binding requests from a queue. SetUp routes the binding starter to the
 * script, which records the call, takes the oldest outcome and posts a result message to the
 * asking window. The dialog therefore learns its result only when the event loop runs, so a test
 * has to pump or wait after a click. Outcomes must be queued before the request that is to use
 * them, and what a dialog passes on collects in the forward target.
 */
#pragma once
// The binding dialogs on the login window's throw-away installation: a
// scripted binding that records each request and posts the next scripted
// result to the dialog, a forward target recording what reaches it, and a
// driver for the dialog a call runs modally.
#include "login_dialog_fixture.h"

#include "login/binding_dialogs.h"
#include "login/config_centre_answers.h"
#include "login/real_demo_logic.h"
#include "trade/hub/account_switch_request.h"

#include <QApplication>
#include <QTimer>

#include <deque>

namespace logintest {

class ScriptedBinding {
public:
    struct Call {
        QString number, password;
        bool real = false;
        bool operator==(const Call&) const = default;
    };
    struct Outcome {
        platform::WPARAM wParam = 0;
        std::string code, message;
    };
    void Succeed(int count)
    {
        for (int i = 0; i < count; ++i)
            outcomes.push_back({});
    }
    void Fail(int result, const char* code, const char* message)
    {
        outcomes.push_back({static_cast<platform::WPARAM>(result), code, message});
    }
    void operator()(const QString& number, const QString& password, bool real, QObject* window)
    {
        calls.push_back({number, password, real});
        // With nothing queued the request is recorded but gets no answer.
        if (outcomes.empty())
            return;
        const Outcome o = outcomes.front();
        outcomes.pop_front();
        auto r = std::make_unique<BindCustomerResult>();
        r->isReal = real;
        // Any non-zero wParam becomes -1 here, so Fail(-5, ...) posts -5 as wParam with a
        // bindResult of -1.
        r->bindResult = o.wParam == 0 ? 0 : -1;
        r->customerNumber = number.toStdString();
        r->password = password.toStdString();
        r->errorCode = o.code;
        r->errorMessage = o.message;
        r->uuid = "uuid-1";
        r->mobilePhone = "13800000000";
        platform::PostWindowMessage(window, real ? realdemo::kBindRealResult : realdemo::kBindDemoResult, o.wParam, 0,
                                    std::move(r));
    }
    std::vector<Call> calls;
    std::deque<Outcome> outcomes;
};

// Records the messages and switch requests that reach it.
class ForwardTarget : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        messages.push_back(m.message);
        // The message number is kept even without a switch request, so the two lists can differ in
        // length.
        if (const auto* r = dynamic_cast<const SwitchLoginRequest*>(m.payload))
            requests.push_back(*r);
        return 0;
    }
    std::vector<uint32_t> messages;
    std::vector<SwitchLoginRequest> requests;
};

class BindingDialogFixture : public LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        SetBindingStarterForTesting(
            [this](const QString& n, const QString& p, bool real, QObject* w) { m_script(n, p, real, w); });
    }
    void TearDown() override
    {
        // The starter holds this fixture's pointer, so it is removed before the rest is torn down.
        SetBindingStarterForTesting({});
        LoginDialogFixture::TearDown();
    }
    static void Show(CBindingDialog& dialog)
    {
        dialog.OnInitDialog();
        dialog.show();
        Pump();
    }
    // Demo accounts 51000100, 51000101, ...
    static std::vector<CustomerAccountInfo> Accounts(int count)
    {
        std::vector<CustomerAccountInfo> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            list[static_cast<size_t>(i)].account = QStringLiteral("51000%1").arg(100 + i);
            list[static_cast<size_t>(i)].kind = 1;
        }
        return list;
    }
    // Runs act on the next modal dialog of that class once it shows.
    template <class Dialog>
    void DriveModal(std::function<void(Dialog*)> act)
    {
        // Call this before the code that opens the dialog, since a modal call blocks the test and
        // only its event loop can fire the timer. As a child of the target, the timer goes away
        // with the fixture if no such dialog appears.
        auto* timer = new QTimer(&m_target);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before act, which may run the event loop and would otherwise be entered
            // again; deletion is deferred because this lambda belongs to the timer's own
            // connection.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start();
    }

    ScriptedBinding m_script;
    ForwardTarget m_target;
};

}  // namespace logintest
