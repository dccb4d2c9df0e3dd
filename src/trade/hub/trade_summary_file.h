#pragma once
// The trade summary file: when the installation holds the marker
// "openoutput.txt", "output.txt" in the user's data directory always
// describes the last completed trade, a summary line followed by the
// matching rows of the trade panel. GBK text, CR LF line ends, owner-only.
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

// The trade panel's grids a summary reads.
enum class TradePanelGrid { Positions, TodayDeals, TodayProfit, RealTime, PendingOrders };

// Text of a column of the first row under a grid's header.
using TradePanelCellReader = std::function<QString(TradePanelGrid grid, int column)>;

// One labelled value of a summary line.
struct TradeSummaryField {
    const char* label;  // UTF-8
    QString value;
};
// "title,交易账号="account",label="value",..." joined together as text:
// the values (dealer names among them) are taken as they stand, never read
// as a format.
QString TradeSummaryLine(const char* title, const QString& account, std::initializer_list<TradeSummaryField> fields);
// The real-time grid's line: time, state and message of its first row.
QString TradeSummaryRealTimeLine(const QString& account, const TradePanelCellReader& cells);

class TradeSummaryFile {
public:
    // The installation's marker and output.txt in the data directory.
    TradeSummaryFile();
    TradeSummaryFile(QString markerPath, QString outputPath);

    // Decided at the first call and kept: a marker made later counts from
    // the next start.
    bool IsTradeSummaryEnabled();
    // Empties the file.
    void ClearTradeSummary();
    // Appends one line, with the local time header when withTime is set.
    // Line breaks and other control characters in the text become blanks:
    // the file keeps one line per event.
    void AppendTradeSummary(const QString& text, bool withTime);
    // Writes the trade the result text describes (an opened position, a
    // closed one or a cancelled order) with the panel's rows and empties the
    // text; any other text leaves the file and the text as they are.
    void WriteTradeDynamics(QString& resultText, const QString& account, const TradePanelCellReader& cells);

    // A close deal: the close line, then the panel's profit, deal and
    // real-time rows.
    void WriteCloseDeal(const QString& closeLine, const QString& account, const TradePanelCellReader& cells);

    const QString& OutputPath() const { return m_outputPath; }

private:
    QString m_markerPath;
    QString m_outputPath;
    std::optional<bool> m_enabled;
};
