/*
 * Checks an XML document class that keeps its text together with an index of elements, and the
 * functions that load and save it. SetDoc parses and reports whether the text is well formed, but
 * what it indexed stays searchable even after an error. FindElem moves along siblings, IntoElem
 * and OutOfElem change level, and SetAttrib and AddElem edit the text in place, so the tests read
 * later elements after an edit to show that the index followed. Files go through two steps:
 * ReadXmlTextFile fetches the text and ParseDoc then indexes it.
 */
#include "app/xml/xml_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Readable failure output.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A text, whether it parses as well formed, and the exact message expected from GetResult, which
// is empty on success.
struct ParseCase {
    const char* text;  // UTF-8
    bool wellFormed;
    const char* result;
};

class XmlDocumentParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlDocumentParseTest, AnswerAndResultText)
{
    const ParseCase& c = GetParam();
    CXmlDocument doc;
    EXPECT_EQ(doc.SetDoc(QString::fromUtf8(c.text)), c.wellFormed);
    EXPECT_EQ(doc.GetResult(), QString::fromUtf8(c.result));
}

// Offsets count from 0 and normally name the "<" of a tag. A mismatched end tag is the exception,
// reported at its "/": in <a><b></a> the end tag begins at 6 but the message says 7, while the
// start tag b is given as 3. The long well-formed case also shows that ">" and "<" inside quotes
// or CDATA do not end or open a tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlDocumentParseTest,
    ::testing::Values(
        ParseCase{"", false, "Empty document"},
        ParseCase{"<?xml version=\"1.0\"?>\r\n<!DOCTYPE a>\r\n<!-- c -->"
                  "<a x='1>2' y=\"<\"><![CDATA[<b>]]><?pi x?>text &amp; more<e/><f></f></a>\r\n",
                  true, ""},
        ParseCase{"<a><b></a>", false, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
        // Offsets count UTF-16 units: U+1F600 takes two.
        ParseCase{"\xF0\x9F\x98\x80<\xE4\xB8\xAD><b></\xE4\xB8\xAD>", false,
                  "End tag '\xE4\xB8\xAD' at offset 9 does not match start tag 'b' at offset 5"},
        ParseCase{"<a></b></a>", false, "No start tag for end tag 'b' at offset 3"},
        ParseCase{"<a></></a>", false, "No start tag for end tag '' at offset 3"},
        ParseCase{"<a><b>", false, "Element 'b' at offset 3 not ended"},
        ParseCase{"<a/><b/>", false, "Root element has sibling"},
        ParseCase{"just text", false, "No root element"},
        ParseCase{"<a><b></a><c/>", false, "Root element has sibling"},
        ParseCase{"<a><!-x--></a>", false, "Incorrect comment tag at offset 3"},
        ParseCase{"<a><![X[y]]></a>", false, "Incorrect tag at offset 3"},
        ParseCase{"<a><!Q></a>", false, "Incorrect ! tag at offset 3"},
        ParseCase{"<a>1 < 2</a>", false, "Incorrect tag name character at offset 5"},
        ParseCase{"<a><!-- x", false, "Comment at offset 3 unterminated"},
        ParseCase{"<a><![CDATA[x", false, "CDATA Section at offset 3 unterminated"},
        ParseCase{"<a><?pi", false, "Processing instruction at offset 3 unterminated"},
        ParseCase{"<a></a", false, "Element end tag at offset 3 unterminated"},
        ParseCase{"<r><a b='>'", false, "Element tag at offset 3 unterminated"},
        ParseCase{"<r><!DOCTYPE a", false, "Doctype at offset 3 unterminated"},
        ParseCase{"<a b='>'", false, "No root element"},  // the root checks replace other errors
        ParseCase{"<a><", false, "tag at offset 3 unterminated"}));

TEST(XmlDocumentTest, UnendedElementsGiveTheirChildrenToTheClosingElement)
{
    CXmlDocument doc;
    // When </a> arrives, b and d are still open. Both are ended there and hand their children to
    // a, so c and e become siblings of b and d in document order.
    EXPECT_FALSE(doc.SetDoc(QStringLiteral("<a><b><c/><d><e/></a><z/>")));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("a")));
    ASSERT_TRUE(doc.IntoElem());
    QStringList names;
    while (doc.FindElem())
        names << doc.GetTagName(doc.GetCurrentPos());
    EXPECT_EQ(names, (QStringList{"b", "c", "d", "e"}));
    // Leaving the level makes a current again, so the next search goes on to z, which stands after
    // it at the top level.
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_TRUE(doc.FindElem(QStringLiteral("z")));
}

