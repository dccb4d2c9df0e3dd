#pragma once
// The web probe's messages mode: the message centre's model against the dealer
// the tool is logged in to: the web login, the private list, the notice page
// and the first detail, printed as "N unread title time" and the detail
// file written.
#include <QString>

int RunMessagesProbe(const QString& account, const QString& password, int language);

// The web probe's message-centre mode: the real centre opened through the web
// dialog host, waited for until every request answered; prints the list
// entries and the detail frame's address and title; --click clicks a list
// entry (an element id) as a user would, --shot saves the window.
int RunMessageCentreProbe(const QString& account, const QString& password, const QString& clickId, const QString& shot);
