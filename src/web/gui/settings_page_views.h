#pragma once
// The settings dialogs' page views on the web views: the hot-key help is a
// CCjrlView, the live room a CQVHtmlView that opens web links in the
// desktop's browser. src/main.cpp registers this with
// SetSettingsPageViewFactory.

#include "dialogs/settings/settings_page_view.h"

#include <memory>

std::unique_ptr<ISettingsPageView> CreateWebSettingsPageView(SettingsPageKind kind, QWidget* parent);
