#pragma once
// The about box: the installation's version and a notice, drawn centred on
// the dialog colours, with an OK button in the top right corner.

#include <QDialog>
#include <QFont>
#include <QString>

class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QString VersionText() const { return m_strVersion; }
    QString NoticeText() const { return m_strNotice; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_btnClose = nullptr;
    QString m_strVersion;
    QString m_strNotice;
    QFont m_font;
};