TEST(XmlDocumentTest, NavigationAndNameMatching)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(QStringLiteral(
        "<Result Code=\"QM_RET_OK\"><Swap time=\"1\"/><Other/><Swap time=\"2\"><In/></Swap><DrawLine/></Result>")));
    EXPECT_FALSE(doc.IntoElem());  // no current element yet
    EXPECT_FALSE(doc.OutOfElem());

    // FindChildElem takes the root as current first.
    QStringList times;
    // FindChildElem remembers the child it found, and going into that child and out again keeps
    // this memory. The next call therefore continues after it: time 1, then time 2, then the loop
    // ends. If the memory were lost, the first Swap would be found for ever.
    while (doc.FindChildElem(QStringLiteral("Swap"))) {
        ASSERT_TRUE(doc.IntoElem());
        times << doc.GetAttrib(QStringLiteral("time"));
        ASSERT_TRUE(doc.OutOfElem());
    }
    EXPECT_EQ(times, (QStringList{"1", "2"}));
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentPos()), QStringLiteral("Result"));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("Code")), QStringLiteral("QM_RET_OK"));

    // A request is compared as a whole name, with case, up to the first "/", "[" or blank; the
    // rest is ignored. So "DrawLine[1]" finds DrawLine, but "Draw" does not.
    const struct {
        const char* request;
        bool found;
    } names[] = {
        {"Draw", false}, {"DrawLineX", false}, {"drawline", false},
        {"DrawLine", true}, {"DrawLine/x", true}, {"DrawLine[1]", true}, {"DrawLine x", true},
    };
    for (const auto& n : names) {
        // A search starts after the current element, so each request gets its own copy with no
        // position left over from the one before.
        CXmlDocument copy;
        copy.SetDoc(doc.GetDoc());
        copy.FindElem();
        copy.IntoElem();
        EXPECT_EQ(copy.FindElem(QString::fromLatin1(n.request)), n.found) << n.request;
    }
    CXmlDocument nav;
    nav.SetDoc(doc.GetDoc());
    nav.FindElem();
    ASSERT_TRUE(nav.IntoElem());
    EXPECT_TRUE(nav.FindElem(QStringLiteral("Swap")));
    const int first = nav.GetCurrentPos();
    EXPECT_TRUE(nav.FindElem(QStringLiteral("Swap")));
    const int second = nav.GetCurrentPos();
    EXPECT_FALSE(nav.FindElem(QStringLiteral("Swap")));
    EXPECT_EQ(nav.GetCurrentPos(), second);  // nothing changed
    // FindElemPos searches after the given position and returns 0 when there is nothing more.
    // Starting from 0 searches the top level, even though nav is inside Result; position 0 itself
    // is no element and has an empty tag name.
    EXPECT_EQ(nav.FindElemPos(QStringLiteral("Swap"), first), second);
    EXPECT_EQ(nav.FindElemPos(QStringLiteral("Swap"), second), 0);
    EXPECT_EQ(nav.FindElemPos(QStringLiteral("Result"), 0), nav.GetParentPos());
    EXPECT_EQ(nav.GetTagName(0), QString());
}

TEST(XmlDocumentTest, SeveralTopLevelElementsStaySearchable)
{
    CXmlDocument doc;
    // Two roots too many make the text ill formed, but all three elements are indexed; the second
    // search for b moves on to the one that has k.
    EXPECT_FALSE(doc.SetDoc(QStringLiteral("<a/><b/><b k=\"2\"/>")));
    EXPECT_TRUE(doc.FindElem(QStringLiteral("b")));
    EXPECT_TRUE(doc.FindElem(QStringLiteral("b")));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("k")), QStringLiteral("2"));
}

