#pragma once
// What the drawn-object dialog tests share: clicks as real mouse events,
// scripted colour and font choices, and a pinned time zone.
#include "app/lang/lang_public.h"
#include "dialogs/indicator/common_dialogs.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <ctime>

namespace object_dialog_test {

// A left click in the middle of the widget, then the posted notices.
inline void Click(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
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
    QString PickSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }

    bool ok = true;
    COLORREF colourAnswer = 0;
    LogFontRecord fontAnswer;
    LogFontRecord fontShown;
    int colourAsked = 0;
    int fontAsked = 0;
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

}  // namespace object_dialog_test
