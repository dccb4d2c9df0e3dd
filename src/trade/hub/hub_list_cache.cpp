/*
 * Packs a gateway list into one store record and gets it back. SaveListToCache takes the CRC of
 * the plain bytes, compresses them if that helps and writes the record; LoadListFromCache reads it
 * by type and group, compares list id and version, and leaves inflating and the CRC check to
 * UnpackListBlob. Every failure on the way back yields an empty array, so a caller needs only one
 * test for "not cached".
 */
#include "trade/hub/hub_list_cache.h"

#include "libs/clientstore/client_store.h"
#include "libs/gateway/ack_commands.h"

#include <zlib.h>

#include <vector>

namespace {
uint32_t Crc32(const QByteArray& bytes)
{
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}
}  // namespace

bool SaveListToCache(CClientStore& store, const ListCacheKey& key, const QByteArray& buffer)
{
    // An empty list is refused because an empty result means failure when loading, and an
    // oversized one because loading would reject it.
    if (buffer.isEmpty() || buffer.size() > static_cast<qsizetype>(gateway_detail::kListBufferLimit))
        return false;
    // A compressBound buffer always fits; a list that does not shrink is kept raw.
    uLongf packedSize = compressBound(static_cast<uLong>(buffer.size()));
    std::vector<unsigned char> packed(packedSize);
    const bool compressed = compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(buffer.constData()),
                                     static_cast<uLong>(buffer.size())) == Z_OK &&
                            packedSize < static_cast<uLongf>(buffer.size());
    tagTradeInfoDB r;
    r.listType = key.type;
    r.crc = Crc32(buffer);
    r.compressed = compressed ? 1 : 0;
    // The record only borrows this memory, from packed or from the caller's buffer, and both
    // outlive the save call below.
    r.data = compressed ? packed.data() : reinterpret_cast<unsigned char*>(const_cast<char*>(buffer.constData()));
    r.size = compressed ? static_cast<int32_t>(packedSize) : static_cast<int32_t>(buffer.size());
    r.listId = key.listId;
    r.version = key.version;
    r.groupId = key.groupId;
    return store.SaveTradeInfoBlobInfo1(r) != 0;
}

QByteArray LoadListFromCache(CClientStore& store, const ListCacheKey& key)
{
    tagTradeInfoDB r;
    r.listType = key.type;
    r.groupId = key.groupId;
    // This first load serves to learn the size and check the key, before there is a buffer for the
    // bytes.
    if (store.LoadTradeInfoBlobInfo1(r) == 0 || r.listId != key.listId || r.version != key.version || r.size <= 0 ||
        r.size > static_cast<int32_t>(gateway_detail::kListBufferLimit))
        return {};
    std::vector<unsigned char> stored(static_cast<size_t>(r.size));
    const int32_t size = r.size;
    r.data = stored.data();
    // The second load fills the buffer, which was sized from the first answer; a different size
    // now means the record no longer matches it.
    if (store.LoadTradeInfoBlobInfo1(r) == 0 || r.size != size)
        return {};
    return UnpackListBlob(r.compressed, r.crc, stored.data(), size);
}

QByteArray UnpackListBlob(uint16_t compressed, uint32_t crc, const unsigned char* data, int32_t size)
{
    if (!data || size <= 0 || size > static_cast<int32_t>(gateway_detail::kListBufferLimit))
        return {};
    QByteArray list;
    if (compressed == 0) {
        list = QByteArray(reinterpret_cast<const char*>(data), size);
    } else {
        // The plain size is not stored, so the limit is allocated and trimmed afterwards;
        // uncompress fails instead of writing past it.
        list.resize(gateway_detail::kListBufferLimit);
        uLongf length = gateway_detail::kListBufferLimit;
        if (uncompress(reinterpret_cast<Bytef*>(list.data()), &length, data, static_cast<uLong>(size)) != Z_OK)
            return {};
        list.resize(static_cast<qsizetype>(length));
    }
    if (Crc32(list) != crc)
        return {};
    return list;
}