TEST(XmlDocumentTest, AttributeValuesAndReferences)
{
    // References that cannot be resolved are returned as written: zero, no digits, a capital X, or
    // a letter in a decimal number. The last row shows that names are compared whole, so asking
    // for v does not match vv and gives an empty string.
    const struct {
        const char* written;  // the attribute as it stands in the start tag
        const char* read;
    } cases[] = {
        {"v=\"plain\"", "plain"},
        {"v='single \"q\"'", "single \"q\""},
        {"v = unquoted ", "unquoted"},
        {"v=x/ ", "x/"},  // an unquoted value runs to a blank or ">"
        {"v", "v"},  // no value: its own name
        {"v=\"&lt;&amp;&gt;&apos;&quot;\"", "<&>'\""},
        {"v=\"&#65;&#x41;\"", "AA"},
        {"v=\"&#0;|&#;|&#x;|&#X41;|&#6a;\"", "&#0;|&#;|&#x;|&#X41;|&#6a;"},
        {"v=\"&nbsp;|&#65|&#0000065;\"", "&nbsp;|&#65|&#0000065;"},  // unknown, no ';', ';' out of reach
        {"v=\"&#65535;\"", "\xEF\xBF\xBF"},
        {"w=\"x\" v=\"second\"", "second"},
        {"vv=\"longer\"", ""},
    };
    for (const auto& c : cases) {
        CXmlDocument doc;
        // The template puts "/>" directly after the attribute. That is why the unquoted samples
        // end in a blank: without it the slash would be read as part of the value.
        ASSERT_TRUE(doc.SetDoc(QStringLiteral("<e %1/>").arg(QString::fromUtf8(c.written))));
        ASSERT_TRUE(doc.FindElem());
        EXPECT_EQ(doc.GetAttrib(QStringLiteral("v")), QString::fromUtf8(c.read)) << c.written;
    }
}

TEST(XmlDocumentTest, SetAttribEscapesAndShiftsTheIndex)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(QStringLiteral("<r><a old=x /><b k='1'><c n=\"c\"/></b><d flag/></r>")));
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(QStringLiteral("a")));
    const int a = doc.GetCurrentPos();
    // Position 0 is no element, and a name with a blank or a quote would break the start tag, so
    // these calls are refused before the text is touched.
    EXPECT_FALSE(doc.SetAttrib(0, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(doc.SetAttrib(a, QStringLiteral("bad name"), QStringLiteral("v")));
    EXPECT_FALSE(doc.SetAttrib(a, QStringLiteral("x\"y"), QStringLiteral("v")));

    ASSERT_TRUE(doc.SetAttrib(a, QStringLiteral("v"), QStringLiteral("a<b&\"c\"")));
    ASSERT_TRUE(doc.SetAttrib(a, QStringLiteral("old"), QStringLiteral("new")));
    // The new attribute goes in just before "/>" with a blank of its own, after the blank that was
    // already there, hence two blanks. Replacing x also adds the quotes that the old value lacked.
    EXPECT_TRUE(doc.GetDoc().startsWith(QStringLiteral("<r><a old=\"new\"  v=\"a&lt;b&amp;&quot;c&quot;\"/>")))
        << doc.GetDoc().toStdString();
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("v")), QStringLiteral("a<b&\"c\""));

    // Both edits made the text before b longer, so reading k as 1 depends on the stored offsets of
    // b having moved by the same amount.
    ASSERT_TRUE(doc.FindElem(QStringLiteral("b")));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("k")), QStringLiteral("1"));
    // This longer value moves the child c and the later sibling d, which are both read or edited
    // next. The line break and the apostrophe must come back unchanged.
    ASSERT_TRUE(doc.SetAttrib(doc.GetCurrentPos(), QStringLiteral("k"), QStringLiteral("line\r\nbreak'")));
    ASSERT_TRUE(doc.FindChildElem(QStringLiteral("c")));
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("n")), QStringLiteral("c"));
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("k")), QStringLiteral("line\r\nbreak'"));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("d")));
    // An attribute without a value is replaced in place and gains one; it is not added a second
    // time.
    ASSERT_TRUE(doc.SetAttrib(doc.GetCurrentPos(), QStringLiteral("flag"), QStringLiteral("1")));
    EXPECT_TRUE(doc.GetDoc().endsWith(QStringLiteral("<d flag=\"1\"/></r>"))) << doc.GetDoc().toStdString();

    // The edited index agrees with a fresh parse of the edited text.
    CXmlDocument reparsed;
    // Offsets are updated step by step during edits, so parsing the final text anew shows whether
    // the text itself is still sound.
    ASSERT_TRUE(reparsed.SetDoc(doc.GetDoc()));
    reparsed.FindElem();
    reparsed.IntoElem();
    ASSERT_TRUE(reparsed.FindElem(QStringLiteral("b")));
    EXPECT_EQ(reparsed.GetAttrib(QStringLiteral("k")), QStringLiteral("line\r\nbreak'"));
}

