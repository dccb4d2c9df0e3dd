/*
 * Runs two modal dialogs for formula files and the user-facing hooks of the formula store. The
 * prompt asks what to do when a formula name already exists and keeps its answer in a field that
 * is read after it closes, because the plain accept or reject result cannot tell four answers
 * apart. The export dialog shows the formula tree beside a read-only view of the current row, and
 * its buttons post back as window messages that lead to the export or to closing. The store's
 * hooks wrap message boxes, the prompt, the log and the refused-file helper, so the store can ask
 * questions without holding a window itself.
 */
#include "dialogs/indicator/formula_import_export.h"

#include "app/color/color_manager.h"
#include "app/gui/morante_app.h"
#include "app/gui/refused_user_file.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "dialogs/indicator/formula_tree.h"
#include "formula/records/formular_content.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The prompt's client area; the overwrite-all button is the leftmost, the
// question is written above it.
constexpr int kPromptWidth = 400, kPromptHeight = 110;
constexpr int kPromptButtonTop = 72, kPromptButtonWidth = 82, kPromptButtonHeight = 24, kPromptButtonStep = 92;
// With the step of 92 the four buttons start at 30, 122, 214 and 306; the last ends at 388, inside
// the width of 400. A wider button or a fifth one needs a wider prompt.
constexpr int kPromptFirstButton = 30;
constexpr int kPromptLineGap = 20, kPromptLineIndent = 15;

// The export dialog's client area and controls.
constexpr int kExportWidth = 560, kExportHeight = 400;
// The tree covers x 10 to 239, and the right column starts at 252 and ends at 550, the same right
// edge as the cancel button (460 + 90).
constexpr QRect kExportTreeRect(10, 10, 230, 380);
constexpr int kExportRight = 252, kExportRightWidth = 298;
constexpr int kExportTextDescription = 4060, kExportTextExplanation = 4078, kExportTextSource = 5013;
constexpr int kExportTextOk = 23711, kExportTextCancel = 23714;

// An open modal dialog comes first, so that a message raised during its work appears above it and
// not behind it. Without one the active window is taken, which is null when the application has no
// active window; the box then has no parent.
QWidget* StoreDialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

}  // namespace

// --- CDlgFormularFugai ----------------------------------------------------------

CDlgFormularFugai::CDlgFormularFugai(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formulaExists"));
    setModal(true);
    setWindowTitle(LoadLangString(kTextTitle));
    setFixedSize(kPromptWidth, kPromptHeight);
    m_lineFont = paint::MakeFont(QStringLiteral("宋体"), -13);  // 10 points

    struct ButtonSpec {
        QPushButton** button;
        QString text;
        const char* name;
        int answer;
    };
    // The order here is the order on screen, left to right. LineRect measures from the
    // overwrite-all button, so that one has to stay first.
    const ButtonSpec specs[] = {
        {&m_pOverwriteAll, LoadLangString(kTextOverwriteAll), "overwriteAll", kOverwriteAll},
        {&m_pOverwrite, LoadLangString(kTextOverwrite), "overwrite", kOverwrite},
        {&m_pSkip, QStringLiteral("取消"), "skip", kSkip},
        {&m_pSkipAll, QStringLiteral("全部取消"), "skipAll", kSkipAll},
    };
    int left = kPromptFirstButton;
    for (const ButtonSpec& spec : specs) {
        auto* button = new QPushButton(spec.text, this);
        button->setObjectName(QLatin1String(spec.name));
        button->setGeometry(left, kPromptButtonTop, kPromptButtonWidth, kPromptButtonHeight);
        // Enter answers nothing.
        button->setAutoDefault(false);
        button->setDefault(false);
        // Copied to a local because the lambda runs long after this array and the loop reference
        // are gone.
        const int answer = spec.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] { Finish(answer); });
        *spec.button = button;
        left += kPromptButtonStep;
    }
}

