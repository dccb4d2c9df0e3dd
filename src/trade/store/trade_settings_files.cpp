// TradeSetting.ini and OrderInfo.ini of the current user.
#include "trade/store/trade_data.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"

#include <QFileInfo>

namespace {
const QString kTradeSet = QStringLiteral("TradeSet");
const QString kVolSet = QStringLiteral("VOLSet");

// "%.2f" through the C locale whatever the process locale.
QString NumberText(double v) { return QString::fromStdString(platform::FormatFixed(v, 2)); }

// Reads a number as _wtof does: the leading number, 0 when there is none.
double LeadingNumber(const QString& text) { return platform::LeadingDouble(text); }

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
}  // namespace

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

void SaveOrderHands(const QString& code, double lots)
{
    if (code.isEmpty() || !UsableSection(code))
        return;
    platform::WriteProfileString(code, QStringLiteral("Hands"), NumberText(lots),
                                 TradeUserFilePath(QStringLiteral("OrderInfo.ini")));
}

void SaveSymbolDigitPips(const QMR7_DATA_SYMBOL* symbol)
{
    if (!symbol || !UsableSection(symbol->Source))
        return;
    const QString file = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));
    platform::WriteProfileString(symbol->Source, QStringLiteral("Digit"), QString::number(symbol->Digits), file);
    platform::WriteProfileString(symbol->Source, QStringLiteral("Pips"),
                                 QString::number(static_cast<int>(symbol->GetPipsRatio())), file);
}

bool LoadSymbolDigitPips(const QString& section, int* digit, int* pips)
{
    const QString file = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));
    if (!QFileInfo::exists(file))
        return false;
    *digit = platform::ReadProfileInt(section, QStringLiteral("Digit"), 0, file);
    *pips = platform::ReadProfileInt(section, QStringLiteral("Pips"), -1, file);
    return *pips != -1;
}
