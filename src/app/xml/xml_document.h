#pragma once
// The client's XML document: the whole document is one UTF-16 text, and
// parsing builds an index of element positions into it instead of a node
// tree. A cursor (parent, current, child) walks the index; edits splice the
// text and shift the index. Ill-formed input is indexed as far as it goes and
// described by one error text; the document stays usable.
//
// Index entries are ints; entry 0 is the document itself. Names compare
// case-sensitively; a requested name "DrawLine" also matches when written as
// "DrawLine/x" or "DrawLine[2]" (the request may continue with one of " =/[]").

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

class CXmlDocument {
public:
    // Texts longer than this (UTF-16 units; files: bytes) are refused.
    static constexpr int kMaxLength = 16 * 1024 * 1024;
    // Open elements deeper than this end the parse with an error.
    static constexpr int kMaxDepth = 65535;

    CXmlDocument();

    // Replaces the text, empties the result and parses (the parse's answer).
    bool SetDoc(const QString& text);
    const QString& GetDoc() const { return m_doc; }
    // The message of the last load, save or parse.
    const QString& GetResult() const { return m_result; }

    // Rebuilds the index; true when well formed with exactly one root element.
    // Resets the cursor.
    bool ParseDoc();
    bool IsWellFormed() const;

    // Null or empty name: any element.
    bool FindElem(const QString& name = QString());
    bool FindChildElem(const QString& name = QString());
    bool IntoElem();
    bool OutOfElem();

    // The next element named `name` after `afterEntry` on the same level
    // (afterEntry 0: the first top-level element); 0 when none. The cursor
    // does not move.
    int FindElemPos(const QString& name, int afterEntry) const;

    int GetParentPos() const { return m_parent; }
    int GetCurrentPos() const { return m_current; }
    int GetChildPos() const { return m_child; }

    // Attribute of the current element, unescaped; empty when absent.
    QString GetAttrib(const QString& name) const;
    // Replaces or adds an attribute of element `entry`; false when entry is
    // not an element, the cursor is on no element, the name is not an XML 1.0
    // name or the value holds a NUL.
    bool SetAttrib(int entry, const QString& name, const QString& value);
    // Adds <name>value</name> (or <name/> for an empty value) after the current
    // element, or as the last child of the parent; it becomes current. False
    // (nothing changes) when the name is not an XML 1.0 name or the value
    // holds a NUL.
    bool AddElem(const QString& name, const QString& value = QString());
    QString GetTagName(int entry) const;

private:
    friend bool ReadXmlTextFile(CXmlDocument& doc, QString* result, const QString& path);

    enum Flags : uint32_t {
        kFirstChild = 1u << 0,
        kEmptyElement = 1u << 1,
        kNotEnded = 1u << 2,
        kIllFormedInside = 1u << 3,
        kDocIllFormed = 1u << 4,  // entry 0 only
    };
    struct Entry {
        int32_t start = 0;
        int32_t length = 0;
        int32_t startTagLength = 0;
        int32_t endTagLength = 0;
        uint32_t flags = 0;
        int32_t parent = 0;
        int32_t firstChild = 0;
        int32_t next = 0;
        int32_t prev = 0;  // for the first child: the last child
    };
    struct AttribSpan {
        bool found = false;
        int nameStart = 0, nameEnd = 0;    // the attribute name token
        int valueStart = 0, valueEnd = 0;  // value token, quotes included
        bool hasValue = false;
        int stop = 0;  // where the scan stopped ("/", ">", "?" or the tag end)
    };

    void ResetIndex();
    bool ValidEntry(int entry) const;
    std::u16string_view NameAt(int offset) const;
    bool NameMatches(int entry, const QString& request) const;
    int FindSibling(int parent, int after, const QString& name) const;
    AttribSpan ScanAttribs(int entry, const QString& name) const;
    void AppendChild(int parent, int entry);
    void Splice(int offset, int removeLength, const QString& text, int container);
    void RecordError(const QString& error);

    QString m_doc;
    QString m_result;
    QString m_error;  // first error of the current parse
    int m_parent = 0;
    int m_current = 0;
    int m_child = 0;
    std::vector<Entry> m_index;
};

// UTF-8 file bytes to text, leniently: invalid sequences become "?", a decoded
// NUL ends the text, a leading byte-order mark stays as U+FEFF.
QString DecodeXmlUtf8(const char* bytes, size_t size);
// Text to UTF-8; surrogate pairs are combined, unpaired surrogates become "?".
QByteArray EncodeXmlUtf8(const QString& text);

// Reads a UTF-8 file into the document's text (not parsed); false when the
// file cannot be read (the document is then unchanged). The result (also kept
// as the document's result) is "<bytes> bytes to <units> wide chars" or the
// system's error text.
bool ReadXmlTextFile(CXmlDocument& doc, QString* result, const QString& path);
// Writes the document's text as UTF-8 without a byte-order mark, replacing the
// file atomically; false when it could not be written completely.
bool WriteXmlTextFile(const CXmlDocument& doc, QString* result, const QString& path);
