// The trade summary file: nothing without the marker, the lines of an open,
// a close and a cancel from the panel's cells, and texts it leaves alone.
#include "trade/hub/trade_summary_file.h"

#include "platform/app_paths.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, with the marker at the top and the output one level
// down in data. The directory and its files go away with the fixture.
class TradeSummaryFileTest : public ::testing::Test {
protected:
    QString Marker() const { return dir.filePath(QStringLiteral("openoutput.txt")); }
    QString Output() const { return dir.filePath(QStringLiteral("data/output.txt")); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    }

    // Creates an empty file: the marker counts by existing, not by its content.
    void MakeMarker() const
    {
        QFile f(Marker());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // The file's lines without their time headers; every line must end
    // with CR LF and carry the header.
    QStringList Lines() const
    {
        QFile f(Output());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        // A file that is there but empty is allowed and gives an empty list, while a missing file
        // gives the one entry "<missing>", so a comparison can tell the two apart.
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
        QStringList lines = platform::GbkToQString(bytes.toStdString()).split(QStringLiteral("\r\n"));
        // The text ends with CR LF, so the split leaves an empty piece after the last line. An
        // empty file splits into that one piece alone.
        lines.removeLast();
        static const QRegularExpression header(
            QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] 交易简述："));
        for (QString& line : lines) {
            EXPECT_TRUE(header.match(line).hasMatch()) << line.toStdString();
            line.remove(header);
        }
        return lines;
    }

    // Stands in for the panel: the answer names the grid and the column asked for, so "P11" in an
    // expected line means column 11 of the first grid. The letters follow the numeric order of
    // TradePanelGrid, and a value above 3 would read past the array.
    static QString Cell(TradePanelGrid grid, int column)
    {
        static const char* const kGrid[] = {"P", "D", "L", "R"};
        return QString::fromLatin1(kGrid[static_cast<int>(grid)]) + QString::number(column);
    }

    QTemporaryDir dir;
};

TEST_F(TradeSummaryFileTest, WithoutTheMarkerNothingIsWritten)
{
    TradeSummaryFile file(Marker(), Output());
    QString result = QStringLiteral("市价开仓成功,交易账号=\"a\"");
    file.WriteTradeDynamics(result, QStringLiteral("8001"), &Cell);
    file.ClearTradeSummary();
    file.AppendTradeSummary(QStringLiteral("x"), false);
    EXPECT_FALSE(QFile::exists(Output()));
    // The caller's text is also left as it was; when a summary is written, the text is emptied
    // instead.
    EXPECT_EQ(result, QStringLiteral("市价开仓成功,交易账号=\"a\""));

    MakeMarker();  // decided at the first call
    file.AppendTradeSummary(QStringLiteral("x"), false);
    // The marker now exists, but this object has already settled on being disabled, so only a new
    // object would notice it.
    EXPECT_FALSE(QFile::exists(Output()));
}

TEST_F(TradeSummaryFileTest, OpenAndCloseWriteTheResultAndThePanelRows)
{
    MakeMarker();
    TradeSummaryFile file(Marker(), Output());
    // Text for the open below to replace: the full comparison of Lines() fails if it is still
    // there.
    file.AppendTradeSummary(QStringLiteral("an earlier trade"), false);

    QString result = QStringLiteral("市价开仓成功,手数=\"0.10\"");
    file.WriteTradeDynamics(result, QStringLiteral("8001"), &Cell);
    // An emptied text tells the caller that the result has gone into the file.
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(Lines(), QStringList({
                           QStringLiteral("市价开仓成功,手数=\"0.10\""),
                           QStringLiteral("仓位动态-持仓,交易账号=\"8001\",单号=\"P11\",方向=\"P1\",手数=\"P2\","
                                          "产品=\"P0\",价格=\"P3\",止盈=\"P6\",止损=\"P5\""),
                           QStringLiteral("仓位动态-当日成交,交易账号=\"8001\",单号=\"D0\",方向=\"D5\",手数=\"D6\","
                                          "产品=\"D2\",价格=\"D8\",类别=\"D4\""),
                           QStringLiteral("仓位动态-实时动态,交易账号=\"8001\",时间=\"R0\",状态=\"R1\",信息=\"R2\""),
                       }));

    result = QStringLiteral("平仓成功");
    file.WriteTradeDynamics(result, QStringLiteral("8001"), &Cell);
    EXPECT_TRUE(result.isEmpty());
    const QStringList lines = Lines();
    // Still four lines after a second event, so the close replaced the open's lines and did not
    // add to them.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("平仓成功"));
    // A close reports from the profit grid (L) where an open reports from the positions grid (P);
    // the deals and real-time lines follow in both cases.
    EXPECT_EQ(lines[1], QStringLiteral("仓位动态-当日盈亏,交易账号=\"8001\",持仓单号=\"L9\",方向=\"L1\",手数=\"L2\","
                                       "产品=\"L0\",开仓价=\"L3\",平仓价=\"L4\",盈亏=\"L7\""));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("仓位动态-当日成交")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("仓位动态-实时动态")));
}

