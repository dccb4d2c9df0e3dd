// Store files and raw archive items from untrusted bytes: every read is
// bounded, so the only outcome of bad input is an ArchiveError.
#include "formula/archive/bounded_archive.h"
#include "formula/store/formular_store.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    formula::ParseFormularStoreFile(bytes);

    formula::archive::ArchiveReader in(bytes);
    try {
        while (!in.AtEnd()) {
            switch (in.ReadU8() % 4) {
            case 0: in.ReadString(); break;
            case 1: in.ReadObjectHeader(); break;
            case 2: in.ReadF32(); break;
            default: in.RequireItems(in.ReadU32(), 64); break;
            }
        }
    } catch (const formula::archive::ArchiveError&) {
    }
    return 0;
}
