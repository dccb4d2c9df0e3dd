#pragma once
// Markers of the server lists a login uses, kept for the process: set by
// the login window when the configuration centre sends lists or the
// speed-test dialog picks a server, cleared by the login click and read by
// the main frame's server tests. UI thread only.
struct ServerListMarkers {
    bool backupList = false;      // the trade servers came from the configuration centre's backup list
    bool userServerList = false;  // the user's own server lists came from the configuration centre
    bool chosenServer = false;    // the speed-test dialog chose the trade server
};

inline ServerListMarkers& GetServerListMarkers()
{
    static ServerListMarkers markers;
    return markers;
}
