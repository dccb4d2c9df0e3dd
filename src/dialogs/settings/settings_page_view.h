#pragma once
// The page views of the settings dialogs (the hot-key help tab, the live
// room): a window that shows one page. The default view is the login's
// page control, which shows installed pages only and runs no script; the
// web views register their own views in its place. UI thread only.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

enum class SettingsPageKind { HotKeyHelp, LiveRoom };

class ISettingsPageView {
public:
    virtual ~ISettingsPageView() = default;
    // A child of the parent the view was made for; the parent deletes it.
    virtual QWidget* Widget() = 0;
    // False when the view refuses the address.
    virtual bool Navigate(const QString& url) = 0;
    virtual void Stop() = 0;
};

using SettingsPageViewFactory =
    std::function<std::unique_ptr<ISettingsPageView>(SettingsPageKind kind, QWidget* parent)>;

// An empty factory brings back the default view.
void SetSettingsPageViewFactory(SettingsPageViewFactory factory);
std::unique_ptr<ISettingsPageView> CreateSettingsPageView(SettingsPageKind kind, QWidget* parent);
