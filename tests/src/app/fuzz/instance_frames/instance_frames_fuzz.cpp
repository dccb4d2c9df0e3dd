// Bytes another process writes to the single-instance socket: only the
// activation and copy-data commands 0-5 may come out as accepted frames.
#include "app/gui/single_instance.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const InstanceFrame frame = ParseInstanceFrame(bytes);
    if (frame.kind == InstanceFrame::CopyData && (frame.command < 0 || frame.command > 5))
        std::abort();
    if (frame.kind != InstanceFrame::Invalid && size != 20)
        std::abort();
    return 0;
}
