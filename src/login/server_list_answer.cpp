/*
 * Turns a server-list answer in XML into server sections of two configuration files.
 * ApplyServerList drives it: ParseAnswer decodes the bytes and sorts usable servers into two
 * lists, and only an answer with servers in both goes on to the disk. RewriteSections then changes
 * the named sections in memory and writes each file in one step. The trade file is written before
 * the other one, so a failure at the second leaves the first already updated.
 */
#include "login/server_list_answer.h"

#include "app/log/log_writer.h"
#include "app/xml/xml_document.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_section_text.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace serverlist {
namespace {

// Shipped server files are a few kilobytes; a bigger one is not ours to rewrite.
constexpr qint64 kMaxServerFileBytes = 4 * 1024 * 1024;

// Bad bytes make the whole answer fail instead of reaching the files as replacement characters.
// Being stateless, the decoder also counts a sequence cut off at the end as an error rather than
// waiting for more bytes.
std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

using SectionEntries = std::vector<std::pair<QString, QString>>;

// Numbers start at 1. Two servers with the key "IP" give count=2, IP1, port1, IP2, port2: five
// entries, which is the size reserved.
SectionEntries ListEntries(const std::vector<Server>& servers, const QString& hostKey)
{
    SectionEntries entries;
    entries.reserve(servers.size() * 2 + 1);
    entries.emplace_back(QStringLiteral("count"), QString::number(servers.size()));
    int n = 0;
    for (const Server& s : servers) {
        ++n;
        entries.emplace_back(hostKey + QString::number(n), s.host);
        entries.emplace_back(QStringLiteral("port") + QString::number(n), QString::number(s.port));
    }
    return entries;
}

// The data copy of `relative` with the sections replaced, written once.
bool RewriteSections(const QString& relative, const std::vector<std::pair<QString, SectionEntries>>& sections)
{
    const QString source = platform::ConfigPathForRead(relative);
    // Tells whether the text was read from the data copy itself or from another place, which
    // decides below if an unchanged text may be skipped.
    const bool dataCopy = source == platform::DataPath(relative);
    QByteArray text;
    // A file that does not exist is no error: the sections then go into an empty text. One that
    // exists but cannot be read, or is too big, is left alone.
    if (QFileInfo::exists(source)) {
        const std::optional<QByteArray> read = platform::ReadRegularFile(source, kMaxServerFileBytes);
        if (!read) {
            WriteLogText(1, QStringLiteral("ERR: server list not written, %1 unreadable.").arg(relative));
            return false;
        }
        text = *read;
    }
    const QByteArray before = text;
    // Replacements build on each other in memory, so a section that fails leaves the file on disk
    // as it was.
    for (const auto& [section, entries] : sections) {
        std::optional<QByteArray> replaced = platform::ReplaceProfileSectionText(text, section, entries);
        if (!replaced)
            return false;
        text = std::move(*replaced);
    }
    // Every login sends the lists again, mostly unchanged: a data copy that
    // already says it all is not written and flushed to disk again.
    if (dataCopy && text == before)
        return true;
    // Also reached with unchanged text when the source was not the data copy, so that a data copy
    // comes to exist.
    if (!platform::WriteFileAtomically(platform::ConfigPathForWrite(relative), text)) {
        WriteLogText(1, QStringLiteral("ERR: server list not written to %1.").arg(relative));
        return false;
    }
    return true;
}

QString EnvironmentOf(const Target& target) { return target.demo ? QStringLiteral("demo") : QStringLiteral("real"); }

}  // namespace

