#pragma once
// The grid's drop-down cell: a text cell with options that edits through a
// drop-down list over the cell, and draws a drop button while it may be
// edited. UI thread only.

#include "ui/grid/grid_cell.h"

#include <QStringList>

class CGridCellCombo : public CGridCell {
public:
    static constexpr uint32_t kDropDown = 2;      // an edit part with the list
    static constexpr uint32_t kDropDownList = 3;  // the list alone

    CGridCellCombo() = default;
    // Not from the cells' blocks: a list of these (the quote list) keeps its
    // cells as spares and resets them in place, which measured slower in
    // blocks than where the general allocator puts them beside their texts.
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }

    void SetOptions(const QStringList& options) { m_Strings = options; }
    const QStringList& GetOptions() const { return m_Strings; }
    void SetStyle(uint32_t style) { m_dwStyle = style; }
    uint32_t GetStyle() const { return m_dwStyle; }

    bool Edit(int row, int col, const paint::Rect& rect, QPoint point, int id, uint32_t firstChar) override;
    QWidget* GetEditWnd() const override;
    QSize GetCellExtent() const override;
    void EndEdit() override;
    bool Draw(paint::Dc* dc, int row, int col, paint::Rect rect, bool erase) override;
    bool PaintsWholeSlot(int row, const paint::Rect& rect) const override;
    void Reset() override
    {
        CGridCell::Reset();
        m_Strings.clear();
        m_dwStyle = kDropDown;
    }

private:
    // The drop button leaves the slot's last column and row to what lies under it.
    bool DrawsDropButton(const paint::Rect& rect) const;

    QStringList m_Strings;
    uint32_t m_dwStyle = kDropDown;
};
