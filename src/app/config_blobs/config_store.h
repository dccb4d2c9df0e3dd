#pragma once
// The configuration's handle on the per-account local store: the store
// registered at start-up (src/main.cpp sets it when the store is created;
// until then every load answers "missing" and the configuration keeps its
// defaults) and two-call reads into byte arrays.

#include "libs/clientstore/config_store_interface.h"

#include <QString>

#include <vector>

// The registered store, or nullptr.
IConfigStore* GetConfigStore();
void SetConfigStore(IConfigStore* store);

// Two-call reads into a byte array. Missing blob, failed read: nullopt-like
// false with out cleared.
bool ReadUserBlob(IConfigStore& store, int type, std::vector<unsigned char>& out);
bool ReadDefaultBlob(IConfigStore& store, int type, std::vector<unsigned char>& out);
bool ReadUserLayoutBlob(IConfigStore& store, int type, const QString& name, std::vector<unsigned char>& out);
bool ReadDefaultLayoutBlob(IConfigStore& store, int type, const QString& name, std::vector<unsigned char>& out);
// The user's blob of type becomes bytes; non-zero on success.
int WriteUserBlob(IConfigStore& store, int type, const std::vector<unsigned char>& bytes);
