#pragma once
// CQVToolBar: the frame's tool bar, a row of flat buttons (icon and caption)
// whose set, order, captions and icons come from the installation's files:
// the ids and visibility from [COMMONTOOLBAR] of the environment's server
// file, captions (two sets) and icons (white and black skin) from
// config/ziver.ini. Buttons that do not fit move behind an overflow button
// at the right end, whose drop-down lists them. Clicks post WM_COMMAND to the
// frame; the period button 33479 is handled here. One instance, reached
// through GetToolBar() while it lives.
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QToolBar>

#include <map>
#include <vector>

class QMenu;

struct ToolBarButton {
    int id = 0;
    QString caption;   // language type 0
    QString captionW;  // other language types
    QString iconWhite;
    QString iconBlack;
    QRect rect;        // empty while hidden
    QImage icon;       // 16 x 16, empty when the file is missing
    bool hidden = false;
};

// One button's place in the overflow drop-down.
struct ToolBarOverflowEntry {
    int id = 0;
    QRect rect;  // where the button was when it moved out
    QString caption;
};

class CQVToolBar : public platform::MessageWindow<QToolBar> {
    Q_OBJECT
public:
    static constexpr int kOverflowId = 33430;
    static constexpr int kPeriodId = 33479;
    static constexpr int kMaxButtons = 30;
    static constexpr int kButtonHeight = 23;
    static constexpr int kBarHeight = 27;
    static constexpr int kIconSize = 16;
    static constexpr int kMaxCaptionWidth = 160;  // longer captions are elided

    explicit CQVToolBar(QWidget* parent);
    ~CQVToolBar() override;

    // Font, buttons and skin; false when the bar cannot be made.
    bool Create();
    void LoadButtons();
    // After login: buttons read again, the overflow emptied and refitted, the
    // configured skin's icons.
    void ReloadToolBar();
    // 1 white-skin icons, anything else the black-skin ones; repaints.
    void SetSkin(int mode);
    void RebuildImageList();
    void RefreshCaptions();
    void MoveOverflowButtons();
    void RestoreFittingButtons();
    // The drop-down of the overflow entries, ascending id; the chosen item
    // posts WM_COMMAND to the owner. BuildOverflowMenu makes it (caller owns).
    QMenu* BuildOverflowMenu(QObject* owner);
    void ShowOverflowMenu(QObject* owner);
    void HighlightCommand(int commandId);
    void RestoreCommand();
    // The period button: the active K-line view's next period.
    void OnPeriodButton();
    // The command of the period after a chart period; 0 for none.
    static int NextPeriodCommand(int period);

    const std::vector<ToolBarButton>& Buttons() const { return m_buttons; }
    // The caption a button shows in the current language.
    QString CaptionOf(const ToolBarButton& button) const;
    const std::map<int, ToolBarOverflowEntry>& Overflow() const { return m_overflow; }
    bool OverflowActive() const { return m_bOverflowActive; }
    QRect OverflowAnchor() const { return m_overflowAnchor; }
    int Skin() const { return m_nSkin; }
    // The ids of the buttons shown on the bar, in order (the overflow
    // button last while it shows).
    std::vector<int> VisibleIds() const;
    int ButtonAt(const QPoint& point) const;
    // Width of a button for its caption in the bar font.
    int ButtonWidth(const ToolBarButton& button) const;

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void LayoutButtons();
    int AvailableWidth() const;
    int OverflowWidth() const;
    void Fit();
    static QImage LoadIcon(const QString& path);

    std::vector<ToolBarButton> m_buttons;
    std::map<int, ToolBarOverflowEntry> m_overflow;
    bool m_bOverflowActive = false;
    QRect m_overflowAnchor;
    int m_nHot = -1;
    bool m_bDown = false;
    int m_nSkin = 0;
    QFont m_font;
};

// The bar while it lives, else null.
CQVToolBar* GetToolBar();
// Repaint the bar (when visible) and the main view after a chart period was
// chosen or restored.
void RestoreToolBarCommand();
