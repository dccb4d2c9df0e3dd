/*
 * Maps an alternate signal stack for the calling thread and leaves it to a thread_local owner that
 * frees it at thread exit.
 */
#include "platform/thread_signal_stack.h"

#include <signal.h>
#include <sys/mman.h>

#include <cstddef>

namespace platform {

namespace {

// backtrace() in the handler needs a few pages; the main thread's is as large.
constexpr size_t kStackBytes = 128 * 1024;

struct ThreadStack {
    void* memory = nullptr;
    ~ThreadStack()
    {
        if (!memory)
            return;
        // Disabled before the unmap, or a late signal would run on memory that is gone.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kStackBytes);
    }
};

thread_local ThreadStack t_stack;

}  // namespace

void EnsureThreadSignalStack()
{
    stack_t current{};
    // With a null first argument this just queries; a stack set elsewhere stays and is not freed
    // here.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    void* memory = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t alt{};
    alt.ss_sp = memory;
    alt.ss_size = kStackBytes;
    if (sigaltstack(&alt, nullptr) != 0) {
        munmap(memory, kStackBytes);
        return;
    }
    t_stack.memory = memory;
}

}  // namespace platform
