/*
 * Checks how typed hot-key text is accepted, refused and brought to its stored form, and that this
 * form is the name the key dispatch gives to the same press. Two tests run fixed samples through
 * NormalizeHotKeyText; the third builds modifier and key pairs and compares the result with
 * FormatHotKeyName. The tests share no state.
 */
#include "app/gui/keyboard_dispatch.h"
#include "dialogs/settings/hot_key_text.h"

#include <gtest/gtest.h>

namespace hot_key_text_test {

TEST(HotKeyText, AcceptsAndNormalises)
{
    const std::pair<const char*, const char*> cases[] = {
        {" ctrl + q ", "CTRL+Q"}, {"shift+f8", "SHIFT+F8"}, {"7+enter", "7+ENTER"}, {"F10", "F10"},
        {"esc", "ESC"},           {"", ""},                 {"   ", ""},          {"alt+f12", "ALT+F12"},
        {"Ctrl+0", "CTRL+0"},     {"z + Enter", "Z+ENTER"}, {"f9", "F9"},
    };
    for (const auto& [typed, stored] : cases) {
        // Filled beforehand, so that the two blank samples pass only if the call really empties
        // it.
        QString out = QStringLiteral("old");
        EXPECT_TRUE(NormalizeHotKeyText(QString::fromUtf8(typed), out)) << typed;
        EXPECT_EQ(out, QString::fromUtf8(stored)) << typed;
    }
}

TEST(HotKeyText, Refuses)
{
    for (const char* typed : {"CTRL+ENTER", "CTRL+ALT+1", "Q", "F13", "F0", "AB+ENTER", "ESC+1", "CTRL+", "CTRL + F 1",
                              "+Q", "ENTER", "F1+ENTER", "CTRL+F13", "CTRL+F01", "WIN+Q", "CTRL+ä", "7+ENTE", "HOME"}) {
        // A refusal must leave the caller's text as it was.
        QString out = QStringLiteral("old");
        EXPECT_FALSE(NormalizeHotKeyText(QString::fromUtf8(typed), out)) << typed;
        EXPECT_EQ(out, QStringLiteral("old")) << typed;
    }
}

// A stored key must equal what the dispatch builds for the same press, or
// it is never found.
TEST(HotKeyText, MatchesTheDispatchNames)
{
    struct Mod {
        const char* name;
        KeyState state;
    };
    const Mod mods[] = {{"", {}}, {"CTRL+", {true, false, false}}, {"SHIFT+", {false, true, false}},
                        {"ALT+", {false, false, true}}};
    std::vector<std::pair<QString, int>> keys;
    // The key codes of digits and capital letters equal their characters, so the code itself gives
    // the text to type.
    for (int vk = vk::Key0; vk <= vk::Key9; ++vk)
        keys.push_back({QString(QChar(vk)), vk});
    for (int vk = vk::KeyA; vk <= vk::KeyZ; ++vk)
        keys.push_back({QString(QChar(vk)), vk});
    for (int n = 1; n <= 12; ++n)
        keys.push_back({QStringLiteral("f%1").arg(n), vk::F1 + n - 1});
    keys.push_back({QStringLiteral("esc"), vk::Escape});
    int checked = 0;
    for (const Mod& mod : mods)
        for (const auto& [typed, vkCode] : keys) {
            QString out;
            // Of 4 * 49 = 196 pairs, 39 are refused: 36 bare characters and ESC with each
            // modifier. The count below keeps this skip from hiding more.
            if (!NormalizeHotKeyText(QString::fromLatin1(mod.name).toLower() + typed, out))
                continue;
            EXPECT_EQ(out, FormatHotKeyName(vkCode, mod.state)) << qPrintable(typed);
            ++checked;
        }
    EXPECT_EQ(checked, 13 + 3 * 48);  // F1-F12 and ESC alone; each modifier with 36 characters and 12 F-keys
}

}  // namespace hot_key_text_test
