/*
 * Keeps an XML document as its text plus an index of elements that point into it by offset.
 * ParseDoc runs ScanNode over the text and links the elements into a tree, noting errors and going
 * on where it can. The positions m_parent, m_current and m_child steer the Find, Into and Out
 * methods; 0 means none, or the document itself, which is entry 0. SetAttrib and AddElem change
 * the text through Splice, which shifts the stored offsets, so index and text stay in step without
 * a new parse.
 */
#include "app/xml/xml_document.h"

#include "platform/app_paths.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace {

constexpr int kTooLong = CXmlDocument::kMaxLength;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// Characters that end a tag name.
bool EndsTagName(char16_t c)
{
    switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'<': case u'>':
    case u'=': case u'\\': case u'/': case u'?': case u'!':
        return true;
    default:
        return false;
    }
}

// Characters that end an unquoted attribute name.
bool EndsAttribName(char16_t c)
{
    // The '/' is in the list so that <a b/> gives the name "b" and not "b/".
    return IsBlank(c) || c == u'=' || c == u'>' || c == u'/' || c == u'?';
}

// Looser than IsNameChar: everything from '{' upwards passes, which takes in all letters beyond
// ASCII but also '|' and '~'. Reading is lenient; names to be written go through the stricter
// IsXmlName.
bool StartsTagName(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u':' || c == u'_' || c >= u'{';
}

// XML 1.0 name characters (code points, not UTF-16 units).
bool IsNameChar(char32_t c, bool first)
{
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U':' || c == U'_' ||
        (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
        (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
        (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
        (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF))
        return true;
    // These may follow but not start a name: "a1" passes, "1a" does not.
    return !first && ((c >= U'0' && c <= U'9') || c == U'-' || c == U'.' || c == 0xB7 ||
                      (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040));
}

// Names we write ourselves must be XML names: anything else gives a file that
// other readers refuse and ours may read as something else (a lone surrogate
// is saved as "?").
bool IsXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Taken before a surrogate pair moves i on, so a pair at the start is still judged as a
        // first character.
        const bool first = i == 0;
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c))
            return false;
        if (!IsNameChar(c, first))
            return false;
    }
    return true;
}

// Offsets fit an int because ParseDoc refuses a text longer than kTooLong before it scans.
int Find(const QString& doc, int from, std::u16string_view what)
{
    const std::u16string_view text(reinterpret_cast<const char16_t*>(doc.constData()), size_t(doc.size()));
    if (from > int(text.size()))
        return -1;
    const size_t at = text.find(what, size_t(from));
    return at == std::u16string_view::npos ? -1 : int(at);
}

// None means the end of the text. Skipped covers text, comments, processing instructions, CDATA
// and declarations, which get no index entry. An Error node has a length too, so the scan can go
// on behind it.
enum class NodeKind { None, Skipped, StartTag, EmptyTag, EndTag, Error };

struct Node {
    NodeKind kind = NodeKind::None;
    int start = 0;
    int length = 0;
    QString error;
};

Node ErrorNode(int start, int length, const QString& error)
{
    return Node{NodeKind::Error, start, length, error};
}

// The length of 1 covers just the '<', so the scan resumes right after it and takes the following
// characters as text up to the next '<'.
Node Incorrect(int start, const char* what)
{
    return ErrorNode(start, 1, QString::asprintf("Incorrect %s at offset %d", what, start));
}

// The node takes up the rest of the text, so the next ScanNode call returns None and the parse
// ends.
Node Unterminated(const QString& doc, int start, const char* what)
{
    return ErrorNode(start, int(doc.size()) - start, QString::asprintf("%s at offset %d unterminated", what, start));
}

// The node from `pos` to the end of `terminator`, searched from `from`.
Node Delimited(const QString& doc, int pos, int from, std::u16string_view terminator, NodeKind kind,
               const char* what)
{
    const int end = Find(doc, from, terminator);
    if (end < 0)
        return Unterminated(doc, pos, what);
    // For "<!--a-->" at offset 0 the search starts at 4 and finds the terminator at 5, so the
    // length is 5 + 3 - 0 = 8.
    return Node{kind, pos, end + int(terminator.size()) - pos, {}};
}

