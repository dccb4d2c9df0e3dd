// Every text id the code asks for has a text in all three languages of the
// installation tree (zh_TW as generated at build time).
#include "libs/langtext/text_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {
// Finds calls whose only argument is a decimal literal: for LoadTextRes, "LoadTextRes( 301 )"
// yields 301. Ids passed through variables or beside other arguments are not seen, while a match
// inside a comment counts too.
std::set<int> IdsUsedBySources(const char* function)
{
    std::set<int> ids;
    const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(\\s*(\\d+)\\s*\\)").arg(QString::fromLatin1(function)));
    for (const char* root : {"src", "libs"}) {
        QDirIterator it(QStringLiteral(TRADER_SOURCE_DIR "/") + root, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file that cannot be opened adds no ids and does not fail the test.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();)
                ids.insert(m.next().captured(1).toInt());
        }
    }
    return ids;
}

void ExpectTexts(const char* function, const char* space)
{
    // The sources are scanned once, as the ids do not depend on the language. If no call matches,
    // only the load and duplicate checks remain.
    const std::set<int> ids = IdsUsedBySources(function);
    for (int lang = 0; lang < 3; ++lang) {
        TextTable table;
        const QString dir = QStringLiteral(TRADER_INSTALL_TREE "/res/lang/") + LangFolderName(lang);
        // A failure here leaves the helper, so the remaining languages go unchecked.
        ASSERT_GT(table.LoadSpace(dir, QString::fromLatin1(space)), 0) << dir.toStdString();
        EXPECT_TRUE(table.Duplicates().isEmpty()) << table.Duplicates().join(", ").toStdString();
        for (int id : ids)
            EXPECT_TRUE(table.Has(id)) << function << "(" << id << ") has no text in " << LangFolderName(lang).toStdString();
    }
}
}  // namespace

TEST(TextIdsTest, ModuleTextsExistInAllLanguages) { ExpectTexts("LoadLangString", "module"); }
TEST(TextIdsTest, LibraryTextsExistInAllLanguages) { ExpectTexts("LoadTextRes", "textres"); }
