// TradeSetting.ini and OrderInfo.ini of the current user.
#include "trade/store/trade_data.h"
#include "trade/store/order_info_section.h"
#include "trade/store/trade_setting_defaults.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>
#include <vector>

namespace {
const QString kTradeSet = QStringLiteral("TradeSet");
const QString kVolSet = QStringLiteral("VOLSet");

// "%.2f" through the C locale whatever the process locale.
QString NumberText(double v) { return QString::fromStdString(platform::FormatFixed(v, 2)); }

// Reads a number as _wtof does: the leading number, 0 when there is none.
double LeadingNumber(const QString& text) { return platform::LeadingDouble(text); }

}  // namespace

// Section names come from the server; the profile layer refuses some.
bool UsableSection(const QString& section)
{
    if (section.isEmpty() || section.contains(QLatin1Char('[')) || section.contains(QLatin1Char(']')) ||
        section.contains(QLatin1Char('\n')) || section.contains(QLatin1Char('\r'))) {
        WriteLogText(2, QStringLiteral("OrderInfo.ini: section name refused: ") + section);
        return false;
    }
    return true;
}

QString TradeUserFilePath(const QString& fileName)
{
    return platform::DataPath(QStringLiteral("UserData/") + GetConfig()->GetUserName() + QLatin1Char('/') + fileName);
}

bool CTradeData::LoadTradeSetting()
{
    m_settings = TradeSettings{};
    const QString file = TradeUserFilePath(QStringLiteral("TradeSetting.ini"));
    if (!QFileInfo::exists(file))
        return false;
    m_settings.tradeMode = platform::ReadProfileInt(kTradeSet, QStringLiteral("TradeMode"), 0, file);
    m_settings.closeMode = platform::ReadProfileInt(kTradeSet, QStringLiteral("CloseMode"), 0, file);
    m_settings.fixedLots = platform::ReadProfileInt(kVolSet, QStringLiteral("IsConstVol"), 0, file) != 0;
    m_settings.fixedLotSize =
        LeadingNumber(platform::ReadProfileString(kVolSet, QStringLiteral("ConstVol"), QString(), file));
    m_settings.lastLots = LeadingNumber(platform::ReadProfileString(kVolSet, QStringLiteral("LastVol"), QString(), file));
    return true;
}

void CTradeData::SaveTradeSetting() const
{
    const QString file = TradeUserFilePath(QStringLiteral("TradeSetting.ini"));
    platform::WriteProfileString(kTradeSet, QStringLiteral("TradeMode"), QString::number(m_settings.tradeMode), file);
    platform::WriteProfileString(kTradeSet, QStringLiteral("CloseMode"), QString::number(m_settings.closeMode), file);
    platform::WriteProfileString(kVolSet, QStringLiteral("IsConstVol"), m_settings.fixedLots ? QStringLiteral("1") : QStringLiteral("0"), file);
    platform::WriteProfileString(kVolSet, QStringLiteral("ConstVol"), NumberText(m_settings.fixedLotSize), file);
    platform::WriteProfileString(kVolSet, QStringLiteral("LastVol"), NumberText(m_settings.lastLots), file);
}

bool CDlgTradeSetting::LoadSettings(CTradeData& data)
{
    if (data.LoadTradeSetting())
        return false;
    // Under an empty or refused user name the file would land outside any
    // user's folder.
    if (GetConfig()->EnsureUserDir().isEmpty())
        return false;
    TradeSettings& s = data.Settings();
    s.tradeMode = 0;
    s.closeMode = 0;
    s.fixedLots = false;
    s.fixedLotSize = 1.0;
    s.lastLots = 1.0;
    s.thirdLots = 1.0;
    data.SaveTradeSetting();
    return true;
}

void SaveOrderHands(const QString& code, double lots)
{
    if (code.isEmpty() || !UsableSection(code))
        return;
    platform::WriteProfileString(code, QStringLiteral("Hands"), NumberText(lots),
                                 TradeUserFilePath(QStringLiteral("OrderInfo.ini")));
}

