#pragma once
// CNewComboBox: the editable account combo of the login window. Each item of
// the drop-down list carries a delete glyph; a click on it calls the owner's
// callback (owner window, item index, combo) instead of choosing the item.
// The closed combo draws a background picture and its own arrow picture
// behind a transparent edit. UI thread only.

#include <QComboBox>
#include <QImage>
#include <QPointer>

#include <functional>

class CNewComboBox : public QComboBox {
public:
    using DeleteItemCallback = std::function<void(QWidget* owner, int index, CNewComboBox* combo)>;

    explicit CNewComboBox(QWidget* parent = nullptr);

    // Background of the closed combo, stretched over it; null draws a white face.
    void SetBmp(const QImage& background);
    // Draws no face at all: the owner paints the background behind the combo.
    void SetFaceTransparent(bool on);
    void SetCustomArrowPng(const QString& path);
    void SetItemClosePng(const QString& path);
    // Called with the combo's parent as owner.
    void SetDeleteItemCallback(DeleteItemCallback callback) { deleteCallback_ = std::move(callback); }
    // Removes one item; false when the index is outside the list.
    bool DeleteOneItem(int index);

    // Where the delete glyph of a row of the given rectangle sits (list coordinates).
    static QRect GlyphRect(const QRect& rowRect);
    void showPopup() override;
    const QImage& ItemCloseImage() const { return itemClose_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage background_;
    QImage arrow_;
    QImage itemClose_;
    DeleteItemCallback deleteCallback_;
    bool filterInstalled_ = false;
    bool faceTransparent_ = false;
};
