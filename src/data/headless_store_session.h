#pragma once
// The terminal's market-data store bound headless to the dealer whose
// ports.json lies in a folder, for the command-line tools and galleries:
// the callback object, a temporary data folder and the stores, torn down in
// order when the session ends. UI thread only.

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window_message.h"

struct SymbolInfo;

namespace headless {

class StoreSession {
public:
    StoreSession() = default;
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    // Binds the libraries and waits for the dictionary and the history
    // login; false with error set.
    bool Open(const QString& dealerDir, QString& error);
    // Runs the event loop until done() holds (checked every 20 ms) or the
    // time is up; done()'s last answer.
    static bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    // No callback after this; the stores stay readable.
    void Unbind();

private:
    QTemporaryDir m_dataDir;
    bool m_open = false;
    bool m_bound = false;
};

// A window that keeps the notices of the stores it watches.
class NoticeLog : public platform::MessageWindow<QObject> {
public:
    struct Notice {
        int code;
        platform::LPARAM lParam;
    };
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    // Notices not taken yet, oldest first.
    std::vector<Notice> Take();

private:
    std::vector<Notice> m_notices;
};

// A code text ("XAUUSD") or a code id (decimal or 0x hex); false when the
// dictionary does not know it.
bool FindProduct(const QString& text, SymbolInfo& out);
// A number in decimal or 0x hex.
bool ParseNumber(const QString& text, int64_t& out);

}  // namespace headless
