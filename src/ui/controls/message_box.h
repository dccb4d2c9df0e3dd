#pragma once
// The program's message box: the skin's background and text colours, an
// optional icon, one or two PNG-skinned buttons and a message of one or more
// lines. Style takes the button and icon bits of the usual message-box type.
// Results: 1 first button or Enter, 2 second button or Escape, 8 close box.

#include "app/gui/app_services.h"
#include "platform/paint/dc.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QStringList>

class CDlgMessage : public platform::MessageWindow<QDialog> {
public:
    static constexpr uint32_t kFirstButtonMessage = platform::WM_USER + 228;
    static constexpr uint32_t kSecondButtonMessage = platform::WM_USER + 229;

    // Both texts replace the default button texts; one alone is ignored.
    explicit CDlgMessage(QWidget* parent = nullptr, const QString& firstButton = QString(),
                         const QString& secondButton = QString());

    // Runs the box modally and answers 1, 2 or 8.
    int DoModal();

    QString m_strCaption;
    QString m_strText;
    uint32_t m_nStyle = 0;

    // After the layout (set up by DoModal, or by Prepare for a look without
    // running): the lines, the box size and the two buttons.
    void Prepare();
    const QStringList& Lines() const { return lines_; }
    int BoxWidth() const { return width_; }
    int BoxHeight() const { return height_; }
    CPngButtonEx& FirstButton() { return first_; }
    CPngButtonEx& SecondButton() { return second_; }
    bool HasIcon() const { return (m_nStyle & 0x30) != 0; }
    bool TwoButtons() const { return (m_nStyle & 0x5) != 0; }
    // Where the icon and each line go in the text area.
    QPoint IconPosition() const;
    QRect LineRect(int index) const;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void accept() override { Finish(1); }
    void reject() override { Finish(2); }

private:
    void SplitMessageLines();
    void LayoutButtons();
    void Finish(int result);
    const QImage* Icon() const;
    int TextLeft() const;
    void DrawMessageText(paint::Dc& dc, const paint::Rect& area);

    QImage question_, stop_, exclamation_;
    CPngButtonEx first_, second_;
    QFont font_;
    QStringList lines_;
    int width_ = 400;
    int height_ = 180;
    QString firstText_, secondText_;
    bool ownTexts_ = false;
    bool prepared_ = false;
    bool ending_ = false;
    int result_ = 8;
};

// The message-box service the application's message functions reach.
class CMessageBoxService : public IMessageBoxService {
public:
    int DoModal(const QString& text, const QString& caption, uint32_t style, QWidget* owner,
                const QString& firstButton, const QString& secondButton) override;
};