namespace {
// OrderInfo.ini's digits and pips, read once per user file and kept: trade
// notices and product rules ask for them at every price. Saves change the
// kept values at once and reach the file in one rewrite, by
// FlushSymbolDigitPips (after a download, at a pushed product) and at a
// reset, after which the next session reads the file again.
class OrderInfoDigitPips {
public:
    bool Load(const QString& section, int* digit, int* pips)
    {
        std::lock_guard lock(m_mutex);
        BindCurrentUser();
        if (!m_fileExists)
            return false;
        const auto it = m_values.constFind(Fold(section));
        *digit = it == m_values.constEnd() ? 0 : it->digit;
        *pips = it == m_values.constEnd() ? -1 : it->pips;
        return *pips != -1;
    }

    void Save(const QString& section, int digit, int pips)
    {
        std::lock_guard lock(m_mutex);
        BindCurrentUser();
        m_values.insert(Fold(section), {digit, pips});
        m_fileExists = true;
        m_pending.push_back({section, QStringLiteral("Digit"), QString::number(digit)});
        m_pending.push_back({section, QStringLiteral("Pips"), QString::number(pips)});
    }

    void Flush()
    {
        std::lock_guard lock(m_mutex);
        BindCurrentUser();
        FlushBound();
    }

    // At a reset: what is pending is written, and the next session reads
    // the file again.
    void FlushAndForget()
    {
        std::lock_guard lock(m_mutex);
        FlushBound();
        m_file.clear();
        m_values.clear();
        m_fileExists = false;
    }

private:
    struct Values {
        int digit = 0;
        int pips = -1;
    };

    // Sections compare as the profile files compare them.
    static QString Fold(const QString& section)
    {
        qsizetype b = 0, e = section.size();
        while (b < e && (section.at(b) == QLatin1Char(' ') || section.at(b) == QLatin1Char('\t')))
            ++b;
        while (e > b && (section.at(e - 1) == QLatin1Char(' ') || section.at(e - 1) == QLatin1Char('\t')))
            --e;
        return section.mid(b, e - b).toCaseFolded();
    }

    // Another user's file: what is pending goes to the file it was saved
    // for, then the new file is read once.
    // Asked at every notice: the path is built again only when the data
    // folder or the user changed.
    void BindCurrentUser()
    {
        QString dir = platform::DataDir();
        QString user = GetConfig()->GetUserName();
        if (!m_file.isEmpty() && dir == m_boundDir && user == m_boundUser)
            return;
        Bind(TradeUserFilePath(QStringLiteral("OrderInfo.ini")));
        m_boundDir = std::move(dir);
        m_boundUser = std::move(user);
    }

    void Bind(const QString& file)
    {
        if (file == m_file)
            return;
        FlushBound();
        m_file = file;
        m_values.clear();
        m_fileExists = QFileInfo::exists(file);
        if (!m_fileExists)
            return;
        for (const QString& section : platform::ReadProfileSectionNames(file))
            m_values.insert(Fold(section), {platform::ReadProfileInt(section, QStringLiteral("Digit"), 0, file),
                                            platform::ReadProfileInt(section, QStringLiteral("Pips"), -1, file)});
    }

    void FlushBound()
    {
        if (m_pending.empty())
            return;
        if (!platform::WriteProfileStrings(m_pending, m_file))
            WriteLogText(1, QStringLiteral("OrderInfo.ini: digits and pips not written to ") + m_file);
        m_pending.clear();
    }

    std::mutex m_mutex;
    QString m_file;
    QString m_boundDir;
    QString m_boundUser;
    bool m_fileExists = false;
    QHash<QString, Values> m_values;
    std::vector<platform::ProfileWrite> m_pending;
};

OrderInfoDigitPips& DigitPips()
{
    static OrderInfoDigitPips kept;
    return kept;
}
}  // namespace

void SaveSymbolDigitPips(const QMR7_DATA_SYMBOL* symbol)
{
    if (!symbol || !UsableSection(symbol->Source))
        return;
    DigitPips().Save(symbol->Source, symbol->Digits, static_cast<int>(symbol->GetPipsRatio()));
}

void FlushSymbolDigitPips() { DigitPips().Flush(); }

void FlushAndForgetSymbolDigitPips() { DigitPips().FlushAndForget(); }

bool LoadSymbolDigitPips(const QString& section, int* digit, int* pips)
{
    return DigitPips().Load(section, digit, pips);
}
