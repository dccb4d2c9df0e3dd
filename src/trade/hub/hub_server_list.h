#pragma once
// The server list files: [QVGAMESVR] for the trade server, [QVMARKETSVR] for
// the message server, "count" then "host<N>"/"port<N>" from 1.
#include "trade/hub/session_hub.h"

#include <functional>
#include <vector>

// Entries as written; unusable ones stay in place so host numbers keep
// their meaning (the hub skips them). A missing "count" is 1, a count of 0
// or less gives no entry. Message hosts without "port<N>" use "port".
std::vector<HubHost> ReadTradeHosts(const QString& file);
std::vector<HubHost> ReadMessageHosts(const QString& file);

// The 1-based start host: the first entry equal to the saved host and port,
// else a random one. 1 for an empty list.
int ChooseStartServer(const std::vector<HubHost>& hosts, const QString& savedHost, int savedPort,
                      const std::function<int()>& random);