// The band for the question, derived from the overwrite-all button. With its top at 72 and height
// 24, the band starts at x 15, runs to the right edge and covers y 28 to 51, leaving 20 pixels
// above the buttons. The corner points are inclusive, hence the two subtractions of 1.
QRect CDlgFormularFugai::LineRect() const
{
    const QRect button = m_pOverwriteAll->geometry();
    const int bottom = button.top() - kPromptLineGap;
    return QRect(QPoint(button.left() - kPromptLineIndent, bottom - button.height()), QPoint(width() - 1, bottom - 1));
}

QString CDlgFormularFugai::LineText() const
{
    return LoadLangString(kTextLineBefore) + m_strName + LoadLangString(kTextLineAfter);
}

// Every way of closing the prompt ends here. The answer is stored before the dialog closes, since
// the caller reads it as soon as exec returns. The base class reject is named explicitly: a plain
// call would reach the override below, which calls Finish again without end.
void CDlgFormularFugai::Finish(int answer)
{
    m_nAnswer = answer;
    if (answer == kOverwrite || answer == kOverwriteAll)
        QDialog::accept();
    else
        QDialog::reject();
}

// Escape and the window's close button arrive here and count as skipping all remaining formulas,
// not just this one. The skip button does not pass through here, so it keeps its own answer.
void CDlgFormularFugai::reject()
{
    Finish(kSkipAll);
}

void CDlgFormularFugai::keyPressEvent(QKeyEvent* event)
{
    // Return and the keypad Enter are swallowed, so a stray key press cannot overwrite a formula.
    // Other keys go on to the base class, which turns Escape into reject.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgFormularFugai::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The name is read at each paint, so it may be set after construction as long as that happens
    // before the prompt shows.
    painter.setFont(m_lineFont);
    painter.setPen(Qt::black);
    const QRect band = LineRect();
    // Names from a file may be of any length: the line keeps to its band.
    const QString text = painter.fontMetrics().elidedText(LineText(), Qt::ElideRight, band.width());
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// --- CExportFormular ------------------------------------------------------------

CExportFormular::CExportFormular(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("exportFormulas"));
    setModal(true);
    setWindowTitle(LoadLangString(kTextTitle));
    setFixedSize(kExportWidth, kExportHeight);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);

    QPalette textPalette = palette();
    // Labels and check boxes draw their text in the WindowText role. It follows the colour scheme
    // because the background is painted from the same scheme in paintEvent.
    textPalette.setColor(QPalette::WindowText, platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_TEXT)));
    auto place = [&](QWidget* widget, const QRect& rect, const char* name) {
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(rect);
    };
    auto label = [&](int textId, int top) {
        auto* l = new QLabel(LoadLangString(textId), this);
        l->setGeometry(kExportRight, top, kExportRightWidth, 18);
        l->setFont(m_font);
        l->setPalette(textPalette);
        return l;
    };
    auto check = [&](int textId, int top, const char* name) {
        auto* box = new QCheckBox(LoadLangString(textId), this);
        place(box, QRect(kExportRight, top, kExportRightWidth, 20), name);
        box->setFont(m_font);
        box->setPalette(textPalette);
        return box;
    };

    m_pTree = new CKlineTreeCtl(this);
    place(m_pTree, kExportTreeRect, "tree");
    m_pTree->SetCheckBoxes(true);
    // Filled before the signal below is connected, as ShowSelected writes to the description,
    // explanation and source fields, which are created only further down.
    m_pTree->FillFormulars(0, true, CKlineTreeCtl::kByCategory);
    if (QTreeWidgetItem* first = m_pTree->topLevelItem(0))
        m_pTree->scrollToItem(first);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] { ShowSelected(); });

    m_pSetPassword = check(kTextSetPassword, 10, "setPassword");
    m_pPassword = new QLineEdit(this);
    place(m_pPassword, QRect(kExportRight + 18, 34, 180, 22), "password");
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pSecondOption = check(kTextSecondOption, 62, "secondOption");

    label(kExportTextDescription, 92);
    m_pDescription = new QLineEdit(this);
    place(m_pDescription, QRect(kExportRight, 110, kExportRightWidth, 22), "description");
    label(kExportTextExplanation, 140);
    m_pExplanation = new QPlainTextEdit(this);
    place(m_pExplanation, QRect(kExportRight, 158, kExportRightWidth, 70), "explanation");
    label(kExportTextSource, 236);
    m_pSource = new QPlainTextEdit(this);
    place(m_pSource, QRect(kExportRight, 254, kExportRightWidth, 100), "source");
    m_pDescription->setReadOnly(true);
    m_pExplanation->setReadOnly(true);
    m_pSource->setReadOnly(true);

    // The buttons report by message instead of a clicked signal; OnWindowMessage maps these ids'
    // messages to OnOK and reject.
    m_ok.Create(LoadLangString(kExportTextOk), QRect(360, 362, 90, 26), this, kOkId, kOkMessage);
    m_cancel.Create(LoadLangString(kExportTextCancel), QRect(460, 362, 90, 26), this, kCancelId, kCancelMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    m_cancel.setObjectName(QStringLiteral("cancel"));
    for (CPngButtonEx* button : {&m_ok, &m_cancel})
        ApplyPngButtonSkin(&m_font, button);
}

