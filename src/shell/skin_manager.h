#pragma once
// CSkinManager: the workspace's skin as a Qt style sheet. A skin is a style
// sheet file with a colour ini beside it: the ini's [colors] values replace
// the "@name" tokens of the sheet. The two colour schemes take entries 0
// (dark) and 1 (light) of ziver.ini [skin]; the seven style commands of the
// view menu take our own sheets under res/toolkit/styles/. The sheet is set
// on the frame, so the bars and menus of the workspace follow it.
// UI thread only.
#include <QPointer>
#include <QString>

class QWidget;

class CSkinManager {
public:
    static constexpr int kStyleFirst = 33447, kStyleLast = 33453;

    // The style sheet and colour ini of a style command; false for another id.
    static bool StyleFiles(int command, QString& sheet, QString& ini);
    static QString StyleFolder();  // res/toolkit/styles/ of the installation
    // The folder of ziver.ini [skin] dir (relative to the installation).
    static QString SkinFolder();

    // Reads the sheet and its ini and applies the result to the target;
    // false (the current sheet kept, a log line) when the sheet is missing.
    bool LoadSkin(const QString& sheetPath, const QString& iniPath);
    // Entry n of ziver.ini [skin].
    bool LoadSchemeSkin(int scheme);
    bool LoadStyle(int command);

    // The sheet with the ini's colours put in.
    static QString ExpandSheet(const QString& sheet, const QString& iniPath);

    void SetTarget(QWidget* target);
    const QString& StyleSheet() const { return m_sheet; }
    const QString& SheetPath() const { return m_path; }

private:
    QPointer<QWidget> m_target;
    QString m_sheet;
    QString m_path;
};

CSkinManager* GetSkinManager();
