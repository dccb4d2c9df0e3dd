#pragma once
// CUserUsageHabit: the user's interface habits in UserData/<user>/setting.ini
// (theme, chart mode, up/down colour mode, disclaimers, time zone, mini-mode
// columns, chart sub-chart counts and indicators). Readers give their
// defaults while the user folder does not exist; writers create it (except
// SaveMiniGridColumns). Setters of theme, chart mode and colour mode post
// notice 181. UI thread only.

#include "platform/observer_base.h"

#include <QString>

class CUserUsageHabit : public CDataBase {
public:
    CUserUsageHabit() = default;

    int ReadInt(const QString& section, const QString& key, int def) const;
    void WriteInt(const QString& section, const QString& key, int value);
    void ReadString(QString& out, const QString& section, const QString& key, const QString& def) const;
    void WriteString(const QString& section, const QString& key, const QString& text);

    void SetTheme(int value);
    void SetChartMode(int mode);
    void SetUpDownColorMode(int value);
    void LoadDefaultMode(int& theme, int& chartMode, int& colorMode) const;
    bool HasChartMode() const;
    bool IsFirstUse() const;

    void SetDisclaimerNoShowAgain(bool flag);
    bool GetDisclaimerNoShowAgain() const;
    void SaveDisclaimerTime();
    void LoadRiskNoticeNoShowAgain();
    void SaveRiskNoticeNoShowAgain();

    int GetTimeZone() const;
    void SetTimeZone(int hours);

    void SaveMiniGridColumns(bool high, bool low, bool time, bool sale, bool buy, bool change);
    bool LoadMiniGridColumns(bool& high, bool& low, bool& time, bool& sale, bool& buy, bool& change) const;
    void SetMainGridVisible(int which, bool flag);
    void SetFloatWindowSize(int width, int height);

    static QString GetChartSectionName(int chart);
    bool HasViewCount(int chart, int slot) const;
    int LoadKLineViewCount(int slot);
    int LoadFenShiViewCount(int slot);
    int LoadTickViewCount(int slot);
    void SetKLineViewCount(int slot, int count);
    void SetFenShiViewCount(int slot, int count);
    void SetTickViewCount(int slot, int count);

    bool HasMainChartIndicator(int slot) const;
    QString GetMainChartIndicator(int slot) const;
    bool HasSubChartIndicator(int chart, int pane, int slot) const;
    QString GetSubChartIndicator(int chart, int pane, int slot) const;
    void SetSubChartIndicator(int chart, int pane, int slot, const QString& name);

    bool GetChartFlag(int slot, const QString& key, bool def) const;
    void SetChartFlag(int slot, const QString& key, bool flag);
    int GetChartValue(int slot, const QString& key, int def) const;
    void SetChartValue(int slot, const QString& key, int value);

    // UserData/<user>/ and its setting.ini; "" without a valid user.
    static QString UserFolder();
    static QString SettingPath();

    int m_nTheme = 0;
    int m_nChartMode = 0;
    int m_nUpDownColorMode = 0;
    int m_nFirstDisclaimer = 1;
    int m_nRiskNoShowAgain = 0;
    int m_nMainViewValue = 400;
    int m_nTradePanelValue[2] = {0, 0};
    int m_nFloatWidth = 1130;
    int m_nFloatHeight = 320;
    int m_nMiniModeValue = 0;
    // The trade disclaimer agreed to (its dialog's check box when confirmed):
    // the quick-trade modes need not ask again. Kept for this run only.
    bool m_bTradeDisclaimerAgreed = false;
    int m_nAccountHide = 0;  // the last [IndentInfo] AccountHide the mini window or trade panel read
    int m_nViewCount[3][4] = {{2, 2, 2, 2}, {1, 1, 1, 1}, {2, 2, 2, 2}};  // kline, fenshi, tick

private:
    bool FolderExists() const;
    bool EnsureFolder() const;
    void StampLastTime();
    int LoadViewCount(int chart, int slot);
    void SetViewCount(int chart, int slot, int count);
};

CUserUsageHabit* GetUserUsageHabit();
void DestroyUserUsageHabit();  // tests
