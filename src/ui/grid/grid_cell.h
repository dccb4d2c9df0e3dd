#pragma once
// Cells of the grid control: the abstract cell with its state bits and
// decorations (highlight, button face, check box, icon, background picture,
// toggle picture, split text, mark, hover tip), the text cell, and the
// default cells that hold what a cell leaves at its default.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "ui/grid/grid_types.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstddef>
#include <memory>

class CGridCtrl;
class CGridDefaultCell;
class QWidget;

// While one lives, cells' text extents measure each text once per font: a
// column fit over a long list meets the same lots, prices and
// sides again and again. Fonts must not change while it lives; the first of
// nested ones holds the measurements. UI thread only.
class GridTextMeasureScope {
public:
    GridTextMeasureScope();
    ~GridTextMeasureScope();
    GridTextMeasureScope(const GridTextMeasureScope&) = delete;
    GridTextMeasureScope& operator=(const GridTextMeasureScope&) = delete;

private:
    bool m_owner = false;
};

class CGridCellBase {
public:
    CGridCellBase() = default;
    virtual ~CGridCellBase() = default;
    CGridCellBase(const CGridCellBase&) = delete;
    CGridCellBase& operator=(const CGridCellBase&) = delete;
    // Cells come from blocks kept by size for the thread: a list of thousands
    // of rows makes tens of thousands of cells at once, and the general
    // allocator's search for each was a fifth of filling it. Freed cells are
    // kept for the next ones, not handed back.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // Attributes a concrete cell stores.
    virtual void SetText(const QString& text) = 0;
    virtual void SetImage(int image) = 0;
    virtual void SetData(platform::LPARAM data) = 0;
    virtual void SetState(uint32_t state) { m_nState = state; }
    virtual void SetFormat(uint32_t format) = 0;
    virtual void SetTextClr(COLORREF c) = 0;
    virtual void SetBackClr(COLORREF c) = 0;
    virtual void SetSelBackClr(COLORREF c) = 0;
    virtual void SetFont(const LogFontRecord* font) = 0;
    virtual void SetMargin(int margin) = 0;
    virtual void SetGrid(CGridCtrl* grid) = 0;
    virtual void SetCoords(int row, int col) = 0;
    virtual int GetRow() const = 0;
    virtual int GetColumn() const = 0;

    virtual QString GetText() const = 0;
    virtual QString GetTitleTipText() const { return GetText(); }
    virtual int GetImage() const = 0;
    virtual platform::LPARAM GetData() const = 0;
    virtual uint32_t GetState() const { return m_nState; }
    virtual uint32_t GetFormat() const = 0;
    virtual COLORREF GetTextClr() const = 0;
    virtual COLORREF GetBackClr() const = 0;
    virtual COLORREF GetSelBackClr() const = 0;
    virtual const LogFontRecord* GetFont() const = 0;
    virtual int GetMargin() const = 0;
    virtual CGridCtrl* GetGrid() const = 0;
    virtual bool IsDefaultFont() const = 0;
    virtual bool IsEditing() const { return m_bEditing; }
    // The drawing font; an own-font cell's comes from a cache shared by all
    // cells (valid until the grid goes).
    virtual const QFont* GetFontObject() const;
    const CGridDefaultCell* GetDefaultCell() const;
    // Whether Draw of a scrollable cell at rect starts by filling its whole
    // slot (rect grown a pixel right and down) with one opaque colour, so
    // nothing under it needs erasing first. Keep in step with Draw.
    virtual bool PaintsWholeSlot(int row, const paint::Rect& rect) const;

    void SetStateFlag(uint32_t mask, bool on) { SetState(on ? (GetState() | mask) : (GetState() & ~mask)); }
    bool IsFocused() const { return GetState() & GVIS_FOCUSED; }
    bool IsSelected() const { return GetState() & GVIS_SELECTED; }
    bool IsDropHighlighted() const { return GetState() & GVIS_DROPHILITED; }
    bool IsReadOnly() const { return GetState() & GVIS_READONLY; }
    bool IsFixed() const { return GetState() & GVIS_FIXED; }
    bool IsFixedRow() const { return GetState() & GVIS_FIXEDROW; }
    bool IsFixedCol() const { return GetState() & GVIS_FIXEDCOL; }
    bool IsModified() const { return GetState() & GVIS_MODIFIED; }
    bool IsStateFlag1000() const { return GetState() & GVIS_FLAG1000; }
    bool IsFourStateSkin() const { return GetState() & GVIS_FOURSTATESKIN; }
    void SetFourStateSkin(bool on) { SetStateFlag(GVIS_FOURSTATESKIN, on); }
    bool IsSkinDisabled() const { return GetState() & GVIS_SKINDISABLED; }
    void SetSkinDisabled(bool on) { SetStateFlag(GVIS_SKINDISABLED, on); }
    bool HasTipText() const { return GetState() & GVIS_TIPTEXT; }
    void EnableTipText(bool on) { SetStateFlag(GVIS_TIPTEXT, on); }

