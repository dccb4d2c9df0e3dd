#pragma once
// CTradeComboboxEx: the skinned drop-down list of the status bar (and of
// any owner that wants the same look). A read-only QComboBox that paints its
// closed face itself in the dark (skin 0) or white (skin 1) look, with an
// optional background colour, and reports the user's choice (not a choice
// made by SetCurSel) to its owner's handler. UI thread only.

#include "platform/colorref.h"

#include <QComboBox>

#include <functional>

class CTradeComboboxEx : public QComboBox {
public:
    using SelChangeHandler = std::function<void(int index)>;

    explicit CTradeComboboxEx(QWidget* parent = nullptr);

    // 1: a drop-down list (the default); 0: the list stays closed.
    void SetDropDown(int on) { m_bDropDown = on != 0; }
    // Non-zero: entries added later are kept in text order.
    void SetAutoSort(int on) { m_bAutoSort = on != 0; }
    // Non-zero: the text cannot be typed, only chosen.
    void SetReadOnly(int on);
    // 0 dark, 1 white; repaints.
    void SetSkin(int skin);
    int Skin() const { return m_nSkin; }
    // The face's background; unset until called (the skin's own then).
    void SetBkCol(COLORREF colour);

    // The entry's index, after sorting when auto-sort is on.
    int AddString(const QString& text);
    // -1 clears the selection; false for an index outside the list.
    bool SetCurSel(int index);
    int GetCurSel() const { return currentIndex(); }
    int GetCount() const { return count(); }
    // The entry's place is kept as given (auto-sort does not move it); -1
    // appends. The index it went to.
    int InsertString(int index, const QString& text);
    // An int kept with the entry; false for an index outside the list.
    bool SetItemData(int index, int data);
    // -1 for an index outside the list or an entry without data.
    int GetItemData(int index) const;

    // Called with the index the user chose from the list.
    void SetSelChangeHandler(SelChangeHandler handler) { m_onSelChange = std::move(handler); }

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyListColours();
    COLORREF FaceColour() const;
    COLORREF TextColour() const;

    bool m_bDropDown = true;
    bool m_bAutoSort = false;
    int m_nSkin = 0;
    bool m_bHasBkCol = false;
    COLORREF m_bkCol = 0;
    SelChangeHandler m_onSelChange;
};
