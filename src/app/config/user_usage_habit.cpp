/*
 * Keeps one user's interface habits as text values in that user's setting.ini. The public methods
 * pick the section and key, check slot ranges and turn values into their stored form, then mostly
 * go through the ReadInt, WriteInt, ReadString and WriteString helpers. The path is built anew
 * from the current user's folder on each access, so after a change of user the same object works
 * on the other file while its member copies keep their last values. The setters of theme, chart
 * mode and colour mode write first and notify last, so an observer that reads the file back finds
 * the new value.
 */
#include "app/config/user_usage_habit.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/notice_codes.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
CUserUsageHabit* g_habit = nullptr;
constexpr int kMaxText = 260;
// Passed as the default of a read to detect a missing key: getting this text back means no choice
// is stored, and any other result counts as one.
const QString kNoChoice = QStringLiteral("Kavento");
// Indexed by the chart numbers of GetChartSectionName and equal to the starting values of
// m_nViewCount.
const int kDefaultViewCount[3] = {2, 1, 2};

QString Bool(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString NowText() { return QString::number(QDateTime::currentSecsSinceEpoch()); }
// Slots and panes count from 1, while arrays use slot - 1, so this check has to come before
// m_nViewCount is indexed.
bool SlotOk(int slot) { return slot >= 1 && slot <= 4; }
}  // namespace

// Builds the object on the first call and again on the first call after DestroyUserUsageHabit.
// There is no lock, which is why use is limited to the UI thread.
CUserUsageHabit* GetUserUsageHabit()
{
    if (!g_habit)
        g_habit = new CUserUsageHabit();
    return g_habit;
}

void DestroyUserUsageHabit()
{
    delete g_habit;
    // Without the reset the next GetUserUsageHabit would hand out the deleted object. Pointers
    // fetched earlier are invalid from here on.
    g_habit = nullptr;
}

QString CUserUsageHabit::UserFolder() { return GetConfig()->UserDir(); }

QString CUserUsageHabit::SettingPath()
{
    const QString dir = UserFolder();
    // An empty folder must give an empty path, since a bare setting.ini would be relative to the
    // working directory. The name is appended without a separator, so the folder text has to end
    // with one.
    return dir.isEmpty() ? QString() : dir + QStringLiteral("setting.ini");
}

