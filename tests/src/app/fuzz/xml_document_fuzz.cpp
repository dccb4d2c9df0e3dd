// Outside bytes through the XML reader: decode, parse, walk every element,
// read attributes, then edit and check that an attribute we write reads back.
// The writing half builds a document with names and a value from the input
// ("name=attribute=value"), saves, reloads and compares.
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

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A name either side accepts comes back from the saved bytes as written; a
// refused one changes nothing.
void BuildSaveReload(const QString& text)
{
    const QString name = text.section(QLatin1Char('='), 0, 0).left(32);
    const QString attrib = text.section(QLatin1Char('='), 1, 1).left(32);
    const QString value = text.section(QLatin1Char('='), 2).left(64);
    CXmlDocument built;
    built.SetDoc(QStringLiteral("<r/>"));
    Check(built.FindElem());
    const bool attribSet = built.SetAttrib(built.GetCurrentPos(), attrib, value);
    Check(attribSet || built.GetDoc() == QStringLiteral("<r/>"));
    Check(built.IntoElem());
    const QString beforeAdd = built.GetDoc();
    const bool added = built.AddElem(name, value);
    Check(added || built.GetDoc() == beforeAdd);
    if (added && attribSet)
        Check(built.SetAttrib(built.GetCurrentPos(), attrib, value));

    const QByteArray saved = EncodeXmlUtf8(built.GetDoc());
    const QByteArray savedValue = EncodeXmlUtf8(value);  // unpaired surrogates are saved as "?"
    const QString reloadedValue = DecodeXmlUtf8(savedValue.constData(), size_t(savedValue.size()));
    CXmlDocument back;
    Check(back.SetDoc(DecodeXmlUtf8(saved.constData(), size_t(saved.size()))));
    Check(back.FindElem(QStringLiteral("r")));
    Check(back.GetAttrib(attrib) == (attribSet ? reloadedValue : QString()));
    Check(back.IntoElem());
    if (!added) {
        Check(!back.FindElem());
        return;
    }
    Check(back.FindElem(name) && back.GetTagName(back.GetCurrentPos()) == name);
    Check(!attribSet || back.GetAttrib(attrib) == reloadedValue);
    Check(!back.FindElem());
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

    BuildSaveReload(text);
    return 0;
}