    // Decorations.
    void SetToggleImage(int tag, const QImage* strip, int count, bool vertical)
    {
        m_nToggleTag = tag, m_pToggleStrip = strip, m_nToggleCount = count, m_bToggleVertical = vertical;
    }
    int GetToggleImageCount() const { return m_nToggleCount; }
    bool IsToggleImageVertical() const { return m_bToggleVertical; }
    bool HasToggleImage() const { return m_nToggleCount > 0; }
    int GetToggleImageTag() const { return m_nToggleTag; }
    bool IsToggled() const { return m_bToggled; }
    void SetSplitText(const QString& separator, COLORREF c1, COLORREF c2, uint32_t f1, uint32_t f2);
    QString GetSplitSeparator() const { return m_strSplit; }
    void GetSplitColours(COLORREF& c1, COLORREF& c2) const { c1 = m_crSplit1, c2 = m_crSplit2; }
    void GetSplitFormats(uint32_t& f1, uint32_t& f2) const { f1 = m_nSplitFormat1, f2 = m_nSplitFormat2; }
    void SetButtonFace(bool on) { m_bButtonFace = on; }
    bool HasButtonFace() const { return m_bButtonFace; }
    void SetChanged(bool on) { m_bChanged = on; }
    bool IsChanged() const { return m_bChanged; }
    void SetCheckBox(bool on) { m_bCheckBox = on; }
    virtual bool IsCheckBox() const { return m_bCheckBox; }
    void SetCheckDisabled(bool on) { m_bCheckDisabled = on; }
    bool IsCheckDisabled() const { return m_bCheckDisabled; }
    void SetHandCursor(bool on) { m_bHandCursor = on; }
    bool HasHandCursor() const { return m_bHandCursor; }
    void SetIcon(const QImage* icon, bool iconFirst) { m_pIcon = icon, m_bIconFirst = iconFirst; }
    void SetCellBitmap(const QImage* bitmap, bool centred) { m_pCellBitmap = bitmap, m_bCellBitmapCentred = centred; }
    const QImage* GetCellBitmap() const { return m_pCellBitmap; }
    void SetSkinBitmap(const QImage* strip, int /*unused*/, bool fourPictures)
    {
        m_pSkinBitmap = strip;
        SetFourStateSkin(fourPictures);
    }
    const QImage* GetSkinBitmap() const { return m_pSkinBitmap; }
    void SetMarkColour(int index) { m_nMarkColour = index; }
    int GetMarkColour() const { return m_nMarkColour; }
    void SetSelectionShown(bool on) { m_bSelectionShown = on; }
    bool IsSelectionShown() const { return m_bSelectionShown; }
    void SetTipText(const QString& text) { m_strTip = text; }
    QString GetTipText() const { return m_strTip; }
    paint::Rect GetTipRect(const paint::Rect& cell) const { return cell; }
    int GetMouseState() const { return m_nMouseState; }
    // Left and right pictures beside the text; the arrow flag picks the one
    // shown: 0 the left one before the text, 1 the right one after it.
    void SetLeftRightImages(const QImage* left, const QImage* right)
    {
        m_pLeftImage = left, m_pRightImage = right;
        ApplyArrowFlag();
    }
    void SetArrowFlag(int flag)
    {
        m_nArrowFlag = flag;
        ApplyArrowFlag();
    }
    int GetArrowFlag() const { return m_nArrowFlag; }
    const QImage* GetLeftImage() const { return m_pLeftImage; }
    const QImage* GetRightImage() const { return m_pRightImage; }
    // The grid's hover picture at the cell's right while the pointer is over it.
    void SetMouseMoveShowPic(bool on) { m_bMouseMovePic = on; }
    bool ShowsMouseMovePic() const { return m_bMouseMovePic; }
    // A frame of this colour while the pointer is over the cell or presses it;
    // CLR_DEFAULT none.
    void SetMouseOnAndClickFrame(COLORREF c) { m_crMouseFrame = c; }
    COLORREF GetMouseOnAndClickFrame() const { return m_crMouseFrame; }
    void SetUserData(const GridUserData& data) { m_userData = data; }
    const GridUserData& GetUserData() const { return m_userData; }
    // Whether the grid tells the cell when the pointer enters and leaves it.
    bool TracksHover() const { return m_bButtonFace || m_bMouseMovePic || m_crMouseFrame != CLR_DEFAULT; }
    bool IsPressed(int* out = nullptr) const
    {
        if (out)
            *out = 0;
        return m_nMouseState == 2;
    }

