#pragma once
// CPageManage: the page manager over the main view's saved pages. Save mode
// stores the page shown under a name (a new page, or in place of a saved
// one); manage mode orders, deletes and marks the saved pages. The list
// starts with the built-in page, which can be marked and moved but never
// deleted. Moves reach the view on confirm only; a deletion is final at
// once. Modal. UI thread only.

#include "platform/window_message.h"

#include <QDialog>
#include <QFont>
#include <QString>

class CMainView;
class CPngButtonEx;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class CPageManage : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kNameEditId = 997, kListId = 998, kUpId = 996, kDownId = 1012, kDeleteId = 1008,
                         kDefaultId = 2017, kOkId = 1, kCancelId = 2;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 601, kCancelMessage = platform::WM_USER + 602,
                              kUpMessage = platform::WM_USER + 603, kDownMessage = platform::WM_USER + 604,
                              kDeleteMessage = platform::WM_USER + 605, kDefaultMessage = platform::WM_USER + 606;
    static constexpr int kMaxPages = 100;
    static constexpr int kWidth = 330, kHeight = 330;
    // The list's colours (COLORREF).
    static constexpr uint32_t kSelectedBack = 0xFF9933, kMarkText = 0xFF0000;
    static constexpr int kTextMark = 4627, kTextBuiltIn = 4629;

    // saveMode: the save-layout command's form; else the manage form.
    CPageManage(CMainView* view, bool saveMode, QWidget* parent = nullptr);
    ~CPageManage() override;

    QLineEdit* NameEdit() const { return m_edit; }
    QListWidget* List() const { return m_list; }
    CPngButtonEx* Button(int id) const;

    // The handlers of the buttons and the list.
    void OnConfirm();
    void OnMoveUp();
    void OnMoveDown();
    void OnDelete();
    void OnSetDefault();
    void OnSelectionChanged();

    // Refusal text of a page name, or 0 when it may be used.
    static int CheckPageName(const QString& name);
    // The shown name of a list row (the mark appended to the marked page).
    QString RowText(int row) const;
    bool IsBuiltIn(int row) const;
    bool IsMarked(int row) const;
    // The current row when it is selected, else -1: a list that takes the
    // focus makes its first row current without anyone choosing it.
    int SelectedRow() const;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    class ItemDelegate;

    void FillList();
    bool CheckName(const QString& name);
    bool Replace(const QString& oldName, const QString& newName);
    bool Add(const QString& name);
    void Saved(const QString& name);
    QString RowName(int row) const;
    bool HasSavedPage(const QString& name) const;
    void Swap(int row, int other);

    CMainView* m_view;
    bool m_bSaveMode;
    bool m_bChanged = false;
    bool m_bCentred = false;
    QFont m_font;
    QString m_markText;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    CPngButtonEx* m_up = nullptr;
    CPngButtonEx* m_down = nullptr;
    CPngButtonEx* m_delete = nullptr;
    CPngButtonEx* m_default = nullptr;
    CPngButtonEx* m_ok = nullptr;
    CPngButtonEx* m_cancel = nullptr;
};
