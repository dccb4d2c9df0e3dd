#pragma once
// The edit part of the grid's drop-down editor: Ctrl with the page keys or
// the arrows goes to the list, Tab, Return and Escape end the edit there,
// and losing the focus (not to the list) ends it as well. UI thread only.

#include <QLineEdit>

class CInPlaceList;

class CComboEdit : public QLineEdit {
public:
    explicit CComboEdit(CInPlaceList* list);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    CInPlaceList* m_pList;
};
