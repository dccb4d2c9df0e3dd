#pragma once
// The strip of page tabs under the quote list and in the main view's page
// bar: fixed-width tabs, the current one highlighted, two arrow buttons when
// the tabs do not fit, and a click that posts the chosen tab's index to the
// parent (msg::PageSelected, also for the current tab). UI thread only.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/window_message.h"
#include "ui/controls/skin_button.h"

#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct PageTabInfo {
    QString name;
    int data = 0;
    int key = -1;
};

// Kept per page key; the quote list keeps its sort column id in the style
// and its direction in the flag.
struct PageAttr {
    int key = 0;
    int style = 0;
    int flag = 0;
};

// What the quote list remembers per tab; grows with the tabs.
struct TabMemory {
    std::vector<int> row;
    std::vector<int> code;
    std::vector<uint8_t> visited;
};

class CPageWnd : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kControlId = 40022;
    static constexpr int kTabWidth = 59;
    static constexpr int kArrowWidth = 15;
    static constexpr uint32_t kLeftArrowMessage = platform::WM_USER + 20;
    static constexpr uint32_t kRightArrowMessage = platform::WM_USER + 21;

    explicit CPageWnd(QWidget* parent = nullptr);

    bool Create(const QString& name, const QRect& rect, QWidget* parent);
    void AddPage(int index, const QString& name, int key);
    void RemoveAllPages();
    bool HasPage(const QString& name) const;
    PageTabInfo GetCurPageInfo() const;
    QStringList GetPageNames() const { return m_addedNames; }
    std::map<int, PageTabInfo> GetPageMap() const { return m_pages; }
    void SetCurPage(int index);
    void SelectOrAddPage(const QString& name, int key);
    void SelectPageByName(const QString& name);
    void SetPageAttr(int key, const PageAttr& attr);
    PageAttr GetPageAttr(int key) const;
    void LoadScrollImages();
    void Draw(paint::Dc& dc);

    int CurPage() const { return m_nCurPage; }
    int FirstVisible() const { return m_nFirstVisible; }
    bool IsScrollMode() const { return m_bScroll; }
    int TabCount() const { return m_nCount; }
    CSkinButton* LeftArrow() { return &m_btnLeft; }
    CSkinButton* RightArrow() { return &m_btnRight; }

    int m_nCurPage = 0;
    int m_nCount = 0;
    TabMemory m_tabMemory;
    int m_nPlaceTop = 0;
    int m_nPlaceRight = 0;
    int m_nPlaceBottom = 0;
    // Replaces the skin's tab-strip background when set.
    std::optional<COLORREF> m_crBack;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Relayout();
    void GrowPerTab();
    int TabsLeft() const;
    bool KeysMatch(int a, int b) const;
    void SetArrows(bool leftEnabled, bool rightEnabled);

    QStringList m_names;
    QStringList m_addedNames;
    std::map<int, PageTabInfo> m_pages;
    std::map<int, PageAttr> m_attrs;
    int m_nFirstVisible = 0;
    bool m_bScroll = false;
    std::vector<int> m_widths;
    CSkinButton m_btnLeft;
    CSkinButton m_btnRight;
    QFont m_fontNormal;
    QFont m_fontBold;
    QImage m_imgLeft;
    QImage m_imgRight;
};
