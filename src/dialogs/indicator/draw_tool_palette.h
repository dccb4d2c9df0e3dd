#pragma once
// The floating drawing-tool palette of a chart view: 29 tool cells in three
// groups ("常用", "进阶", "标记"), the drawing-colour button and a close
// button. A press on a cell posts the tool's command to the active chart
// view; the view releases the pressed cell when the drawing is done. The
// palette floats above its view in screen coordinates, is dragged by its
// title row and goes with the view. UI thread only.

#include "libs/controls/image_obj.h"
#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <array>

class CPngButtonEx;

class CDlgDrawTool : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kWidth = 396, kHeight = 78;
    static constexpr int kCloseButtonId = 2212, kColourButtonId = 2213;
    static constexpr uint32_t kMsgClose = platform::WM_USER + 540;
    static constexpr uint32_t kMsgColour = platform::WM_USER + 541;
    static constexpr int kGroups = 3;
    static constexpr int kSlots = 29;
    static constexpr std::array<int, kGroups> kGroupCells = {10, 12, 7};
    static constexpr int kAstroSlot = 20, kDeleteAllSlot = 28;
    static constexpr COLORREF kInitialColour = RGB(255, 0, 255);

    // Hidden, with the view as its owner: destroyed with the view.
    explicit CDlgDrawTool(QWidget* view);
    ~CDlgDrawTool() override;

    // The 29 tool names in the current language.
    void UpdateLangText();
    // Skin colours, the colour button, the cell and close pictures of the
    // current skin's folder; then a repaint.
    void LoadImages();
    // Releases the pressed cell (a drawing ended).
    void ResetHotItem();

    // The slot of a cell (0 for a pair outside the table) and its command
    // (699 + slot, 729 for delete-all).
    static int SlotOf(int group, int cell);
    static int CommandOfSlot(int slot);

    COLORREF Colour() const { return m_crColour; }
    int PressedGroup() const { return m_nPressedGroup; }
    int PressedIndex() const { return m_nPressedIndex; }
    int HotGroup() const { return m_nHotGroup; }
    int HotIndex() const { return m_nHotIndex; }
    // Client rectangle of a cell; empty outside the groups.
    paint::Rect CellRect(int group, int cell) const;
    QString ToolName(int slot) const;
    // The text the tip shows for the hot cell.
    QString TipText() const;
    CPngButtonEx* CloseButton() const { return m_pClose; }
    CPngButtonEx* ColourButton() const { return m_pColour; }

    // Clicks on the astronomical-cycles cell are counted for the whole
    // process; tests start from a known count.
    static void SetAstroClicksForTesting(int clicks);

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Cell {
        int group = -1;
        int index = -1;
    };

    void Layout();
    Cell HitTest(QPoint pos) const;
    void OnLeftButtonDown(QPoint pos);
    void OnClose();
    void OnColour();
    void ShowTip();
    void ApplyButtonColours();

    std::array<std::array<paint::Rect, 12>, kGroups> m_cells{};
    std::array<std::array<CImageObj, 12>, kGroups> m_images{};
    std::array<QString, kSlots> m_names;
    CPngButtonEx* m_pClose = nullptr;
    CPngButtonEx* m_pColour = nullptr;

    int m_nHotGroup = -1, m_nHotIndex = -1;
    int m_nPressedGroup = -1, m_nPressedIndex = -1;
    COLORREF m_crColour = kInitialColour;

    QTimer m_tipTimer;
    bool m_bDragging = false;
    QPoint m_dragOffset;
};
