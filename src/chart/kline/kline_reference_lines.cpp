/*
 * Turns a product's saved price lines into floats and back, through one XML file per code id. An
 * empty path from ReferenceLinesPath can be passed straight on: the reader then gives no prices
 * and the writer returns false.
 */
#include "chart/kline/kline_reference_lines.h"

#include "app/config/config.h"
#include "app/gui/refused_user_file.h"
#include "app/xml/xml_document.h"
#include "platform/locale_numbers.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

QString ReferenceLinesPath(int32_t codeId)
{
    const QString dir = GetConfig()->UserDir();
    if (dir.isEmpty())
        return {};
    // No separator is added here, so UserDir has to end in one.
    return dir + QStringLiteral("DrawLineData/%1.xml").arg(codeId);
}

std::vector<float> ReadReferenceLinesFile(const QString& path)
{
    std::vector<float> prices;
    if (path.isEmpty())
        return prices;
    CXmlDocument doc;
    if (!ReadUserXmlFile(doc, path))
        return prices;
    doc.ParseDoc();  // false for several roots; the index still holds them
    const QString tag = QStringLiteral("ReferenceLine");
    while (doc.FindElem(tag)) {
        const auto value = platform::ParseDouble(doc.GetAttrib(QStringLiteral("price")).trimmed().toStdString());
        // Tested while still a double, because converting a value beyond float's range is
        // undefined.
        if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
            continue;
        prices.push_back(static_cast<float>(*value));
    }
    // Reached both when no element was found and when every price was refused.
    if (prices.empty())
        KeepUserXmlFileWithoutElements(doc, path);
    return prices;
}

// An empty vector still writes the file, with the declaration alone.
bool WriteReferenceLinesFile(const QString& path, const std::vector<float>& prices)
{
    // The hold test comes before mkpath, so no folder is made for a held file.
    if (path.isEmpty() || IsUserFileHeld(path) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    CXmlDocument doc;
    doc.SetDoc(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const QString tag = QStringLiteral("ReferenceLine");
    for (float price : prices) {
        if (!std::isfinite(price))
            continue;
        // Six decimals are kept: a price of 0.0000004 is stored as 0.000000.
        if (!doc.AddElem(tag) || !doc.SetAttrib(doc.GetCurrentPos(), QStringLiteral("price"),
                                                QString::asprintf("%f", double(price))))
            return false;
    }
    QString result;
    return WriteXmlTextFile(doc, &result, path);
}