TEST(XmlDocumentTest, AddElemText)
{
    CXmlDocument doc;
    doc.SetDoc(QStringLiteral("<p/>"));
    ASSERT_TRUE(doc.FindElem());
    ASSERT_TRUE(doc.IntoElem());
    // The empty tag <p/> has to be split into a start and an end tag before it can hold a child.
    // The child then stands on a line of its own.
    ASSERT_TRUE(doc.AddElem(QStringLiteral("n")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<p>\r\n<n/>\r\n</p>"));
    // Element text escapes "<" and "&" but leaves quotes alone, unlike attribute values, where a
    // quote becomes &quot;.
    ASSERT_TRUE(doc.AddElem(QStringLiteral("m"), QStringLiteral("1 < 2 & \"x\"")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<p>\r\n<n/>\r\n<m>1 &lt; 2 &amp; \"x\"</m>\r\n</p>"));
    EXPECT_FALSE(doc.AddElem(QString()));
    EXPECT_FALSE(doc.AddElem(QStringLiteral("a b")));
    EXPECT_FALSE(doc.AddElem(QStringLiteral("1a")));

    CXmlDocument open;
    // An element with separate start and end tags gives the same text as the <p/> form above.
    open.SetDoc(QStringLiteral("<p></p>"));
    open.FindElem();
    open.IntoElem();
    open.AddElem(QStringLiteral("n"));
    EXPECT_EQ(open.GetDoc(), QStringLiteral("<p>\r\n<n/>\r\n</p>"));

    // The drawing files: a declaration, then top-level elements one per line.
    CXmlDocument draw;
    // A declaration alone has no root, so parsing answers false, but elements can still be added
    // after it.
    EXPECT_FALSE(draw.SetDoc(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(draw.AddElem(QStringLiteral("DrawLine")));
        // AddElem makes the new element current, so GetCurrentPos names the line just added and
        // both attributes land on it.
        ASSERT_TRUE(draw.SetAttrib(draw.GetCurrentPos(), QStringLiteral("type"), QString::number(i)));
        ASSERT_TRUE(draw.SetAttrib(draw.GetCurrentPos(), QStringLiteral("text"), QStringLiteral("a&b")));
    }
    EXPECT_EQ(draw.GetDoc(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                            "<DrawLine type=\"0\" text=\"a&amp;b\"/>\r\n"
                                            "<DrawLine type=\"1\" text=\"a&amp;b\"/>\r\n"));
    CXmlDocument back;
    // The answer of SetDoc is not checked because two top-level elements are not well formed; the
    // search still visits both.
    back.SetDoc(draw.GetDoc());
    QStringList types;
    while (back.FindElem(QStringLiteral("DrawLine")))
        types << back.GetAttrib(QStringLiteral("type")) + back.GetAttrib(QStringLiteral("text"));
    EXPECT_EQ(types, (QStringList{"0a&b", "1a&b"}));
}

TEST(XmlDocumentTest, AddElemBetweenSiblingsKeepsTheIndex)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(QStringLiteral("<r>\r\n<a/>\r\n<c k=\"3\"><d/></c>\r\n</r>")));
    doc.FindElem();
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(QStringLiteral("a")));
    // With a current element, the new one goes directly after it, not at the end of the parent.
    // The element c then starts later in the text, and the next steps read its name, attribute and
    // child level to show that its index entry moved along.
    ASSERT_TRUE(doc.AddElem(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<r>\r\n<a/>\r\n<b>2</b>\r\n<c k=\"3\"><d/></c>\r\n</r>"));
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentPos()), QStringLiteral("c"));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("k")), QStringLiteral("3"));
    ASSERT_TRUE(doc.IntoElem());
    // Going into c leaves no current child, so e is appended after the last one. No line break is
    // put before it because d had none after it; one is added only behind e.
    ASSERT_TRUE(doc.AddElem(QStringLiteral("e")));  // after d, inside c
    ASSERT_TRUE(doc.OutOfElem());
    // The first step out makes c current and this one makes r current, so s is added beside the
    // root.
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.AddElem(QStringLiteral("s")));  // sibling of r
    EXPECT_EQ(doc.GetDoc(),
              QStringLiteral("<r>\r\n<a/>\r\n<b>2</b>\r\n<c k=\"3\"><d/><e/>\r\n</c>\r\n</r><s/>\r\n"));
}

