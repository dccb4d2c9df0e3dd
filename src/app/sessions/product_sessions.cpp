/*
 * Turns an XML file of trading sessions into per-season, per-group lists in CConfig and answers
 * from them which hours a product code has on a weekday. Loading empties the tables, then walks
 * the file from season to group to day. A lookup picks the group by the code, through the code
 * lists read from the file or through fixed prefixes, and takes the first record of the weekday.
 * The daylight saving period is computed from the calendar alone and uses none of the tables.
 */
#include "app/sessions/product_sessions.h"

#include "platform/app_paths.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

namespace {
// The position of a name is its SessionGroup value and the index into m_sessions, so both lists
// must keep the same order.
const char* const kGroupNames[CConfig::kSessionGroups] = {"FX",  "Gold", "CNH", "USDX", "USOIL", "UKOIL", "GoldX",
                                                          "CIF", "HSI",  "SSI", "ES",   "YM",    "NQ"};
// Groups whose code list is kept, and their index in m_sessionCodes.
int CodeSlot(int group)
{
    // The groups without a slot are found by fixed prefixes in FindSessionList, so their code
    // attribute is not kept.
    switch (group) {
    case SG_FX: return 0;
    case SG_GOLD: return 1;
    case SG_CNH: return 2;
    case SG_USDX: return 3;
    case SG_GOLDX: return 4;
    default: return -1;
    }
}

void ClearTables(CConfig& config)
{
    for (auto& season : config.m_sessions)
        for (auto& list : season)
            list.clear();
    for (auto& season : config.m_sessionCodes)
        for (QString& codes : season)
            codes.clear();
    config.m_nHistoryCutover = 0;
}

// Inside a season element: group elements with day children.
void ReadSeason(QXmlStreamReader& xml, CConfig& config, int season)
{
    while (xml.readNextStartElement()) {
        int group = -1;
        for (int g = 0; g < CConfig::kSessionGroups; ++g)
            if (xml.name() == QLatin1String(kGroupNames[g]))
                group = g;
        if (group < 0) {
            xml.skipCurrentElement();
            continue;
        }
        const int slot = CodeSlot(group);
        if (slot >= 0)
            config.m_sessionCodes[season][slot] = xml.attributes().value(QLatin1String("code")).toString();
        auto& list = config.m_sessions[season][group];
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("day")) {
                const QXmlStreamAttributes a = xml.attributes();
                SessionRecord r;
                // A missing attribute reads as an empty text and so gives 0:00:00; a missing week
                // gives 0.
                ParseSessionTime(a.value(QLatin1String("UPTREND")).toString(), r.dayStart);
                ParseSessionTime(a.value(QLatin1String("UPTREND2")).toString(), r.dayEnd);
                ParseSessionTime(a.value(QLatin1String("open")).toString(), r.open);
                ParseSessionTime(a.value(QLatin1String("close")).toString(), r.close);
                r.week = static_cast<uint8_t>(a.value(QLatin1String("week")).toInt());
                list.push_back(r);
            }
            // Moves past the end of this child, day or not; otherwise the next read would meet
            // that end tag and leave the loop after one record.
            xml.skipCurrentElement();
        }
    }
}

bool StartsWithAny(const QString& code, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (code.startsWith(QLatin1String(p)))
            return true;
    return false;
}

void SessionTimes(const CConfig& config, const QString& code, int weekday, bool summer, int& sh, int& sm, int& eh,
                  int& em)
{
    std::vector<SessionRecord> list;
    FindSessionList(config, code, list, summer);
    for (const SessionRecord& r : list) {
        // Only hours and minutes of the day's start and end are used; a second record for the same
        // weekday is never reached.
        if (r.week == weekday) {
            sh = r.dayStart[0];
            sm = r.dayStart[1];
            eh = r.dayEnd[0];
            em = r.dayEnd[1];
            return;
        }
    }
    sh = eh = summer ? 3 : 4;
    sm = em = 0;
}
}  // namespace

