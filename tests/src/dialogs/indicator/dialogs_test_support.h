#pragma once
// What the dialog tests of this folder share: clicks as real mouse events,
// scripted colour and font choices, the frame's active business window, and
// a pinned time zone.
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/common_dialogs.h"
#include "platform/app_paths.h"
#include "shell/business_wnd.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/stub_main_frame.h"
#include "tests/support/widget_click.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <deque>
#include <functional>

namespace dialogs_test {

using test_input::Click;

// Runs `act` on the modal dialog of type T as soon as it is up; a dialog
// that never comes (or one of another type) is closed after a second, so a
// failing test cannot hang.
template <class T>
void WhenModal(std::function<void(T*)> act, bool* ran, int triesLeft = 100)
{
    QTimer::singleShot(10, [act, ran, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<T*>(modal)) {
            act(dialog);
            *ran = true;
        } else if (triesLeft > 0) {
            WhenModal<T>(act, ran, triesLeft - 1);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            other->reject();
        }
    });
}

// Answers every colour and font question with the values set here, and
// counts the questions.
class ScriptedCommonDialogs : public ICommonDialogs {
public:
    ScriptedCommonDialogs() { SetCommonDialogsForTesting(this); }
    ~ScriptedCommonDialogs() override { SetCommonDialogsForTesting(nullptr); }

    bool PickColour(QWidget*, COLORREF& colour) override
    {
        ++colourAsked;
        colourShown = colour;
        if (ok)
            colour = colourAnswer;
        return ok;
    }
    bool PickFontAndColour(QWidget*, LogFontRecord& font, COLORREF& colour) override
    {
        ++fontAsked;
        fontShown = font;
        if (ok) {
            font = fontAnswer;
            colour = colourAnswer;
        }
        return ok;
    }
    QString PickOpenFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    // The next scripted path (empty: Cancel); the folder and filter asked with.
    QString PickSaveFile(QWidget*, const QString&, const QString& filter, const QString& folder,
                         const QString&) override
    {
        ++saveAsked;
        saveFilter = filter;
        saveFolder = folder;
        if (saveAnswers.empty())
            return {};
        const QString path = saveAnswers.front();
        saveAnswers.pop_front();
        return path;
    }

    bool ok = true;
    COLORREF colourAnswer = 0;
    LogFontRecord fontAnswer;
    LogFontRecord fontShown;
    COLORREF colourShown = 0;
    int colourAsked = 0;
    int fontAsked = 0;
    std::deque<QString> saveAnswers;
    QString saveFilter;
    QString saveFolder;
    int saveAsked = 0;
};

// The frame's active business window as the dialogs ask for it: the one
// set here, or the shell's own (the window activated last).
class ActiveWindowFrame : public StubMainFrame {
public:
    ActiveWindowFrame() { GetAppServices().mainFrame = this; }
    ~ActiveWindowFrame() override { GetAppServices().mainFrame = nullptr; }
    ActiveWindowFrame(const ActiveWindowFrame&) = delete;
    ActiveWindowFrame& operator=(const ActiveWindowFrame&) = delete;

    QObject* ActiveBusinessWindow() override { return followShell ? ActiveBusinessWnd() : active; }
    int ActiveBusinessType() override
    {
        if (!followShell)
            return type;
        IBusinessWnd* shown = ActiveBusinessWnd();
        return shown ? shown->GetType() : BusinessWindowType::Empty;
    }

    bool followShell = false;
    QObject* active = nullptr;
    int type = BusinessWindowType::ChartView;
};

// The build's language texts in one language (2 English) for one test.
class LanguageScope {
public:
    explicit LanguageScope(int language)
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        GetLangPublic()->SetLanguage(language);
    }
    ~LanguageScope()
    {
        GetLangPublic()->SetLanguage(0);
        platform::SetInstallDirForTesting({});
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

// Pins the process's time zone for one test.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

}  // namespace dialogs_test
