#pragma once
// Stand-in of the keyboard wizard until the settings dialogs are built: a
// small pop-up that shows what was typed.

#include "app/gui/app_services.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

class KeyboardWizardStandIn : public IKeyboardWizardService {
public:
    ~KeyboardWizardStandIn() override;
    void Create() override;
    bool Exists() override { return m_popup != nullptr; }
    void ShowKeyboardWizard(QChar character) override;
    void Destroy() override;

    QString Typed() const;

private:
    QPointer<QWidget> m_popup;
    QLineEdit* m_edit = nullptr;
};
