/*
 * Saved bytes live in one public map keyed by type, so a test can seed or inspect them without
 * going through the interface. A reader calls the load twice: with a null buffer to learn the
 * size, then with a buffer of at least that size.
 */
#pragma once
// The local store's user blobs kept in memory, for tests that look at what
// was saved; named layouts and the shipped defaults are absent.
#include "libs/clientstore/config_store_interface.h"

#include <algorithm>
#include <map>
#include <vector>

class MemoryConfigBlobStore : public IConfigStore {
public:
    std::map<int, std::vector<unsigned char>> blobs;
    int writes = 0;

    int LoadUserConfigParamBlobInfo(int type, unsigned char* data, int& size) override
    {
        const auto it = blobs.find(type);
        // An unsaved type gives 0 and leaves size alone; a saved empty blob gives 1 with size 0.
        if (it == blobs.end())
            return 0;
        if (!data) {
            size = static_cast<int>(it->second.size());
            return 1;
        }
        // For a 10-byte blob, size 8 fails with nothing copied, while 16 succeeds and comes back
        // as 10.
        if (size < static_cast<int>(it->second.size()))
            return 0;
        std::copy(it->second.begin(), it->second.end(), data);
        size = static_cast<int>(it->second.size());
        return 1;
    }
    int LoadDefaultConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int SavUserConfigParamBlobInfo(int type, const unsigned char* data, int size) override
    {
        ++writes;
        // Replaces the whole blob, so a shorter save keeps no old tail.
        blobs[type].assign(data, data + size);
        return 1;
    }
    int LoadUserAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadDefaultAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadUserLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    int LoadDefaultLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    int SavUserLayoutBlobInfo(int, const QString&, int, int, const unsigned char*, int) override { return 0; }
};
