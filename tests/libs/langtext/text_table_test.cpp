/*
 * Feeds small made-up tables and menus to the text loader, the menu parser and the text singleton,
 * and checks what comes out. The table tests hand over text directly or write language folders
 * into a temporary directory. Menus take their captions from a table filled beforehand. The
 * singleton's tests point the process-wide language root at such a directory, drop the old
 * instance so that the next one reads from there, and undo both at the end.
 */
#include "libs/langtext/lang_menu.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The folder is made first because QFile creates no missing folders. A failed ASSERT here ends
// only this helper, and the calling test goes on.
void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

TEST(TextTableTest, LinesEscapesCommentsAndDuplicates)
{
    TextTable t;
    // The ids are trimmed but the texts are not, so " 3 " is id 3 and keeps its two leading
    // spaces. The two bad lines are the one without a tab and the one with id x.
    t.AddText("# comment\n\n1\tone\r\n2\ta\\nb\\tc\\\\d\\x\n 3 \t  padded\nbad line\nx\ty\n1\tagain\n4\t\n5\t中文\n", "t.txt");
    // The first entry of an id wins; the later "again" only goes to the duplicates.
    EXPECT_EQ(t.Text(1), "one");
    // An unknown escape such as \x stays as written, backslash included.
    EXPECT_EQ(t.Text(2), "a\nb\tc\\d\\x");
    EXPECT_EQ(t.Text(3), "  padded");
    EXPECT_TRUE(t.Has(4));
    EXPECT_EQ(t.Text(4), "");
    EXPECT_EQ(t.Text(5), QString("中文"));
    EXPECT_EQ(t.Text(999), "");
    EXPECT_EQ(t.BadLines(), 2);
    ASSERT_EQ(t.Duplicates().size(), 1);
    EXPECT_TRUE(t.Duplicates()[0].startsWith("1 (t.txt:"));
}

TEST(TextTableTest, FoldersMergeAndOverridesReplaceKnownIds)
{
    QTemporaryDir dir;
    // The literal is split after the byte order mark because the digit 1 would otherwise be read
    // as part of the \xBF escape.
    Write(dir.filePath("zh_TW/module-a.txt"), "\xEF\xBB\xBF" "1\ta\n");
    Write(dir.filePath("zh_TW/module-b.txt"), "2\tb\n");
    Write(dir.filePath("zh_TW/textres-a.txt"), "1\tlib\n");
    Write(dir.filePath("zh_TW/overrides-a.txt"), "2\tB\n3\tnew\n");
    TextTable t;
    // Two ids count: the override of 2 replaces a text, the one of 3 has nothing to replace and is
    // left out, and the textres file belongs to another space.
    EXPECT_EQ(t.LoadSpace(dir.filePath("zh_TW"), "module"), 2);
    EXPECT_EQ(t.Text(1), "a");
    EXPECT_EQ(t.Text(2), "B");
    EXPECT_FALSE(t.Has(3));
    TextTable none;
    EXPECT_EQ(none.LoadSpace(dir.filePath("missing"), "module"), 0);
}

TEST(LangMenuTest, ParsesNestedMenusAndReportsErrors)
{
    TextTable texts;
    texts.AddText("10\tFile\n11\tOpen\n");
    LangMenuSet set;
    QString error;
    // The first end closes the popup and the second the menu, so item 101 is a sibling of the
    // popup.
    ASSERT_TRUE(set.AddText("# c\nmenu 5\n popup 10\n  item 100 11\n  separator\n end\n item 101 99\nend\nmenu 6\nend\n", texts, &error))
        << error.toStdString();
    const LangMenu* m = set.Find(5);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_EQ(m->items[0].text, "File");
    ASSERT_EQ(m->items[0].children.size(), 2u);
    EXPECT_EQ(m->items[0].children[0].commandId, 100);
    EXPECT_EQ(m->items[0].children[0].text, "Open");
    EXPECT_EQ(m->items[1].text, "");  // text without an entry
    EXPECT_NE(set.Find(6), nullptr);

    // In order: an item without its text id, an item outside a menu, a menu left open, an id that
    // is no number, an unknown word, a menu within a menu, and an end with nothing open.
    for (const char* bad : {"menu 1\nitem 1\nend\n", "item 1 2\n", "menu 1\n", "menu x\nend\n", "menu 1\nfoo\nend\n",
                            "menu 1\nmenu 2\nend\nend\n", "end\n"}) {
        LangMenuSet s;
        error.clear();
        EXPECT_FALSE(s.AddText(bad, texts, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(TextResTest, TextsFollowTheLanguageType)
{
    QTemporaryDir dir;
    Write(dir.filePath("zh_CN/textres-a.txt"), "7\t简\n");
    Write(dir.filePath("zh_TW/textres-a.txt"), "7\t繁\n");
    Write(dir.filePath("en/textres-a.txt"), "7\tEn\n");
    SetLangRootDirForTesting(dir.path());
    CTextRes::DestroyInstance();
    CTextRes* t = CTextRes::GetInstance();
    EXPECT_EQ(t, CTextRes::GetInstance());
    EXPECT_EQ(t->GetLangType(), 0);
    EXPECT_EQ(t->LoadStringW(7, 1), QString("简"));
    t->SetLangType(2);
    EXPECT_EQ(t->LoadStringW(7, 1), "En");
    // Types 0, 1 and 2 are in use here; one outside them leaves the current language as it was.
    t->SetLangType(5);  // ignored
    EXPECT_EQ(t->GetLangType(), 2);
    t->SetLangType(1);
    EXPECT_EQ(t->LoadStringEx(7), QString("繁"));
    EXPECT_EQ(t->LoadStringW(8, 1), "");
    CTextRes::DestroyInstance();
    SetLangRootDirForTesting(QString());
}

namespace {
// A Qt message handler is a plain function and can capture nothing, so the lines are gathered in a
// global.
QStringList g_warnings;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
}  // namespace

TEST(TextResTest, MissingIdShowsSimplifiedTextAndIsLoggedOnce)
{
    // The log remembers ids for the whole process: each run asks a new one.
    static int run = 0;
    const int id = 1000 + ++run;
    QTemporaryDir dir;
    Write(dir.filePath("zh_CN/textres-a.txt"), QString("7\t简\n%1\t只有简体\n").arg(id).toUtf8());
    Write(dir.filePath("zh_TW/textres-a.txt"), "7\t繁\n");
    SetLangRootDirForTesting(dir.path());
    CTextRes::DestroyInstance();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    CTextRes* t = CTextRes::GetInstance();
    t->SetLangType(1);
    EXPECT_EQ(t->LoadStringW(id), QString("只有简体"));
    EXPECT_EQ(t->LoadStringW(id), QString("只有简体"));
    EXPECT_EQ(t->LoadStringW(7), QString("繁"));
    EXPECT_EQ(t->LoadStringW(10), "");  // in no table at all
    // A second load of the same language (a new process's tables) logs nothing new.
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(1);
    EXPECT_EQ(CTextRes::GetInstance()->LoadStringW(id), QString("只有简体"));
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the
    // collector would stay installed.
    qInstallMessageHandler(previous);
    // One line for three lookups of the id over two instances, and none for id 10, which has no
    // simplified text either.
    ASSERT_EQ(g_warnings.size(), 1) << g_warnings.join('\n').toStdString();
    EXPECT_TRUE(g_warnings[0].contains(QString::number(id))) << g_warnings[0].toStdString();
    EXPECT_TRUE(g_warnings[0].contains("zh_TW"));
    CTextRes::DestroyInstance();
    SetLangRootDirForTesting(QString());
}
