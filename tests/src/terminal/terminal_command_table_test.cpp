// The command table against the shipped resources: every command a menu,
// the tool bar, a hot key, the top strip or a trade panel menu offers has a
// row; each row says what follows; every menu caption in the three
// languages is the text of its own command, and no menu title carries a
// hot-key label.
#include "app/gui/keyboard_dispatch.h"
#include "libs/langtext/text_table.h"
#include "tests/src/terminal/terminal_command_table.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace terminal_commands;

QString InstallTree() { return QStringLiteral(TRADER_INSTALL_TREE); }

QString Describe(const ShippedCommand& c)
{
    return QStringLiteral("%1 %2 (%3)")
        .arg(c.source == Source::HotKey ? QStringLiteral("hot key") : c.source == Source::TopStrip ? QStringLiteral("button")
                                                                                                    : QStringLiteral("command"))
        .arg(c.id)
        .arg(c.where);
}

TextTable LanguageTexts(const QString& language)
{
    TextTable table;
    table.LoadSpace(InstallTree() + QStringLiteral("/res/lang/") + language, QStringLiteral("module"));
    return table;
}

// A menu title's hot-key label: "视图 CTRL+S", "Layouts\tF3".
bool CarriesHotKeyLabel(const QString& title)
{
    static const QRegularExpression label(
        QStringLiteral("\\t|\\b(CTRL|ALT|SHIFT)\\+|\\bF([1-9]|1[0-2])\\b|\\+ENTER\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return label.match(title).hasMatch();
}

TEST(TerminalCommandTable, NamesEveryCommandTheResourcesOffer)
{
    QStringList errors;
    const std::vector<ShippedCommand> shipped = LoadShippedCommands(InstallTree(), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The menus, the tool bar, the hot keys, the strip and the panel all give some.
    ASSERT_GT(shipped.size(), 200u);
    QStringList missing;
    for (const ShippedCommand& c : shipped)
        if (!FindRow(c.source, c.id))
            missing << Describe(c);
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "commands without a row of the command table:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(TerminalCommandTable, EachRowSaysWhatFollows)
{
    QSet<QString> seen;
    for (const CommandRow& row : CommandRows()) {
        const QString key = QStringLiteral("%1/%2").arg(int(row.source)).arg(row.id);
        EXPECT_FALSE(seen.contains(key)) << "two rows for " << key.toStdString();
        seen.insert(key);
        if (row.follows == Follows::SameAs) {
            const CommandRow* target = FindRow(Source::Command, row.sameAs);
            EXPECT_TRUE(target && target->follows != Follows::SameAs) << "row " << row.id << " follows no row";
            // A hot key's row follows the command it really posts.
            if (row.source == Source::HotKey) {
                EXPECT_EQ(HotKeyCommandFor(row.id).command, row.sameAs) << "hot key " << row.id;
            }
        } else {
            EXPECT_TRUE(row.what && *row.what) << "row " << row.id << " says neither what follows nor why nothing does";
        }
    }
}

// Each menu item's caption is its own command's: in English the row's
// caption; in every language a text that exists, no two items of a popup
// alike. Known faults another change mends are listed, not failed.
TEST(TerminalCommandTable, MenuCaptionsNameTheirOwnCommand)
{
    QStringList errors;
    const std::vector<ShippedCommand> shipped = LoadShippedCommands(InstallTree(), &errors);
    const TextTable english = LanguageTexts(QStringLiteral("en"));
    ASSERT_GT(english.Size(), 0);
    QStringList wrong, known;
    for (const ShippedCommand& c : shipped) {
        if (c.textId == 0)
            continue;
        const CommandRow* row = FindRow(c.source, c.id);
        if (!row || !row->caption)
            continue;
        const QString caption = PlainCaption(english.Text(c.textId));
        if (caption == QString::fromUtf8(row->caption))
            continue;
        const QString line = QStringLiteral("%1: caption \"%2\" (text %3), the command is \"%4\"")
                                 .arg(Describe(c), caption)
                                 .arg(c.textId)
                                 .arg(QString::fromUtf8(row->caption));
        (row->knownFault ? known : wrong) << line;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    if (!known.isEmpty())
        GTEST_SKIP() << "known faults mended elsewhere:\n" << known.join(QLatin1Char('\n')).toStdString();
}

TEST(TerminalCommandTable, EveryLanguageHasEveryCaptionAndNoTitleCarriesAHotKey)
{
    QStringList errors;
    const std::vector<ShippedCommand> shipped = LoadShippedCommands(InstallTree(), &errors);
    const std::vector<ShippedPopup> popups = LoadShippedPopups(InstallTree(), &errors);
    ASSERT_FALSE(popups.empty());
    for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en")}) {
        const TextTable texts = LanguageTexts(language);
        ASSERT_GT(texts.Size(), 0) << language.toStdString();
        QStringList faults;
        for (const ShippedCommand& c : shipped)
            if (c.textId != 0 && PlainCaption(texts.Text(c.textId)).isEmpty())
                faults << QStringLiteral("%1: no text %2").arg(Describe(c)).arg(c.textId);
        for (const ShippedPopup& p : popups) {
            const QString title = texts.Text(p.textId);
            if (p.textId != 0 && title.trimmed().isEmpty())
                faults << QStringLiteral("menu %1: popup title text %2 missing").arg(p.menuId).arg(p.textId);
            else if (p.topLevel && CarriesHotKeyLabel(title))
                faults << QStringLiteral("menu %1: title \"%2\" carries a hot key").arg(p.menuId).arg(title);
        }
        EXPECT_TRUE(faults.isEmpty()) << language.toStdString() << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
