/*
 * Turns byte buffers into numbers, tagged text and object headers, and back again. Multi-byte
 * reads are built on ReadU8, whose bounds check moves the position only after it passes;
 * multi-byte number writes end in WriteU8, which appends. Reader and writer each number classes
 * and objects in one shared sequence, and a later object names its class by that number. Headers
 * must therefore be read in the order they were written, each followed by its object's fields, or
 * the two numberings drift apart.
 */
#include "formula/archive/bounded_archive.h"

#include "platform/text_codec.h"

#include <cstring>
#include <string>

namespace formula::archive {

namespace {
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kUnicodeMarker = 0xFFFE;
constexpr uint16_t kMaxClassNameLength = 64;
}  // namespace

ArchiveReader::ArchiveReader(QByteArray bytes) : bytes_(std::move(bytes))
{
    classIndexToEntry_.push_back(-1);  // index 0: the null object
}

void ArchiveReader::Require(size_t count) const
{
    // Every advance of pos_ follows this check, so pos_ never passes the end and the unsigned
    // subtraction in Remaining() cannot wrap.
    if (count > Remaining())
        throw ArchiveError("unexpected end of data");
}

void ArchiveReader::RequireItems(uint64_t count, size_t minBytesEach) const
{
    // Dividing avoids the overflow that count * minBytesEach could produce. With 10 bytes left and
    // 4 per item, 2 items pass and 3 throw.
    if (minBytesEach != 0 && count > Remaining() / minBytesEach)
        throw ArchiveError("count exceeds the data present");
}

void ArchiveReader::ReadBytes(void* out, size_t count)
{
    Require(count);
    if (count != 0)
        std::memcpy(out, bytes_.constData() + pos_, count);
    pos_ += count;
}

void ArchiveReader::Skip(size_t count)
{
    Require(count);
    pos_ += count;
}

uint8_t ArchiveReader::ReadU8()
{
    Require(1);
    return static_cast<uint8_t>(bytes_[static_cast<qsizetype>(pos_++)]);
}

uint16_t ArchiveReader::ReadU16()
{
    // Separate statements fix the order of the two reads; within one expression C++ could evaluate
    // either operand first and swap the bytes.
    const uint16_t lo = ReadU8();
    const uint16_t hi = ReadU8();
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t ArchiveReader::ReadU32()
{
    const uint32_t lo = ReadU16();
    const uint32_t hi = ReadU16();
    return lo | (hi << 16);
}

float ArchiveReader::ReadF32()
{
    const uint32_t bits = ReadU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString ArchiveReader::ReadString()
{
    bool wide = false;
    uint32_t length = 0;
    // The bytes FF FE FF 03 announce three UTF-16 units: FF opens a 16-bit word, 0xFFFE sets wide,
    // and the next round takes 3 as the length. Without the marker the length counts bytes.
    for (;;) {
        const uint8_t b = ReadU8();
        if (b < 0xFF) {
            length = b;
            break;
        }
        const uint16_t w = ReadU16();
        if (w == kUnicodeMarker) {
            if (wide)
                throw ArchiveError("repeated text marker");
            wide = true;
            continue;
        }
        length = (w < 0xFFFF) ? w : ReadU32();
        break;
    }
    if (!wide) {
        Require(length);
        const std::string_view gbk(bytes_.constData() + pos_, length);
        pos_ += length;
        return platform::GbkToQString(gbk);
    }
    // Each unit takes two bytes. Comparing with half the remainder cannot overflow and comes
    // before the string is allocated.
    if (length > Remaining() / 2)
        throw ArchiveError("text longer than the data present");
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (uint32_t i = 0; i < length; ++i)
        text[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(ReadU16()));
    return text;
}

ObjectHeader ArchiveReader::ReadObjectHeader()
{
    const uint16_t tag = ReadU16();
    ObjectHeader header;
    // A null object takes no index, matching WriteNullObject, which leaves mapCount_ alone.
    if (tag == kNullTag)
        return header;

    int entry = -1;
    if (tag == kNewClassTag) {
        const uint16_t schema = ReadU16();
        const uint16_t nameLength = ReadU16();
        if (nameLength == 0 || nameLength > kMaxClassNameLength)
            throw ArchiveError("bad class name length");
        std::string name(nameLength, '\0');
        ReadBytes(name.data(), nameLength);
        classes_.emplace_back(QString::fromLatin1(name.data(), nameLength), schema);
        entry = static_cast<int>(classes_.size()) - 1;
        classIndexToEntry_.push_back(entry);
    } else {
        // Both tag forms are brought to one layout, class flag in bit 31 and index below: the
        // short tag 0x8001 becomes 0x80000001, index 1.
        uint32_t objectTag;
        if (tag == kBigObjectTag)
            objectTag = ReadU32();
        else
            objectTag = (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & 0x7FFFu);
        if (!(objectTag & kBigClassTag))
            throw ArchiveError("shared object references are not supported");
        const uint32_t index = objectTag & ~kBigClassTag;
        // An index held by an object maps to -1 and is refused, as is 0 for null.
        if (index == 0 || index >= classIndexToEntry_.size() || classIndexToEntry_[index] < 0)
            throw ArchiveError("reference to an unknown class");
        entry = classIndexToEntry_[index];
    }
    classIndexToEntry_.push_back(-1);  // the object itself takes the next index
    header.present = true;
    header.className = classes_[static_cast<size_t>(entry)].first;
    header.schema = classes_[static_cast<size_t>(entry)].second;
    return header;
}

void ArchiveWriter::WriteU8(uint8_t v)
{
    bytes_.append(static_cast<char>(v));
}

void ArchiveWriter::WriteU16(uint16_t v)
{
    WriteU8(static_cast<uint8_t>(v & 0xFF));
    WriteU8(static_cast<uint8_t>(v >> 8));
}

void ArchiveWriter::WriteU32(uint32_t v)
{
    WriteU16(static_cast<uint16_t>(v & 0xFFFF));
    WriteU16(static_cast<uint16_t>(v >> 16));
}

void ArchiveWriter::WriteF32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(bits);
}

void ArchiveWriter::WriteBytes(const void* data, size_t count)
{
    bytes_.append(static_cast<const char*>(data), static_cast<qsizetype>(count));
}

void ArchiveWriter::WriteString(const QString& text)
{
    WriteU8(0xFF);
    WriteU16(kUnicodeMarker);
    const auto length = static_cast<uint32_t>(text.size());
    // 0xFFFE is taken by the marker, so a length of 65534 already needs the 32-bit form.
    if (length < 0xFF) {
        WriteU8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<uint16_t>(length));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(length);
    }
    for (const QChar c : text)
        WriteU16(c.unicode());
}

void ArchiveWriter::WriteObjectHeader(const QString& className, uint16_t schema)
{
    for (const auto& [name, index] : classIndex_) {
        if (name == className) {
            // Index 0x7FFF cannot use the short form, because with the class flag it would become
            // 0xFFFF, the new-class tag.
            if (index < kBigObjectTag) {
                WriteU16(static_cast<uint16_t>(kClassTag | index));
            } else {
                WriteU16(kBigObjectTag);
                WriteU32(kBigClassTag | index);
            }
            ++mapCount_;
            return;
        }
    }
    const QByteArray name = className.toLatin1();
    WriteU16(kNewClassTag);
    WriteU16(schema);
    WriteU16(static_cast<uint16_t>(name.size()));
    WriteBytes(name.constData(), static_cast<size_t>(name.size()));
    // The class takes one index and its first object the next: the first class gets 1, its object
    // 2, and a second new class 3.
    classIndex_.emplace_back(className, mapCount_++);
    ++mapCount_;
}

}  // namespace formula::archive