TEST(XmlDocumentTest, DeepAndTangledInputFailsCleanly)
{
    CXmlDocument deep;
    // Past the depth limit parsing ends with an error, but the elements read up to then can still
    // be found.
    EXPECT_FALSE(deep.SetDoc(QStringLiteral("<a>").repeated(CXmlDocument::kMaxDepth + 10)));
    EXPECT_TRUE(deep.GetResult().contains(QStringLiteral("nested deeper"))) << deep.GetResult().toStdString();
    EXPECT_TRUE(deep.FindElem(QStringLiteral("a")));

    // Every unended element gives its children away once, not once per level.
    CXmlDocument tangled;
    // The end tag of b ends 60000 nested elements at once, and all of them become direct children
    // of b. Passing the growing list up one level at a time would take about 60000 * 60000 / 2, or
    // 1.8 billion, moves.
    EXPECT_FALSE(tangled.SetDoc(QStringLiteral("<b>") + QStringLiteral("<a>").repeated(60000) + QStringLiteral("</b>")));
    ASSERT_TRUE(tangled.FindElem());
    ASSERT_TRUE(tangled.IntoElem());
    int count = 0;
    while (tangled.FindElem())
        ++count;
    EXPECT_EQ(count, 60000);
}

TEST(XmlDocumentCodecTest, DecodesLeniently)
{
    // A broken sequence becomes one question mark, whether it is one byte or two. Some literals
    // are split in two because a hexadecimal escape would otherwise swallow a following letter
    // such as b. A leading byte-order mark is kept as U+FEFF.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xE4\xB8\xAD\xF0\x9F\x98\x80"), QString::fromUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80")},
        {QByteArray("\xEF\xBB\xBFx"), QString(QChar(0xFEFF)) + u'x'},
        {QByteArray("a\xFF" "b"), QStringLiteral("a?b")},
        {QByteArray("\x80" "A"), QStringLiteral("?A")},  // stray continuation starts a sequence
        {QByteArray("x\xE4\xB8"), QStringLiteral("x?")},  // cut short at the end
        {QByteArray("a\0b", 3), QStringLiteral("a")},
        {QByteArray("a\xC0\x80" "b"), QStringLiteral("a")},  // a decoded NUL ends the text too
    };
    // The length is passed explicitly, since one sample has a zero byte inside and the decoder
    // itself must find it.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeXmlUtf8(c.bytes.constData(), size_t(c.bytes.size())), c.text) << c.bytes.toHex().data();

    // Neither surrogate has a partner next to it: b follows the high one and precedes the low one.
    // Each is therefore written as its own question mark, while a proper pair would give four
    // bytes.
    QString lone = QStringLiteral("a");
    lone += QChar(0xD800);
    lone += u'b';
    lone += QChar(0xDC00);
    EXPECT_EQ(EncodeXmlUtf8(lone), QByteArray("a?b?"));
}

class XmlDocumentFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The file is closed when f goes out of scope, so the bytes are on disk before the test reads
    // them. A failed assertion here leaves only this helper, not the calling test.
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(XmlDocumentFileTest, EmptyFileAndByteOrderMark)
{
    Write(Path("empty.xml"), QByteArray());
    CXmlDocument doc;
    QString result;
    // Reading only fetches the text and reports the sizes; ParseDoc is a separate call, and it
    // appends its own error to that report after a comma.
    ASSERT_TRUE(ReadXmlTextFile(doc, &result, Path("empty.xml")));
    EXPECT_EQ(result, QStringLiteral("0 bytes to 0 wide chars"));
    EXPECT_FALSE(doc.ParseDoc());
    EXPECT_EQ(doc.GetResult(), QStringLiteral("0 bytes to 0 wide chars, Empty document"));

    // Bytes: 3 for the mark, 6 up to the opening quote, 3 for the character and 3 for the end, 15
    // in all. In UTF-16 the mark and the character take one unit each, which gives 11.
    Write(Path("bom.xml"), QByteArray("\xEF\xBB\xBF<a k=\"\xE4\xB8\xAD\"/>"));
    ASSERT_TRUE(ReadXmlTextFile(doc, nullptr, Path("bom.xml")));
    // The mark stays in the document as its first character, and the parser steps over it.
    EXPECT_EQ(doc.GetDoc().at(0), QChar(0xFEFF));
    EXPECT_TRUE(doc.ParseDoc());
    EXPECT_EQ(doc.GetResult(), QStringLiteral("15 bytes to 11 wide chars"));
    ASSERT_TRUE(doc.FindElem(QStringLiteral("a")));
    EXPECT_EQ(doc.GetAttrib(QStringLiteral("k")), QString::fromUtf8("\xE4\xB8\xAD"));
}