bool CUserUsageHabit::FolderExists() const
{
    const QString dir = UserFolder();
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

// Unlike FolderExists this asks for the folder to be created; an empty answer counts as failure
// and the writers then drop the value silently.
bool CUserUsageHabit::EnsureFolder() const { return !GetConfig()->EnsureUserDir().isEmpty(); }

// Without the user's folder there is no file: the readers give their defaults.
int CUserUsageHabit::ReadInt(const QString& section, const QString& key, int def) const
{
    return platform::ReadProfileInt(section, key, def, SettingPath());
}

void CUserUsageHabit::WriteInt(const QString& section, const QString& key, int value)
{
    if (EnsureFolder())
        platform::WriteProfileString(section, key, QString::number(value), SettingPath());
}

void CUserUsageHabit::ReadString(QString& out, const QString& section, const QString& key, const QString& def) const
{
    // The read is limited to kMaxText, a limit WriteString does not apply, so a longer text may
    // not come back whole.
    out = platform::ReadProfileString(section, key, def, SettingPath(), kMaxText);
}

void CUserUsageHabit::WriteString(const QString& section, const QString& key, const QString& text)
{
    if (EnsureFolder())
        platform::WriteProfileString(section, key, text, SettingPath());
}

// IsFirstUse looks for this stamp, so saving a theme, chart mode or colour mode also counts
// towards the user no longer being new.
void CUserUsageHabit::StampLastTime()
{
    WriteString(QStringLiteral("DefaultMode"), QStringLiteral("LastTime"), NowText());
}

// The member keeps the value as given while the file gets only 0 or 1: SetTheme(5) leaves 5 in
// m_nTheme and stores 1.
void CUserUsageHabit::SetTheme(int value)
{
    m_nTheme = value;
    WriteString(QStringLiteral("DefaultMode"), QStringLiteral("Theme"), Bool(value != 0));
    StampLastTime();
    NotifyObservers(platform::notice::ThemeChanged, 0);
}

void CUserUsageHabit::SetChartMode(int mode)
{
    m_nChartMode = mode;
    // Modes 0, 1 and 2 are stored as 1, 2 and 4, and any other mode as 1. LoadDefaultMode reverses
    // this, so mode 3 would come back as 0. Both mappings have to change together.
    const int stored = mode == 1 ? 2 : mode == 2 ? 4 : 1;
    WriteString(QStringLiteral("DefaultMode"), QStringLiteral("ChartMode"), QString::number(stored));
    StampLastTime();
    NotifyObservers(platform::notice::ThemeChanged, 0);
}

void CUserUsageHabit::SetUpDownColorMode(int value)
{
    m_nUpDownColorMode = value;
    WriteString(QStringLiteral("DefaultMode"), QStringLiteral("UpDownColorMode"), Bool(value != 0));
    StampLastTime();
    // Colour mode shares the theme's notice, so observers cannot tell from the code alone which of
    // the three settings changed.
    NotifyObservers(platform::notice::ThemeChanged, 0);
}

// Fills only the arguments; m_nTheme, m_nChartMode and m_nUpDownColorMode stay as they were, and
// no notice is posted.
void CUserUsageHabit::LoadDefaultMode(int& theme, int& chartMode, int& colorMode) const
{
    theme = ReadInt(QStringLiteral("DefaultMode"), QStringLiteral("Theme"), 0) != 0 ? 1 : 0;
    const int stored = ReadInt(QStringLiteral("DefaultMode"), QStringLiteral("ChartMode"), 1);
    chartMode = stored == 2 ? 1 : stored == 4 ? 2 : 0;
    colorMode = ReadInt(QStringLiteral("DefaultMode"), QStringLiteral("UpDownColorMode"), 0) != 0 ? 1 : 0;
}

bool CUserUsageHabit::HasChartMode() const
{
    // The default 100 lies outside the accepted values, so a missing key gives false. A stored 0
    // is accepted too, and LoadDefaultMode reads it as mode 0.
    const int v = ReadInt(QStringLiteral("DefaultMode"), QStringLiteral("ChartMode"), 100);
    return v == 0 || v == 1 || v == 2 || v == 4;
}

bool CUserUsageHabit::IsFirstUse() const
{
    // The flag is written as 0 or 1, so 99 can only stand for a missing key here. A stored 0
    // already counts as answered, and the time stamp then decides.
    if (ReadInt(QStringLiteral("MZSM"), QStringLiteral("NotShowAgain"), 99) == 99)
        return true;
    QString last;
    ReadString(last, QStringLiteral("DefaultMode"), QStringLiteral("LastTime"), QString());
    return last.isEmpty();
}

void CUserUsageHabit::SetDisclaimerNoShowAgain(bool flag)
{
    WriteString(QStringLiteral("MZSM"), QStringLiteral("NotShowAgain"), Bool(flag));
}

bool CUserUsageHabit::GetDisclaimerNoShowAgain() const
{
    return ReadInt(QStringLiteral("MZSM"), QStringLiteral("NotShowAgain"), 0) != 0;
}

void CUserUsageHabit::SaveDisclaimerTime()
{
    if (!EnsureFolder())
        return;
    // The old time has to be read before it is overwritten below: no stored time gives 1, an
    // earlier one gives 0.
    m_nFirstDisclaimer = ReadInt(QStringLiteral("MZSM"), QStringLiteral("LastTime"), 0) == 0 ? 1 : 0;
    // 32-bit seconds, as the key has always been written.
    WriteString(QStringLiteral("MZSM"), QStringLiteral("LastTime"),
                QString::number(static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())));
}

// The flag travels through the public member: this fills it, and SaveRiskNoticeNoShowAgain writes
// back whatever it holds at that moment, reduced to 0 or 1.
void CUserUsageHabit::LoadRiskNoticeNoShowAgain()
{
    m_nRiskNoShowAgain = ReadInt(QStringLiteral("FXSM"), QStringLiteral("NoShowAgain"), 0);
}

void CUserUsageHabit::SaveRiskNoticeNoShowAgain()
{
    WriteString(QStringLiteral("FXSM"), QStringLiteral("NoShowAgain"), Bool(m_nRiskNoShowAgain != 0));
}

