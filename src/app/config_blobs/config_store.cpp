/*
 * Keeps the process-wide store pointer and turns the store's size-then-copy loads into whole byte
 * arrays. The four read functions differ only in the store method they wrap, while TwoCallRead
 * does the sequence and its checks for all of them. The pointer is not owned here, so a registered
 * store must outlive its use or be replaced first.
 */
#include "app/config_blobs/config_store.h"

#include <atomic>

namespace {
// Atomic for the pointer alone; calls made on the store itself get no locking from it.
std::atomic<IConfigStore*> g_store{nullptr};

// Blobs are bounded well below this; a larger size is a damaged store.
constexpr int kMaxBlobSize = 64 * 1024 * 1024;

template <typename Load>
bool TwoCallRead(const Load& load, std::vector<unsigned char>& out)
{
    out.clear();
    int size = 0;
    // The size is checked before resize, where a negative value would turn into a huge unsigned
    // one.
    if (!load(nullptr, size) || size < 0 || size > kMaxBlobSize)
        return false;
    out.resize(static_cast<size_t>(size));
    // If a blob sized at 100 bytes is reported as 80 by the second call, the read is refused.
    int got = size;
    // An empty blob: the second call is another size query, which is fine.
    if (!load(out.data(), got) || got != size) {
        out.clear();
        return false;
    }
    return true;
}
}  // namespace

IConfigStore* GetConfigStore() { return g_store.load(); }
void SetConfigStore(IConfigStore* store) { g_store.store(store); }

bool ReadUserBlob(IConfigStore& store, int type, std::vector<unsigned char>& out)
{
    return TwoCallRead([&](unsigned char* d, int& s) { return store.LoadUserConfigParamBlobInfo(type, d, s); }, out);
}

bool ReadDefaultBlob(IConfigStore& store, int type, std::vector<unsigned char>& out)
{
    return TwoCallRead([&](unsigned char* d, int& s) { return store.LoadDefaultConfigParamBlobInfo(type, d, s); }, out);
}

bool ReadUserLayoutBlob(IConfigStore& store, int type, const QString& name, std::vector<unsigned char>& out)
{
    return TwoCallRead([&](unsigned char* d, int& s) { return store.LoadUserLayoutBlobInfo(type, name, d, s); }, out);
}

bool ReadDefaultLayoutBlob(IConfigStore& store, int type, const QString& name, std::vector<unsigned char>& out)
{
    return TwoCallRead([&](unsigned char* d, int& s) { return store.LoadDefaultLayoutBlobInfo(type, name, d, s); }, out);
}

int WriteUserBlob(IConfigStore& store, int type, const std::vector<unsigned char>& bytes)
{
    return store.SavUserConfigParamBlobInfo(type, bytes.data(), static_cast<int>(bytes.size()));
}