// One node from `pos`: text, a tag of some kind, or a scanner error.
Node ScanNode(const QString& doc, int pos)
{
    const int n = int(doc.size());
    const QChar* d = doc.constData();
    // Nodes of the other kinds are at least one character long, so a caller that steps by the
    // length always gets here.
    if (pos >= n)
        return Node{};
    if (d[pos] != u'<') {
        int end = Find(doc, pos, u"<");
        if (end < 0)
            end = n;
        return Node{NodeKind::Skipped, pos, end - pos, {}};
    }
    if (pos + 1 >= n)
        return Unterminated(doc, pos, "tag");
    const char16_t c = d[pos + 1].unicode();
    if (StartsTagName(c)) {
        // Ends at the first '>' outside a quoted attribute value. A '/' just
        // before it marks an empty element unless it belongs to an unquoted
        // value (which runs to a blank or '>').
        bool inUnquotedValue = false;
        // Offset of the last '/' that could close an empty element. <a b="x"/> is an empty tag,
        // while in <a b=x/> the slash belongs to the value and the tag is a start tag.
        int markerSlash = -1;
        for (int i = pos + 1; i < n; ++i) {
            const char16_t ch = d[i].unicode();
            if (ch == u'>') {
                const bool empty = markerSlash == i - 1;
                return Node{empty ? NodeKind::EmptyTag : NodeKind::StartTag, pos, i + 1 - pos, {}};
            }
            if (IsBlank(ch)) {
                inUnquotedValue = false;
            } else if (ch == u'/') {
                if (!inUnquotedValue)
                    markerSlash = i;
            } else if (ch == u'=') {
                int j = i + 1;
                while (j < n && IsBlank(d[j].unicode()))
                    ++j;
                if (j < n && IsQuote(d[j].unicode())) {
                    const char16_t quote = d[j].unicode();
                    int k = j + 1;
                    while (k < n && d[k].unicode() != quote)
                        ++k;
                    // The quote is never closed, so no '>' after it can count as the tag's end.
                    if (k >= n)
                        break;
                    i = k;
                    inUnquotedValue = false;
                } else {
                    // One before j, because the loop adds one and must still look at d[j]: in <a
                    // b=> that is the '>' which ends the tag. Blanks after the '=' are skipped
                    // here so that they do not end the value before it has begun.
                    i = j - 1;
                    inUnquotedValue = true;
                }
            }
        }
        return Unterminated(doc, pos, "Element tag");
    }
    if (c == u'/')
        return Delimited(doc, pos, pos + 2, u">", NodeKind::EndTag, "Element end tag");
    if (c == u'?')
        return Delimited(doc, pos, pos + 2, u"?>", NodeKind::Skipped, "Processing instruction");
    if (c != u'!')
        return Incorrect(pos, "tag name character");
    if (pos + 2 >= n)
        return Unterminated(doc, pos, "tag");
    const char16_t c2 = d[pos + 2].unicode();
    // These openings need a fourth character to tell what they are.
    if (c2 == u'-' || c2 == u'[') {
        if (pos + 3 >= n)
            return Unterminated(doc, pos, "tag");
        const char16_t c3 = d[pos + 3].unicode();
        if (c2 == u'-') {
            if (c3 != u'-')
                return Incorrect(pos, "comment tag");
            return Delimited(doc, pos, pos + 4, u"-->", NodeKind::Skipped, "Comment");
        }
        if (c3 != u'C')
            return Incorrect(pos, "tag");
        return Delimited(doc, pos, pos + 4, u"]]>", NodeKind::Skipped, "CDATA Section");
    }
    if (c2 == u'D')  // an internal subset in brackets is not recognised
        return Delimited(doc, pos, pos + 3, u">", NodeKind::Skipped, "Doctype");
    // Declarations such as <!ENTITY ...>, where a '>' inside quotes does not count. A doctype node
    // ends at its first '>', even one inside its bracketed subset, so the declarations after that
    // point arrive here as nodes of their own.
    if (c2 == u'E' || c2 == u'A' || c2 == u'N') {
        char16_t quote = 0;
        for (int i = pos + 3; i < n; ++i) {
            const char16_t ch = d[i].unicode();
            if (quote) {
                if (ch == quote)
                    quote = 0;
            } else if (IsQuote(ch)) {
                quote = ch;
            } else if (ch == u'>') {
                return Node{NodeKind::Skipped, pos, i + 1 - pos, {}};
            }
        }
        return Unterminated(doc, pos, "tag");
    }
    return Incorrect(pos, "! tag");
}

// Quotes are escaped only in an attribute, where they could end the value; in element text they
// stand as they are.
QString EscapeText(const QString& value, bool attribute)
{
    QString out;
    out.reserve(value.size() + 16);
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'<': out += u"&lt;"; break;
        case u'&': out += u"&amp;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'': if (attribute) out += u"&apos;"; else out += c; break;
        case u'"': if (attribute) out += u"&quot;"; else out += c; break;
        default: out += c; break;
        }
    }
    return out;
}

