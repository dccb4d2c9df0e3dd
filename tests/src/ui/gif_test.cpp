// The GIF decoder on files from our writer (interlace, disposal, local
// palettes, a full code table, signatures, truncation) and the player that
// loops them.
#include "platform/app_paths.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/gif_decoder.h"
#include "ui/controls/gif_player.h"
#include "ui/images/gif_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using images::GifFrame;

namespace {

// The tests name pixels by index into this table: 1 is red, 2 green, 3 blue. With eight entries,
// indexes must stay below 8.
const std::vector<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                    qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(128, 128, 128)};

GifFrame Solid(int left, int top, int w, int h, uint8_t index, int disposal = 0)
{
    GifFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<size_t>(w) * h, index);
    f.disposal = disposal;
    return f;
}

// Each row its own index, so any row written in the wrong place shows.
GifFrame RowNumbered(int rows, bool interlaced)
{
    // The row number serves as the colour index, so with kPalette there can be at most 8 rows. The
    // pixels stay in display order even when interlaced; the flag leaves the reordering to the
    // encoder.
    GifFrame f = Solid(0, 0, 3, rows, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 3; ++x)
            f.pixels[static_cast<size_t>(y) * 3 + x] = static_cast<uint8_t>(y);
    f.interlaced = interlaced;
    return f;
}

// Keeps the file's bytes beside the decoder, which is handed only a pointer and a size. The bytes
// are declared first and so are destroyed last.
struct Decoded {
    QByteArray bytes;
    GifDecoder decoder;
    bool Open(QByteArray b)
    {
        bytes = std::move(b);
        return decoder.Open(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }
};

}  // namespace

TEST(GifDecoder, InterlacedRowsLandInTheirPlaces)
{
    // Interlacing stores every eighth row from 0, every eighth from 4, every fourth from 2, then
    // the odd rows. Eight rows are stored as 0, 4, 2, 6, 1, 3, 5, 7. With three rows the second
    // pass is empty and the order is 0, 2, 1.
    for (int rows : {8, 3}) {
        Decoded d;
        ASSERT_TRUE(d.Open(images::EncodeGif(3, rows, kPalette, {RowNumbered(rows, true)})));
        ASSERT_GT(d.decoder.NextFrame(), 0);
        for (int y = 0; y < rows; ++y)
            EXPECT_EQ(d.decoder.PixelIndex(1, y), y) << rows << " rows, row " << y;
        EXPECT_EQ(d.decoder.NextFrame(), -1);
    }
}

TEST(GifDecoder, DisposalOfThePreviousFrame)
{
    // Frame 0 covers all with 3; frame 1 paints (0,0)-(2,2) with 1 and the
    // given disposal; frame 2 paints (2,2)-(4,4) with 2.
    struct Case {
        int disposal;
        int afterTopLeft;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 3}};
    for (const Case& c : cases) {
        Decoded d;
        ASSERT_TRUE(d.Open(images::EncodeGif(
            4, 4, kPalette, {Solid(0, 0, 4, 4, 3), Solid(0, 0, 2, 2, 1, c.disposal), Solid(2, 2, 2, 2, 2)})));
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(d.decoder.NextFrame(), 0);
        EXPECT_EQ(d.decoder.PixelIndex(0, 0), c.afterTopLeft) << "disposal " << c.disposal;
        EXPECT_EQ(d.decoder.PixelIndex(1, 1), c.afterTopLeft) << "disposal " << c.disposal;
        EXPECT_EQ(d.decoder.PixelIndex(3, 0), 3) << "outside the frame nothing changes";
        EXPECT_EQ(d.decoder.PixelIndex(3, 3), 2);
    }
}

