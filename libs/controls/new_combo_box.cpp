/*
 * Draws an editable combo box with its own face and puts a delete glyph on each row of its list.
 * The delegate paints the glyph and the event filter tests clicks against it; both take its place
 * from GlyphRect, so a change there moves picture and click area together. A click on the glyph
 * only reports the row: removing it is left to the callback, which can use DeleteOneItem. The
 * filter goes onto the list's viewport the first time the popup opens.
 */
#include "libs/controls/new_combo_box.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kGlyphSize = 12;
constexpr int kGlyphMargin = 8;
constexpr int kArrowWidth = 24;

// Rows of the list with the delete glyph at their right end.
class ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(CNewComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row is painted first so that the glyph lies on top of its text and selection colour.
        QStyledItemDelegate::paint(painter, option, index);
        const QRect glyph = CNewComboBox::GlyphRect(option.rect);
        if (!combo_->ItemCloseImage().isNull()) {
            painter->drawImage(glyph, combo_->ItemCloseImage());
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0x88, 0x88, 0x88), 1.6));
        painter->drawLine(glyph.topLeft() + QPoint(2, 2), glyph.bottomRight() - QPoint(2, 2));
        painter->drawLine(glyph.topRight() + QPoint(-2, 2), glyph.bottomLeft() + QPoint(2, -2));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), 24));
        return size;
    }

private:
    CNewComboBox* combo_;
};
}  // namespace

CNewComboBox::CNewComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Text typed into the edit and confirmed with Enter is not added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    // The combo is the delegate's parent, so the delegate's plain pointer back to it does not
    // outlive it.
    setItemDelegate(new ItemDelegate(this));
    if (QLineEdit* edit = lineEdit()) {
        edit->setFrame(false);
        edit->setAutoFillBackground(false);
        edit->setStyleSheet(QStringLiteral("background: transparent;"));
    }
}

void CNewComboBox::SetBmp(const QImage& background)
{
    background_ = background;
    update();
}

void CNewComboBox::SetFaceTransparent(bool on)
{
    faceTransparent_ = on;
    update();
}

void CNewComboBox::SetCustomArrowPng(const QString& path)
{
    // A file that fails to load leaves a null image, and paintEvent then falls back to its own
    // triangle.
    arrow_ = QImage(path);
    update();
}

void CNewComboBox::SetItemClosePng(const QString& path) { itemClose_ = QImage(path); }

bool CNewComboBox::DeleteOneItem(int index)
{
    if (index < 0 || index >= count())
        return false;
    removeItem(index);
    return true;
}

QRect CNewComboBox::GlyphRect(const QRect& rowRect)
{
    // QRect::right() is the last pixel inside, hence the + 1. A row at 0,0 of 200 by 24 gives x =
    // 199 - 8 - 12 + 1 = 180 and y = 11 - 6 + 1 = 6, leaving 8 pixels to the right and 6 above and
    // below.
    return QRect(rowRect.right() - kGlyphMargin - kGlyphSize + 1, rowRect.center().y() - kGlyphSize / 2 + 1,
                 kGlyphSize, kGlyphSize);
}

void CNewComboBox::paintEvent(QPaintEvent*)
{
    // The base class paint is not called, so no style frame or arrow appears; the text comes from
    // the transparent line edit on top.
    QPainter p(this);
    const QRect r = rect();
    if (!faceTransparent_) {
        if (background_.isNull())
            p.fillRect(r, isEnabled() ? Qt::white : QColor(0xF0, 0xF0, 0xF0));
        else
            p.drawImage(r, background_);
    }
    const QRect arrowBox(r.right() - kArrowWidth + 1, r.top(), kArrowWidth, r.height());
    if (!arrow_.isNull()) {
        // Each side is capped on its own: a 40 by 10 picture in a 24 by 30 box is squeezed to 24
        // by 10, while a smaller one keeps its size.
        const QSize size = arrow_.size().boundedTo(arrowBox.size());
        p.drawImage(QRect(QPoint(arrowBox.center().x() - size.width() / 2 + 1, arrowBox.center().y() - size.height() / 2 + 1),
                          size),
                    arrow_);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x70, 0x70));
        const QPointF c = arrowBox.center();
        p.drawPolygon(QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 3)}));
    }
}

void CNewComboBox::showPopup()
{
    if (!filterInstalled_) {
        // Installed after the list's own filter, so it sees the clicks first.
        view()->viewport()->installEventFilter(this);
        filterInstalled_ = true;
    }
    QComboBox::showPopup();
}

bool CNewComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return QComboBox::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = view()->indexAt(pos);
    if (!index.isValid() || !GlyphRect(view()->visualRect(index)).contains(pos))
        return false;
    // The press and double click are swallowed too, but the report waits for the left button's
    // release. Other buttons on the glyph do nothing.
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // The list is closed before the callback runs, so the callback may change the items or
        // open a window without the popup in the way.
        hidePopup();
        if (deleteCallback_)
            deleteCallback_(parentWidget(), index.row(), this);
    }
    return true;  // the glyph never chooses the item
}
