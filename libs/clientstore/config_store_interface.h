#pragma once
// The interface the local store serves: typed blobs and named layout blobs
// of one account, plus the shipped defaults. The store library defines it;
// its callers reach the store only through it, registered at start-up.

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
    // Writes the names, ordinals and current flags of the list back; removes
    // one stored layout. Stores without named layouts keep the failing default.
    virtual int SaveUserAllLayoutBlobInfo(int type, const std::vector<_LayoutInfo>* list)
    {
        (void)type;
        (void)list;
        return 0;
    }
    virtual int DelUserLayoutBlobInfo(int type, const QString& name)
    {
        (void)type;
        (void)name;
        return 0;
    }
};