bool IsServerHost(const QString& host)
{
    if (host.isEmpty() || host.size() > kMaxHostChars)
        return false;
    // Must run besides the pattern below: its '$' also matches before a final line feed, so
    // "host\n" would pass there and break the line in the written section.
    for (QChar c : host)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return false;
    // A label has 1 to 63 characters: one letter or digit, up to 61 more with hyphens, and a
    // closing letter or digit. Dotted IPv4 addresses pass here as ordinary labels.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}\\.?$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    if (name.match(host).hasMatch())
        return true;
    QHostAddress address;
    // Only text with a colon is tried as an address, such as "::1", which the name pattern
    // refuses.
    return host.contains(QLatin1Char(':')) && address.setAddress(host) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

Answer ParseAnswer(const QByteArray& utf8)
{
    // The result starts as kNoTradeServers, so each early return before the code is read reports
    // that value.
    Answer answer;
    if (utf8.size() > kMaxAnswerBytes)
        return answer;
    const std::optional<QString> text = DecodeStrictUtf8(utf8);
    if (!text)
        return answer;
    CXmlDocument doc;
    if (!doc.SetDoc(*text) || !doc.FindElem(QStringLiteral("Result")))
        return answer;
    const QString code = doc.GetAttrib(QStringLiteral("Code"));
    if (code == QLatin1String("AMS_NOT_FOUND_USER")) {
        answer.result = kUnknownUser;
        return answer;
    }
    if (code != QLatin1String("AMS_OK")) {
        answer.result = kErrorCode;
        return answer;
    }
    int dropped = 0;
    int beyondCap = 0;
    // Steps inside `Result`, so that the loop finds its `Server` children.
    doc.IntoElem();
    while (doc.FindElem(QStringLiteral("Server"))) {
        Server s;
        s.host = doc.GetAttrib(QStringLiteral("Ip"));
        s.port = platform::LeadingInt(doc.GetAttrib(QStringLiteral("Port")));
        const bool trade = doc.GetAttrib(QStringLiteral("Type")) == QLatin1String("QVGAMESVR");
        // Tested before the cap, so unusable hosts take no place in a list. Of 300 trade servers
        // with 10 bad hosts, 256 are kept, 10 count as dropped and 34 as beyond the cap.
        if (!IsServerHost(s.host)) {
            ++dropped;
            continue;
        }
        std::vector<Server>& list = trade ? answer.tradeServers : answer.otherServers;
        if (static_cast<int>(list.size()) >= kMaxServersPerList) {
            ++beyondCap;
            continue;
        }
        list.push_back(std::move(s));
    }
    if (dropped > 0)
        WriteLogText(1, QStringLiteral("ERR: server list: %1 server(s) without a usable host dropped.").arg(dropped));
    if (beyondCap > 0)
        WriteLogText(1, QStringLiteral("ERR: server list: %1 server(s) beyond %2 per list dropped.")
                            .arg(beyondCap)
                            .arg(kMaxServersPerList));
    // The trade list is tested first, so an answer with both lists empty gives kNoTradeServers.
    if (answer.tradeServers.empty())
        answer.result = kNoTradeServers;
    else if (answer.otherServers.empty())
        answer.result = kNoOtherServers;
    else
        answer.result = kWritten;
    return answer;
}

// The user name goes into the path as it is; ApplyServerList checks it before it asks for this
// path to write. Without createFolders a demo target gives config/ruriddemo.ini.
QString TradeListFile(const Target& target)
{
    if (target.createFolders)
        return QStringLiteral("config/%1/rurid.ini").arg(target.userName);
    return QStringLiteral("config/rurid%1.ini").arg(EnvironmentOf(target));
}

// Depends on the environment alone: the user's own list still shares this file with the other
// users of the data directory.
QString OtherListFile(const Target& target)
{
    return QStringLiteral("config/%1/kdatadown.ini").arg(EnvironmentOf(target));
}

int ApplyServerList(const QByteArray& utf8, const Target& target)
{
    const Answer answer = ParseAnswer(utf8);
    if (answer.result != kWritten)
        return answer.result;
    std::vector<std::pair<QString, SectionEntries>> trade{
        {QStringLiteral("QVGAMESVR"), ListEntries(answer.tradeServers, QStringLiteral("host"))}};
    if (target.createFolders) {
        // The user name names folders: one that could leave config/ is refused.
        if (!platform::IsValidAccountName(target.userName)) {
            WriteLog(1, "ERR: server list not written, no valid user name.");
            return kNotWritten;
        }
        const QString userDir = platform::DataPath(QStringLiteral("config/%1").arg(target.userName));
        // The empty entry comes first because the user's folder must exist before the two inside
        // it.
        for (const char* sub : {"", "/real", "/demo"}) {
            if (!platform::MakeOwnerOnlyDir(userDir + QLatin1String(sub))) {
                WriteLogText(1, QStringLiteral("ERR: server list: cannot create %1%2.").arg(userDir, QLatin1String(sub)));
                return kNotWritten;
            }
        }
        // The time goes into the same write as the list, so the file cannot hold a new list with
        // an old time.
        trade.push_back({QStringLiteral("LastDownTime"),
                         {{QStringLiteral("Time"), QString::number(static_cast<quint64>(target.nowSeconds))}}});
    }
    if (!RewriteSections(TradeListFile(target), trade))
        return kNotWritten;
    // On failure here the trade file keeps its new servers; nothing is rolled back.
    if (!RewriteSections(OtherListFile(target),
                         {{QStringLiteral("stocksvr"), ListEntries(answer.otherServers, QStringLiteral("IP"))}}))
        return kNotWritten;
    return kWritten;
}

}  // namespace serverlist
