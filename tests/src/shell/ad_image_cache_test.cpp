// The advertisement cache: which table answers, the local file names it
// builds from an outside image address, and an empty table.
#include "platform/app_paths.h"
#include "shell/ad_image_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AdImageCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its own data folder.
        ASSERT_TRUE(m_data.isValid());
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
    }
    QTemporaryDir m_data;
};

TEST_F(AdImageCacheTest, PicksTheTableAndNamesTheFileFromPositionKindAndAllowedExtension)
{
    CAdImageCache cache;
    CAdImageCache::Table a, b;
    // Tables are keyed by position. This picture name has no extension, so the expected file falls
    // back to .png.
    a[100] = {{"https://a/100", "login", "pic"}};
    a[101] = {{"https://a/101", "real", "x/a.gif"}};
    b[101] = {{"https://b/101", "demo", "a.gif"}};
    a[102] = {{"https://a/102", "odd", "x.png/../../f"}};
    a[103] = {{"https://a/103", "upper", "A.JPG"}};
    a[104] = {{"file:///etc/passwd", "file", "p.png"}};
    a[105] = {{"bin/trader", "installed", "p.png"}};
    cache.SetTables(a, b);
    struct Case {
        int position, demo;
        const char *link, *file;
    } cases[] = {
        {101, 1, "https://b/101", "101(demo).gif"},
        {101, 0, "https://a/101", "101.gif"},
        {100, 1, "https://a/100", "100.png"},       // 100 reads table A on demo too
        {102, 0, "https://a/102", "102.png"},       // a path after the dot picks no file outside
        {103, 0, "https://a/103", "103.jpg"},
        {104, 0, "", "104.png"},                    // only web links are handed out
        {105, 0, "", "105.png"},
    };
    for (const Case& c : cases) {
        // The strings are new for each case, so a value left by the previous one cannot satisfy
        // the checks.
        QString text, link, path;
        cache.GetAd(c.position, c.demo, text, link, path);
        SCOPED_TRACE(c.file);
        EXPECT_EQ(link, QString::fromLatin1(c.link));
        EXPECT_EQ(path, CAdImageCache::Folder() + QString::fromLatin1(c.file));
        EXPECT_TRUE(CAdImageCache::IsInFolder(path));
    }
    // This path begins with the folder's own text but leads out of it, so comparing the beginning
    // alone would accept it.
    EXPECT_FALSE(CAdImageCache::IsInFolder(CAdImageCache::Folder() + QStringLiteral("../f.png")));
    EXPECT_FALSE(CAdImageCache::IsInFolder(QString()));
}

TEST_F(AdImageCacheTest, AnEmptyTableLeavesTheCallersValuesAndStillMakesTheFolder)
{
    CAdImageCache cache;
    // Two kinds of empty are covered: the first table has no position 101 at all, and the second
    // has it with an empty list.
    cache.SetTables({}, {{101, {}}});
    // Setting the tables does not create the folder. It appears only through the GetAd calls, even
    // though they find nothing.
    EXPECT_FALSE(QFileInfo::exists(CAdImageCache::Folder()));
    for (int demo : {0, 1}) {
        QString text = QStringLiteral("t"), link = QStringLiteral("l"), path = QStringLiteral("p");
        cache.GetAd(101, demo, text, link, path);
        // Joining the three strings checks in one comparison that none of them was touched.
        EXPECT_EQ(text + link + path, QStringLiteral("tlp"));
    }
    EXPECT_TRUE(QFileInfo(CAdImageCache::Folder()).isDir());
}

}  // namespace
