#pragma once
// The drawing managers' object dialogs: the text dialog and the properties
// dialog, each run modally over the chart that asks. Registered at start-up
// as the drawing tools' IDrawObjectDialogs. UI thread only.

#include "chart/draw/draw_object_dialogs.h"

class IndicatorDrawObjectDialogs final : public IDrawObjectDialogs {
public:
    bool InputText(QWidget* owner, DrawTextDialogValues& values) override;
    bool EditProperties(QWidget* owner, DrawPropertiesDialogValues& values) override;
};