// One character for the reference at `amp` and the reference's length, or
// length 0 when it is not one we understand (the '&' then stays as it is).
std::pair<char16_t, int> DecodeReference(std::u16string_view s, size_t amp)
{
    // The longest reference accepted has 8 characters: in "&#x4E2D;" the ';' is at amp + 7.
    // Anything longer stays as plain text.
    const size_t reach = std::min(s.size(), amp + 8);  // ';' within the next seven characters
    size_t semi = amp + 1;
    while (semi < reach && s[semi] != u';')
        ++semi;
    if (semi >= reach)
        return {0, 0};
    const std::u16string_view body = s.substr(amp + 1, semi - amp - 1);
    // Counts the '&' and the ';': for "&lt;" semi is amp + 3 and the length is 4.
    const int length = int(semi - amp + 1);
    static const struct { std::u16string_view name; char16_t c; } kNamed[] = {
        {u"lt", u'<'}, {u"amp", u'&'}, {u"gt", u'>'}, {u"apos", u'\''}, {u"quot", u'"'},
    };
    for (const auto& named : kNamed) {
        if (body == named.name)
            return {named.c, length};
    }
    if (body.size() < 2 || body[0] != u'#')
        return {0, 0};
    const bool hex = body[1] == u'x';
    const std::u16string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return {0, 0};
    uint32_t value = 0;
    for (char16_t c : digits) {
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return {0, 0};
        value = value * (hex ? 16 : 10) + digit;  // at most 6 digits: no overflow
    }
    // A reference to character zero is refused, so decoding never puts a zero into a value.
    if (value == 0)
        return {0, 0};
    return {char16_t(value & 0xFFFF), length};
}

QString UnescapeText(std::u16string_view s)
{
    // Most values hold no reference: one copy instead of a character at a time.
    if (!s.empty() && s.find(u'&') == std::u16string_view::npos)
        return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
    QString out;
    out.reserve(qsizetype(s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            const auto [c, length] = DecodeReference(s, i);
            if (length > 0) {
                out += QChar(c);
                // One less, because the loop adds one. The decoded character is not looked at
                // again, so "&amp;lt;" becomes "&lt;" and not "<".
                i += size_t(length) - 1;
                continue;
            }
        }
        out += QChar(s[i]);
    }
    return out;
}

// What the reader refused, for the result text.
QString WhyNotRead(const QString& path)
{
    // Looks at the path anew after the read has failed, so this only words the message and decides
    // nothing.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (!info.isFile())
        return QStringLiteral("Not a regular file");
    if (info.size() > kTooLong)
        return QStringLiteral("File of %1 bytes is too large").arg(info.size());
    return QStringLiteral("File cannot be read");
}

}  // namespace

CXmlDocument::CXmlDocument()
{
    // Other methods use m_index[0] without a check, so even an empty document needs the index that
    // ParseDoc sets up. The result text then reads "Empty document".
    ParseDoc();
}

bool CXmlDocument::SetDoc(const QString& text)
{
    m_doc = text;
    // ParseDoc appends to the result text it finds; cleared here, the result speaks of the new
    // text alone.
    m_result.clear();
    return ParseDoc();
}

// The three positions are indexes into m_index, so they must be dropped together with the old
// entries.
void CXmlDocument::ResetIndex()
{
    m_parent = m_current = m_child = 0;
    m_index.assign(1, Entry{});
    // Clamped because ParseDoc calls this before it checks the size, and a larger size might not
    // fit the field.
    m_index[0].length = int32_t(std::min<qsizetype>(m_doc.size(), kTooLong));
}

// Entry 0 is the document and not an element, so it does not count as valid.
bool CXmlDocument::ValidEntry(int entry) const
{
    return entry > 0 && size_t(entry) < m_index.size();
}

// The result is a view into m_doc and holds only until the text changes. Callers pass the offset
// behind "<" or "</": for <ab c="1"> at offset 0, NameAt(1) is "ab".
std::u16string_view CXmlDocument::NameAt(int offset) const
{
    const int n = int(m_doc.size());
    if (offset < 0 || offset > n)
        return {};
    const char16_t* d = reinterpret_cast<const char16_t*>(m_doc.constData());
    int end = offset;
    while (end < n && !EndsTagName(d[end]))
        ++end;
    return std::u16string_view(d + offset, size_t(end - offset));
}

