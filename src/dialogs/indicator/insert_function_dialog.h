#pragma once
// The insert-function dialog: the function help table as a tree (all
// functions sorted, then each category in table order) beside the chosen
// function's help. On OK the caller reads the chosen record's full title.
// UI thread only, modal.

#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CDialogEDITZBGSHS : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kCancelId = 2;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;

    // Localises the help table and fills the tree.
    explicit CDialogEDITZBGSHS(QWidget* parent = nullptr);
    ~CDialogEDITZBGSHS() override;

    // The chosen item's text; a function's full title after OK.
    const QString& Result() const { return m_strResult; }

    QTreeWidget* m_pTree = nullptr;     // 1001
    QPlainTextEdit* m_pHelp = nullptr;  // 1000
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillTree();
    void OnSelChanged(QTreeWidgetItem* item);
    void OnOK();

    QString m_strResult;
    QFont m_font;  // "宋体" 13, the skinned buttons'
};
