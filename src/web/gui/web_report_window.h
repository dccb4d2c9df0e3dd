#pragma once
// CDlgWkeReport: the modal report window. One plain web view of the shared
// profile over the whole client area loads the address given before the
// modal run; no bridge and no link handling. Escape and the close box end
// it alike. UI thread only.

#include <QDialog>
#include <QString>

class QWebEngineView;

class CDlgWkeReport : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWkeReport(QWidget* parent = nullptr);

    // Set by the opener before exec().
    QString m_strUrl;

    QWebEngineView* View() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    QWebEngineView* m_view = nullptr;
};
