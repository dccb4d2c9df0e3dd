/*
 * Puts a web view behind the settings dialogs' page interface and chooses the view's class by page
 * kind. The wrapper watches the view through a QPointer: once the view is destroyed, Widget gives
 * null, Navigate gives false and Stop does nothing.
 */
#include "web/gui/settings_page_views.h"

#include "web/gui/html_view.h"

#include <QPointer>

namespace {

class WebSettingsPageView : public ISettingsPageView {
public:
    explicit WebSettingsPageView(CQVHtmlView* view) : m_view(view) {}
    QWidget* Widget() override { return m_view; }
    bool Navigate(const QString& url) override { return m_view && m_view->Navigate(url); }
    void Stop() override
    {
        if (m_view)
            m_view->Stop();
    }

private:
    QPointer<CQVHtmlView> m_view;
};

}  // namespace

std::unique_ptr<ISettingsPageView> CreateWebSettingsPageView(SettingsPageKind kind, QWidget* parent)
{
    CQVHtmlView* view = nullptr;
    if (kind == SettingsPageKind::HotKeyHelp) {
        view = new CCjrlView(parent);
    } else {
        view = new CQVHtmlView(parent);
        view->m_bOpenLinkInBrowser = true;
    }
    // The wrapper does not delete the view, whose life is left to its Qt parent.
    return std::make_unique<WebSettingsPageView>(view);
}