TEST(GifDecoder, LocalPaletteClearsTheCanvas)
{
    GifFrame second = Solid(0, 0, 1, 1, 1);
    // Only two entries, so the 3s left by the first frame would have no colour in this palette.
    // The second frame covers a single pixel, yet the far corner (3, 3) must go from 3 to 0.
    second.localPalette = {qRgb(10, 20, 30), qRgb(40, 50, 60)};
    Decoded d;
    ASSERT_TRUE(d.Open(images::EncodeGif(4, 4, kPalette, {Solid(0, 0, 4, 4, 3), second}, {.background = 0})));
    d.decoder.NextFrame();
    EXPECT_EQ(d.decoder.PixelIndex(3, 3), 3);
    d.decoder.NextFrame();
    EXPECT_EQ(d.decoder.PixelIndex(3, 3), 0) << "cleared to the background";
    EXPECT_EQ(d.decoder.PaletteColor(1), qRgb(40, 50, 60));
    d.decoder.Rewind();
    EXPECT_EQ(d.decoder.PaletteColor(1), kPalette[1]) << "the file starts again with its own colours";
}

TEST(GifDecoder, FullCodeTableGoesOnWithoutAClearCode)
{
    std::vector<QRgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[static_cast<size_t>(i)] = qRgb(i, 255 - i, i / 2);
    GifFrame f = Solid(0, 0, 160, 160, 0);
    // A fixed seed gives the same noise in each run. Noise repeats little, so LZW's 4096 codes are
    // used up well before the last of the 25600 pixels. The higher bits are taken because the low
    // bits of such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (uint8_t& p : f.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>((seed >> 16) % 256);
    }
    // With false the encoder sends no clear code when the table is full, so the decoder must go on
    // with the codes it has and add no more.
    for (bool clear : {true, false}) {
        Decoded d;
        ASSERT_TRUE(d.Open(images::EncodeGif(160, 160, palette, {f}, {.clearWhenFull = clear})));
        ASSERT_GT(d.decoder.NextFrame(), 0);
        // Counted rather than checked one by one, so a failure gives one message and not
        // thousands.
        int wrong = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                wrong += d.decoder.PixelIndex(x, y) != f.pixels[static_cast<size_t>(y) * 160 + x];
        EXPECT_EQ(wrong, 0) << "clear codes " << clear;
    }
}

TEST(GifDecoder, SignaturesTruncationAndHostileHeaders)
{
    QByteArray bytes = images::EncodeGif(4, 4, kPalette, {Solid(0, 0, 4, 4, 3), Solid(1, 1, 2, 2, 1)});
    struct Case {
        const char* signature;
        bool opens;
    } cases[] = {{"GIF89a", true}, {"GIF89A", true}, {"gif87a", true}, {"GIF88a", false}, {"PNG89a", false}};
    // Letter case does not matter, but the version must be 87a or 89a. The replacement is also six
    // bytes long, so the rest of the file keeps its place.
    for (const Case& c : cases) {
        Decoded d;
        QByteArray b = bytes;
        b.replace(0, 6, c.signature);
        EXPECT_EQ(d.Open(b), c.opens) << c.signature;
    }
    // Every prefix of the file: no read past the end, the stream just ends.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Decoded d;
        if (!d.Open(bytes.left(n)))
            continue;
        // The limit of 10 turns a decoder that never ends into a failure instead of a hang; the
        // whole file holds two frames.
        int frames = 0;
        while (d.decoder.NextFrame() >= 0 && frames < 10)
            ++frames;
        EXPECT_LE(frames, 2) << n;
    }
    Decoded huge;
    QByteArray b = bytes;
    // Bytes 6 to 9 hold the screen's width and height, two bytes each, so both become 0xFFFF. Open
    // still succeeds; only the canvas is missing, and stepping through the frames must still come
    // to an end.
    b[6] = b[7] = b[8] = b[9] = '\xFF';
    ASSERT_TRUE(huge.Open(b));
    EXPECT_FALSE(huge.decoder.HasCanvas()) << "a 65535 x 65535 screen is refused";
    while (huge.decoder.NextFrame() >= 0) {
    }
    EXPECT_TRUE(huge.decoder.ToImage(false).isNull());
}

