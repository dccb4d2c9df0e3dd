#pragma once
// The GBK side of the product search: the initial sets a character may stand
// for, the class of a character and the normalising of typed text. All
// Chinese text work here is in GBK (code page 936).

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace pinyin {

inline constexpr int kInitialSetCount = 129;
inline constexpr int kDigitClass = 114;     // + the digit
inline constexpr int kAsteriskClass = 124;
inline constexpr int kSpaceClass = 125;
inline constexpr int kHanziCount = 6763;     // GB2312 levels 1 and 2
inline constexpr uint16_t kFullWidthSpace = 0xA1A1;
inline constexpr uint16_t kFullWidthAsterisk = 0xA3AA;

// The letters of initial set i (main reading first), or "" outside 0..128.
const char* InitialSet(int index);

// Index of a GB2312 Chinese character (level 1 then level 2, row 0xD7 of 89
// characters), -1 outside that range.
int GetHanziIndex(uint16_t gbk);

// Class of a character that is not a Chinese character: letters, digits,
// the asterisk and the space (full-width alike), 0 for other ASCII; -1 for a
// double-byte character outside those.
int NonHanziClass(uint16_t gbk);

// Class of any GBK character (single byte below 0x80, else lead << 8 |
// trail): the Chinese characters by the generated table; -1 for none.
int CharClass(uint16_t gbk);

// The main pinyin initials of a text in upper case; letters and digits pass
// through, characters without a class, the full-width space and asterisk
// are left out.
QString GetPinyinInitials(const QString& text);
void ToPinyinInitials(const QString& text, QString& out);

enum class SearchTextKind { Invalid = 0, Digits = 1, Letters = 2, Chinese = 3 };

// Copies the usable part of typed GBK text: letters in lower case, the text
// ends at ASCII punctuation other than '*', a lead byte outside the Chinese
// rows makes the text invalid. spaceFlag is cleared when a space is typed.
SearchTextKind NormaliseSearchText(std::string_view gbk, std::string& out, bool& spaceFlag);

}  // namespace pinyin
