// The BMP writers: header fields, row padding and order, and a failed write.
#include "shell/bitmap_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts the bytes together lowest first, whatever the byte order of the machine. The uint8_t casts
// matter where char is signed: 0xFF would otherwise widen to -1 and set all the higher bits. The
// caller makes sure that four bytes exist at the offset.
uint32_t U32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Top row red, the rest blue: the file's first row must be blue.
QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int x = 0; x < width; ++x)
        image.setPixel(x, 0, qRgb(255, 0, 0));
    return image;
}

}  // namespace

TEST(BitmapFile, HeadersPaddingAndRowOrderByWidth)
{
    // A row is rounded up to a multiple of four bytes: width 5 at 24 bits needs 15 and takes 16,
    // width 3 at 1 bit needs 3 bits and takes 4. The colour table has four bytes per colour, so 8
    // bits give 256 * 4 = 1024. A 16-bit display is written as 24 bits.
    const struct {
        int width, displayBits, bits, rowBytes, tableBytes;
    } cases[] = {
        {1, 32, 32, 4, 0},   {3, 32, 32, 12, 0},  {4, 32, 32, 16, 0}, {1, 24, 24, 4, 0},  {3, 24, 24, 12, 0},
        {4, 16, 24, 12, 0},  {5, 24, 24, 16, 0},  {3, 8, 8, 4, 1024}, {3, 4, 4, 4, 64},   {3, 1, 1, 4, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " display " << c.displayBits);
        const QByteArray b = EncodeBitmapFile(Picture(c.width, 2), c.displayBits);
        const uint32_t pixels = uint32_t(c.rowBytes * 2);
        // The 54 bytes are the 14-byte file header and the 40-byte info header. Width 3 at 8 bits
        // gives 54 + 1024 + 8 = 1086. The check is fatal because the reads below index into these
        // bytes.
        ASSERT_EQ(b.size(), int(54 + c.tableBytes + pixels));
        EXPECT_EQ(b.left(2), QByteArray("BM"));
        EXPECT_EQ(U32(b, 2), uint32_t(b.size()));
        EXPECT_EQ(U32(b, 6), 0u);
        EXPECT_EQ(U32(b, 10), uint32_t(54 + c.tableBytes));
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(int(U32(b, 18)), c.width);
        // A positive height means that rows are stored from the bottom up, which is why the blue
        // row is expected first.
        EXPECT_EQ(int(U32(b, 22)), 2);
        EXPECT_EQ(U16(b, 26), 1);
        EXPECT_EQ(U16(b, 28), c.bits);
        EXPECT_EQ(U32(b, 30), 0u);
        // Pixels are stored as blue, green, red, so offset 0 is blue and offset 2 is red. Below 24
        // bits the bytes are table indexes, and these checks would mean nothing.
        if (c.bits >= 24) {
            const int first = 54, second = 54 + c.rowBytes;
            EXPECT_EQ(uint8_t(b[first]), 255) << "bottom row first: blue";
            EXPECT_EQ(uint8_t(b[first + 2]), 0);
            EXPECT_EQ(uint8_t(b[second + 2]), 255) << "top row last: red";
            for (int pad = c.width * c.bits / 8; pad < c.rowBytes; ++pad)
                EXPECT_EQ(b[first + pad], '\0');
        }
        // Qt reads every variant back with the same pixels.
        QImage back;
        ASSERT_TRUE(back.loadFromData(b, "BMP"));
        EXPECT_EQ(back.size(), QSize(c.width, 2));
        if (c.bits >= 24) {
            EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(back.pixel(c.width - 1, 1), qRgb(0, 0, 255));
        }
    }
}

TEST(BitmapFile, SecondWriterIsAlways24BitsWithoutTable)
{
    const QByteArray b = EncodeBitmapFile2(Picture(3, 3));
    // Three pixels take 9 bytes and are padded to 12, so three rows make 36 and the file 90.
    ASSERT_EQ(b.size(), 54 + 12 * 3);
    EXPECT_EQ(U32(b, 2), uint32_t(b.size()));
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U16(b, 28), 24);
    EXPECT_TRUE(EncodeBitmapFile2(QImage()).isEmpty());
}

TEST(BitmapFile, UnwritableFolderFailsAndOldFileStaysWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.bmp"));
    ASSERT_TRUE(SaveBitmapFile(Picture(4, 4), path, 32));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_FALSE(SaveBitmapFile(Picture(3, 3), dir.filePath(QStringLiteral("missing/folder/x.bmp")), 32));
    EXPECT_FALSE(SaveBitmapFile2(Picture(3, 3), dir.filePath(QStringLiteral("missing/x.bmp"))));
    // An empty image has to be refused before the existing file at this path is touched.
    EXPECT_FALSE(SaveBitmapFile(QImage(), path, 32));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Permissions do not bind every user, root for one. The probe finds out whether a new file can
    // still be created here; if it can, the save below could succeed and replace the old file, so
    // it is skipped.
    const bool readOnlyHolds = !QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (readOnlyHolds)
        EXPECT_FALSE(SaveBitmapFile2(Picture(5, 5), path));
    // Write permission comes back so that the temporary folder can be removed at the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
