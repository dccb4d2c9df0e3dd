/*
 * Pins the byte layout that ArchiveWriter produces and ArchiveReader accepts, using short hex
 * literals held in memory. Text and object headers are written and read back, while cut or
 * overstated input must end in ArchiveError. A reader walks its bytes from the front and a class
 * reference leans on a class header read earlier, so reads must follow the written order.
 */
#include "formula/archive/bounded_archive.h"

#include <gtest/gtest.h>

using formula::archive::ArchiveError;
using formula::archive::ArchiveReader;
using formula::archive::ArchiveWriter;

namespace {

QByteArray Hex(const char* hex)
{
    // fromHex skips characters that are not hex digits, so the spaces in the cases only group
    // bytes.
    return QByteArray::fromHex(hex);
}

TEST(BoundedArchive, StringLengthForms)
{
    struct Case {
        int length;
        QByteArray prefix;  // tag and length bytes
    };
    // After the ff fe ff tag the length takes one byte up to 254, ff and two little-endian bytes
    // from 255, and ff ffff with four more bytes from 0xFFFE.
    const Case cases[] = {
        {0, Hex("fffeff00")},
        {254, Hex("fffefffe")},
        {255, Hex("fffeffffff00")},
        {0xFFFD, Hex("fffeff ff fdff")},
        {0xFFFE, Hex("fffeff ff ffff feff0000")},
    };
    for (const Case& c : cases) {
        const QString text(c.length, QChar(u'字'));
        ArchiveWriter out;
        out.WriteString(text);
        const QByteArray bytes = out.Bytes();
        ASSERT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex()) << c.length;
        // No terminator follows the units: 254 of them give 4 + 508 = 512 bytes.
        EXPECT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
        ArchiveReader in(bytes);
        EXPECT_EQ(in.ReadString(), text);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(BoundedArchive, UntaggedTextIsGbk)
{
    // "均线" in GBK after a plain one-byte length.
    ArchiveReader in(Hex("04bef9cfdf"));
    EXPECT_EQ(in.ReadString(), QStringLiteral("均线"));
}

TEST(BoundedArchive, TruncatedAndOversizedInputThrow)
{
    const QByteArray cases[] = {
        Hex("fffeff05410042"),          // five units announced, one present
        Hex("fffeffffffffffffffff7f"),  // 2^31 units announced
        Hex("ff"),                      // length cut short
        Hex("0a41"),                    // ten GBK bytes announced
    };
    for (const QByteArray& bytes : cases) {
        ArchiveReader in(bytes);
        EXPECT_THROW(in.ReadString(), ArchiveError) << bytes.toHex().constData();
    }
    ArchiveReader small(Hex("0102"));
    // Two items of two bytes need four where two remain; one item fits exactly.
    EXPECT_THROW(small.RequireItems(2, 2), ArchiveError);
    EXPECT_NO_THROW(small.RequireItems(1, 2));
    EXPECT_THROW(small.ReadU32(), ArchiveError);
}

TEST(BoundedArchive, ObjectFraming)
{
    ArchiveWriter out;
    out.WriteObjectHeader(QStringLiteral("CFormularContent"), 1);
    out.WriteObjectHeader(QStringLiteral("CFormularContent"), 1);
    out.WriteNullObject();
    // The second header shrinks to 0180, that is 0x8001: the class bit and index 1. The null
    // object is 0000.
    EXPECT_EQ(out.Bytes().toHex(), Hex("ffff01001000").toHex() + QByteArray("CFormularContent").toHex() + "01800000");

    // Written headers read back; the big-index form of a class reference too.
    QByteArray bytes = out.Bytes();
    // 0x7fff announces a 32-bit reference, here 0x80000001: class index 1 again.
    bytes += Hex("ff7f01000080");
    ArchiveReader in(bytes);
    for (int i = 0; i < 2; ++i) {
        const auto h = in.ReadObjectHeader();
        EXPECT_TRUE(h.present);
        EXPECT_EQ(h.className, QStringLiteral("CFormularContent"));
        EXPECT_EQ(h.schema, 1);
    }
    EXPECT_FALSE(in.ReadObjectHeader().present);
    EXPECT_EQ(in.ReadObjectHeader().className, QStringLiteral("CFormularContent"));
}

TEST(BoundedArchive, BadObjectTagsThrow)
{
    const QByteArray cases[] = {
        Hex("0180"),                  // class reference before any class
        Hex("0200"),                  // shared object reference
        Hex("ffff01000000"),          // empty class name
        Hex("ffff0100ff00414243"),    // name longer than the data
        Hex("ff7f"),                  // big index cut short
    };
    for (const QByteArray& bytes : cases) {
        ArchiveReader in(bytes);
        EXPECT_THROW(in.ReadObjectHeader(), ArchiveError) << bytes.toHex().constData();
    }
}

}  // namespace