void ParseSessionTime(const QString& text, uint8_t out[3])
{
    out[0] = out[1] = out[2] = 0;
    if (text.size() < 8)
        return;
    // For "07:05:30" the rest is "05:30": hour 7 comes from the left of the text, minute 5 from
    // the start of the rest, second 30 from its end. Parts that are no number become 0.
    const QString rest = text.mid(3);
    out[0] = static_cast<uint8_t>(text.left(2).toInt());
    out[1] = static_cast<uint8_t>(rest.left(2).toInt());
    out[2] = static_cast<uint8_t>(rest.right(2).toInt());
}

bool LoadProductTables(CConfig& config, int langType)
{
    static const char* const kFiles[] = {"config/gamename.xml", "config/gamename1.xml", "config/gamename2.xml"};
    if (langType < 0 || langType > 2)
        return false;
    return LoadProductTablesFromFile(config, platform::InstallPath(QLatin1String(kFiles[langType])));
}

bool LoadProductTablesFromFile(CConfig& config, const QString& path)
{
    ClearTables(config);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("TIMEZONE"))
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("WINTER")) {
            ReadSeason(xml, config, kWinter);
        } else if (xml.name() == QLatin1String("SUMMER")) {
            ReadSeason(xml, config, kSummer);
        } else if (xml.name() == QLatin1String("HISTORY")) {
            config.m_nHistoryCutover = xml.attributes().value(QLatin1String("time")).toUInt();
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Broken XML may show only after some lists were filled, so they are emptied again rather than
    // left half read.
    if (xml.hasError()) {
        ClearTables(config);
        return false;
    }
    return true;
}

void FindSessionList(const CConfig& config, const QString& code, std::vector<SessionRecord>& out, bool summer)
{
    const int season = summer ? kSummer : kWinter;
    const auto& lists = config.m_sessions[season];
    for (int group : {SG_FX, SG_GOLD, SG_CNH, SG_USDX, SG_GOLDX}) {
        const QString& codes = config.m_sessionCodes[season][CodeSlot(group)];
        // The code list is searched as one text, so a part of a listed code matches too. The empty
        // code is ruled out because every text contains it. There is no early exit: a later group
        // replaces an earlier match.
        if (!code.isEmpty() && codes.contains(code))
            out = lists[group];
    }
    // Oil is decided after the code lists and overrides them: "USOil" takes the USOIL list, while
    // "B" or "UKOil" at the start takes UKOIL. Codes that hold CLWTI anywhere are left out.
    if (!code.contains(QLatin1String("CLWTI")) && StartsWithAny(code, {"CL", "B", "USOil", "UKOil"}))
        out = lists[StartsWithAny(code, {"CL", "USOil"}) ? SG_USOIL : SG_UKOIL];
    static const struct {
        const char* prefix;
        int group;
    } kIndices[] = {{"CHINA300", SG_CIF}, {"HK50", SG_HSI}, {"JPN225", SG_SSI},
                    {"SP500", SG_ES},     {"DJ30", SG_YM},  {"Tech100", SG_NQ}};
    for (const auto& i : kIndices)
        if (code.startsWith(QLatin1String(i.prefix)))
            out = lists[i.group];
}

void GetSummerSessionTimes(const CConfig& config, const QString& code, int weekday, int& startHour,
                           int& startMinute, int& endHour, int& endMinute)
{
    SessionTimes(config, code, weekday, true, startHour, startMinute, endHour, endMinute);
}

void GetWinterSessionTimes(const CConfig& config, const QString& code, int weekday, int& startHour,
                           int& startMinute, int& endHour, int& endMinute)
{
    SessionTimes(config, code, weekday, false, startHour, startMinute, endHour, endMinute);
}

void GetDaylightSavingPeriod(int64_t t, int64_t& start, int64_t& end)
{
    const int year = QDateTime::fromSecsSinceEpoch(t).date().year();
    auto nthSunday = [year](int month, int n) {
        int seen = 0;
        // A first or second Sunday falls on day 14 at the latest, so 28 days suffice. For 2024
        // this gives 10 March and 3 November.
        for (int day = 1; day <= 28; ++day) {
            const QDate d(year, month, day);
            if (d.dayOfWeek() == 7 && ++seen == n)
                return static_cast<int64_t>(QDateTime(d, QTime(0, 0)).toSecsSinceEpoch());
        }
        return int64_t{0};
    };
    start = nthSunday(3, 2);
    end = nthSunday(11, 1);
}