namespace {
// Not QString::fromUtf16: it drops a leading U+FEFF, which may start a name.
QString NameText(std::u16string_view name)
{
    return QString(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
}

// The request may be longer than the name if it goes on with a blank, '=', '/' or a square
// bracket: "b[2]" matches the element b, "bc" does not. An empty request matches every element.
bool RequestMatches(std::u16string_view name, const QString& request)
{
    if (request.isEmpty())
        return true;
    const std::u16string_view req(reinterpret_cast<const char16_t*>(request.constData()), size_t(request.size()));
    if (name.empty() || req.substr(0, name.size()) != name)
        return false;
    if (req.size() == name.size())
        return true;
    const char16_t next = req[name.size()];
    return next == u' ' || next == u'=' || next == u'/' || next == u'[' || next == u']';
}
}  // namespace

bool CXmlDocument::NameMatches(int entry, const QString& request) const
{
    return RequestMatches(NameAt(m_index[size_t(entry)].start + 1), request);
}

// Keeps the first error of a parse, since later ones often just follow from it. ParseDoc clears it
// before each run.
void CXmlDocument::RecordError(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
}

// Siblings are linked so that the first child's prev names the last child, while the last child's
// next is 0. Children 1, 2 and 3 have prev 3, 1, 2 and next 2, 3, 0. This finds the end of the
// list without a walk. Code that follows prev must therefore stop at the first child.
void CXmlDocument::AppendChild(int parent, int entry)
{
    Entry& e = m_index[size_t(entry)];
    e.parent = parent;
    e.next = 0;
    const int first = m_index[size_t(parent)].firstChild;
    if (!first) {
        m_index[size_t(parent)].firstChild = entry;
        // An only child is also the last one, so it points to itself.
        e.prev = entry;
        e.flags |= kFirstChild;
        return;
    }
    const int last = m_index[size_t(first)].prev;
    e.prev = last;
    e.flags &= ~kFirstChild;
    m_index[size_t(last)].next = entry;
    m_index[size_t(first)].prev = entry;
}

bool CXmlDocument::ParseDoc()
{
    // After ReadXmlTextFile this holds the byte counts; the parse error is added behind them,
    // separated by a comma.
    const QString previous = m_result;
    m_error.clear();
    ResetIndex();
    m_index.reserve(size_t(m_index[0].length / 64 + 8));
    // Cleared when no scan takes place, so that "No root element" does not replace the real
    // reason.
    bool rootChecks = true;

    if (m_doc.isEmpty()) {
        RecordError(QStringLiteral("Empty document"));
        rootChecks = false;
    } else if (m_doc.size() > kTooLong) {
        RecordError(QStringLiteral("Document of %1 characters is too large").arg(m_doc.size()));
        m_index[0].flags |= kDocIllFormed;
        rootChecks = false;
    } else {
        // The start tags still waiting for their end tags, innermost last. The names are views
        // into m_doc, which does not change during the parse.
        struct Open {
            int entry;
            std::u16string_view name;
        };
        std::vector<Open> open;
        open.reserve(6);
        int pos = 0;
        while (true) {
            const Node node = ScanNode(m_doc, pos);
            if (node.kind == NodeKind::None)
                break;
            // Moves on before the node is handled, so a node that causes an error is not scanned
            // twice.
            pos = node.start + node.length;
            const int parent = open.empty() ? 0 : open.back().entry;
            switch (node.kind) {
            case NodeKind::StartTag:
            case NodeKind::EmptyTag: {
                // Empty tags are held to the limit too, though they are never pushed. The elements
                // still open are marked as not ended after the loop, but this error came earlier
                // and stays the recorded one.
                if (open.size() >= size_t(kMaxDepth)) {
                    RecordError(QString::asprintf("Element at offset %d is nested deeper than %d", node.start, kMaxDepth));
                    m_index[0].flags |= kDocIllFormed;
                    m_index[size_t(parent)].flags |= kIllFormedInside;
                    pos = int(m_doc.size());  // stop here
                    break;
                }
                const int entry = int(m_index.size());
                Entry e;
                e.start = node.start;
                e.startTagLength = node.length;
                // Covers the start tag only, until the end tag is found and sets the full length.
                e.length = node.length;
                if (node.kind == NodeKind::EmptyTag)
                    e.flags |= kEmptyElement;
                m_index.push_back(e);
                AppendChild(parent, entry);
                if (node.kind == NodeKind::StartTag)
                    open.push_back({entry, NameAt(node.start + 1)});
                break;
            }
            case NodeKind::EndTag: {
                const std::u16string_view endName = NameAt(node.start + 2);
                const QString request = NameText(endName);
                // Searches from the innermost open element outwards. The nameless "</>" matches
                // nothing. An end tag without a match is reported and dropped, and the open
                // elements stay as they are.
                int match = endName.empty() ? -1 : int(open.size()) - 1;
                while (match >= 0 && !RequestMatches(open[size_t(match)].name, request))
                    --match;
                if (match < 0) {
                    RecordError(QString::asprintf("No start tag for end tag '%s' at offset %d",
                                                  qUtf8Printable(request), node.start));
                    m_index[0].flags |= kDocIllFormed;
                    m_index[size_t(parent)].flags |= kIllFormedInside;
                    break;
                }
                // Elements inside the matching one were never ended. In <a><b><c></a> the open
                // list is a, b, c and the match is 0: b and c are marked as not ended and c moves
                // from b up to a, so a ends with the children b and c.
                if (match < int(open.size()) - 1) {
                    const Open& inner = open.back();
                    RecordError(QString::asprintf(
                        "End tag '%s' at offset %d does not match start tag '%s' at offset %d", qUtf8Printable(request),
                        node.start + 1,
                        qUtf8Printable(NameText(inner.name)),
                        m_index[size_t(inner.entry)].start));
                    m_index[0].flags |= kDocIllFormed;
                    const int closing = open[size_t(match)].entry;
                    m_index[size_t(closing)].flags |= kIllFormedInside;
                    // Outermost first: each unended element's children move up
                    // to follow it, so every child moves once, straight to the
                    // element being closed.
                    for (size_t k = size_t(match) + 1; k < open.size(); ++k) {
                        const int u = open[k].entry;
                        Entry& ue = m_index[size_t(u)];
                        ue.flags |= kNotEnded;
                        ue.length = ue.startTagLength;
                        int child = ue.firstChild;
                        // Cleared before the children move, or they would hang under two parents.
                        ue.firstChild = 0;
                        while (child) {
                            // Read first, because AppendChild sets next to 0.
                            const int next = m_index[size_t(child)].next;
                            m_index[size_t(child)].flags &= ~kFirstChild;
                            AppendChild(closing, child);
                            child = next;
                        }
                    }
                    open.resize(size_t(match) + 1);
                }
                // The inner elements are off the list by now, so the last open one is the one this
                // end tag closes.
                Entry& closed = m_index[size_t(open.back().entry)];
                // Runs from the '<' of the start tag to the '>' of the end tag: in <a>hi</a> the
                // end tag is at 5 with length 4, which gives 5 + 4 - 0 = 9.
                closed.length = node.start + node.length - closed.start;
                closed.endTagLength = node.length;
                open.pop_back();
                break;
            }
            case NodeKind::Error:
                RecordError(node.error);
                m_index[0].flags |= kDocIllFormed;
                m_index[size_t(parent)].flags |= kIllFormedInside;
                break;
            default:
                break;
            }
        }
        // Innermost first, so that is the element named when there was no earlier error. Here the
        // children stay where they are, as no outer element is being closed over them.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            Entry& e = m_index[size_t(it->entry)];
            e.flags |= kNotEnded;
            e.length = e.startTagLength;
            RecordError(QString::asprintf("Element '%s' at offset %d not ended",
                                          qUtf8Printable(NameText(it->name)),
                                          e.start));
            m_index[0].flags |= kDocIllFormed;
        }
    }