void CExportFormular::ShowSelected()
{
    // The typed password and the options are left as they are.
    QTreeWidgetItem* item = m_pTree->currentItem();
    // For a row that is not a formula leaf the record stays null and all three fields are emptied,
    // so no text of the previously selected formula remains.
    const CFormularContent* formula = CKlineTreeCtl::IsFormulaLeaf(item) ? CKlineTreeCtl::Record(item) : nullptr;
    m_pDescription->setText(formula ? formula->description : QString());
    m_pExplanation->setPlainText(formula ? formula->annotation : QString());
    m_pSource->setPlainText(formula ? GetFormularDisplaySource(*formula) : QString());
}

void CExportFormular::OnOK()
{
    // Exports the checked formulas, not the selected one. On false the dialog stays open with its
    // checks and password intact, so the user can correct the choice and press OK again.
    if (!m_pTree->ExportChecked(m_pSetPassword->isChecked(), m_pPassword->text())) {
        ShowMessageBox(LoadLangString(kTextNoneChecked), 0, this);
        return;
    }
    accept();
}

// Returns 1 for the two button messages handled here and 0 for the rest.
platform::LRESULT CExportFormular::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage: OnOK(); return 1;
    case kCancelMessage: reject(); return 1;
    default: return 0;
    }
}

void CExportFormular::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}

// --- FormulaStoreDialogs --------------------------------------------------------

void FormulaStoreDialogs::ShowMessage(const QString& text)
{
    ShowMessageBox(text, 0, StoreDialogOwner());
}

bool FormulaStoreDialogs::AskYesNo(const QString& text)
{
    // Only a result of 1 counts as yes; any other way of leaving the box is a no.
    return ShowMessageBox(text, kMessageBoxTwoButtons | kMessageBoxIconQuestion, StoreDialogOwner()) == 1;
}

void FormulaStoreDialogs::ShowResult(const QString& text)
{
    ShowMessageBox(text, 0, StoreDialogOwner());
}

// Blocks until the user has answered. The accept or reject result of exec is ignored in favour of
// the stored answer.
formula::FormulaExistsAnswer FormulaStoreDialogs::AskFormulaExists(const QString& name)
{
    CDlgFormularFugai prompt(StoreDialogOwner());
    prompt.m_strName = name;
    prompt.exec();
    // A plain cast: the prompt's answer constants and the store's enum must keep the same numeric
    // values, so change them together.
    return static_cast<formula::FormulaExistsAnswer>(prompt.m_nAnswer);
}

void FormulaStoreDialogs::DebugText(const QString& text)
{
    // Trimmed so that line breaks at the ends of the text do not reach the log.
    WriteLogText(3, text.trimmed());
}

bool FormulaStoreDialogs::KeepRefusedFile(const QString& path)
{
    return KeepRefusedUserFile(path);
}
