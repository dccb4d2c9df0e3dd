#pragma once
// The swap report's paging bar along the window's bottom edge: first,
// previous, next and last page links, the page text "n/m", the status text
// and a go-to box with its button. A new page is set here and asked of the
// report window with WM_USER+111 (wParam 1), sent, while the bar is idle.
// UI thread only.
#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class CSkinButton;
class CTradeEdit2;

class CDlgQueryPage : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kTemplateId = 33542;
    static constexpr int kEditId = 1339;
    static constexpr int kGoButtonId = 1382;
    static constexpr uint32_t kMsgPage = platform::WM_USER + 111;
    enum Link { kFirst, kPrevious, kNext, kLast, kLinkCount };
    // The layout rectangles: R0-R3 the links, R4 the go button, R5 the box,
    // R6 the box's label, R7 the page text, R8 the status.
    static constexpr int kRectCount = 9;

    explicit CDlgQueryPage(QWidget* parent = nullptr);
    ~CDlgQueryPage() override;

    // Where the page requests go; the parent unless set.
    void SetReportWindow(QObject* window) { m_report = window; }

    int CurrentPage() const { return m_nCurPage; }
    int PageCount() const { return m_nPageCount; }
    void SetCurrentPage(int page);
    void SetPageCount(int count);
    const QString& StatusText() const { return m_strStatus; }
    void SetStatusText(const QString& text);
    bool Busy() const { return m_bBusy; }
    void SetBusy(bool busy) { m_bBusy = busy; }

    // Texts and layout again after a language switch.
    void UpdateLangText();

    const paint::Rect& LayoutRect(int i) const { return m_rects[static_cast<size_t>(i)]; }
    bool LinkHovered(Link link) const { return m_hover[link]; }
    bool LinkPressed() const { return m_bPressed; }
    CTradeEdit2* GoEdit() const { return m_edit; }
    CSkinButton* GoButton() const { return m_btnGo; }

    // The go button's action: the typed page, when it is one of the pages
    // and the bar is idle.
    void OnGoPage();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Layout();
    bool UpdateHover(const QPoint& pos);
    void RequestPage(int page);

    int m_nCurPage = 1;
    int m_nPageCount = 1;
    QString m_strStatus;
    bool m_bBusy = false;
    std::array<bool, kLinkCount> m_hover{};
    bool m_bPressed = false;
    std::array<paint::Rect, kRectCount> m_rects{};
    QFont m_font;
    CTradeEdit2* m_edit = nullptr;
    CSkinButton* m_btnGo = nullptr;
    QImage m_bmpGo;
    QPointer<QObject> m_report;
};