    // These assign m_error directly and so replace a scan error found earlier.
    if (rootChecks) {
        const int root = m_index[0].firstChild;
        if (!root)
            m_error = QStringLiteral("No root element");
        else if (m_index[size_t(root)].next)
            m_error = QStringLiteral("Root element has sibling");
    }
    m_result = previous;
    if (!m_result.isEmpty() && !m_error.isEmpty())
        m_result += QStringLiteral(", ");
    m_result += m_error;
    return IsWellFormed();
}

// Answers from the index and not from the last parse's result, so a second root added by AddElem
// makes it false at once. The kDocIllFormed mark stays until the index is reset.
bool CXmlDocument::IsWellFormed() const
{
    const Entry& doc = m_index[0];
    return !(doc.flags & kDocIllFormed) && doc.firstChild && !m_index[size_t(doc.firstChild)].next;
}

// Starts behind `after`, or at the parent's first child when `after` is 0; `parent` matters only
// in the second case. Returns 0 when no sibling is left that matches.
int CXmlDocument::FindSibling(int parent, int after, const QString& name) const
{
    int entry = after ? m_index[size_t(after)].next : m_index[size_t(parent)].firstChild;
    while (entry && !NameMatches(entry, name))
        entry = m_index[size_t(entry)].next;
    return entry;
}

// Repeated calls walk through the matching siblings. A failed search leaves the position alone; a
// successful one drops the child position, which belonged to the former element.
bool CXmlDocument::FindElem(const QString& name)
{
    const int found = FindSibling(m_parent, m_current, name);
    if (!found)
        return false;
    m_current = found;
    m_child = 0;
    return true;
}

bool CXmlDocument::FindChildElem(const QString& name)
{
    // Without a current element this first moves to the next one at this level, and that move
    // stays even if no child is found.
    if (!m_current && !FindElem())
        return false;
    const int found = FindSibling(m_current, m_child, name);
    if (!found)
        return false;
    m_child = found;
    return true;
}

bool CXmlDocument::IntoElem()
{
    if (!m_current)
        return false;
    m_parent = m_current;
    // May be 0 when no child was chosen; the next FindElem then starts at the first child.
    m_current = m_child;
    m_child = 0;
    return true;
}

bool CXmlDocument::OutOfElem()
{
    if (!m_parent)
        return false;
    // The element just left becomes the child position, so a following FindChildElem goes on
    // behind it.
    m_child = m_current;
    m_current = m_parent;
    m_parent = m_index[size_t(m_parent)].parent;
    return true;
}

int CXmlDocument::FindElemPos(const QString& name, int afterEntry) const
{
    if (afterEntry != 0 && !ValidEntry(afterEntry))
        return 0;
    // Entry 0 searches the top level; any other entry searches the siblings behind it. The current
    // position is neither used nor moved.
    const int parent = afterEntry ? m_index[size_t(afterEntry)].parent : 0;
    return FindSibling(parent, afterEntry, name);
}

QString CXmlDocument::GetTagName(int entry) const
{
    if (!ValidEntry(entry))
        return QString();
    return NameText(NameAt(m_index[size_t(entry)].start + 1));
}

