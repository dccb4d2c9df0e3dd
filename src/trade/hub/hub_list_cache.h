#pragma once
// The cache of the group symbol and trading-time lists in the local store:
// the gateway's list buffer, zlib-compressed, with its CRC-32, list id and
// version, per list type and group. Blobs read back are untrusted.
#include <QByteArray>

#include <cstdint>

class CClientStore;

enum ListCacheType : uint32_t { kCachedSymbolList = 0, kCachedTradeTimeList = 1 };

struct ListCacheKey {
    uint32_t type = kCachedSymbolList;
    uint32_t groupId = 0;
    uint16_t listId = 0;
    uint64_t version = 0;
};

// Stores `buffer` (compressed when that makes it fit, raw otherwise).
bool SaveListToCache(CClientStore& store, const ListCacheKey& key, const QByteArray& buffer);

// The list bytes of one stored blob: inflated (flag 1, at most the list
// limit) or taken raw (flag 0), then checked against the CRC; empty on any
// failure.
QByteArray UnpackListBlob(uint16_t compressed, uint32_t crc, const unsigned char* data, int32_t size);

// The list bytes saved under the key's type and group when their id and
// version match, their size is within the list limit and their CRC holds;
// empty otherwise.
QByteArray LoadListFromCache(CClientStore& store, const ListCacheKey& key);
