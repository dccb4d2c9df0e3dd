// Clocks, colours, locks, numbers and text conversions.
#include "platform/clock.h"
#include "platform/colorref.h"
#include "platform/locale_numbers.h"
#include "platform/sync_lock.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace platform;

TEST(PlatformClock, TicksWrapAndTimesAreCurrent)
{
    // Unsigned subtraction carries across the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32, 16
    // ticks up to zero and 16 after it.
    EXPECT_EQ(TickElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
    const uint32_t t0 = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint32_t elapsed = TickElapsed(t0, TickCount());
    EXPECT_GE(elapsed, 20u);
    // The loose upper bound leaves room for a busy machine, yet a count in microseconds would
    // overshoot it.
    EXPECT_LT(elapsed, 5000u);

    const QDateTime before = QDateTime::currentDateTime();
    const LocalTime now = LocalTimeNow();
    const QDateTime got(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute, now.second, now.millisecond));
    EXPECT_LE(std::llabs(before.msecsTo(got)), 2000);
    // Qt numbers the days from Monday as 1 to Sunday as 7, so the remainder turns 7 into 0 and
    // leaves the others as they are.
    EXPECT_EQ(now.dayOfWeek, got.date().dayOfWeek() % 7);  // Sunday is 0

    EXPECT_EQ(CurrentProcessId(), static_cast<uint32_t>(getpid()));
    uint32_t other = 0;
    // The join comes before the read of other, so a plain variable is enough to carry the id out
    // of the thread.
    std::thread([&] { other = CurrentThreadId(); }).join();
    EXPECT_NE(other, CurrentThreadId());
    // Linux gives a process's main thread the same id as the process.
    EXPECT_EQ(CurrentThreadId(), CurrentProcessId());  // the test runs on the main thread
}

TEST(PlatformColor, ComponentsAndStoredLayout)
{
    // Red sits in the lowest byte and blue in the third, the reverse of Qt's QRgb.
    static_assert(RGB(0x12, 0x34, 0x56) == 0x00563412u);
    // Only the low byte of a part counts: 257 becomes 0x01 and -1 becomes 0xFF, with no spill into
    // the neighbouring parts.
    static_assert(RGB(256 + 1, -1, 0) == 0x0000FF01u);
    constexpr COLORREF unset = 0xFFFFFFFFu;  // stored -1 stays -1; the parts still read as white
    EXPECT_EQ(GetRValue(unset), 255);
    EXPECT_EQ(GetBValue(0x00563412u), 0x56);
}

