/*
 * Turns a QImage into the bytes of an uncompressed BMP and writes them to disk. The two public
 * encoders differ only in the bit depth and colour table they ask for; both end in Encode, which
 * converts the pixels, works out the sizes and appends headers, table and rows in file order. An
 * empty byte array is the failure signal: Write turns it into false, so the save functions need no
 * check of their own.
 */
#include "shell/bitmap_file.h"

#include "platform/app_paths.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstring>

namespace {

void PutU16(QByteArray& out, uint16_t v)
{
    // Shifting out the low byte first gives little-endian output whatever the byte order of the
    // host.
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void PutU32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Rounds the row up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes, of which 15 hold pixels.
int RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The sixteen colours of the standard VGA palette, for 4-bit files.
QList<QRgb> VgaColours()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// Headers, optional table, rows. `table` holds 2^bits entries for indexed
// pictures (written when withTable), none otherwise.
QByteArray Encode(const QImage& picture, int bits, bool withTable)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    QImage source;
    QList<QRgb> table;
    if (bits == 1) {
        source = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        table = source.colorTable();
    } else if (bits == 4) {
        // The same table drives the conversion and is written to the file, so the pixel indices
        // match its order.
        table = VgaColours();
        source = picture.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
    } else if (bits == 8) {
        source = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        table = source.colorTable();
    } else {
        source = picture.convertToFormat(QImage::Format_RGB32);
    }
    // A converted picture may carry fewer colours than the depth allows; black entries fill the
    // table up to the 2^bits that readers expect.
    if (bits <= 8)
        table.resize(1 << bits, qRgb(0, 0, 0));
    const int width = source.width();
    const int height = source.height();
    const int rowBytes = RowBytes(width, bits);
    const uint32_t tableBytes = withTable ? uint32_t(table.size()) * 4 : 0;
    // 54 below is 14 + 40 header bytes. A 5 x 2 picture at 24 bits has 16 * 2 = 32 pixel bytes and
    // makes a file of 86.
    const uint32_t pixelBytes = uint32_t(rowBytes) * uint32_t(height);

    QByteArray out;
    out.reserve(int(54 + tableBytes + pixelBytes));
    out.append("BM", 2);
    PutU32(out, 54 + tableBytes + pixelBytes);
    PutU16(out, 0);
    PutU16(out, 0);
    // Offset of the first pixel row, which moves by the size of the table when there is one.
    PutU32(out, 54 + tableBytes);
    PutU32(out, 40);
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height));  // positive: rows bottom-up
    PutU16(out, 1);
    PutU16(out, uint16_t(bits));
    PutU32(out, 0);  // BI_RGB
    PutU32(out, pixelBytes);
    PutU32(out, 0);
    PutU32(out, 0);
    // Zero colours used means the full 2^bits table for indexed depths.
    PutU32(out, 0);
    PutU32(out, 0);
    if (withTable) {
        for (QRgb c : table) {
            // Table entries are stored blue, green, red and a zero byte, the reverse of the QRgb
            // reading order.
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(0));
        }
    }
    QByteArray row(rowBytes, '\0');
    for (int y = height - 1; y >= 0; --y) {
        // The buffer is reused for each row: the 4-bit branch ORs into it, and the padding bytes
        // must be zero.
        row.fill('\0');
        char* dst = row.data();
        const uchar* src = source.constScanLine(y);
        if (bits == 1) {
            // Format_Mono already packs 8 pixels a byte, most significant first.
            memcpy(dst, src, size_t((width + 7) / 8));
        } else if (bits == 4) {
            // The left pixel of a pair takes the high half of the byte: indices 3 and 10 give
            // 0x3A.
            for (int x = 0; x < width; ++x)
                dst[x / 2] = char(uchar(dst[x / 2]) | ((src[x] & 0x0F) << (x % 2 ? 0 : 4)));
        } else if (bits == 8) {
            memcpy(dst, src, size_t(width));
        } else {
            const auto* px = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < width; ++x) {
                char* p = dst + x * (bits / 8);
                p[0] = char(qBlue(px[x]));
                p[1] = char(qGreen(px[x]));
                p[2] = char(qRed(px[x]));
                if (bits == 32)
                    p[3] = char(0);
            }
        }
        out.append(row);
    }
    return out;
}

int PrimaryDisplayBits()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    // Checking for empty bytes first keeps a failed encoding from replacing an existing file with
    // an empty one.
    return !bytes.isEmpty() && !path.isEmpty() && platform::WriteFileAtomically(path, bytes);
}

}  // namespace

int BitmapBitsForDisplay(int displayBits)
{
    if (displayBits <= 1)
        return 1;
    if (displayBits <= 4)
        return 4;
    if (displayBits <= 8)
        return 8;
    // A 16-bit display therefore gets a 24-bit file, and a 30-bit one a 32-bit file.
    return displayBits <= 24 ? 24 : 32;
}

QByteArray EncodeBitmapFile(const QImage& picture, int displayBits)
{
    const int bits = BitmapBitsForDisplay(displayBits);
    return Encode(picture, bits, bits <= 8);
}

QByteArray EncodeBitmapFile2(const QImage& picture) { return Encode(picture, 24, false); }

bool SaveBitmapFile(const QImage& picture, const QString& path, int displayBits)
{
    return Write(path, EncodeBitmapFile(picture, displayBits > 0 ? displayBits : PrimaryDisplayBits()));
}

bool SaveBitmapFile2(const QImage& picture, const QString& path) { return Write(path, EncodeBitmapFile2(picture)); }
