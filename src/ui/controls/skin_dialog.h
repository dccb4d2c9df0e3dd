#pragma once
// The skinned pop-up dialogs of the trading side: a frameless dialog with a
// drawn body, a caption strip it is dragged by and a close button; OK,
// Cancel and the close button only hide it, so one instance is shown again
// and again. Beside it the resources and drawing routines those dialogs
// share. UI thread only.

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "ui/controls/press_to_move.h"
#include "ui/controls/skin_image_list.h"

#include <QDialog>
#include <QFont>
#include <QPoint>

class QLineEdit;

// The shared images and fonts of the trade dialogs.
struct TradeDialogResources {
    CSkinImageList closeImages;      // 33522: normal, hovered, pressed
    CSkinImageList upArrowImages;    // 643: dimmed, normal
    CSkinImageList downArrowImages;  // 642: dimmed, normal
    QFont captionFont;               // bold 13
    QFont textFont;                  // 14
    QFont textFont2;                 // 14, a separate font
    LogFontRecord textLogFont;
    LogFontRecord textLogFont2;
    bool loaded = false;
};

void LoadTradeDialogResources();
// Harmless when nothing is loaded.
void FreeTradeDialogResources();
const TradeDialogResources& GetTradeDialogResources();

// What the application's exit calls through its service registry.
class CTradeDialogResourcesService : public ITradeDialogResources {
public:
    void FreeTradeDialogResources() override { ::FreeTradeDialogResources(); }
};

class IBaseSkinDialog : public QDialog {
public:
    static constexpr int kCaptionHeight = 19;
    explicit IBaseSkinDialog(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return templateId_; }

    // Enter and Escape hide: the dialog lives on for its owner.
    void accept() override { hide(); }
    void reject() override { hide(); }

    void DrawFrame(paint::Dc& dc, COLORREF body, bool innerPanel);
    void DrawCaption(paint::Dc& dc);
    // Frame and arrows round a visible edit; arrowIndex is the hot item of
    // its up arrow (the down arrow is arrowIndex + 1).
    void DrawEditSpinFrame(QWidget* edit, paint::Dc& dc, int arrowIndex);
    // One line with a shared font (1 caption, 2 the second text font, else
    // the text font), centred unless left-aligned. Nothing without a surface:
    // windows draw only in their own paint.
    void DrawCellText(const QString& text, const paint::Rect& rect, COLORREF color, paint::Dc* dc, int fontKind,
                      bool leftAligned);
    // Steps the number in the edit by step; see the rules in the source.
    static void StepEditValue(QLineEdit* edit, bool up, int decimals, double step);

    const paint::Rect& CloseRect() const { return m_rcClose; }
    int m_nHotItem = -1;
    bool m_bTracked = false;
    bool m_bPressed = false;

protected:
    // Once, before the first show: a clean hover and press state.
    virtual void OnInitDialog();
    // The strip the window is dragged by; a derived dialog may widen it.
    virtual bool IsCaptionPoint(const QPoint& pos) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    paint::Rect m_rcClose;

private:
    void SetHotItem(int item);

    int templateId_;
    bool initialised_ = false;
    PressToMove mover_;
};
