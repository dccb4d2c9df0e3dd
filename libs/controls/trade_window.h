#pragma once
// The trade window: one small tile per product with its sell and buy prices,
// under a header with the title and the server clock. Picking a tile posts
// the receiver named at creation its message with the product's code (a
// QString payload). Mode 0 shows rows of tiles; mode 1, for a collapsed
// owner, one row without the header.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPainter;
#include <vector>

// One product's tile.
struct TradeWndItem {
    QString product;  // the code posted when the tile is picked
    QString name;     // shown
    int digits = 2;
    double sell = 0;  // 0 until quoted
    double buy = 0;
};

class CPelmoraWnd : public QWidget {
public:
    static constexpr int kHeaderHeight = 16;
    static constexpr int kGap = 2;
    static constexpr int kTileMinWidth = 116;
    static constexpr int kTileHeight = 42;

    explicit CPelmoraWnd(QWidget* parent = nullptr);

    // A hidden child of parent at rect; titleTextId names the title in the
    // text library. False without a parent.
    bool Create(int titleTextId, const QRect& rect, QWidget* parent, int id, uint32_t pickMessage,
                QObject* receiver);
    int id() const { return id_; }

    // Adds the product's tile, or renews it when the product has one.
    void SetTradeWnd(const TradeWndItem& item);
    void RemoveAllTradeWnd();
    // Tiles in the order of their product codes, scrolled to the top.
    void SortAllTradeWnd();
    const std::vector<TradeWndItem>& TradeWnds() const { return items_; }

    // The server clock in milliseconds since 1970; 0 shows no time.
    void SetSvrTime(uint64_t ms);
    uint64_t svrTime() const { return svrTimeMs_; }
    // Re-reads the texts in the current language.
    void ChangeLange();
    void SetWndMode(int mode);
    int wndMode() const { return mode_; }

    // A price with digits decimals (0 to 10), independent of the locale.
    static QString FormatPrice(double price, int digits);
    // "HH:mm:ss" of the time of day, "--:--:--" for 0.
    static QString FormatClock(uint64_t ms);

    // The tile of items index in widget coordinates; empty when it is not shown.
    QRect TileRect(int index) const;
    int TileAt(const QPoint& p) const;
    int HoverTile() const { return hover_; }
    int FirstRow() const { return firstRow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int Columns() const;
    int TilesTop() const { return mode_ == 0 ? kHeaderHeight : 0; }
    int TileHeight() const;
    int VisibleRows() const;
    int RowCount() const;
    void ScrollTo(int row);
    void PaintTile(QPainter& p, const TradeWndItem& item, const QRect& r, int index);
    void DrawFitted(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align);

    std::vector<TradeWndItem> items_;
    QPointer<QObject> receiver_;
    uint32_t pickMessage_ = 0;
    int id_ = 0;
    int titleTextId_ = 0;
    QString title_, sellText_, buyText_;
    uint64_t svrTimeMs_ = 0;
    int mode_ = 0;
    int firstRow_ = 0;
    int hover_ = -1;
    int pressed_ = -1;
};
