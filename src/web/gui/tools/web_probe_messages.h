#pragma once
// web-probe's messages mode: the message centre's model against the dealer
// the tool is logged in to: the web login, the private list, the notice page
// and the first detail, printed as "N unread title time" and the detail
// file written.
#include <QString>

int RunMessagesProbe(const QString& account, const QString& password, int language);
