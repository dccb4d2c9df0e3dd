#include "trade/hub/live_schedule.h"

#include "trade/hub/hub_json_text.h"

#include "app/log/log_writer.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"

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

std::string StringMember(const Json::Value& object, const char* name)
{
    const Json::Value& v = object[name];
    return v.isString() ? v.asString() : std::string();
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
    Json::Value root;
    if (!ParseOutsideJson(text, root) || !root.isObject())
        return false;
    const Json::Value& result = root["result"];
    if (!result.isInt() || result.asInt() != 0)
        return false;
    if (root["msg"].isString())
        WriteLog(4, "Live list: %s", root["msg"].asCString());
    const Json::Value& data = root["data"];
    if (data.isNull())
        return false;
    if (!data.isArray())
        return true;
    for (const Json::Value& item : data) {
        if (!item.isObject())
            continue;
        LiveRoomInfo info;
        info.startTime = StringMember(item, "startTime");
        info.endTime = StringMember(item, "endTime");
        info.lecturer = StringMember(item, "lecturer");
        info.title = StringMember(item, "title");
        if (info.lecturer.empty())
            continue;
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

bool LiveProgrammeSchedule::FindCurrentProgramme(LiveRoomInfo& out) const
{
    const uint32_t now = uint32_t(m_now());
    for (const LiveRoomInfo& p : m_list) {
        if (p.beginMinute <= now && now <= p.endMinute) {
            out = p;
            return true;
        }
    }
    return false;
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
    LiveRoomInfo current, next;
    const bool hasCurrent = FindCurrentProgramme(current);
    const bool hasNext = FindNextProgramme(next);
    if (!hasCurrent && !hasNext) {
        ShowLiveRoomCollapsed();
        return;
    }
    if (hasNext) {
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

void LiveProgrammeSchedule::ShowLiveRoomCollapsed()
{
    if (!m_popup)
        return;
    m_popup->MoveToCollapsedRect();
    m_popup->ApplyExpandState(false);
    m_popup->Repaint();
    m_popup->ShowOnTop();
}

void LiveProgrammeSchedule::OnTimer(int id)
{
    if (id != kTimerNextProgramme)
        return;
    m_timers.Kill(kTimerNextProgramme);
    AnnounceNextProgramme();
}