TEST(GifDecoder, MatchesQtsReaderOnTheInstalledAnimations)
{
    for (const char* name : {"load.gif", "linking.gif", "linking2.gif", "img/loading.gif"}) {
        QFile file(QStringLiteral(TRADER_INSTALL_TREE "/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        Decoded d;
        ASSERT_TRUE(d.Open(file.readAll())) << name;
        QBuffer buffer(&d.bytes);
        QImageReader reader(&buffer, "gif");
        int frames = 0;
        // Qt's reader sets the pace and gives a null image after its last frame. Fewer frames from
        // our decoder fail the ASSERT inside the loop, more fail the -1 check after it.
        for (QImage theirs = reader.read(); !theirs.isNull(); theirs = reader.read(), ++frames) {
            ASSERT_GT(d.decoder.NextFrame(), 0) << name << " frame " << frames;
            EXPECT_EQ(d.decoder.ToImage(false), theirs.convertToFormat(QImage::Format_RGB32))
                << name << " frame " << frames;
        }
        // Without this, a reader that returned no image at all would leave the comparison empty
        // and unnoticed.
        EXPECT_GT(frames, 1) << name;
        EXPECT_EQ(d.decoder.NextFrame(), -1) << name;
    }
}

namespace {

// A pane that paints the player's frame as an owner would.
class Pane : public QWidget {
public:
    // The player is held by reference and must outlive the pane; the test declares it first.
    explicit Pane(CGifPlayer& p) : player(p)
    {
        resize(20, 20);
        player.AddTarget(this, QRect(0, 0, 20, 20));
    }
    void paintEvent(QPaintEvent*) override
    {
        paint::Dc dc(this);
        player.DrawTarget(this, &dc);
    }
    CGifPlayer& player;
};

// Delays are in hundredths of a second, so 10 and 50 become 100 and 500 ms. The first frame is
// red, the second green.
QByteArray TwoFrames(bool gif87, int delay1, int delay2)
{
    GifFrame a = Solid(0, 0, 4, 4, 1), b = Solid(0, 0, 4, 4, 2);
    a.delay = delay1;
    b.delay = delay2;
    return images::EncodeGif(4, 4, kPalette, {a, b}, {.gif87 = gif87});
}

}  // namespace

TEST(GifPlayer, LoopsEveryFileAndStartsEachAfresh)
{
    CGifPlayer player;
    player.m_bStretch = true;
    Pane pane(player);
    // One player loads all three files in turn, so the last round shows that the delays return
    // after a GIF87a file without any.
    for (const auto& [gif87, label] : {std::pair{false, "GIF89a"}, std::pair{true, "GIF87a"}, std::pair{false, "again"}}) {
        ASSERT_TRUE(player.LoadData(TwoFrames(gif87, 10, 50))) << label;
        player.Play();
        EXPECT_EQ(player.CurrentInterval(), 100) << "the first frame shows 100 ms";
        EXPECT_EQ(PixelOf(pane, 10, 10), RGB(255, 0, 0)) << label;
        std::vector<int> intervals;
        for (int tick = 0; tick < 6; ++tick) {
            // Called by hand, so the test need not wait out the delays. Odd ticks show the second
            // frame and even ones the first: six end on red, and a seventh gives green.
            player.OnTimer();
            intervals.push_back(player.CurrentInterval());
        }
        EXPECT_TRUE(player.IsPlaying()) << label;
        // GIF87a has no delays: 10 ms each.
        const std::vector<int> expected =
            gif87 ? std::vector<int>(6, 10) : std::vector<int>{500, 100, 500, 100, 500, 100};
        EXPECT_EQ(intervals, expected) << label;
        EXPECT_EQ(PixelOf(pane, 10, 10), RGB(255, 0, 0)) << label << ": back on the first frame";
        player.OnTimer();
        EXPECT_EQ(PixelOf(pane, 10, 10), RGB(0, 255, 0)) << label;
    }
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.LoadFile(QStringLiteral("/nonexistent/load.gif")));
    // The failed load also drops the 4 x 4 picture loaded before.
    EXPECT_EQ(player.GetImageSize(), QSize(0, 0));
}

TEST(GifPlayer, APipeOrDeviceInPlaceOfAPictureIsNotWaitedOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("load.gif"));
    // Opening a pipe that has no writer would block a plain read-only open, and /dev/zero never
    // ends, so a player that simply read them would hang. The device is reached through a symbolic
    // link, so the name alone looks like a picture.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.gif"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    CGifPlayer player;
    for (const QString& path : {fifo, zero, dir.path()}) {
        EXPECT_FALSE(player.LoadFile(path)) << path.toStdString();
        EXPECT_EQ(player.GetImageSize(), QSize(0, 0));
    }
}