    virtual void SetNumericEdit(bool numeric, const CellEditFormat* format, bool spin, const CellSpinRange* range);
    bool IsNumericEdit() const { return m_bNumeric; }
    bool HasSpin() const { return m_bSpin; }
    const CellEditFormat* GetEditFormat() const { return m_pEditFormat.get(); }
    const CellSpinRange* GetSpinRange() const { return m_pSpinRange.get(); }

    virtual void CopyFrom(const CGridCellBase& other);
    virtual void Reset();

    // Painting and measuring.
    virtual bool Draw(paint::Dc* dc, int row, int col, paint::Rect rect, bool erase);
    virtual bool PrintCell(paint::Dc* dc, int row, int col, paint::Rect rect);
    void DrawMark(paint::Dc* dc, const paint::Rect& rect);
    // The hover picture and the hover-and-click frame, over the drawn cell.
    void DrawHoverDecorations(paint::Dc* dc, const CGridCtrl* grid, const paint::Rect& cellRect);
    virtual void GetTextRect(paint::Rect& rect) const;
    void GetTipTextRect(paint::Rect& rect) const { GetTextRect(rect); }
    virtual QSize GetTextExtent(const QString& text) const;
    virtual QSize GetCellExtent() const;

    // Mouse, as the grid calls it.
    void OnMouseEnter(QWidget* grid, const paint::Rect& rect);
    void OnMouseLeave(QWidget* grid, const paint::Rect& rect);
    void OnClickDown(QWidget* grid, const paint::Rect& rect);
    void OnClick(QWidget* grid, const paint::Rect& rect);

    // In-place editing (grid_cell_edit.cpp): the cell holds its open editor
    // until the grid reports the end of the edit.
    virtual bool Edit(int row, int col, const paint::Rect& rect, QPoint point, int id, uint32_t firstChar);
    virtual bool ValidateEdit(const QString& text);
    virtual void EndEdit();
    virtual void OnEndEdit();
    virtual QWidget* GetEditWnd() const;
    virtual void OnDblClick(QWidget* grid, const paint::Rect& rect);
    virtual void OnRClick(QWidget* grid, const paint::Rect& rect);

protected:
    // The skin strip a button-face cell draws, none when it has none.
    const QImage* ButtonFaceStrip() const;

    uint32_t m_nState = 0;
    // Deletes an editor still open when the cell goes.
    struct OpenEditor {
        QPointer<QWidget> wnd;
        OpenEditor() = default;
        OpenEditor(const OpenEditor&) = delete;
        OpenEditor& operator=(const OpenEditor&) = delete;
        ~OpenEditor();
    };
    OpenEditor m_editor;
    bool m_bEditing = false;

private:
    void ApplyArrowFlag()
    {
        if (m_pLeftImage || m_pRightImage)
            SetIcon(m_nArrowFlag == 1 ? m_pRightImage : m_pLeftImage, m_nArrowFlag != 1);
    }

    const QImage* m_pLeftImage = nullptr;
    const QImage* m_pRightImage = nullptr;
    int m_nArrowFlag = 0;
    bool m_bMouseMovePic = false;
    COLORREF m_crMouseFrame = CLR_DEFAULT;
    GridUserData m_userData;
    bool m_bButtonFace = false;
    bool m_bChanged = false;
    int m_nMouseState = 0;
    bool m_bCheckBox = false;
    bool m_bCheckDisabled = false;
    bool m_bHandCursor = false;
    int m_nMarkColour = -1;
    const QImage* m_pCellBitmap = nullptr;
    bool m_bSelectionShown = true;
    bool m_bCellBitmapCentred = false;
    const QImage* m_pIcon = nullptr;
    bool m_bIconFirst = true;
    const QImage* m_pSkinBitmap = nullptr;
    bool m_bSkinAlpha = false;
    QString m_strTip;
    int m_nToggleTag = 0;
    const QImage* m_pToggleStrip = nullptr;
    int m_nToggleCount = 0;
    bool m_bToggleVertical = true;
    bool m_bToggled = false;
    bool m_bSplitText = false;
    QString m_strSplit;
    COLORREF m_crSplit1 = 0, m_crSplit2 = 0;
    uint32_t m_nSplitFormat1 = 0x8024, m_nSplitFormat2 = 0x8024;
    bool m_bNumeric = false;
    bool m_bSpin = false;
    std::unique_ptr<CellEditFormat> m_pEditFormat;
    std::unique_ptr<CellSpinRange> m_pSpinRange;
};