TEST(PlatformLock, RecursiveAndScoped)
{
    CMyCriticalSection cs;
    int counter = 0;
    {
        // This block must end before the threads below start: outer still holds the section after
        // inner lets go, and the workers would block for as long as it did.
        CMySingleLock outer(&cs);
        EXPECT_TRUE(outer.IsLocked());
        CMySingleLock inner(&cs);  // same thread takes it again
        EXPECT_TRUE(inner.IsLocked());
        inner.Unlock();
        EXPECT_FALSE(inner.IsLocked());
    }
    // With false the guard is built without taking the section.
    CMySingleLock deferred(&cs, false);
    EXPECT_FALSE(deferred.IsLocked());
    CMySingleLock none(nullptr);
    EXPECT_FALSE(none.IsLocked());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // The guard is all that protects the plain int. An increment lost between two
                // threads would leave the total below 4 * 10000.
                CMySingleLock guard(&cs);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

namespace {
// A comma-decimal locale for the process, built on the fly when the machine
// has none installed. Empty when neither works.
std::string CommaLocale(QTemporaryDir& dir)
{
    // A successful call also switches the whole process to that locale, so the caller has to set
    // it back.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name))
            return name;
    const QString out = dir.filePath("de_DE.UTF-8");
    // A negative result means localedef did not start or crashed. A positive exit code is let
    // through, since the tool may report warnings and still write the locale; the directory
    // decides.
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", out}) < 0 || !QDir(out).exists())
        return {};
    // The C library looks for locales under LOCPATH, so it has to be set before setlocale is tried
    // again.
    setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : "";
}
}  // namespace

TEST(PlatformNumbers, FormatAndParseIgnoreTheProcessLocale)
{
    QTemporaryDir dir;
    const std::string locale = CommaLocale(dir);
    if (locale.empty())
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Proves that the comma locale is in force; without it the checks below would pass whether or
    // not the functions ignore the locale.
    ASSERT_STREQ(probe, "1,5");  // the trap this layer avoids

    EXPECT_EQ(FormatFixed(1234.5678, 2), "1234.57");
    EXPECT_EQ(FormatC("%.3f|%d|%s", 0.5, -3, "x"), "0.500|-3|x");
    EXPECT_EQ(ParseDouble("1.25"), 1.25);
    EXPECT_EQ(ParseDouble("1,25"), std::nullopt);
    EXPECT_EQ(LeadingDouble("2.5kg"), 2.5);
    // The locale and the environment belong to the process, so both are put back for the tests
    // that run later.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

TEST(PlatformNumbers, FormattingTable)
{
    EXPECT_EQ(FormatFixed(1.23449, 4), "1.2345");
    EXPECT_EQ(FormatFixed(-0.5, 0), "-0");  // as printf
    EXPECT_EQ(FormatFixed(2.5, 0), "2");    // exact ties round to even, as printf
    // A negative number of decimals counts as zero.
    EXPECT_EQ(FormatFixed(3.0, -1), "3");
    // 1e300 has 301 digits before the point; the point and two decimals make 304.
    EXPECT_EQ(FormatFixed(1e300, 2).size(), 304u);
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    EXPECT_EQ(FormatShortest(1850.25), "1850.25");
    EXPECT_EQ(FormatShortest(1e21), "1e+21");
    EXPECT_EQ(FormatC("%s", std::string(1000, 'a').c_str()).size(), 1000u);  // past the small buffer
}

TEST(PlatformNumbers, ParsingTable)
{
    struct D {
        const char* text;
        // Holds nothing where the strict parser must refuse the text. It accepts outer spaces but
        // needs the rest to be one number, while the lenient one stops at the first character that
        // does not fit.
        std::optional<double> strict;
        double lenient;
    };
    // 1e400 is too large for a double: the strict parser refuses it and the lenient one returns
    // infinity. Text with no leading number reads as 0.
    const D doubles[] = {
        {" 1.5 ", 1.5, 1.5},    {"+2", 2.0, 2.0},       {"-0.25", -0.25, -0.25}, {"1.5x", std::nullopt, 1.5},
        {"", std::nullopt, 0},  {"abc", std::nullopt, 0}, {"1e400", std::nullopt, HUGE_VAL},
        {"nan", std::nullopt, std::nan("")}, {"+-1", std::nullopt, 0},   {".5", 0.5, 0.5},
    };
    for (const D& d : doubles) {
        EXPECT_EQ(ParseDouble(d.text), d.strict) << d.text;
        const double lenient = LeadingDouble(std::string_view(d.text));
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(d.lenient))
            EXPECT_TRUE(std::isnan(lenient)) << d.text;
        else
            EXPECT_EQ(lenient, d.lenient) << d.text;
    }

    struct I {
        const char* text;
        std::optional<long long> strict;
        int lenient;
        int64_t lenient64;
    };
    // Out-of-range text is refused by the strict parser and held at the nearest limit by the
    // lenient ones. -99999999999 fits 64 bits but not 32, so only LeadingInt stops at INT_MIN.
    const I ints[] = {
        {"42", 42, 42, 42},
        {" -17 ", -17, -17, -17},
        {"+8", 8, 8, 8},
        {"12abc", std::nullopt, 12, 12},
        {"abc", std::nullopt, 0, 0},
        {"", std::nullopt, 0, 0},
        {"9223372036854775807", 9223372036854775807LL, INT_MAX, INT64_MAX},
        {"9223372036854775808", std::nullopt, INT_MAX, INT64_MAX},
        {"-9223372036854775808", INT64_MIN, INT_MIN, INT64_MIN},
        {"-99999999999999999999", std::nullopt, INT_MIN, INT64_MIN},
        {"-99999999999", -99999999999LL, INT_MIN, -99999999999LL},
        {"1.9", std::nullopt, 1, 1},
    };
    for (const I& i : ints) {
        EXPECT_EQ(ParseInt64(i.text), i.strict) << i.text;
        EXPECT_EQ(LeadingInt(std::string_view(i.text)), i.lenient) << i.text;
        EXPECT_EQ(LeadingInt64(i.text), i.lenient64) << i.text;
    }
}

TEST(PlatformTextCodec, GbkBothWays)
{
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \xC4 escape.
    const std::string gbk = "\xD6\xD0\xCE\xC4" "abc";  // 中文abc
    EXPECT_EQ(GbkToQString(gbk), QString::fromUtf8("中文abc"));
    EXPECT_EQ(QStringToGbk(QString::fromUtf8("中文abc")), gbk);
    // The explicit length of 5 keeps the bytes after the NUL in the string, so the converter
    // itself has to stop there.
    EXPECT_EQ(GbkToQString(std::string("\xD6\xD0\0\xCE\xC4", 5)), QString::fromUtf8("中"));  // stops at NUL
    EXPECT_EQ(GbkToQString(""), QString());
    EXPECT_EQ(QStringToGbk(QString()), "");

    // Invalid and cut sequences become U+FFFD; nothing is read past the end.
    EXPECT_EQ(GbkToQString("a\xFF" "b"), QString::fromUtf8("a\uFFFDb"));
    // 0xD6 starts a two-byte character whose second byte is not there.
    EXPECT_EQ(GbkToQString("a\xD6"), QString::fromUtf8("a\uFFFD"));
    // Characters GBK lacks become '?', a surrogate pair as one.
    EXPECT_EQ(QStringToGbk(QString::fromUtf8("a😀b\u0E01")), "a?b?");
    // A high surrogate without its low half is replaced alone, and the x after it survives.
    EXPECT_EQ(QStringToGbk(QString(QChar(0xD800)) + "x"), "?x");

    // Each thread has its own converter.
    std::vector<std::thread> threads;
    // Workers only count failures here, and the main thread checks the total after joining them.
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (GbkToQString(QStringToGbk(QString::fromUtf8("黄金白银"))) != QString::fromUtf8("黄金白银"))
                    ++bad;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(bad, 0);
}

TEST(PlatformTextCodec, Utf16Fields)
{
    char16_t field[5];
    // The filler shows up in the comparisons if any unit of the field is left unwritten.
    std::fill(std::begin(field), std::end(field), u'#');
    QStringToUtf16Field("ab", field, 5);
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"ab\0\0\0", 5));
    // Four units of text fit, because the last of the five is kept for the terminator.
    QStringToUtf16Field("abcdefg", field, 5);
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"abcd\0", 5));
    QStringToUtf16Field(QString::fromUtf8("abc😀"), field, 5);  // the pair does not fit: dropped whole
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"abc\0\0", 5));

    const char16_t full[3] = {u'x', u'y', u'z'};  // no terminator inside the field
    EXPECT_EQ(Utf16ToQString(full, 3), "xyz");
    // The count of 12 covers the whole literal with its final zero, but reading ends at the first
    // zero.
    EXPECT_EQ(Utf16ToQString(u"gold\0silver", 12), "gold");
    EXPECT_EQ(Utf16ToQString(nullptr, 4), QString());
    // Units that look like a byte-order mark are text like any other.
    for (const char16_t first : {char16_t(0xFEFF), char16_t(0xFFFE)}) {
        const char16_t marked[3] = {first, u'a', 0};
        const QString text = Utf16ToQString(marked, 3);
        // Stops the test here if a unit was dropped, since the lines below index both.
        ASSERT_EQ(text.size(), 2);
        EXPECT_EQ(text.at(0).unicode(), first);
        EXPECT_EQ(text.at(1), u'a');
    }
}
