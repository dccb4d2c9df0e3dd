#pragma once
// The name of a new favourites block, or the new name of one: at most 12
// characters, letters and digits of ASCII or any character above U+0080, no
// name of a block or of a tab of the active quote list's strip (in rename
// mode the unchanged old name passes). Enter confirms, Escape cancels.
// UI thread only, modal.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgEditBlockName : public QDialog {
public:
    enum Mode { NewBlock = 0, Rename = 1 };
    static constexpr int kMaxLength = 12;

    explicit CDlgEditBlockName(QWidget* parent = nullptr, int mode = NewBlock, const QString& oldName = QString());

    // The entered name after an accepted run.
    QString GetBlockName() const { return m_strName; }

    // 0 when the name may be taken, else the id of the text that says why.
    static int CheckName(const QString& name, int mode, const QString& oldName);
    // A quote-list tab of the active business window carries the name.
    static bool IsQuoteListTab(const QString& name);

    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void OnTextEdited(const QString& text);
    void OnConfirm();

    int m_nMode;
    QString m_strOldName;
    QString m_strName;
};
