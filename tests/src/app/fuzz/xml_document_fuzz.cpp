// Outside bytes through the XML reader: decode, parse, walk every element,
// read attributes, then edit and check that an attribute we write reads back.
#include "app/xml/xml_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Walk(CXmlDocument& doc, int& budget)
{
    while (budget-- > 0 && doc.FindElem()) {
        doc.GetTagName(doc.GetCurrentPos());
        doc.GetAttrib(QStringLiteral("type"));
        doc.GetAttrib(QStringLiteral("a"));
        doc.FindChildElem();
        if (doc.IntoElem()) {
            Walk(doc, budget);
            doc.OutOfElem();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = DecodeXmlUtf8(reinterpret_cast<const char*>(data), size);
    CXmlDocument doc;
    doc.SetDoc(text);
    int budget = 2000;
    Walk(doc, budget);

    // Edit wherever the cursor stands, then at the top level.
    if (doc.GetCurrentPos())
        doc.SetAttrib(doc.GetCurrentPos(), QStringLiteral("a"), text.left(64));
    doc.AddElem(QStringLiteral("x"), text.left(16));
    if (!doc.AddElem(QStringLiteral("f")) || !doc.SetAttrib(doc.GetCurrentPos(), QStringLiteral("k"), text.left(64)))
        return 0;  // refused only when the text would grow too large
    if (doc.GetAttrib(QStringLiteral("k")) != text.left(64))
        std::abort();

    doc.ParseDoc();
    budget = 2000;
    Walk(doc, budget);
    EncodeXmlUtf8(doc.GetDoc());
    return 0;
}
