/*
 * Turns the first rows of the trade panel's grids into labelled text lines and keeps those of the
 * latest trade in one small file. WriteTradeDynamics picks the rows by phrases in the result text,
 * while WriteCloseDeal writes a fixed set; both clear the file and then append line by line. An
 * append reads the file back, adds the encoded line and writes the whole again, so lines stand in
 * call order. The marker check gates every write.
 */
#include "trade/hub/trade_summary_file.h"

#include "platform/app_paths.h"
#include "platform/text_codec.h"

#include <QDateTime>
#include <QFileInfo>

#include <initializer_list>
#include <utility>

namespace {

// The file holds one trade: anything larger was not written by us.
constexpr qint64 kMaxSummaryBytes = 1 << 20;

// A control character (a line break above all) would split an event's line.
bool BreaksSummaryLine(QChar c)
{
    // The line and paragraph separators U+2028 and U+2029 have Unicode categories of their own, so
    // the control test misses them and they are compared by value.
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029;
}

// The column numbers follow the grid's own order, here and in the helpers below: a column moved in
// the panel must be moved here too, or its value lands under the wrong label.
QString PositionLine(const QString& account, const TradePanelCellReader& cell)
{
    auto c = [&cell](int column) { return cell(TradePanelGrid::Positions, column); };
    return TradeSummaryLine("仓位动态-持仓", account,
                            {{"单号", c(11)}, {"方向", c(1)}, {"手数", c(2)}, {"产品", c(0)}, {"价格", c(3)},
                             {"止盈", c(6)}, {"止损", c(5)}});
}

QString DealLine(const QString& account, const TradePanelCellReader& cell)
{
    auto c = [&cell](int column) { return cell(TradePanelGrid::TodayDeals, column); };
    return TradeSummaryLine("仓位动态-当日成交", account,
                            {{"单号", c(0)}, {"方向", c(5)}, {"手数", c(6)}, {"产品", c(2)}, {"价格", c(8)},
                             {"类别", c(4)}});
}

QString ProfitLine(const QString& account, const TradePanelCellReader& cell)
{
    auto c = [&cell](int column) { return cell(TradePanelGrid::TodayProfit, column); };
    return TradeSummaryLine("仓位动态-当日盈亏", account,
                            {{"持仓单号", c(9)}, {"方向", c(1)}, {"手数", c(2)}, {"产品", c(0)}, {"开仓价", c(3)},
                             {"平仓价", c(4)}, {"盈亏", c(7)}});
}

// The close deal's own profit line: the product first, no position number.
QString CloseDealProfitLine(const QString& account, const TradePanelCellReader& cell)
{
    auto c = [&cell](int column) { return cell(TradePanelGrid::TodayProfit, column); };
    return TradeSummaryLine("仓位动态-当日盈亏", account,
                            {{"产品", c(0)}, {"方向", c(1)}, {"手数", c(2)}, {"开仓价", c(3)}, {"平仓价", c(4)},
                             {"盈亏", c(7)}});
}

}  // namespace

// Title T, account 77 and the one field {"a", "1"} give T,交易账号="77",a="1". An empty value still
// leaves its label and a pair of quotes, so the fields of a line keep their places.
QString TradeSummaryLine(const char* title, const QString& account, std::initializer_list<TradeSummaryField> fields)
{
    QString line = QString::fromUtf8(title) + QStringLiteral(",交易账号=\"") + account + QLatin1Char('"');
    for (const TradeSummaryField& f : fields)
        line += QLatin1Char(',') + QString::fromUtf8(f.label) + QStringLiteral("=\"") + f.value + QLatin1Char('"');
    return line;
}

QString TradeSummaryRealTimeLine(const QString& account, const TradePanelCellReader& cell)
{
    auto c = [&cell](int column) { return cell(TradePanelGrid::RealTime, column); };
    return TradeSummaryLine("仓位动态-实时动态", account, {{"时间", c(0)}, {"状态", c(1)}, {"信息", c(2)}});
}

