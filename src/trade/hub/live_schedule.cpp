#include "trade/hub/live_schedule.h"


#include "app/log/log_writer.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>

namespace {

constexpr int64_t kUtc8Seconds = 8 * 3600;
constexpr int64_t kDaySeconds = 24 * 3600;

// Leading digits as atoi reads them; 0 when there are none.
int LeadingNumber(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string StringMember(const QJsonObject& object, QLatin1String name)
{
    const QJsonValue v = object.value(name);
    return v.isString() ? v.toString().toStdString() : std::string();
}

}  // namespace

int ParseHourMinute(std::string_view text)
{
    if (text.size() <= 4)
        return 0;
    return LeadingNumber(text.substr(0, 2)) * 60 + LeadingNumber(text.substr(3, 2));
}

int GetLiveNowMinutes()
{
    int64_t seconds = (GetServerTimeNow() + kUtc8Seconds) % kDaySeconds;
    if (seconds < 0)
        seconds += kDaySeconds;
    return int(seconds / 60);
}

bool ParseLiveList(std::string_view text, std::vector<LiveRoomInfo>& list)
{
    // Qt's reader keeps a document's strings in one block, where the general
    // reader makes a tree node, a key and a string for every member: a list
    // of 100 programmes parses in three fifths of the time. It is as strict:
    // no comments, nothing after the document, nesting limited.
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    const QJsonValue result = root.value(QLatin1String("result"));
    if (!result.isDouble() || result.toDouble() != 0)
        return false;
    if (const QJsonValue msg = root.value(QLatin1String("msg")); msg.isString() && GetLogLevel() >= 4)
        WriteLog(4, "Live list: %s", msg.toString().toUtf8().constData());
    const QJsonValue data = root.value(QLatin1String("data"));
    if (data.isNull() || data.isUndefined())
        return false;
    if (!data.isArray())
        return true;
    const QJsonArray items = data.toArray();
    list.reserve(list.size() + size_t(items.size()));
    for (const QJsonValue& value : items) {
        if (!value.isObject())
            continue;
        const QJsonObject item = value.toObject();
        LiveRoomInfo info;
        info.lecturer = StringMember(item, QLatin1String("lecturer"));
        if (info.lecturer.empty())
            continue;
        info.startTime = StringMember(item, QLatin1String("startTime"));
        info.endTime = StringMember(item, QLatin1String("endTime"));
        info.title = StringMember(item, QLatin1String("title"));
        info.beginMinute = uint32_t(ParseHourMinute(info.startTime));
        info.endMinute = uint32_t(ParseHourMinute(info.endTime));
        list.push_back(std::move(info));
    }
    return true;
}

LiveProgrammeSchedule::LiveProgrammeSchedule(QString filePath)
    : m_path(std::move(filePath)), m_timers([this](int id) { OnTimer(id); })
{
}

bool LiveProgrammeSchedule::LoadLiveList(std::vector<LiveRoomInfo>& list) const
{
    const auto bytes = platform::ReadRegularFile(m_path, kMaxFileBytes);
    if (!bytes)
        return false;
    return ParseLiveList(std::string_view(bytes->constData(), size_t(bytes->size())), list);
}

bool LiveProgrammeSchedule::FindNextProgramme(LiveRoomInfo& out) const
{
    const uint32_t now = uint32_t(m_now());
    const LiveRoomInfo* best = nullptr;
    for (const LiveRoomInfo& p : m_list) {
        if (p.beginMinute > now && (!best || p.beginMinute < best->beginMinute))
            best = &p;
    }
    if (best)
        out = *best;
    return best != nullptr;
}

void LiveProgrammeSchedule::OnListReady(int lParam)
{
    if (lParam != kListReadyParam)
        return;
    m_list.clear();
    std::vector<LiveRoomInfo> list;
    if (!LoadLiveList(list))
        return;
    m_list = std::move(list);
    // Without a programme still to come the popup stays hidden: shown, it
    // would announce an empty time and title. One on air now does not
    // bring it up by itself either.
    LiveRoomInfo next;
    if (FindNextProgramme(next)) {
        m_next = next;
        m_armedMs = int(next.beginMinute - uint32_t(m_now())) * 60000;
        m_timers.Set(kTimerNextProgramme, m_armedMs);
    }
}

void LiveProgrammeSchedule::AnnounceNextProgramme()
{
    if (!m_popup)
        return;
    m_popup->ApplyExpandState(false);
    m_popup->Repaint();
    m_popup->SetLiveRoomInfo(m_next, true, true);
    // Handed over to a hidden popup the notice would never be seen.
    m_popup->ShowOnTop();
}

void LiveProgrammeSchedule::OnTimer(int id)
{
    if (id != kTimerNextProgramme)
        return;
    m_timers.Kill(kTimerNextProgramme);
    AnnounceNextProgramme();
}