TEST_F(TradeSummaryFileTest, CancelWritesOnlyTheRealTimeLine)
{
    MakeMarker();
    TradeSummaryFile file(Marker(), Output());
    file.AppendTradeSummary(QStringLiteral("an earlier trade"), true);
    QString result = QStringLiteral("撤单成功");
    file.WriteTradeDynamics(result, QStringLiteral("8001"), &Cell);
    EXPECT_TRUE(result.isEmpty());
    // The cancel text itself is not written, though it is consumed, and the earlier line is gone
    // too.
    EXPECT_EQ(Lines(), QStringList({QStringLiteral(
                           "仓位动态-实时动态,交易账号=\"8001\",时间=\"R0\",状态=\"R1\",信息=\"R2\"")}));
}

TEST_F(TradeSummaryFileTest, OtherTextsChangeNothing)
{
    MakeMarker();
    TradeSummaryFile file(Marker(), Output());
    // With true the line gets the time header that Lines() insists on; with false the text is
    // written bare.
    file.AppendTradeSummary(QStringLiteral("kept"), true);
    // A failure, a success text broken by a space and an empty text: none of them may clear the
    // file or empty the caller's string.
    for (const QString& text : {QStringLiteral("下单失败"), QStringLiteral("平仓 成功"), QString()}) {
        QString result = text;
        file.WriteTradeDynamics(result, QStringLiteral("8001"), &Cell);
        EXPECT_EQ(result, text);
        EXPECT_EQ(Lines(), QStringList({QStringLiteral("kept")}));
    }
    // Texts are data: a %1 in them stays as it is.
    QString result = QStringLiteral("撤单成功");
    // The account goes in before the cells, so filling placeholders one after another would put a
    // cell's text where this %1 stands.
    file.WriteTradeDynamics(result, QStringLiteral("%1"), &Cell);
    EXPECT_EQ(Lines(), QStringList({QStringLiteral(
                           "仓位动态-实时动态,交易账号=\"%1\",时间=\"R0\",状态=\"R1\",信息=\"R2\"")}));
}

// Names from the dealer reach the file inside lines and cells: each event
// stays one line whatever they hold, and what the file's code page can
// carry is written as it stands.
TEST_F(TradeSummaryFileTest, DealerTextKeepsOneLinePerEvent)
{
    MakeMarker();
    TradeSummaryFile file(Marker(), Output());
    // Holds what could break a line or a template: placeholders, quotes, CR, LF, tab, a control
    // character and two Unicode line breaks.
    const QString name = QStringLiteral("%1金\"报\"\r\n\t\x01\u2028x\u0085%9");
    auto cells = [&](TradePanelGrid grid, int column) { return column == 0 ? name : Cell(grid, column); };
    // Here the name passes through TradeSummaryLine, while the panel rows get it from the cells;
    // both ways must give the same written form.
    QString result = TradeSummaryLine("市价开仓成功", QStringLiteral("8001"), {{"产品", name}, {"价格", QStringLiteral("1.5")}});
    file.WriteTradeDynamics(result, QStringLiteral("8001"), cells);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4);
    // Each breaking character becomes one space: CR, LF, tab, \x01 and U+2028 give the five before
    // the x, and U+0085 gives the one after it. Quotes and percent signs stay.
    const QString written = QStringLiteral("%1金\"报\"     x %9");
    EXPECT_EQ(lines[0], QStringLiteral("市价开仓成功,交易账号=\"8001\",产品=\"") + written + QStringLiteral("\",价格=\"1.5\""));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",产品=\"") + written + QStringLiteral("\",价格=\"P3\""))) << lines[1].toStdString();
}

TEST_F(TradeSummaryFileTest, MarkerInTheInstallationAndFileInTheDataDirectory)
{
    platform::SetInstallDirForTesting(dir.path());
    platform::SetDataDirForTesting(dir.filePath(QStringLiteral("data")));
    MakeMarker();
    TradeSummaryFile file;
    file.AppendTradeSummary(QStringLiteral("line"), false);
    // The overrides are process-wide, so they are cleared before the ASSERT below can leave the
    // test early. The checks that follow also show that the object keeps the paths it found while
    // they were set.
    platform::SetInstallDirForTesting(QString());
    platform::SetDataDirForTesting(QString());
    EXPECT_TRUE(file.IsTradeSummaryEnabled());
    EXPECT_EQ(QDir::cleanPath(file.OutputPath()), QDir::cleanPath(Output()));
    QFile f(Output());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exact bytes: no time header, because the line was appended with false.
    EXPECT_EQ(f.readAll(), QByteArray("line\r\n"));
    // Masks out the owner's bits and requires the rest to be empty, so neither the group nor
    // others can read or write the file.
    EXPECT_EQ(QFile::permissions(Output()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                              QFile::WriteOther),
              QFile::Permissions());
}

}  // namespace
