#include "dialogs/settings/keyboard_wizard_standin.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

KeyboardWizardStandIn::~KeyboardWizardStandIn() { Destroy(); }

void KeyboardWizardStandIn::Create()
{
    if (m_popup)
        return;
    m_popup = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    m_edit = new QLineEdit(m_popup);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_edit);
    m_popup->resize(200, 28);
}

void KeyboardWizardStandIn::ShowKeyboardWizard(QChar character)
{
    if (!m_popup)
        return;
    m_edit->setText(QString(character));
    if (IMainFrameService* frame = GetAppServices().mainFrame) {
        if (QWidget* main = frame->MainWindow()) {
            const QPoint corner = main->mapToGlobal(main->rect().bottomRight());
            m_popup->move(corner - QPoint(m_popup->width(), m_popup->height()));
        }
    }
    m_popup->show();
    m_edit->setFocus();
    m_edit->end(false);
}

void KeyboardWizardStandIn::Destroy()
{
    delete m_popup.data();
    m_popup = nullptr;
    m_edit = nullptr;
}

QString KeyboardWizardStandIn::Typed() const { return m_edit ? m_edit->text() : QString(); }
