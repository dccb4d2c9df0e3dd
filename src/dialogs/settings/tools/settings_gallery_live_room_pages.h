#pragma once
// The live-room pages of the settings gallery: fixture pages, and the start
// notice of a programme the dealer's schedule announces to a logged-in
// session.
#include <QString>
#include <QWidget>

#include <memory>

class ILiveRoomPopup;

// 0 collapsed, 1 expanded, 2 the start notice, 3 the start notice collapsed
// by its toggle button (the panel overhanging both sides).
std::unique_ptr<QWidget> LiveRoomGalleryPage(int state);

// With the trading module logged in to the dealer of dealerDir: one
// programme starting at nowMinutes + 1 (minutes of the day on the hub's
// clock, which is held there) set through the dealer's admin `livelist`,
// the schedule downloaded by the hub into the popup, and its timer 300
// fired at once. False with error set.
bool AnnounceDealerProgramme(const QString& dealerDir, ILiveRoomPopup* popup, int nowMinutes, const QString& title,
                             QString& error);

// The above for the current minute into a popup of its own: writes
// outDir/live-room-notice.png and prints the programme's start time and
// title. 0 on success.
int RenderDealerLiveRoomNotice(const QString& dealerDir, const QString& outDir);
