/*
 * Keeps one frameless tool window with the type-ahead wizard inside, shows it at the main window's
 * bottom right corner with the typed character, and deletes it in Destroy.
 */
#include "dialogs/settings/keyboard_wizard_standin.h"

#include "ui/controls/kb_wizard.h"

#include <QLineEdit>
#include <QWidget>

KeyboardWizardStandIn::~KeyboardWizardStandIn() { Destroy(); }

void KeyboardWizardStandIn::Create()
{
    if (m_popup)
        return;
    // The window has no parent that would delete it, so that is left to Destroy.
    m_popup = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    m_popup->resize(200, 240);
    m_wizard = new CKBWizard();
    m_wizard->Create(QRect(0, 0, 200, 240), m_popup);
}

void KeyboardWizardStandIn::ShowKeyboardWizard(QChar character)
{
    if (!m_popup)
        return;
    if (IMainFrameService* frame = GetAppServices().mainFrame) {
        if (QWidget* main = frame->MainWindow()) {
            const QPoint corner = main->mapToGlobal(main->rect().bottomRight());
            m_popup->move(corner - QPoint(m_popup->width(), m_popup->height()));
        }
    }
    m_popup->show();
    m_wizard->SetEditText(QString(character));
}

void KeyboardWizardStandIn::Destroy()
{
    delete m_popup.data();
    m_popup = nullptr;
    // Unlike the QPointer, this plain pointer does not clear itself, and Typed relies on it being
    // null once the popup is gone.
    m_wizard = nullptr;
}

QString KeyboardWizardStandIn::Typed() const { return m_wizard ? m_wizard->Edit()->text() : QString(); }