TradeSummaryFile::TradeSummaryFile()
    : TradeSummaryFile(platform::InstallPath(QStringLiteral("openoutput.txt")),
                       platform::DataPath(QStringLiteral("output.txt")))
{
}

TradeSummaryFile::TradeSummaryFile(QString markerPath, QString outputPath)
    : m_markerPath(std::move(markerPath)), m_outputPath(std::move(outputPath))
{
}

bool TradeSummaryFile::IsTradeSummaryEnabled()
{
    // An empty optional means not looked yet. A false answer is kept just like a true one, so the
    // disk is asked once per object.
    if (!m_enabled)
        m_enabled = QFileInfo::exists(m_markerPath);
    return *m_enabled;
}

void TradeSummaryFile::ClearTradeSummary()
{
    if (IsTradeSummaryEnabled())
        platform::WriteFileAtomically(m_outputPath, QByteArray());
}

void TradeSummaryFile::AppendTradeSummary(const QString& text, bool withTime)
{
    if (!IsTradeSummaryEnabled())
        return;
    QString line;
    if (withTime) {
        line = QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral("] 交易简述：");
    }
    // This loop must run before the CR LF is added, or the line's own ending would become two
    // blanks.
    for (QChar c : text)
        line += BreaksSummaryLine(c) ? QLatin1Char(' ') : c;
    line += QStringLiteral("\r\n");
    // Rewritten whole through the atomic writer; a failure is skipped.
    QByteArray bytes = platform::ReadRegularFile(m_outputPath, kMaxSummaryBytes).value_or(QByteArray());
    // The bytes read back are GBK already, so just the new line is encoded. When the read yields
    // nothing, the new line becomes the whole file.
    const std::string encoded = platform::QStringToGbk(line);
    bytes.append(encoded.data(), static_cast<qsizetype>(encoded.size()));
    platform::WriteFileAtomically(m_outputPath, bytes);
}

void TradeSummaryFile::WriteTradeDynamics(QString& resultText, const QString& account,
                                          const TradePanelCellReader& cells)
{
    // Calling an empty std::function throws, so a missing reader ends the call here, before the
    // old summary is cleared.
    if (!IsTradeSummaryEnabled() || !cells)
        return;
    // The phrases are tried in the order open, close, cancel and the first match wins, so a text
    // holding two of them is written once.
    if (resultText.contains(QStringLiteral("市价开仓成功"))) {
        ClearTradeSummary();
        AppendTradeSummary(resultText, true);
        AppendTradeSummary(PositionLine(account, cells), true);
        AppendTradeSummary(DealLine(account, cells), true);
        AppendTradeSummary(TradeSummaryRealTimeLine(account, cells), true);
        resultText.clear();
    } else if (resultText.contains(QStringLiteral("平仓成功"))) {
        ClearTradeSummary();
        AppendTradeSummary(resultText, true);
        AppendTradeSummary(ProfitLine(account, cells), true);
        AppendTradeSummary(DealLine(account, cells), true);
        AppendTradeSummary(TradeSummaryRealTimeLine(account, cells), true);
        resultText.clear();
    } else if (resultText.contains(QStringLiteral("撤单成功"))) {
        // A cancel writes the real-time row alone; its result text is not copied into the file.
        const QString line = TradeSummaryRealTimeLine(account, cells);
        ClearTradeSummary();
        AppendTradeSummary(line, true);
        resultText.clear();
    }
}

void TradeSummaryFile::WriteCloseDeal(const QString& closeLine, const QString& account,
                                      const TradePanelCellReader& cells)
{
    if (!IsTradeSummaryEnabled() || !cells)
        return;
    ClearTradeSummary();
    AppendTradeSummary(closeLine, true);
    AppendTradeSummary(CloseDealProfitLine(account, cells), true);
    AppendTradeSummary(DealLine(account, cells), true);
    AppendTradeSummary(TradeSummaryRealTimeLine(account, cells), true);
}