int CUserUsageHabit::GetTimeZone() const
{
    // The client configuration is asked on each call, but its value counts only while the user has
    // no zone stored.
    return ReadInt(QStringLiteral("GMT"), QStringLiteral("TimeZone"), GetClientConfig()->GetConfigInt(11));
}

void CUserUsageHabit::SetTimeZone(int hours) { WriteInt(QStringLiteral("GMT"), QStringLiteral("TimeZone"), hours); }

namespace {
// The order has to match the flags arrays in both methods below, as keys and flags are paired by
// index alone.
const char* const kMiniKeys[6] = {"HighPrice", "LowPrice", "Time", "SaleRate", "BuyRate", "Zhangdie"};
}

void CUserUsageHabit::SaveMiniGridColumns(bool high, bool low, bool time, bool sale, bool buy, bool change)
{
    if (!FolderExists())
        return;
    const QString path = SettingPath();
    const bool flags[6] = {high, low, time, sale, buy, change};
    for (int i = 0; i < 6; ++i)
        platform::WriteProfileString(QStringLiteral("MiniGridTitle"), QString::fromLatin1(kMiniKeys[i]), Bool(flags[i]), path);
}

// False leaves the arguments untouched. With the folder present, a missing key reads as 0, so a
// file without this section turns all six columns off and still returns true.
bool CUserUsageHabit::LoadMiniGridColumns(bool& high, bool& low, bool& time, bool& sale, bool& buy, bool& change) const
{
    if (!FolderExists())
        return false;
    bool* flags[6] = {&high, &low, &time, &sale, &buy, &change};
    for (int i = 0; i < 6; ++i)
        *flags[i] = ReadInt(QStringLiteral("MiniGridTitle"), QString::fromLatin1(kMiniKeys[i]), 0) != 0;
    return true;
}

void CUserUsageHabit::SetMainGridVisible(int which, bool flag)
{
    if (which == 0)
        WriteInt(QStringLiteral("MainGrid"), QStringLiteral("ReportViewShow"), flag ? 1 : 0);
    else if (which == 1)
        WriteInt(QStringLiteral("MainGrid"), QStringLiteral("FenbiViewShow"), flag ? 1 : 0);
}

// Raises the size to the minimum, then writes only a side that differs from the held one. The
// members start at 1130 and 320, so a first call with 900 by 300 writes nothing.
void CUserUsageHabit::SetFloatWindowSize(int width, int height)
{
    width = std::max(width, 1130);
    height = std::max(height, 320);
    if (width != m_nFloatWidth) {
        m_nFloatWidth = width;
        WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatWidth"), width);
    }
    if (height != m_nFloatHeight) {
        m_nFloatHeight = height;
        WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatHeight"), height);
    }
}

// The same numbers index kDefaultViewCount and m_nViewCount. An unknown chart gives an empty name,
// which the indicator methods and HasViewCount treat as a refusal.
QString CUserUsageHabit::GetChartSectionName(int chart)
{
    switch (chart) {
    case 0: return QStringLiteral("klineChart");
    case 1: return QStringLiteral("fenshiChart");
    case 2: return QStringLiteral("tickChart");
    default: return QString();
    }
}

bool CUserUsageHabit::HasViewCount(int chart, int slot) const
{
    const QString sec = GetChartSectionName(chart);
    if (sec.isEmpty() || !SlotOk(slot))
        return false;
    return ReadInt(sec, QStringLiteral("ViewCount%1").arg(slot), 0) > 0;
}

// The chart number indexes the tables unchecked and must be 0 to 2; the public wrappers pass
// constants.
int CUserUsageHabit::LoadViewCount(int chart, int slot)
{
    const int def = kDefaultViewCount[chart];
    if (!SlotOk(slot))
        return def;
    int n = ReadInt(GetChartSectionName(chart), QStringLiteral("ViewCount%1").arg(slot), def);
    // A stored count outside 1 to 5 is replaced in memory only: 7 for chart 1 gives 1, and the
    // file keeps its 7.
    if (n < 1 || n > 5)
        n = def;
    m_nViewCount[chart][slot - 1] = n;
    return n;
}

