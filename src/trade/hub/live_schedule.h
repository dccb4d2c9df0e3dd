#pragma once
// The day's live programmes: read from the downloaded "livelist" file, the
// next one found and a timer armed so the live-room popup announces it when
// it starts; without one to come the popup stays hidden. Minutes of the day
// are UTC+8, from the trade server's clock.

#include "platform/id_timers.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One programme, as the live-room popup shows it.
struct LiveRoomInfo {
    std::string startTime;
    std::string endTime;
    std::string lecturer;
    std::string title;
    uint32_t beginMinute = 0;
    uint32_t endMinute = 0;
};

// The live-room popup (the settings dialogs implement it).
class ILiveRoomPopup {
public:
    virtual ~ILiveRoomPopup() = default;
    virtual void ApplyExpandState(bool expanded) = 0;
    virtual void Repaint() = 0;
    virtual void ShowOnTop() = 0;
    virtual void SetLiveRoomInfo(const LiveRoomInfo& info, bool announce, bool live) = 0;
    // The module's windows hide it with the trade windows and change only
    // its z-order in the mini mode.
    virtual void HideWindow() = 0;
    virtual void SetTopmost(bool on) = 0;
};

// "hh:mm" to minutes of the day; texts of 4 characters or fewer give 0.
int ParseHourMinute(std::string_view text);
// Server time now plus 8 hours, as minutes of the day.
int GetLiveNowMinutes();
// The file's text into the list; false on a parse error, a "result" other
// than 0 or a null "data". Programmes without a lecturer are skipped.
bool ParseLiveList(std::string_view text, std::vector<LiveRoomInfo>& list);

class LiveProgrammeSchedule {
public:
    static constexpr int kListReadyParam = 201;  // lParam of the download's answer
    static constexpr int kTimerNextProgramme = 300;
    static constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;

    explicit LiveProgrammeSchedule(QString filePath);

    void SetPopup(ILiveRoomPopup* popup) { m_popup = popup; }
    void SetNowMinutes(std::function<int()> now) { m_now = std::move(now); }

    // The download's answer; acts only on kListReadyParam.
    void OnListReady(int lParam);
    bool LoadLiveList(std::vector<LiveRoomInfo>& list) const;
    bool FindNextProgramme(LiveRoomInfo& out) const;
    void AnnounceNextProgramme();
    // Timer 300 fired now, for the tools and tests that do not wait for the programme.
    void FireNextProgrammeTimer() { OnTimer(kTimerNextProgramme); }

    const std::vector<LiveRoomInfo>& List() const { return m_list; }
    const LiveRoomInfo& NextProgramme() const { return m_next; }
    bool TimerArmed() const { return m_timers.IsActive(kTimerNextProgramme); }
    int ArmedDelayMs() const { return m_armedMs; }

private:
    void OnTimer(int id);

    QString m_path;
    ILiveRoomPopup* m_popup = nullptr;
    std::function<int()> m_now = GetLiveNowMinutes;
    std::vector<LiveRoomInfo> m_list;
    LiveRoomInfo m_next;
    int m_armedMs = 0;
    platform::IdTimers m_timers;
};