TEST_F(XmlDocumentFileTest, WriteAndReadBackUtf8)
{
    CXmlDocument doc;
    doc.SetDoc(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    doc.AddElem(QStringLiteral("DrawLine"));
    doc.SetAttrib(doc.GetCurrentPos(), QStringLiteral("text"), QString::fromUtf8("\xE9\xBB\x84\xE9\x87\x91 \xF0\x9F\x98\x80 <&>"));
    QString result;
    ASSERT_TRUE(WriteXmlTextFile(doc, &result, Path("d.xml")));
    const QByteArray expected = EncodeXmlUtf8(doc.GetDoc());
    // The first number counts UTF-16 units, so the character outside the basic plane counts as two
    // there and as four bytes in the second.
    EXPECT_EQ(result, QStringLiteral("%1 wide chars to %2 bytes").arg(doc.GetDoc().size()).arg(expected.size()));
    QFile f(Path("d.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), doc.GetDoc().toUtf8());  // no byte-order mark

    CXmlDocument back;
    ASSERT_TRUE(ReadXmlTextFile(back, nullptr, Path("d.xml")));
    // The text is compared before ParseDoc, which shows that reading alone restores it exactly.
    EXPECT_EQ(back.GetDoc(), doc.GetDoc());
    back.ParseDoc();
    ASSERT_TRUE(back.FindElem(QStringLiteral("DrawLine")));
    EXPECT_EQ(back.GetAttrib(QStringLiteral("text")), QString::fromUtf8("\xE9\xBB\x84\xE9\x87\x91 \xF0\x9F\x98\x80 <&>"));

    CXmlDocument empty;
    empty.SetDoc(QString());
    // The path already holds the earlier document, so a size of 0 shows that the old content was
    // replaced and not kept.
    ASSERT_TRUE(WriteXmlTextFile(empty, &result, Path("d.xml")));
    EXPECT_EQ(QFileInfo(Path("d.xml")).size(), 0);
}

// Written names are XML 1.0 names: every one accepted comes back from a saved
// file as written; every one refused leaves the document as it was.
TEST_F(XmlDocumentFileTest, NamesWrittenAreXmlNames)
{
    // Holds "<", "&" and a quote, so each accepted name is also tested with a value that needs
    // escaping, as an attribute and as element text.
    const QString kValue = QStringLiteral("1 < 2 & \"3\"");
    // Some characters are allowed in a name but not at its start: U+0300 is accepted after x and
    // refused before it, and so are digits, "-" and ".". The final row has a good name and is
    // refused because of its value alone.
    const struct {
        QString name;
        bool accepted;
        QString value;
    } cases[] = {
        {"a", true, kValue},
        {"_x", true, kValue},
        {":", true, kValue},
        {"a:b", true, kValue},
        {"a-b.c_9", true, kValue},
        {QString::fromUtf8("x\u00B7\u0300\u203F"), true, kValue},
        {QString::fromUtf8("\u00C0\u4E2D\u6587"), true, kValue},
        {QString::fromUtf8("\U00010000\U000EFFFF"), true, kValue},  // surrogate pairs
        {QString(QChar(0xFEFF)), true, kValue},  // not a byte-order mark here
        {"v", true, QString::fromUtf8("\xE9\xBB\x84\xE9\x87\x91 \xF0\x9F\x98\x80")},
        {"", false, kValue},
        {"1x", false, kValue},
        {"-x", false, kValue},
        {".x", false, kValue},
        {QString::fromUtf8("\u0300x"), false, kValue},
        {"a;b", false, kValue},
        {"a@b", false, kValue},
        {"a,b", false, kValue},
        {"a(b)", false, kValue},
        {"a|b", false, kValue},
        {"a b", false, kValue},
        {"a\"b", false, kValue},
        {"a/b", false, kValue},
        {QString::fromUtf8("a\u00A0b"), false, kValue},  // no-break space
        {QString::fromUtf8("\u00D7"), false, kValue},
        {QString::fromUtf8("\u3000"), false, kValue},
        {QString::fromUtf8("a\uFFFE"), false, kValue},
        {QString::fromUtf8("\U000F0000"), false, kValue},
        {QString(QChar(0xD800)), false, kValue},  // lone surrogates
        {QStringLiteral("a") + QChar(0xDC00), false, kValue},
        {QString(QChar(0xD800)) + u'x', false, kValue},
        {"k", false, QStringLiteral("a") + QChar(0) + u'b'},  // a NUL in the value
    };
    for (const auto& c : cases) {
        // The name is also shown in hexadecimal because several rows cannot be told apart, or even
        // seen, when printed.
        SCOPED_TRACE(c.name.toStdString() + " " + c.name.toUtf8().toHex().toStdString());
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDoc(QStringLiteral("<r/>")));
        ASSERT_TRUE(doc.FindElem());
        EXPECT_EQ(doc.SetAttrib(doc.GetCurrentPos(), c.name, c.value), c.accepted);
        ASSERT_TRUE(doc.IntoElem());
        // The same name and value go through both ways of writing, which have to agree. For a
        // refused name the text must still be <r/>, not even split into two tags.
        EXPECT_EQ(doc.AddElem(c.name, c.value), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(doc.GetDoc(), QStringLiteral("<r/>"));
            continue;
        }
        ASSERT_TRUE(WriteXmlTextFile(doc, nullptr, Path("names.xml")));
        CXmlDocument back;
        ASSERT_TRUE(ReadXmlTextFile(back, nullptr, Path("names.xml")));
        EXPECT_EQ(back.GetDoc(), doc.GetDoc());
        ASSERT_TRUE(back.ParseDoc()) << back.GetResult().toStdString();
        ASSERT_TRUE(back.FindElem(QStringLiteral("r")));
        EXPECT_EQ(back.GetAttrib(c.name), c.value);
        // FindChildElem sets only the child position and leaves r current, so the name is read
        // through GetChildPos.
        ASSERT_TRUE(back.FindChildElem(c.name));
        EXPECT_EQ(back.GetTagName(back.GetChildPos()), c.name);
    }
}

TEST_F(XmlDocumentFileTest, FailuresLeaveTheDocumentAlone)
{
    CXmlDocument doc;
    doc.SetDoc(QStringLiteral("<keep/>"));
    QString result;
    EXPECT_FALSE(ReadXmlTextFile(doc, &result, Path("missing.xml")));
    EXPECT_EQ(result, QStringLiteral("No such file or directory"));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<keep/>"));

    {
        QFile big(Path("big.xml"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Makes the file one byte longer than the limit without writing its contents. The sum is
        // done in 64 bits so that the added 1 cannot overflow a narrower type, and the surrounding
        // block closes the file before it is read.
        ASSERT_TRUE(big.resize(qint64(CXmlDocument::kMaxLength) + 1));  // sparse
    }
    EXPECT_FALSE(ReadXmlTextFile(doc, &result, Path("big.xml")));
    EXPECT_TRUE(result.contains(QStringLiteral("too large")));
    EXPECT_EQ(doc.GetDoc(), QStringLiteral("<keep/>"));

    // The directory does not exist, so the file cannot be created; the wording of the message
    // depends on the system and is only required to be present.
    EXPECT_FALSE(WriteXmlTextFile(doc, &result, Path("no/such/dir/x.xml")));
    EXPECT_FALSE(result.isEmpty());

    // A failed write leaves the old file whole.
    Write(Path("old.xml"), QByteArray("<old/>"));
    // Without write permission on the directory no new file can be created next to the old one,
    // which makes a save that needs one fail.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote = WriteXmlTextFile(doc, &result, Path("old.xml"));
    // Permission is restored before the checks, because a failing assertion would leave the test
    // and the temporary directory could then not be emptied.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!wrote) {  // root may write anyway
        QFile f(Path("old.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("<old/>"));
    }
}

}  // namespace
