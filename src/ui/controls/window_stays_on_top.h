#pragma once
// Keeps a top-level window above the others, or lets it go back among them,
// without changing whether it is shown.

class QWidget;

void SetStaysOnTop(QWidget* window, bool on);
