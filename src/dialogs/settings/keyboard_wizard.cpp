/*
 * Turns a row chosen in the type-ahead wizard into an action in the workspace. ShowKeyboardWizard
 * hands the typed character to the wizard and places the window; the wizard's notification message
 * later leads to OnWizardResult, which picks the product, formula or hot-key handler. Each handler
 * returns without effect when the window or entry it needs is absent. KeyAngelService holds the
 * one window and ignores requests to show it while none exists.
 */
#include "dialogs/settings/keyboard_wizard.h"

#include "app/config/config.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "shell/business_views.h"
#include "shell/main_view.h"
#include "shell/page_layout.h"
#include "shell/page_param.h"
#include "ui/controls/kb_wizard.h"

#include <QEvent>
#include <QLineEdit>

namespace {

constexpr int kTextWizardCaption = 4935;

class MainViewPage : public IKeyAngelPage {
public:
    bool IsOnCurrentPage(IBusinessWnd* wnd) override
    {
        CMainView* view = GetMainView();
        if (!view || !wnd)
            return false;
        // A window counts as part of the page when the layout's registry holds the same pointer;
        // its id plays no role.
        for (const auto& [id, pane] : view->Layout().Registry())
            if (pane == wnd)
                return true;
        return false;
    }
    int SetProductToAll(std::unique_ptr<PageParam> record, IBusinessWnd* sender) override
    {
        CMainView* view = GetMainView();
        // Without a main view the record is simply destroyed with the parameter, and the result is
        // 0.
        return view ? view->Layout().SetProductToAll(std::move(record), sender) : 0;
    }
};

IKeyAngelPage* g_pageForTesting = nullptr;

IKeyAngelPage& Page()
{
    static MainViewPage page;
    // A page set for testing is borrowed, so it must live until the setter is called with null.
    return g_pageForTesting ? *g_pageForTesting : page;
}

IMainFrameService* Frame() { return GetAppServices().mainFrame; }

IBusinessWnd* ActiveWindow()
{
    IMainFrameService* frame = Frame();
    // The cast also gives null for an active window of another kind, so callers need a single test
    // for all the failing cases.
    return frame ? dynamic_cast<IBusinessWnd*>(frame->ActiveBusinessWindow()) : nullptr;
}

}  // namespace

void SetKeyAngelPageForTesting(IKeyAngelPage* page) { g_pageForTesting = page; }

CDLGKeyAngel::CDLGKeyAngel() : platform::MessageWindow<QWidget>(nullptr)
{
    setObjectName(QStringLiteral("keyboardWizard"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(LoadLangString(kTextWizardCaption));
    resize(kWidth, kHeight);
    m_wizard = new CKBWizard();
    // rect() has its final size here only because resize was called before.
    m_wizard->Create(rect(), this);
}

void CDLGKeyAngel::ShowKeyboardWizard(QChar character)
{
    m_wizard->SetEditText(QString(character));
    // Stays at the screen's origin when there is no frame or main window to align with.
    QRect area(QPoint(0, 0), QSize(kWidth, kHeight));
    if (IMainFrameService* frame = Frame())
        if (QWidget* main = frame->MainWindow()) {
            // The client corner on the screen, wherever the main window is.
            const QPoint corner = main->mapToGlobal(QPoint(main->width(), main->height()));
            // For a client area of 1000 by 700 at screen position (100, 50), the corner is (1100,
            // 750) and the pop-up starts at (930, 520).
            area.moveTopLeft(corner - QPoint(kWidth, kHeight));
        }
    setGeometry(area);
    show();
    activateWindow();
    // Further typing then continues the text that began with the given character.
    m_wizard->Edit()->setFocus();
}

int CDLGKeyAngel::OnWizardResult()
{
    switch (m_wizard->GetSelectionState()) {
    case 1:
        OnProductRow(static_cast<int32_t>(m_wizard->GetSelectedItemData()));
        break;
    case CKBWizard::kFormulaRow:
        OnFormulaRow(m_wizard->GetSelectedItemText());
        break;
    default:
        // Every remaining state lands here, even one without a usable row, so the item data must
        // carry the hot-key mark before anything runs.
        OnHotKeyRow(m_wizard->GetSelectedItemText(), m_wizard->GetSelectedItemData() == CKBWizard::kHotKeyRow);
        break;
    }
    return 1;
}

void CDLGKeyAngel::OnProductRow(int32_t codeId)
{
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return;  // the dictionary no longer knows it
    IBusinessWnd* active = ActiveWindow();
    if (!active || !Page().IsOnCurrentPage(active))
        return;
    // The record takes the maximised and linked flags of the active window, which is also passed
    // on as the sender.
    std::unique_ptr<PageParam> record = ChartPageParam::Make(0, active->m_bMaximized, active->m_bLinked);
    ChartPageParam::SetProduct(*record, codeId, info.MarketKey());
    Page().SetProductToAll(std::move(record), active);
}

void CDLGKeyAngel::OnFormulaRow(const QString& name)
{
    IMainFrameService* frame = Frame();
    if (!frame || frame->ActiveBusinessType() != BusinessWindowType::ChartView)
        return;
    if (auto* chart = dynamic_cast<IChartViewWnd*>(frame->ActiveBusinessWindow()))
        chart->ApplyIndicator(name);
}

// A row "7" is looked up as "7+ENTER", the form in which NormalizeHotKeyText stores such a key. A
// result of 0 means that no function has it.
void CDLGKeyAngel::OnHotKeyRow(const QString& text, bool row)
{
    CConfig* config = GetConfig();
    if (!row || !config)
        return;
    // A row shows only the characters typed before "+ENTER"; the bare
    // characters could match a function's name instead.
    if (const int function = FindHotKey(config->m_hotKeys, text + QStringLiteral("+ENTER")))
        RunHotKeyCommand(function);
}

platform::LRESULT CDLGKeyAngel::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == CKBWizard::kNotifyMsg)
        return OnWizardResult();
    return 0;
}

void CDLGKeyAngel::changeEvent(QEvent* event)
{
    // The event comes for gained activation too, hence the test for an inactive window; the
    // visibility test skips a pop-up that is already hidden.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        hide();
        if (auto* active = qobject_cast<QWidget*>(Frame() ? Frame()->ActiveBusinessWindow() : nullptr))
            active->setFocus();
    }
    QWidget::changeEvent(event);
}

void CDLGKeyAngel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The wizard is null until the constructor has made it.
    if (m_wizard)
        m_wizard->setGeometry(rect());
}

KeyAngelService::~KeyAngelService() { Destroy(); }

void KeyAngelService::Create()
{
    // A second call keeps the existing pop-up and its contents.
    if (!m_popup)
        m_popup = new CDLGKeyAngel();
}

void KeyAngelService::ShowKeyboardWizard(QChar character)
{
    if (m_popup)
        m_popup->ShowKeyboardWizard(character);
}

// The QPointer turns null by itself when the pop-up is deleted, so Exists then answers false and a
// second call deletes nothing.
void KeyAngelService::Destroy() { delete m_popup.data(); }
