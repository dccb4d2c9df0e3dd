#pragma once
// CTitlBar: the frame's own caption (the frame has no system one), set as the
// frame's menu widget. From left to right: the logo CTitleLogo (220 px), the
// menu bar, and the top strip filling the rest. The logo area acts as the
// caption: a press drags the window, a double click goes to the top strip,
// and a press on its left edge (x 3..19) opens the window's system menu.
#include "platform/window_message.h"

#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QMenu;

class CMainFrame;
class CTopLogoWnd;

class CTitleLogo : public QWidget {
    Q_OBJECT
public:
    explicit CTitleLogo(QWidget* parent);
    // Reads [PIC] main-logo and main-logo-white again; a missing or
    // unreadable file draws no logo.
    void LoadImages();
    static constexpr QPoint kImageOrigin{5, 2};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_logo;
    QImage m_logoWhite;
};

class CTitlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLogoWidth = 220;
    static constexpr int kHeight = 30;

    explicit CTitlBar(CMainFrame* frame);
    // Creates the logo and the top strip; false when they cannot be made.
    bool Create();
    void SetMenuBar(QMenuBar* menuBar);
    QMenuBar* MenuBar() const { return m_menuBar; }
    void Layout();
    // The menu bar's colours on the skin's title-bar colour.
    void ApplySkin();
    int GetMenuBarWidth() const;
    void FillBackground(QPainter& painter, const QRect& rect) const;

    QRect LogoArea() const { return m_logoArea; }
    QRect MenuArea() const { return m_menuArea; }
    QRect StripArea() const { return m_stripArea; }
    QRect SystemMenuArea() const { return m_sysMenuArea; }
    CTitleLogo* Logo() const { return m_logo; }
    CTopLogoWnd* TopStrip() const { return m_strip; }

    // From the logo, in the bar's coordinates.
    void OnLogoPress(const QPoint& point);
    void OnLogoDoubleClick(const QPoint& point);
    // The frame's system menu: restore, minimise, maximise, close, each
    // enabled only where the frame allows it now. The caller owns it.
    QMenu* BuildSystemMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrame* m_frame;
    QPointer<QMenuBar> m_menuBar;
    CTitleLogo* m_logo = nullptr;
    CTopLogoWnd* m_strip = nullptr;
    QRect m_logoArea, m_menuArea, m_stripArea, m_sysMenuArea;
};
