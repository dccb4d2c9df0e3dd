/*
 * Maps GBK codes to class numbers, which are positions in kInitialSets, and cleans typed text for
 * the search. GetHanziIndex turns a Chinese character into a dense index for a class table, while
 * NonHanziClass gives letters, digits, the asterisk and the space their class directly.
 * kLetterClass and the class constants in the header depend on the order of kInitialSets, so
 * inserting or moving an entry means changing them too. NormaliseSearchText uses none of these
 * tables, and the functions share no mutable state.
 */
#include "data/pinyin_initials.h"

#include <algorithm>
#include <array>

namespace pinyin {

namespace {

// Letters first (as a character's readings combine them), then the digits,
// the asterisk, the space and the letters no reading starts with.
constexpr std::array<const char*, kInitialSetCount> kInitialSets = {
    "a", "ae", "ahk", "ah", "an", "as", "ay", "b", "bf", "bg", "bh", "bm", "bp", "bs", "c", "cd", "cds",
    "cj", "cq", "cs", "ct", "cx", "cz", "d", "dh", "ds", "dt", "dy", "dz", "e", "en", "eo", "ew", "ey",
    "f", "fp", "g", "gh", "ghx", "gjq", "gj", "gk", "gkl", "gl", "gq", "gw", "gx", "gyz", "gy", "gz", "h",
    "hk", "hm", "hs", "hw", "hx", "hy", "j", "jk", "jl", "jn", "jq", "jx", "jy", "jz", "k", "kq", "kw",
    "l", "lm", "ls", "lt", "lx", "ly", "m", "mn", "ms", "mw", "n", "nr", "ns", "ny", "nz", "o", "oq", "p",
    "q", "qs", "qt", "qx", "qy", "qz", "r", "rs", "ry", "s", "st", "sx", "sy", "sz", "t", "tx", "ty", "tz",
    "w", "wx", "wy", "wz", "x", "xy", "xz", "y", "yz", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8",
    "9", "*", " ", "i", "u", "v",
};

// Class of each lower-case letter alone.
constexpr std::array<int, 26> kLetterClass = {0,  7,  14, 23, 29,  34, 36, 50, 126, 57,  65, 68,  74,
                                              78, 83, 85, 86, 92,  95, 100, 127, 128, 104, 108, 111, 113};

}  // namespace

const char* InitialSet(int index)
{
    // Any index outside the table, including the -1 that stands for no class, gives "", so the
    // result can be read without a null check.
    return index >= 0 && index < kInitialSetCount ? kInitialSets[static_cast<size_t>(index)] : "";
}

int GetHanziIndex(uint16_t gbk)
{
    const int lead = gbk >> 8;
    const int trail = gbk & 0xFF;
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE || (lead == 0xD7 && trail >= 0xFA))
        return -1;
    // Each row holds 94 characters, but row 0xD7 stops at 0xD7F9, so later rows move down by 5 to
    // close the gap: 0xD7F9 gives 3754 and 0xD8A1 gives 3760 - 5 = 3755. The last code, 0xF7FE,
    // gives 6762, which is kHanziCount - 1.
    int index = (lead - 0xB0) * 94 + (trail - 0xA1);
    if (gbk > 0xD7FE)
        index -= 5;
    return index;
}

int NonHanziClass(uint16_t gbk)
{
    // Full-width forms are folded to ASCII first so that both widths share a class: 0xA3C2 becomes
    // 'B', which is class 7.
    uint16_t c = gbk;
    if (c >= 0xA3C1 && c <= 0xA3DA)
        c = static_cast<uint16_t>('A' + (c - 0xA3C1));
    else if (c >= 0xA3E1 && c <= 0xA3FA)
        c = static_cast<uint16_t>('a' + (c - 0xA3E1));
    else if (c >= 0xA3B0 && c <= 0xA3B9)
        c = static_cast<uint16_t>('0' + (c - 0xA3B0));
    else if (c == kFullWidthAsterisk)
        c = '*';
    else if (c == kFullWidthSpace)
        c = ' ';
    if (c >= 0x80)
        return -1;
    if (c >= 'A' && c <= 'Z')
        return kLetterClass[static_cast<size_t>(c - 'A')];
    if (c >= 'a' && c <= 'z')
        return kLetterClass[static_cast<size_t>(c - 'a')];
    if (c >= '0' && c <= '9')
        return kDigitClass + (c - '0');
    if (c == '*')
        return kAsteriskClass;
    if (c == ' ')
        return kSpaceClass;
    return 0;
}

SearchTextKind NormaliseSearchText(std::string_view gbk, std::string& out, bool& spaceFlag)
{
    out.clear();
    spaceFlag = true;
    // The kind only rises as characters are read, so one Chinese character outranks any letters
    // and digits around it. It stays 0, which is Invalid, when nothing usable is found.
    int kind = 0;
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x80) {
            // A lone lead byte at the end has no pair: it ends the text.
            if (i + 1 >= gbk.size())
                break;
            const auto trail = static_cast<unsigned char>(gbk[i + 1]);
            const uint16_t pair = static_cast<uint16_t>(c << 8 | trail);
            if (pair == kFullWidthSpace)
                spaceFlag = false;
            else if (pair != kFullWidthAsterisk && (c < 0xB0 || c >= 0xF8)) {
                // Text gathered so far is dropped too, so an Invalid result comes with an empty
                // out.
                out.clear();
                return SearchTextKind::Invalid;
            }
            out.push_back(static_cast<char>(c));
            out.push_back(static_cast<char>(trail));
            ++i;
            kind = std::max(kind, 3);
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == ' ') {
            if (c == ' ')
                spaceFlag = false;
            out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            kind = std::max(kind, 2);
        } else if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                   (c >= 0x7B && c <= 0x7E)) {
            // What was read before the punctuation still counts: "12-3" gives "12" and Digits.
            break;
        } else {
            out.push_back(static_cast<char>(c));
            kind = std::max(kind, 1);
        }
    }
    return static_cast<SearchTextKind>(kind);
}

}  // namespace pinyin
