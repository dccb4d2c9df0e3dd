/*
 * Converts the hot-key table between its stored bytes and a list of entries, fills in defaults,
 * names the functions and looks entries up by text. LoadHotKeys comes first and may leave names
 * empty; LoadHotKeyNames then sets them from the UI texts, and FindHotKey matches against those
 * names as well as the key texts. The function number identifies an entry throughout. The two
 * functions that return pointers point into the caller's table, so their results last only until
 * the table changes.
 */
#include "app/hotkeys/hot_key_table.h"

#include "app/config_blobs/blob_bytes.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <iterator>

QString HotKeyName(const HotKeyItem& item) { return platform::Utf16ToQString(item.name, std::size(item.name)); }
QString HotKeyText(const HotKeyItem& item) { return platform::Utf16ToQString(item.key, std::size(item.key)); }
void SetHotKeyName(HotKeyItem& item, const QString& text)
{
    platform::QStringToUtf16Field(text, item.name, std::size(item.name));
}
void SetHotKeyText(HotKeyItem& item, const QString& text)
{
    platform::QStringToUtf16Field(text, item.key, std::size(item.key));
}

namespace {
void Append(HotKeyList& table, int32_t function, const QString& name, const QString& keyText)
{
    HotKeyItem item;
    item.function = function;
    SetHotKeyName(item, name);
    SetHotKeyText(item, keyText);
    table.push_back(item);
}

bool HasFunction(const HotKeyList& table, int32_t function)
{
    return std::any_of(table.begin(), table.end(), [&](const HotKeyItem& item) { return item.function == function; });
}
}  // namespace

// A record is 4 bytes of function number, 40 of name and 80 of key text, 124 in all. DecodeHotKeys
// reads the same fields at offsets 0, 4 and 44, so both must change together.
Bytes EncodeHotKeys(const HotKeyList& items)
{
    Bytes out;
    out.reserve(items.size() * kHotKeyRecordBytes);
    for (const HotKeyItem& item : items) {
        blob::AppendI32(out, item.function);
        blob::AppendUtf16(out, item.name, std::size(item.name));
        blob::AppendUtf16(out, item.key, std::size(item.key));
    }
    return out;
}

HotKeyList DecodeHotKeys(const Bytes& bytes)
{
    HotKeyList items;
    // A trailing part of a record is dropped: 300 bytes give two entries and the last 52 bytes are
    // ignored.
    for (size_t off = 0; off + kHotKeyRecordBytes <= bytes.size(); off += kHotKeyRecordBytes) {
        HotKeyItem item;
        item.function = blob::ReadI32(bytes.data() + off);
        blob::ReadUtf16(bytes.data() + off + 4, item.name, std::size(item.name));
        blob::ReadUtf16(bytes.data() + off + 44, item.key, std::size(item.key));
        // Each text ends within its field, whatever was stored.
        item.name[std::size(item.name) - 1] = 0;
        item.key[std::size(item.key) - 1] = 0;
        items.push_back(item);
    }
    return items;
}

void LoadHotKeys(HotKeyList& table, const Bytes* blob)
{
    table.clear();
    if (blob)
        table = DecodeHotKeys(*blob);
    // A stored table is kept as the user left it: default entries missing from it are not
    // restored, apart from 37 here and 54 to 57 below.
    if (!table.empty()) {
        if (!HasFunction(table, 37))
            Append(table, 37, QStringLiteral("新订单"), QStringLiteral("F4"));
    } else {
        // An empty key text keeps the function in the table with no key assigned. These entries
        // get no name here.
        static const struct {
            int32_t function;
            const char* key;
        } kDefaults[] = {{1, "0+ENTER"}, {50, "CTRL+1"}, {2, "1+ENTER"}, {3, ""},       {4, "2+ENTER"},
                         {5, "3+ENTER"}, {6, "4+ENTER"}, {7, "5+ENTER"}, {8, ""},       {9, ""},
                         {10, "6+ENTER"}, {11, "7+ENTER"}, {12, "8+ENTER"}, {13, "D+ENTER"}, {51, "CTRL+2"},
                         {16, "CTRL+O"}, {17, "ALT+1"},  {18, "ALT+2"},  {19, "ALT+3"},  {20, "ALT+4"},
                         {21, "ALT+5"},  {22, "CTRL+N"}, {23, "CTRL+Q"}, {25, "CTRL+R"}, {27, "CTRL+F"},
                         {28, "CTRL+J"}, {29, "CTRL+X"}, {30, "F5"},     {33, "F7"},     {34, "F8"},
                         {35, "F9"},     {40, "F11"},    {37, "F4"},     {38, "F12"},    {39, "F3"},
                         {45, "F2"},     {53, "ALT+F4"}, {49, "ESC"},    {54, "CTRL+S"}};
        for (const auto& d : kDefaults)
            Append(table, d.function, QString(), QString::fromLatin1(d.key));
    }
    // The defaults already hold 54, so this call matters for stored tables.
    AddHotKeyIfMissing(table, 54, QStringLiteral("CTRL+S"));
    AddHotKeyIfMissing(table, 55, QStringLiteral("HOME"));
    AddHotKeyIfMissing(table, 56, QStringLiteral("END"));
    AddHotKeyIfMissing(table, 57, QStringLiteral("SHIFT+F8"));
}