void CUserUsageHabit::SetViewCount(int chart, int slot, int count)
{
    if (!SlotOk(slot) || count < 1 || count > 5)
        return;
    m_nViewCount[chart][slot - 1] = count;
    // Compared with the file, not the held copy: that copy outlives a switch
    // of user, whose file may hold another count.
    const QString section = GetChartSectionName(chart), key = QStringLiteral("ViewCount%1").arg(slot);
    // A missing key reads as 0, which no accepted count equals, so it gets written.
    if (ReadInt(section, key, 0) != count)
        WriteInt(section, key, count);
}

int CUserUsageHabit::LoadKLineViewCount(int slot) { return LoadViewCount(0, slot); }
int CUserUsageHabit::LoadFenShiViewCount(int slot) { return LoadViewCount(1, slot); }
int CUserUsageHabit::LoadTickViewCount(int slot) { return LoadViewCount(2, slot); }
void CUserUsageHabit::SetKLineViewCount(int slot, int count) { SetViewCount(0, slot, count); }
void CUserUsageHabit::SetFenShiViewCount(int slot, int count) { SetViewCount(1, slot, count); }
void CUserUsageHabit::SetTickViewCount(int slot, int count) { SetViewCount(2, slot, count); }

bool CUserUsageHabit::HasMainChartIndicator(int slot) const
{
    if (!SlotOk(slot))
        return false;
    QString v;
    ReadString(v, QStringLiteral("klineChart"), QStringLiteral("ZhuTuZhiBiao%1").arg(slot), kNoChoice);
    return v != kNoChoice;
}

QString CUserUsageHabit::GetMainChartIndicator(int slot) const
{
    QString v;
    if (SlotOk(slot))
        ReadString(v, QStringLiteral("klineChart"), QStringLiteral("ZhuTuZhiBiao%1").arg(slot), QString());
    return v;
}

// Pane comes before slot in the key: pane 2 in slot 3 is FuTuZhiBiao2_3.
bool CUserUsageHabit::HasSubChartIndicator(int chart, int pane, int slot) const
{
    const QString sec = GetChartSectionName(chart);
    if (sec.isEmpty() || !SlotOk(pane) || !SlotOk(slot))
        return false;
    QString v;
    ReadString(v, sec, QStringLiteral("FuTuZhiBiao%1_%2").arg(pane).arg(slot), kNoChoice);
    return v != kNoChoice;
}

QString CUserUsageHabit::GetSubChartIndicator(int chart, int pane, int slot) const
{
    const QString sec = GetChartSectionName(chart);
    if (sec.isEmpty() || !SlotOk(pane) || !SlotOk(slot))
        return QString();
    QString v;
    ReadString(v, sec, QStringLiteral("FuTuZhiBiao%1_%2").arg(pane).arg(slot), QString());
    return v;
}

void CUserUsageHabit::SetSubChartIndicator(int chart, int pane, int slot, const QString& name)
{
    const QString sec = GetChartSectionName(chart);
    if (!sec.isEmpty() && SlotOk(pane) && SlotOk(slot))
        WriteString(sec, QStringLiteral("FuTuZhiBiao%1_%2").arg(pane).arg(slot), name);
}

bool CUserUsageHabit::GetChartFlag(int slot, const QString& key, bool def) const
{
    return SlotOk(slot) ? ReadInt(QStringLiteral("Chart%1").arg(slot), key, def ? 1 : 0) != 0 : def;
}

void CUserUsageHabit::SetChartFlag(int slot, const QString& key, bool flag)
{
    if (SlotOk(slot))
        WriteInt(QStringLiteral("Chart%1").arg(slot), key, flag ? 1 : 0);
}

// Values share the Chart section of their slot with the flags, so the same key used for both names
// a single entry.
int CUserUsageHabit::GetChartValue(int slot, const QString& key, int def) const
{
    return SlotOk(slot) ? ReadInt(QStringLiteral("Chart%1").arg(slot), key, def) : def;
}

void CUserUsageHabit::SetChartValue(int slot, const QString& key, int value)
{
    if (SlotOk(slot))
        WriteInt(QStringLiteral("Chart%1").arg(slot), key, value);
}
