#pragma once
// Stand-in of the keyboard-entry dialog until the settings dialogs are
// built: a small pop-up hosting the keyboard wizard.

#include "app/gui/app_services.h"

#include <QPointer>
#include <QString>

class CKBWizard;
class QWidget;

class KeyboardWizardStandIn : public IKeyboardWizardService {
public:
    ~KeyboardWizardStandIn() override;
    void Create() override;
    bool Exists() override { return m_popup != nullptr; }
    void ShowKeyboardWizard(QChar character) override;
    void Destroy() override;

    QString Typed() const;
    CKBWizard* Wizard() const { return m_wizard; }

private:
    QPointer<QWidget> m_popup;
    CKBWizard* m_wizard = nullptr;
};
