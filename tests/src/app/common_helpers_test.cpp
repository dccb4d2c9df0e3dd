/*
 * Checks the small shared helpers: price rounding and comparison, file reading, the application
 * directory, GBK and UTF-8 conversion, and the single login record. Prices are compared after
 * rounding to a number of decimals, and the same price tables run once in the default locale and
 * once in one with a decimal comma. Several tests change state of the whole process (locale,
 * current directory, installation directory, login record) and put it back at their end.
 */
#include "app/common/common_helpers.h"
#include "app/common/login_user.h"

#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

// --- prices ----------------------------------------------------------------

struct CompareCase {
    int digits;
    double a, b;
    // 1 when a is greater, -1 when it is smaller, 0 when both round to the same value: with 2
    // digits 1.004 becomes 1.00 and equals 1.0.
    int expected;
};
const CompareCase kCompareCases[] = {
    {2, 1.004, 1.0, 0},
    {2, 1.02, 1.0, 1},
    {2, 1.0, 1.02, -1},
    {0, 3.0, 3.4, 0},       // both round to 3
    {0, 3.0, 3.6, -1},
    {4, 1.23449, 1.2345, 0},
    {5, 1.10001, 1.1, 1},
    {3, -0.0004, 0.0, 0},
    // Above about 7 significant digits single precision merges these.
    {2, 12345678.91, 12345678.90, 1},
    {2, 99999999.99, 99999999.98, 1},
    {5, 123456.78901, 123456.78900, 1},
    {2, 12345678.904, 12345678.90, 0},
};

// The upper bound comes before the lower one, as in IsPriceBetween. Both bounds belong to the
// range.
struct BetweenCase {
    int digits;
    double price, upper, lower;
    bool expected;
};
const BetweenCase kBetweenCases[] = {
    {2, 1.00, 1.00, 0.99, true},  // equal to the upper bound
    {2, 0.99, 1.00, 0.99, true},
    {2, 1.01, 1.00, 0.99, false},
    {2, 0.98, 1.00, 0.99, false},
    {2, 1.004, 1.00, 0.99, true},  // within the tolerance after rounding
    {2, 12345678.92, 12345678.91, 12345678.90, false},
    {2, 12345678.91, 12345678.91, 12345678.90, true},
};

// Uses EXPECT only, so it runs to its end even when a row fails, and the locale test still gets to
// restore the locale.
void ExpectPriceTables()
{
    for (const auto& c : kCompareCases)
        EXPECT_EQ(ComparePrices(c.digits, c.a, c.b), c.expected) << c.digits << " " << c.a << " " << c.b;
    for (const auto& c : kBetweenCases)
        EXPECT_EQ(IsPriceBetween(c.digits, c.price, c.upper, c.lower), c.expected)
            << c.digits << " " << c.price << " in [" << c.lower << ", " << c.upper << "]";
    EXPECT_FLOAT_EQ(RoundToDigits(4, 1.23449f), 1.2345f);
    EXPECT_FLOAT_EQ(RoundToDigits(0, 2.5001f), 3.0f);
    // Negative values round by magnitude: -1.005001 is -100.5001 hundredths, which becomes -101.
    EXPECT_FLOAT_EQ(RoundToDigits(2, -1.005001f), -1.01f);
}

TEST(CommonHelpersPricesTest, CompareAndBetweenTable)
{
    ExpectPriceTables();
}

TEST(CommonHelpersPricesTest, CommaDecimalLocaleChangesNothing)
{
    // A null name only asks for the current locale. The answer is copied because a later setlocale
    // call may overwrite its buffer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    // Names differ between systems, so the first one installed is used. A decimal comma would
    // upset rounding that goes through printed text.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no comma-decimal locale installed";
    ExpectPriceTables();
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(CommonHelpersPricesTest, NonFiniteValuesPassThrough)
{
    EXPECT_TRUE(std::isnan(RoundToDigits(2, std::nanf(""))));
    // 1e300 is far beyond float and any integer type, yet must still compare as greater.
    EXPECT_EQ(ComparePrices(2, 1e300, 1.0), 1);
    EXPECT_EQ(ComparePrices(-3, 3.0, 3.4), 0);  // negative decimals act as 0
}

// --- files and directories ---------------------------------------------------

TEST(CommonHelpersFilesTest, ReadFileToStringStopsAtZeroByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the text holds a zero byte, at which the call without a length
    // would stop.
    file.write("ab\0cd", 5);
    file.close();
    EXPECT_EQ(ReadFileToString(path), "ab");
    EXPECT_EQ(ReadFileToString(dir.filePath(QStringLiteral("missing"))), "");
    // The key reader: a pipe or a device never blocks nor eats memory.
    const QString fifo = dir.filePath(QStringLiteral("key.pem"));
    // A plain open for reading would wait here until some process opened the pipe for writing, and
    // /dev/zero never ends; both must come back as empty text.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ReadFileToString(fifo), "");
    EXPECT_EQ(ReadFileToString(QStringLiteral("/dev/zero")), "");
}

TEST(CommonHelpersFilesTest, AppDirIsTheInstallationWithSlash)
{
    QTemporaryDir dir;
    platform::SetInstallDirForTesting(dir.path());
    // SetAppDirCurrent changes the current directory of the whole process. It is restored below
    // before the temporary directory is removed.
    const QString saved = QDir::currentPath();

    EXPECT_EQ(GetAppDir(), platform::InstallDir());
    EXPECT_TRUE(GetAppDir().endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetAppDirString(), GetAppDir());
    EXPECT_EQ(SetAppDirCurrent(), QStringLiteral("./"));
    // Canonical paths, because the temporary directory may be reached through a symbolic link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());

    QDir::setCurrent(saved);
    platform::SetInstallDirForTesting(QString());
}

// --- conversions -------------------------------------------------------------

TEST(CommonHelpersTextTest, GbkAndUtf8Conversions)
{
    EXPECT_EQ(StringToCString(""), QString());
    EXPECT_EQ(CStringToString(QString()), "");
    // Each of the two characters takes two bytes in GBK. The blank after \xc4 also ends the
    // escape; without it the letters abc would count as further hex digits.
    EXPECT_EQ(StringToCString("\xd6\xd0\xce\xc4 abc"), QStringLiteral("中文 abc"));
    EXPECT_EQ(CStringToString(QStringLiteral("中文 abc")), "\xd6\xd0\xce\xc4 abc");
    EXPECT_EQ(StringToCString(CStringToString(QStringLiteral("价格，买入"))), QStringLiteral("价格，买入"));
    EXPECT_EQ(Utf8ToWString(nullptr), QString());
    EXPECT_EQ(Utf8ToWString(""), QString());
    EXPECT_EQ(Utf8ToWString("\xe4\xb8\xad\xe6\x96\x87"), QStringLiteral("中文"));
}

// --- current login -----------------------------------------------------------

TEST(CommonHelpersLoginUserTest, OneRecordWithItsDefaults)
{
    CLoginUser* user = GetLoginUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(GetLoginUser(), user);
    EXPECT_EQ(user->notifyWindow, nullptr);
    EXPECT_EQ(user->notifyMessage, 0);
    EXPECT_EQ(user->tradeDelay, 0);
    EXPECT_EQ(user->soundSwitch, 1);
    EXPECT_EQ(user->lastTradeEvent, -1);
    // Set through one pointer and read through a fresh call, since there is only one record; the
    // folder name is the account itself.
    user->account = QStringLiteral("80012345");
    EXPECT_EQ(GetLoginUser()->GetFolderName(), QStringLiteral("80012345"));
    // The record lives on after this test.
    user->account.clear();
}

}  // namespace