class CGridCell : public CGridCellBase {
public:
    CGridCell() = default;
    void SetText(const QString& text) override { m_strText = text; }
    void SetImage(int image) override { m_nImage = image; }
    void SetData(platform::LPARAM data) override { m_lParam = data; }
    void SetFormat(uint32_t format) override { m_nFormat = format; }
    void SetTextClr(COLORREF c) override { m_crFgClr = c; }
    void SetBackClr(COLORREF c) override { m_crBkClr = c; }
    void SetSelBackClr(COLORREF c) override { m_crSelBkClr = c; }
    void SetFont(const LogFontRecord* font) override;
    void SetMargin(int margin) override { m_nMargin = margin; }
    void SetGrid(CGridCtrl* grid) override { m_pGrid = grid; }
    void SetCoords(int row, int col) override { m_nRow = row, m_nCol = col; }
    // The grid renumbers its rows' cells when one is asked after rows moved.
    int GetRow() const override;
    int GetColumn() const override { return m_nCol; }
    QString GetText() const override { return m_strText; }
    int GetImage() const override { return m_nImage; }
    platform::LPARAM GetData() const override { return m_lParam; }
    uint32_t GetFormat() const override;
    COLORREF GetTextClr() const override { return m_crFgClr; }
    COLORREF GetBackClr() const override { return m_crBkClr; }
    COLORREF GetSelBackClr() const override { return m_crSelBkClr; }
    const LogFontRecord* GetFont() const override;
    int GetMargin() const override;
    CGridCtrl* GetGrid() const override { return m_pGrid; }
    bool IsDefaultFont() const override { return !m_bOwnFont; }
    void Reset() override;
    void SetUserInt(int v) { m_nUserInt = v; }
    int GetUserInt() const { return m_nUserInt; }
    bool Edit(int row, int col, const paint::Rect& rect, QPoint point, int id, uint32_t firstChar) override;

private:
    int m_nUserInt = 0;
    QString m_strText;
    platform::LPARAM m_lParam = 0;
    int m_nImage = -1;
    uint32_t m_nFormat = 0xFFFFFFFF;
    COLORREF m_crFgClr = CLR_DEFAULT;
    COLORREF m_crBkClr = CLR_DEFAULT;
    COLORREF m_crSelBkClr = 0x202020;
    // Kept once made, so that a cell reset and styled again (a list of
    // thousands refilled) takes no allocation; in use while m_bOwnFont.
    std::unique_ptr<LogFontRecord> m_pFont;
    bool m_bOwnFont = false;
    int m_nMargin = -1;
    int m_nRow = -1, m_nCol = -1;
    CGridCtrl* m_pGrid = nullptr;
};

class CGridDefaultCell : public CGridCell {
public:
    CGridDefaultCell();
    void SetData(platform::LPARAM) override {}
    void SetState(uint32_t) override {}
    void SetCoords(int, int) override {}
    uint32_t GetState() const override { return m_nState | GVIS_READONLY; }
    // Also rebuilds the font object and measures the default size with it.
    void SetFont(const LogFontRecord* font) override;
    const QFont* GetFontObject() const override { return &m_font; }
    uint32_t GetFormat() const override { return m_nDefFormat; }
    void SetFormat(uint32_t format) override { m_nDefFormat = format; }
    int GetMargin() const override { return m_nDefMargin; }
    void SetMargin(int margin) override { m_nDefMargin = margin; }
    COLORREF GetSelBackClr() const override { return m_crDefSelBk; }
    void SetSelBackClr(COLORREF c) override { m_crDefSelBk = c; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetWidth(int w) { m_nWidth = w; }
    void SetHeight(int h) { m_nHeight = h; }
    int GetExtra() const { return m_nExtra; }
    void SetExtra(int v) { m_nExtra = v; }

private:
    int m_nWidth = 30;
    int m_nHeight = 10;
    QFont m_font;
    int m_nExtra = 0;
    COLORREF m_crDefSelBk = 0x202020;
    uint32_t m_nDefFormat = 0x8824;
    int m_nDefMargin = 3;
};

// The font of the system's message boxes, as the default cells start with.
LogFontRecord SystemMessageFont();
