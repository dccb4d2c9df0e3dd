/*
 * Chooses the view a settings dialog shows its page in. A registered factory is asked first, and a
 * wrapper around CExplorer serves when none is set or the factory returns null.
 */
#include "dialogs/settings/settings_page_view.h"

#include "login/explorer.h"

#include <QPointer>
#include <QWebEngineView>

namespace {

class ExplorerPageView : public ISettingsPageView {
public:
    explicit ExplorerPageView(QWidget* parent) : m_view(new CExplorer(parent, 0)) {}
    QWidget* Widget() override { return m_view; }
    bool Navigate(const QString& url) override { return m_view && m_view->Navigate(url); }
    void Stop() override
    {
        if (m_view && m_view->View())
            m_view->View()->stop();
    }

private:
    // The parent may delete the control before this wrapper goes. The pointer then turns null, so
    // Navigate returns false and Stop does nothing.
    QPointer<CExplorer> m_view;
};

SettingsPageViewFactory& Registered()
{
    static SettingsPageViewFactory factory;
    return factory;
}

}  // namespace

void SetSettingsPageViewFactory(SettingsPageViewFactory factory) { Registered() = std::move(factory); }

std::unique_ptr<ISettingsPageView> CreateSettingsPageView(SettingsPageKind kind, QWidget* parent)
{
    if (const SettingsPageViewFactory& factory = Registered())
        if (std::unique_ptr<ISettingsPageView> view = factory(kind, parent))
            return view;
    return std::make_unique<ExplorerPageView>(parent);
}
