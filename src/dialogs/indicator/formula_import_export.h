#pragma once
// The two dialogs around formula exchange files (*.xj): the prompt an
// import shows for a formula whose name is already taken (four answers),
// and the export dialog (the formulas by category with check boxes, the
// option to give the exported copies a password, the selected formula's
// texts). FormulaStoreDialogs is what the formula store asks the user
// through: the prompt, the skinned message boxes and the log.
// UI thread only, modal.

#include "formula/store/formula_store_ui.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QString>

class CKlineTreeCtl;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgFormularFugai : public QDialog {
public:
    static constexpr int kTextTitle = 5123, kTextOverwrite = 5124, kTextOverwriteAll = 5125;
    static constexpr int kTextLineBefore = 5121, kTextLineAfter = 5122;
    // Answers: formula::FormulaExistsAnswer.
    enum Answer { kOverwrite = 0, kOverwriteAll = 1, kSkip = 2, kSkipAll = 3 };

    explicit CDlgFormularFugai(QWidget* parent = nullptr);

    // Set before running: the formula's name.
    QString m_strName;
    // After running.
    int m_nAnswer = kSkipAll;

    QPushButton* m_pOverwrite = nullptr;     // 2063
    QPushButton* m_pOverwriteAll = nullptr;  // 3
    QPushButton* m_pSkip = nullptr;          // 4
    QPushButton* m_pSkipAll = nullptr;       // 2064

    // Where the question is written: above the overwrite-all button.
    QRect LineRect() const;
    QString LineText() const;

    // Esc and the close box answer skip-all.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Finish(int answer);

    QFont m_lineFont;
};

class CExportFormular : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kCancelId = 2;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr int kTextTitle = 5012, kTextSetPassword = 5010, kTextSecondOption = 5011;
    static constexpr int kTextNoneChecked = 4940;

    explicit CExportFormular(QWidget* parent = nullptr);

    QCheckBox* m_pSetPassword = nullptr;       // 1086
    QLineEdit* m_pPassword = nullptr;          // 1000
    QCheckBox* m_pSecondOption = nullptr;      // 1087, no effect on the export
    CKlineTreeCtl* m_pTree = nullptr;          // 1001
    QLineEdit* m_pDescription = nullptr;       // 1002
    QPlainTextEdit* m_pExplanation = nullptr;  // 1230
    QPlainTextEdit* m_pSource = nullptr;       // 1004
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;

    // OK: the checked formulas exported; with none checked a message and
    // the dialog stays.
    void OnOK();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowSelected();

    QFont m_font;  // "宋体" 13, the skinned buttons'
};

class FormulaStoreDialogs final : public formula::FormulaStoreUi {
public:
    void ShowMessage(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowResult(const QString& text) override;
    formula::FormulaExistsAnswer AskFormulaExists(const QString& name) override;
    void DebugText(const QString& text) override;
    // As every refused user file: aside with its date, logged, the user told once.
    bool KeepRefusedFile(const QString& path) override;
};
