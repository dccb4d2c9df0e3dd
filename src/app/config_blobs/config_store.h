#pragma once
// What the configuration needs of the per-account local store. The store
// library sits later in the building order, so it registers itself here
// (SetConfigStore) when its singleton is created; until then every load
// answers "missing" and the configuration keeps its defaults.

#include <QString>

#include <cstdint>
#include <vector>

struct _LayoutInfo {
    QString name;
    int32_t first = 0;   // a layout's ordinal, a colour scheme's skin or id
    int32_t second = 0;  // "current" flag of a layout, a scheme's flag
};

// Blob types of the local store.
enum E_DB_CONFIG_TYPE : int32_t {
    DB_CONFIG_LAYOUT = 1,
    DB_CONFIG_COLOR_SCHEME = 2,
    DB_CONFIG_FONTS = 3,
    DB_CONFIG_OPTIONS = 4,
    DB_CONFIG_INDICATOR_NAMES = 5,
    DB_CONFIG_FULLSCREEN = 6,
    DB_CONFIG_FAVOURITES = 100,
    DB_CONFIG_HOTKEYS = 101,
    DB_CONFIG_VERSION = 105,
    DB_CONFIG_PERIOD_ORDER = 106,
    DB_CONFIG_CATALOGUE_FIRST = 108,
    DB_CONFIG_CATALOGUE_LAST = 113,
};

// The settings version this code writes; stored versions below it are wiped.
constexpr int32_t kCurrentSettingsVersion = 9;

// Loads follow the callers' two-call protocol: with data == nullptr the call
// answers non-zero when the blob exists and sets size to its length; with a
// buffer of at least that size it copies the blob and sets size. A smaller
// buffer gets the blob's first `size` bytes (size unchanged): the full-screen
// flag is read in one call that way. All results: non-zero on success.
class IConfigStore {
public:
    virtual ~IConfigStore() = default;

    virtual int LoadUserConfigParamBlobInfo(int type, unsigned char* data, int& size) = 0;
    virtual int LoadDefaultConfigParamBlobInfo(int type, unsigned char* data, int& size) = 0;
    virtual int SavUserConfigParamBlobInfo(int type, const unsigned char* data, int size) = 0;

    virtual int LoadUserAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list) = 0;
    virtual int LoadDefaultAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list) = 0;
    virtual int LoadUserLayoutBlobInfo(int type, const QString& name, unsigned char* data, int& size) = 0;
    virtual int LoadDefaultLayoutBlobInfo(int type, const QString& name, unsigned char* data, int& size) = 0;
    virtual int SavUserLayoutBlobInfo(int type, const QString& name, int first, int second,
                                      const unsigned char* data, int size) = 0;
};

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