// Reads the attribute tokens of an element's start tag until `name` is found
// or the scan reaches "/", ">" or "?".
CXmlDocument::AttribSpan CXmlDocument::ScanAttribs(int entry, const QString& name) const
{
    const Entry& e = m_index[size_t(entry)];
    const char16_t* d = reinterpret_cast<const char16_t*>(m_doc.constData());
    const int end = std::min(int(m_doc.size()), e.start + e.startTagLength);
    const std::u16string_view wanted(reinterpret_cast<const char16_t*>(name.constData()), size_t(name.size()));
    // Returned only when the name is missing. Its stop is the offset where SetAttrib inserts a new
    // attribute: 8, the '/', for <a b="1"/> at offset 0.
    AttribSpan span;
    int i = e.start + 1 + int(NameAt(e.start + 1).size());
    // Gives the offset behind the closing quote, or the end of the tag when the quote is left
    // open.
    auto quotedEnd = [&](int open) {
        int k = open + 1;
        while (k < end && d[k] != d[open])
            ++k;
        return k < end ? k + 1 : end;
    };
    while (i < end) {
        const char16_t c = d[i];
        // Also passes over a stray '=' that has no name before it.
        if (IsBlank(c) || c == u'=') {
            ++i;
            continue;
        }
        if (c == u'/' || c == u'>' || c == u'?')
            break;
        AttribSpan token;
        token.nameStart = i;
        std::u16string_view tokenName;
        if (IsQuote(c)) {
            // The token's offsets include the quotes, but the name compared does not: a quoted
            // "ab" at offset 5 has nameEnd 9, so the name has 9 - 5 - 2 = 2 characters.
            token.nameEnd = quotedEnd(i);
            tokenName = std::u16string_view(d + i + 1, size_t(std::max(0, token.nameEnd - i - 2)));
        } else {
            int k = i;
            while (k < end && !EndsAttribName(d[k]))
                ++k;
            token.nameEnd = k;
            tokenName = std::u16string_view(d + i, size_t(k - i));
        }
        i = token.nameEnd;
        int j = i;
        while (j < end && IsBlank(d[j]))
            ++j;
        if (j < end && d[j] == u'=') {
            ++j;
            while (j < end && IsBlank(d[j]))
                ++j;
            token.hasValue = true;
            token.valueStart = j;
            if (j < end && IsQuote(d[j])) {
                token.valueEnd = quotedEnd(j);
            } else {
                int k = j;
                // A '/' belongs to an unquoted value, as it does in ScanNode; the two must agree
                // on where a value ends.
                while (k < end && !IsBlank(d[k]) && d[k] != u'>')
                    ++k;
                token.valueEnd = k;
            }
            i = token.valueEnd;
        }
        // Compared only after the value has been read, so the span returned is complete. If a name
        // appears twice, the first one is used.
        if (tokenName == wanted) {
            token.found = true;
            return token;
        }
    }
    // A quoted name token left open runs to the tag's end: insert before its
    // closing "/>" or ">" all the same.
    span.stop = i < end ? i : std::max(e.start + 1, end - ((e.flags & kEmptyElement) ? 2 : 1));
    return span;
}

QString CXmlDocument::GetAttrib(const QString& name) const
{
    if (!ValidEntry(m_current) || name.isEmpty())
        return QString();
    const AttribSpan span = ScanAttribs(m_current, name);
    if (!span.found)
        return QString();
    const char16_t* d = reinterpret_cast<const char16_t*>(m_doc.constData());
    // An attribute without a value yields its own name: for <a checked> the value of checked is
    // "checked".
    int from = span.hasValue ? span.valueStart : span.nameStart;
    int to = span.hasValue ? span.valueEnd : span.nameEnd;
    if (from < to && IsQuote(d[from])) {
        const char16_t quote = d[from];
        ++from;
        // The closing quote may be missing when the value runs to the end of the tag.
        if (to > from && d[to - 1] == quote)
            --to;
    }
    return UnescapeText(std::u16string_view(d + from, size_t(std::max(0, to - from))));
}

// Replaces a piece of the text and repairs the index. `container` is the innermost element around
// the change, or 0 at the top level; it and its ancestors grow by the difference. The caller
// adjusts the tag lengths itself, as these are not touched here.
void CXmlDocument::Splice(int offset, int removeLength, const QString& text, int container)
{
    const int delta = int(text.size()) - removeLength;
    m_doc.replace(offset, removeLength, text);
    for (size_t i = 1; i < m_index.size(); ++i) {
        // An element that starts exactly at the offset moves too, since the new text goes in front
        // of it. The containers start before the offset and stay.
        if (m_index[i].start >= offset)
            m_index[i].start += delta;
    }
    for (int p = container; p != 0; p = m_index[size_t(p)].parent)
        m_index[size_t(p)].length += delta;
    m_index[0].length = int32_t(m_doc.size());
}

