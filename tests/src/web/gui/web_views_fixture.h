#pragma once
// One installation folder for every case of the program (the pages the
// views may load), the recorders the cases look at, and the way views are
// driven: pages loaded to the end, real mouse events at places the page
// reports.
#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "login/explorer.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/stub_main_frame.h"
#include "web/gui/html_view.h"
#include "web/gui/tools/web_page_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWidget>

#include <memory>

// The parent dialog of a view: keeps the links its view posts.
class RecordingParent : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::HtmlViewLink)
            if (auto* text = dynamic_cast<platform::ValuePayload<QString>*>(m.payload))
                posted << text->value;
        return 0;
    }
    QStringList posted;
};

// A main frame whose window the case chooses.
class WindowMainFrame : public StubMainFrame {
public:
    QWidget* MainWindow() override { return window; }
    QWidget* window = nullptr;
};

// The installation: htmlpage/ with the shipped calendar and busy pages and
// the test pages, webdlg/; made once per program.
inline QString TestInstallDir()
{
    static QTemporaryDir dir;
    [[maybe_unused]] static const bool made = [] {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("htmlpage"));
        root.mkpath(QStringLiteral("webdlg"));
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("data"));
        for (const char* page : {"cjrl.html", "busy.html", "busy_white.html"})
            QFile::copy(QStringLiteral(TRADER_SOURCE_DIR "/res/htmlpage/") + QString::fromLatin1(page),
                        root.filePath(QStringLiteral("htmlpage/") + QString::fromLatin1(page)));
        return true;
    }();
    return dir.path() + QLatin1Char('/');
}

inline QString WritePage(const QString& relative, const QByteArray& html)
{
    const QString path = TestInstallDir() + relative;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(html);
    return path;
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(TestInstallDir());
        platform::SetDataDirForTesting(TestInstallDir() + QStringLiteral("data/"));
        SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
        CTextRes::DestroyInstance();
        GetAppServices().mainFrame = &frame;
        SetLinkLauncherForTesting([this](const QString& link) {
            opened << link;
            return true;
        });
        parent = std::make_unique<RecordingParent>();
        parent->resize(800, 600);
        frame.window = parent.get();
    }
    void TearDown() override
    {
        parent.reset();
        SetLinkLauncherForTesting({});
        GetAppServices().mainFrame = nullptr;
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
        platform::SetInstallDirForTesting(QString());
    }

    // A view of class V filling the parent, shown.
    template <class V>
    V* MakeView()
    {
        auto* view = new V(parent.get());
        view->setGeometry(parent->rect());
        parent->show();
        view->show();
        return view;
    }

public:
    // Navigates and waits for the load's end; false when it failed.
    static bool Load(CQVHtmlView* view, const QString& address)
    {
        // The end of this load, not of one the view was still busy with.
        const QUrl target = CExplorer::AddressToUrl(address);
        int status = -1;
        QObject scope;
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &scope, [&](const QWebEngineLoadingInfo& info) {
            if (info.url().matches(target, QUrl::RemoveFragment) &&
                info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                status = info.status();
        });
        if (!view->Navigate(address))
            return false;
        return web_driver::WaitUntil([&] { return status >= 0; }, 15000) &&
               status == QWebEngineLoadingInfo::LoadSucceededStatus;
    }

    static bool Click(CQVHtmlView* view, const QString& selector, Qt::MouseButton button = Qt::LeftButton)
    {
        const std::optional<QPoint> at = web_driver::ElementCentre(view, selector);
        return at && web_driver::ClickAt(view, *at, button);
    }

protected:
    ScriptedMessageBox box;
    WindowMainFrame frame;
    std::unique_ptr<RecordingParent> parent;
    QStringList opened;
};
