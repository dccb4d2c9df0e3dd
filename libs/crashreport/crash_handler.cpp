/*
 * Writes a small text report when a fatal signal arrives, then lets the signal take the process
 * down. Install does the work that allocates or may load code, leaving the folder and version as
 * plain bytes in static buffers. OnFatalSignal builds the path and head from those with the Append
 * helpers, which need no heap, and writes through a raw descriptor. Uninstall puts back the
 * dispositions that Install saved in g_previous.
 */
#include "libs/crashreport/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace crashreport {

namespace {

// Everything the handler touches is prepared at install time: it may only
// use async-signal-safe calls.
char g_folder[1024];
char g_version[128];
bool g_installed = false;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];
// A stack overflow leaves no room on the thread's own stack for the handler:
// it runs on this one (the installing thread's; backtrace needs a few pages).
alignas(16) char g_altStack[128 * 1024];

// Appends at pos and returns the new end, so calls chain. Text that does not fit is cut; one byte
// is kept for the terminator, and pos must be below cap on entry.
size_t AppendText(char* out, size_t pos, size_t cap, const char* text)
{
    while (*text && pos + 1 < cap)
        out[pos++] = *text++;
    out[pos] = '\0';
    return pos;
}

// Digits come out last first (305 is stored as 5, 0, 3) and are copied backwards. The do loop
// makes 0 print as "0".
size_t AppendNumber(char* out, size_t pos, size_t cap, long long value)
{
    char digits[24];
    int n = 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest long long,
    // whose negation would overflow.
    unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    if (value < 0)
        digits[n++] = '-';
    while (n > 0 && pos + 1 < cap)
        out[pos++] = digits[--n];
    out[pos] = '\0';
    return pos;
}

void WriteAll(int fd, const char* text, size_t length)
{
    // write may take just part of the text, so the rest is retried; an error or a zero result ends
    // the loop.
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void OnFatalSignal(int sig)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char path[1200];
    size_t p = AppendText(path, 0, sizeof(path), g_folder);
    p = AppendText(path, p, sizeof(path), "crash-");
    p = AppendNumber(path, p, sizeof(path), now.tv_sec);
    p = AppendText(path, p, sizeof(path), "-");
    p = AppendNumber(path, p, sizeof(path), getpid());
    AppendText(path, p, sizeof(path), ".txt");

    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Without a file the report is skipped, but the signal is still raised below.
    if (fd >= 0) {
        char head[256];
        size_t h = AppendText(head, 0, sizeof(head), "signal ");
        h = AppendNumber(head, h, sizeof(head), sig);
        h = AppendText(head, h, sizeof(head), "\nversion ");
        h = AppendText(head, h, sizeof(head), g_version);
        h = AppendText(head, h, sizeof(head), "\nbacktrace:\n");
        WriteAll(fd, head, h);
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // Let the signal end the process the way it would have without us.
    signal(sig, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and takes its
    // default action once the handler returns.
    raise(sig);
}

}  // namespace

bool Install(const QString& folder, const QString& version)
{
    QByteArray dir = folder.toLocal8Bit();
    if (!dir.endsWith('/'))
        dir += '/';
    const QByteArray ver = version.toUtf8();
    // The folder with its slash may have up to 959 bytes and the version 127, so the handler's
    // path (1200) and head (256) hold them uncut.
    if (size_t(dir.size()) >= sizeof(g_folder) - 64 || size_t(ver.size()) >= sizeof(g_version))
        return false;
    std::memcpy(g_folder, dir.constData(), size_t(dir.size()) + 1);
    std::memcpy(g_version, ver.constData(), size_t(ver.size()) + 1);
    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void* warm[2];
    backtrace(warm, 2);
    // A repeated call just renews folder and version. Setting the handlers again would save our
    // own handler in g_previous, and Uninstall could no longer restore the earlier ones.
    if (g_installed)
        return true;
    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof(g_altStack);
    if (sigaltstack(&alt, nullptr) != 0)
        return false;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_ONSTACK is what makes the handler use the alternate stack; SA_RESETHAND keeps a
        // second fault of the same kind from entering it again.
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0)
            return false;
    }
    g_installed = true;
    return true;
}

// The alternate stack stays registered, which is why it has static storage.
void Uninstall()
{
    if (!g_installed)
        return;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool IsInstalled() { return g_installed; }

}  // namespace crashreport
