#pragma once
// The hot-key dialog: the configuration's hot-key table as a list of
// function names and key texts, the key texts edited in place and checked
// by the hot-key text rules and against the other rows; a second tab shows
// the installed help page, made the first time the tab is chosen. OK writes
// the texts into the table's records (the key dispatch reads them at once)
// and saves the table to the local store; Cancel leaves both alone. Enter
// and Escape never close it. UI thread only.

#include "platform/window_message.h"

#include <QDialog>
#include <QFont>
#include <QRect>

#include <memory>

class CGridCtrl;
class CPngButtonEx;
class ISettingsPageView;

class CDlgHotKey : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kCancelId = 2, kGridId = 33464;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr int kWidth = 540, kHeight = 470;
    static constexpr int kListTab = 0, kHelpTab = 1;

    explicit CDlgHotKey(QWidget* parent = nullptr);
    ~CDlgHotKey() override;

    CGridCtrl* Grid() const { return m_grid; }
    CPngButtonEx* OkButton() const { return m_ok; }
    CPngButtonEx* CancelButton() const { return m_cancel; }
    // Null until the help tab was first chosen.
    ISettingsPageView* HelpView() const { return m_help.get(); }
    QRect TabRect(int tab) const;
    QRect ContentRect() const;
    void SelectTab(int tab);

    // The grid's end of an edit: 0 keeps the (normalised) text, -1 makes
    // the grid restore the cell.
    int OnEndLabelEdit(int row, int col);
    void OnOK();

    // The help page of a language index, under htmlpage/.
    static QString HelpPageName(int language);

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetupGrid();
    void FillGrid();
    int TabAt(const QPoint& pos) const;

    QFont m_font13;
    QString m_tabTexts[2];
    CGridCtrl* m_grid = nullptr;
    std::unique_ptr<ISettingsPageView> m_help;
    CPngButtonEx* m_ok = nullptr;
    CPngButtonEx* m_cancel = nullptr;
    int m_nTab = kListTab;
    int m_nHoverTab = -1;
    bool m_bCentred = false;
};