bool CXmlDocument::SetAttrib(int entry, const QString& name, const QString& value)
{
    // A zero character is refused because DecodeXmlUtf8 stops at one, which would cut off the
    // saved file when it is read back.
    if (!ValidEntry(entry) || !m_current || !IsXmlName(name) || value.contains(QChar(0)))
        return false;
    const QString quoted = QLatin1Char('"') + EscapeText(value, true) + QLatin1Char('"');
    const AttribSpan span = ScanAttribs(entry, name);
    int offset, removeLength;
    QString text;
    // The old value is replaced together with its quotes. Setting b to 2 in <a b=1> at offset 0
    // removes 1 character at offset 5 and inserts 3, so the start tag grows from 7 to 9.
    if (span.found && span.hasValue) {
        offset = span.valueStart;
        removeLength = span.valueEnd - span.valueStart;
        text = quoted;
    } else if (span.found) {
        offset = span.nameStart;
        removeLength = span.nameEnd - span.nameStart;
        text = name + QLatin1Char('=') + quoted;
    } else {
        offset = span.stop;
        removeLength = 0;
        text = QLatin1Char(' ') + name + QLatin1Char('=') + quoted;
    }
    // Checked before anything is changed, so a refused call leaves the text and the index as they
    // were.
    if (m_doc.size() - removeLength + text.size() > kTooLong)
        return false;
    // Splice adds the difference to the element's length only; without this line later scans of
    // the tag would stop at the wrong place.
    m_index[size_t(entry)].startTagLength += int(text.size()) - removeLength;
    Splice(offset, removeLength, text, entry);
    return true;
}

bool CXmlDocument::AddElem(const QString& name, const QString& value)
{
    if (!IsXmlName(name) || value.contains(QChar(0)))
        return false;
    const bool empty = value.isEmpty();
    QString elem;
    if (empty)
        elem = QLatin1Char('<') + name + QStringLiteral("/>");
    else
        elem = QLatin1Char('<') + name + QLatin1Char('>') + EscapeText(value, false) + QStringLiteral("</") + name +
               QLatin1Char('>');

    const int parent = m_parent;
    int after = m_current;
    // With no current element the new one goes behind the last child, which the first child's prev
    // names.
    if (!after && m_index[size_t(parent)].firstChild)
        after = m_index[size_t(m_index[size_t(parent)].firstChild)].prev;

    int offset, removeLength = 0, elemOffset = 0;
    QString text;
    const Entry& p = m_index[size_t(parent)];
    if (!after && parent && (p.flags & kEmptyElement)) {
        // <p/> becomes <p>, the element, </p>.
        offset = p.start + p.startTagLength - 2;
        // Takes out the "/>". The new element then starts 3 characters on, behind the '>' and the
        // line break.
        removeLength = 2;
        text = QStringLiteral(">\r\n") + elem + QStringLiteral("\r\n</") + GetTagName(parent) + QLatin1Char('>');
        elemOffset = 3;
    } else {
        // Right behind the current or last element; otherwise before the parent's end tag;
        // otherwise at the end of the text.
        if (after)
            offset = m_index[size_t(after)].start + m_index[size_t(after)].length;
        else if (parent)
            offset = p.start + p.length - p.endTagLength;
        else
            offset = int(m_doc.size());
        // Blanks after that point stay in front of the new element, so an existing line break
        // still ends the previous line. If other text follows them, the offset does not move.
        int k = offset;
        while (k < m_doc.size() && IsBlank(m_doc.at(k).unicode()))
            ++k;
        if (k == m_doc.size() || m_doc.at(k) == u'<')
            offset = k;
        text = elem + QStringLiteral("\r\n");
        // The parent is written as <p></p> with nothing between its tags, so a line break is added
        // in front as well and the element starts 2 characters later.
        if (!after && parent && p.endTagLength && p.length == p.startTagLength + p.endTagLength) {
            text.prepend(QStringLiteral("\r\n"));
            elemOffset = 2;
        }
    }
    if (m_doc.size() - removeLength + text.size() > kTooLong)
        return false;

    // The parent is no longer an empty tag: <p/> with 4 characters becomes <p> with 3 and gains
    // </p> with 4. Splice adds the rest to its length: with <x/> inserted, 2 characters go and 13
    // come, so 4 becomes 15.
    if (removeLength) {
        Entry& pe = m_index[size_t(parent)];
        pe.startTagLength -= 1;
        pe.endTagLength = int32_t(GetTagName(parent).size()) + 3;
        pe.flags &= ~kEmptyElement;
    }
    // Must run before the new entry is added, since its start is already final and would be
    // shifted again.
    Splice(offset, removeLength, text, parent);

    const int entry = int(m_index.size());
    Entry e;
    e.start = offset + elemOffset;
    e.length = int32_t(elem.size());
    // For the name "ab": <ab/> is 2 + 3 characters, <ab> is 2 + 2 and </ab> is 2 + 3.
    e.startTagLength = empty ? int32_t(name.size()) + 3 : int32_t(name.size()) + 2;
    e.endTagLength = empty ? 0 : int32_t(name.size()) + 3;
    if (empty)
        e.flags |= kEmptyElement;
    // This may move the entries in memory, so the references taken above must not be used from
    // here on.
    m_index.push_back(e);
    // Without `after` the parent has no children yet, and the new element becomes its first.
    if (!after) {
        AppendChild(parent, entry);
    } else {
        Entry& ne = m_index[size_t(entry)];
        Entry& ae = m_index[size_t(after)];
        ne.parent = parent;
        ne.prev = after;
        ne.next = ae.next;
        // When there is no next sibling the new element is the last one, and the first child's
        // prev must name it.
        if (ae.next)
            m_index[size_t(ae.next)].prev = entry;
        else
            m_index[size_t(m_index[size_t(parent)].firstChild)].prev = entry;
        ae.next = entry;
    }
    // The new element becomes the current one, so elements added in a row keep the order of the
    // calls.
    m_current = entry;
    m_child = 0;
    return true;
}

