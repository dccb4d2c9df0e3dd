/*
 * Makes a send at once, keeps it when the transport fails and repeats it after the trusted
 * certificate file changes. First attempts and repeats both pass through SendInRun;
 * OnTrustedCaFileChanged takes the sends kept under another file out of the map and hands them to
 * the global thread pool, where a new failure may keep them again. One mutex guards the map and
 * the run number and is not held while a send runs. DropAll raises the run number, so attempts
 * begun earlier are logged on failure, not kept.
 */
#include "app/http/kept_sends.h"

#include "app/http/http_client.h"
#include "app/log/log_writer.h"
#include "platform/thread_signal_stack.h"

#include <QThreadPool>

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <vector>

namespace keptsends {
namespace {

struct Kept {
    Send send;
    QString caFile;  // the trust it failed under
};

std::mutex g_mutex;
uint64_t g_run = 0;  // counts DropAll: a send of an earlier run is never kept
std::map<std::string, Kept>& KeptSends()
{
    static std::map<std::string, Kept> kept;
    return kept;
}

uint64_t CurrentRun()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_run;
}

int SendInRun(const std::string& key, Send send, uint64_t run);

void SendLater(const std::string& key, Send send, uint64_t run)
{
    // The run number travels with the task: a send queued before DropAll and failing after it
    // still counts as one of the earlier run.
    QThreadPool::globalInstance()->start([key, send = std::move(send), run]() mutable {
        platform::EnsureThreadSignalStack();
        SendInRun(key, std::move(send), run);
    });
}

int SendInRun(const std::string& key, Send send, uint64_t run)
{
    // Taken before the attempt, so a change made while the request is under way shows as a
    // difference afterwards.
    const QString trustedBefore = GetHttpClient()->TrustedCaFile();
    const int result = send();
    if (result == 0 || result == CURLE_HTTP_RETURNED_ERROR)
        return result;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (run != g_run) {
            WriteLog(1, "%s not delivered before the exit (curl error %d)", key.c_str(), result);
            return result;
        }
        // Read under the lock: a change from now on finds this send kept.
        if (GetHttpClient()->TrustedCaFile() == trustedBefore) {
            KeptSends()[key] = Kept{std::move(send), trustedBefore};
            WriteLog(1, "%s not delivered (curl error %d): sent again when the trusted certificate changes",
                     key.c_str(), result);
            return result;
        }
    }
    // The trust changed while it was on the way.
    SendLater(key, std::move(send), run);
    // The caller gets this attempt's result; that of the queued repeat is returned to nobody.
    return result;
}

}  // namespace

int SendKeptUntilDelivered(const std::string& key, Send send) { return SendInRun(key, std::move(send), CurrentRun()); }

void OnTrustedCaFileChanged(const QString& caFile)
{
    std::vector<std::pair<std::string, Send>> due;
    uint64_t run = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        run = g_run;
        auto& kept = KeptSends();
        for (auto it = kept.begin(); it != kept.end();) {
            // A send that failed under file A is due when the file becomes B; one that already
            // failed under B stays, since nothing changed for it.
            if (it->second.caFile != caFile) {
                due.emplace_back(it->first, std::move(it->second.send));
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& [key, send] : due) {
        WriteLog(1, "%s sent again under the new trusted certificate", key.c_str());
        SendLater(key, std::move(send), run);
    }
}

void DropAll()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_run;
    for (const auto& kept : KeptSends())
        WriteLog(1, "%s not delivered before the exit", kept.first.c_str());
    KeptSends().clear();
}

int KeptCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(KeptSends().size());
}

}  // namespace keptsends
