#pragma once
// Reader and writer for the serialized-object framing of our binary files
// (formula stores, exchange files and later the other archived records):
// little-endian numbers, tagged strings and class-tagged object headers.
//
// The reader works on bytes held in memory and never reads past them: every
// length and count is checked against the bytes left before use, so a
// truncated or hostile file ends in an ArchiveError, never in a crash or a
// huge allocation.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace formula::archive {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an object tag in the stream stands for.
struct ObjectHeader {
    bool present = false;  // false for the null-object tag 0
    QString className;     // the class the object belongs to
    uint16_t schema = 0;
};

class ArchiveReader {
public:
    explicit ArchiveReader(QByteArray bytes);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return static_cast<size_t>(bytes_.size()) - pos_; }
    bool AtEnd() const { return Remaining() == 0; }

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    float ReadF32();
    void ReadBytes(void* out, size_t count);
    void Skip(size_t count);

    // Tagged text: UTF-16 after the 0xFF 0xFFFE tag, else single-byte text in
    // the GBK code page, widened.
    QString ReadString();

    // Object tag (and class description for a new class). Throws on an
    // unknown class reference or a bad tag.
    ObjectHeader ReadObjectHeader();

    // Throws unless `count` items of at least `minBytesEach` can still follow.
    void RequireItems(uint64_t count, size_t minBytesEach) const;

private:
    void Require(size_t count) const;

    QByteArray bytes_;
    size_t pos_ = 0;
    // Index 0 is the null object; classes and objects share one index space.
    std::vector<int> classIndexToEntry_;  // index -> position in classes_ or -1 for an object
    std::vector<std::pair<QString, uint16_t>> classes_;
};

class ArchiveWriter {
public:
    const QByteArray& Bytes() const { return bytes_; }

    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteF32(float v);
    void WriteBytes(const void* data, size_t count);

    // Always written as UTF-16 with the tag.
    void WriteString(const QString& text);

    // The class description the first time a class is written, a reference
    // to it afterwards; counts the object that follows.
    void WriteObjectHeader(const QString& className, uint16_t schema);
    void WriteNullObject() { WriteU16(0); }

private:
    QByteArray bytes_;
    uint32_t mapCount_ = 1;  // next index of the shared class/object map
    std::vector<std::pair<QString, uint32_t>> classIndex_;
};

}  // namespace formula::archive
