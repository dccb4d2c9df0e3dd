#pragma once
// An alternate signal stack for the calling thread. A stack overflow leaves
// a thread no room to run a signal handler: with its own alternate stack the
// crash handler (installed for the process, SA_ONSTACK) still writes its
// report. The installing thread has one already; every thread the program
// starts calls this first thing.

namespace platform {

// Idempotent: a thread that has an alternate stack keeps it. The stack is
// released when the thread ends. Safe to call from any thread.
void EnsureThreadSignalStack();

}  // namespace platform
