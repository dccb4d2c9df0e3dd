#pragma once
// The hot-key table of the configuration (CConfig::m_hotKeys): function
// number -> shown name and key text ("CTRL+Q", "F5", "3+ENTER"), stored per
// user as store blob 101 (124 bytes a record).

#include "app/config/config.h"
#include "app/config_blobs/config_blobs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

using HotKeyList = std::vector<HotKeyItem>;
constexpr int kHotKeyRecordBytes = 124;

QString HotKeyName(const HotKeyItem& item);
QString HotKeyText(const HotKeyItem& item);
void SetHotKeyName(HotKeyItem& item, const QString& text);  // cut to 19 characters
void SetHotKeyText(HotKeyItem& item, const QString& text);  // cut to 39 characters

// UI texts by id: module texts and text-library texts.
struct HotKeyTexts {
    std::function<QString(int)> langString;
    std::function<QString(int)> textRes;
};

// Rebuilds the table from blob 101 (null or no whole record: the default
// table), then completes it with 54, 55, 56 and 57.
void LoadHotKeys(HotKeyList& table, const Bytes* blob);
Bytes EncodeHotKeys(const HotKeyList& table);
HotKeyList DecodeHotKeys(const Bytes& blob);  // whole records only

void AddHotKeyIfMissing(HotKeyList& table, int32_t function, const QString& keyText);
// Gives every entry the name of its function number (empty outside 1..58).
void LoadHotKeyNames(HotKeyList& table, const HotKeyTexts& texts);
QString HotKeyFunctionName(int32_t function, const HotKeyTexts& texts);

// Function number of the first entry whose key text or name equals text
// after both are upper-cased; 0 for "" or no match.
int FindHotKey(const HotKeyList& table, const QString& text);
// Entries typed as characters then "+ENTER" whose characters contain typed;
// never the modifier keys CTRL, ALT or SHIFT alone. Pointers into the table.
void FindEnterHotKeys(HotKeyList& table, std::vector<HotKeyItem*>& out, const QString& typed);
void GetHotKeyList(HotKeyList& table, std::vector<HotKeyItem*>& out);
