#pragma once
// The windowless element of the quote list's tiles: a rectangle inside one
// real host window that paints through the host's surface and gets the
// host's mouse input, passing both on to its own children with the
// coordinates translated. An element can carry real child windows of the
// host (a tile's lots box) that follow its position and visibility.
// Not the chart panes' CVirtualWnd: tiles nest, panes are layered.
// UI thread only.

#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CVirtualWndBase {
public:
    static constexpr int kEmbeddedWindowId = 55667;
    // The width the host's vertical bar takes from the visible area.
    static constexpr int kHostBarWidth = 16;

    // A real window carried by the element. A window destroyed elsewhere
    // leaves its record with a null pointer, which is skipped.
    struct EmbeddedWindow {
        QPointer<QWidget> window;
        int id = kEmbeddedWindowId;
        paint::Rect rect;  // element coordinates
        int shown = 0;
    };

    CVirtualWndBase();
    virtual ~CVirtualWndBase();
    CVirtualWndBase(const CVirtualWndBase&) = delete;
    CVirtualWndBase& operator=(const CVirtualWndBase&) = delete;

    virtual void Create(QWidget* host, int width, int height, CVirtualWndBase* parent);
    // Destroys the embedded windows and deletes the child elements; only
    // for an element whose children were made with new.
    virtual void DestroyChildren();
    virtual void SetSize(int width, int height);
    virtual void OnDraw(paint::Dc* dc);
    virtual void InvalidateRect(const paint::Rect& rect, bool erase);
    virtual void Invalidate(bool erase);
    virtual int Select();
    virtual int Deselect();
    virtual int ReservedHook9(int, int) { return 0; }
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int x, int y);
    virtual void ReservedHook13(int) {}
    virtual void OnLButtonDblClk(int x, int y);
    virtual void OnLButtonDown(int x, int y);
    virtual void OnLButtonUp(int x, int y);
    virtual void OnRButtonDown(int x, int y);
    virtual void OnRButtonUp(int x, int y);
    virtual void ReservedHook19(int) {}
    virtual void ReservedHook20(int) {}
    virtual void ReservedHook21(int) {}
    virtual void ReservedHook22(int, int) {}
    virtual void OnTimer(int kind);
    virtual void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    virtual int ReservedHook25(int) { return 0; }
    virtual void OnLanguageChanged();
    virtual int CanStartDrag(int x, int y);
    // Non-zero when the element set the cursor itself.
    virtual int OnSetCursor(QWidget* window, int hitTest, uint32_t message);
    // The state outside the element that its look follows without being
    // told (the skin, a colour convention): the host keeps a tile's picture
    // only while this and LookSerial stay the same.
    virtual uint64_t SharedLookKey() const { return 0; }

    // Changes whenever the element or one of its children may look
    // different: every invalidation counts, shown or not. Unique across
    // elements, so a picture kept for a deleted tile never matches a new one.
    uint64_t LookSerial() const { return m_nLookSerial; }
    // Counts a change of look on the top element (the tile).
    void MarkLookChanged();

    // Returns the previous visible flag. Embedded windows show only with
    // withEmbedded and their record marked shown; children follow with theirs.
    int Show(int show, int withEmbedded);
    // 0 for a null or known child; else the child gets rect (parent coordinates).
    int AddChild(CVirtualWndBase* child, const paint::Rect& rect);
    void AddEmbeddedWindow(QWidget* window, const paint::Rect& rect);
    // Stores rect for the window and puts it there when the element and the
    // record are shown and the place lies in the host's visible area; hides it
    // otherwise. A window already in place is not moved.
    void PlaceEmbeddedWindow(QWidget* window, const paint::Rect& rect);
    void PlaceEmbeddedWindows();
    QPoint HostToLocal(QPoint point) const;
    QPoint LocalToHost(QPoint point) const;
    paint::Rect LocalRectToHost(paint::Rect rect) const;
    void GetClientRect(paint::Rect* out) const;
    int IsVisibleInTree() const;
    int IsOnBareSurface(int x, int y) const;

    const paint::Rect& GetRect() const { return m_rect; }
    void SetRect(const paint::Rect& rect) { m_rect = rect; }
    int IsVisible() const { return m_bVisible; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    QWidget* Host() const { return m_pHost; }
    CVirtualWndBase* Parent() const { return m_pParent; }
    const std::vector<CVirtualWndBase*>& Children() const { return m_children; }
    const std::vector<std::unique_ptr<EmbeddedWindow>>& EmbeddedWindows() const { return m_embedded; }
    EmbeddedWindow* FindEmbeddedWindow(QWidget* window) const;

protected:
    QPoint AbsoluteTopLeft() const;

    paint::Rect m_rect;  // parent coordinates; host client coordinates for a tile
    int m_bVisible = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::unique_ptr<EmbeddedWindow>> m_embedded;
    std::map<QWidget*, EmbeddedWindow*> m_embeddedByWindow;
    std::vector<CVirtualWndBase*> m_children;  // not owned
    CVirtualWndBase* m_pParent = nullptr;
    QWidget* m_pHost = nullptr;
    CVirtualWndBase* m_pPressedChild = nullptr;
    CVirtualWndBase* m_pHoverChild = nullptr;
    uint64_t m_nLookSerial;
};

// The part of the host's client area the tiles show in: all of it, less the
// vertical bar while the tile host shows one.
paint::Rect TileHostVisibleArea(const QWidget* host);