// A lenient decoder: a zero byte ends the text, and a sequence it cannot read gives a '?' instead
// of a failure.
QString DecodeXmlUtf8(const char* bytes, size_t size)
{
    QString out;
    out.reserve(qsizetype(std::min(size, size_t(kTooLong))));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = b[i];
        if (lead == 0)
            break;
        ++i;
        if (lead < 0x80) {
            // A run of plain ASCII in one append.
            size_t run = i;
            while (run < size && b[run] != 0 && b[run] < 0x80)
                ++run;
            // Starts at i - 1 because i has already passed the lead byte.
            out += QLatin1StringView(bytes + i - 1, qsizetype(run - i + 1));
            i = run;
            continue;
        }
        // Bytes from F8 up start no sequence of at most four bytes; each gives one '?'.
        if ((lead & 0xF8) == 0xF8) {
            out += u'?';
            continue;
        }
        // The length comes from bits 5 to 3 only, so a stray continuation
        // byte also starts a sequence.
        int extra;
        uint32_t cp;
        if (!(lead & 0x20)) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (!(lead & 0x10)) {
            extra = 2;
            cp = lead & 0x0F;
        } else {
            extra = 3;
            cp = lead & 0x07;
        }
        bool cut = false;
        for (int k = 0; k < extra; ++k) {
            if (i >= size || !(b[i] & 0x80)) {  // cut short; the byte is not consumed
                cut = true;
                break;
            }
            // Adds six bits per byte: E4 B8 AD starts with 4, then gives 0x138 and finally 0x4E2D.
            cp = (cp << 6) | (b[i] & 0x3F);
            ++i;
        }
        if (cut) {
            out += u'?';
            continue;
        }
        // A zero written in two bytes, C0 80, ends the text just as a plain zero byte does.
        if (cp == 0)
            break;
        if (cp > 0x10FFFF) {
            out += u'?';
        } else if (cp >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out += QChar(char16_t(0xD800 | (cp >> 10)));
            out += QChar(char16_t(0xDC00 | (cp & 0x3FF)));
        } else {
            out += QChar(char16_t(cp));
        }
    }
    return out;
}

QByteArray EncodeXmlUtf8(const QString& text)
{
    QByteArray out;
    // Three bytes per UTF-16 unit is the upper limit, as a surrogate pair takes four bytes for its
    // two units.
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        uint32_t u = text.at(i).unicode();
        if (u >= 0xD800 && u <= 0xDFFF) {
            const uint32_t low = i + 1 < n ? text.at(i + 1).unicode() : 0;
            if (u <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // Half of a surrogate pair has no UTF-8 form. Only this unit is replaced; the next
                // one is read as usual.
                out += '?';
                continue;
            }
        }
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Loads the text without parsing it: afterwards the index holds just the document entry and no
// element can be found until ParseDoc has run. When the file cannot be read, the document keeps
// its old text and only `result` is set.
bool ReadXmlTextFile(CXmlDocument& doc, QString* result, const QString& path)
{
    auto fail = [&](const QString& message) {
        if (result)
            *result = message;
        return false;
    };
    // Regular files only, and never more than a document can hold: a pipe or
    // a link to a device in place of the file is refused, not waited on.
    const std::optional<QByteArray> read = platform::ReadRegularFile(path, kTooLong);
    if (!read)
        return fail(WhyNotRead(path));
    const QByteArray& bytes = *read;
    doc.m_doc = DecodeXmlUtf8(bytes.constData(), size_t(bytes.size()));
    doc.ResetIndex();
    doc.m_result = QString::asprintf("%d bytes to %d wide chars", int(bytes.size()), int(doc.m_doc.size()));
    if (result)
        *result = doc.m_result;
    return true;
}

// Saves the document's text as it stands, without checking that it is well formed. `result` may be
// null; otherwise it gets the sizes, or the reason for a failure.
bool WriteXmlTextFile(const CXmlDocument& doc, QString* result, const QString& path)
{
    auto finish = [&](const QString& message, bool ok) {
        if (result)
            *result = message;
        return ok;
    };
    // Not QSaveFile: on a short write it can commit a cut file and report
    // success. The platform writer checks every byte before the rename.
    const QByteArray bytes = EncodeXmlUtf8(doc.GetDoc());
    if (!platform::WriteFileAtomically(path, bytes))
        return finish(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))), false);
    return finish(QString::asprintf("%d wide chars to %d bytes", int(doc.GetDoc().size()), int(bytes.size())), true);
}