void AddHotKeyIfMissing(HotKeyList& table, int32_t function, const QString& keyText)
{
    // Presence goes by function number alone, so an entry whose key text was cleared stays without
    // a key.
    if (!HasFunction(table, function))
        Append(table, function, QString(), keyText);
}

QString HotKeyFunctionName(int32_t function, const HotKeyTexts& texts)
{
    // Name text ids by function number 1..58; 0 marks the "+n" names.
    static const int kNameIds[58] = {2020, 2021, 2073,  2022,  2023,  2024,  2025,  2026,  2027,  2028,
                                     2029, 2030, 2031,  2032,  2033,  2034,  7166,  0,     0,     0,
                                     0,    2040, 2041,  2042,  2072,  2043,  2044,  2045,  2046,  2047,
                                     2048, 2049, 2050,  2051,  2052,  2053,  61070, 341,   2056,  342,
                                     2058, 2059, 2060,  2067,  340,   2069,  2070,  2071,  4159,  50101,
                                     50103, 50102, 50119, 50255, 50257, 50258, 50266, 60045};
    // A callback that is not set gives an empty name.
    auto lang = [&](int id) { return texts.langString ? texts.langString(id) : QString(); };
    auto res = [&](int id) { return texts.textRes ? texts.textRes(id) : QString(); };
    if (function < 1 || function > 58)
        return QString();
    // These names are built from a number and a shared text: 19 gives "+2" followed by text 7168.
    if (function >= 18 && function <= 21)
        return QStringLiteral("+%1").arg(function - 17) + res(7168);
    // The range check above keeps the index within 0 to 57; function 22 reads index 21, which is
    // text 2040.
    const int id = kNameIds[function - 1];
    // These two ids belong to the text library; the others looked up here belong to the module
    // texts.
    if (function == 17 || function == 37)
        return res(id);
    return lang(id);
}

void LoadHotKeyNames(HotKeyList& table, const HotKeyTexts& texts)
{
    // Replaces names read from the blob too, so the names shown follow the texts passed in and not
    // those saved earlier.
    for (HotKeyItem& item : table)
        SetHotKeyName(item, HotKeyFunctionName(item.function, texts));
}

int FindHotKey(const HotKeyList& table, const QString& text)
{
    // Without this check an empty text would match the first entry that has no key or no name.
    if (text.isEmpty())
        return 0;
    const QString wanted = text.toUpper();
    // Table order decides when two entries share a key.
    for (const HotKeyItem& item : table)
        if (HotKeyText(item).toUpper() == wanted || HotKeyName(item).toUpper() == wanted)
            return item.function;
    return 0;
}

void FindEnterHotKeys(HotKeyList& table, std::vector<HotKeyItem*>& out, const QString& typed)
{
    out.clear();
    for (HotKeyItem& item : table) {
        const QString key = HotKeyText(item).toUpper();
        const qsizetype p = key.indexOf(QLatin1String("ENTER"));
        // Skips keys without ENTER and ENTER on its own. For "3+ENTER" p is 2, and taking p - 1
        // characters drops the plus sign and leaves "3".
        if (p <= 0)
            continue;
        const QString head = key.left(p - 1);
        if (head == QLatin1String("CTRL") || head == QLatin1String("ALT") || head == QLatin1String("SHIFT"))
            continue;
        // A substring match: "1" finds "1+ENTER" and would also find "12+ENTER", and an empty
        // typed finds each entry that got this far. The key was upper-cased but typed was not, so
        // its letters need to be upper case.
        if (head.contains(typed))
            out.push_back(&item);
    }
}

void GetHotKeyList(HotKeyList& table, std::vector<HotKeyItem*>& out)
{
    out.clear();
    // The pointers go stale once an entry is added to the table or removed from it.
    for (HotKeyItem& item : table)
        out.push_back(&item);
}
