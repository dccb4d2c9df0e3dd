#pragma once
// The keyboard wizard pop-up: a small captioned tool window at the bottom
// right of the main window's client area, holding the type-ahead wizard. A
// letter or digit typed in the workspace opens it with that character; a
// chosen product goes to the linked windows of the current page, a chosen
// formula onto the active chart, a chosen hot key runs. It hides when it
// loses activation and gives the focus back to the active business window.
// Made once after the main frame is shown and kept until exit. UI thread only.

#include "app/gui/app_services.h"
#include "platform/window_message.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class CKBWizard;
class IBusinessWnd;
class PageParam;

// What the pop-up needs of the main view's current page: whether a window
// is one of its panes, and handing a product to its linked windows (which
// takes the record). The default is the main view's page layout.
class IKeyAngelPage {
public:
    virtual ~IKeyAngelPage() = default;
    virtual bool IsOnCurrentPage(IBusinessWnd* wnd) = 0;
    virtual int SetProductToAll(std::unique_ptr<PageParam> record, IBusinessWnd* sender) = 0;
};
// Null brings back the main view's page.
void SetKeyAngelPageForTesting(IKeyAngelPage* page);

class CDLGKeyAngel : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kWidth = 170, kHeight = 230;

    CDLGKeyAngel();

    CKBWizard* Wizard() const { return m_wizard; }
    bool IsHiddenFlag() const { return isHidden(); }
    void ShowKeyboardWizard(QChar character);
    // The wizard's confirmation (Enter, a double click); 1.
    int OnWizardResult();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnProductRow(int32_t codeId);
    void OnFormulaRow(const QString& name);
    void OnHotKeyRow(const QString& text, bool row);

    CKBWizard* m_wizard = nullptr;
};

// The application's keyboard wizard service over the one pop-up.
class KeyAngelService : public IKeyboardWizardService {
public:
    ~KeyAngelService() override;
    void Create() override;
    bool Exists() override { return m_popup != nullptr; }
    void ShowKeyboardWizard(QChar character) override;
    void Destroy() override;

    CDLGKeyAngel* Popup() const { return m_popup; }

private:
    QPointer<CDLGKeyAngel> m_popup;
};
