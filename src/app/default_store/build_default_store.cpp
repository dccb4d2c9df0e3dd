// Builds the shipped default local store from the readable tables in
// src/app/default_store/tables: colour schemes (named blobs of type 2), fonts
// (type 3) and display options (type 4).
// Usage: build_default_store <tables folder> <output .db>
#include "app/config_blobs/config_blobs.h"
#include "libs/clientstore/store_db.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The result is false in every case, so a caller can report and fail in one expression, as in
// "return Fail(...)" or "Put(...) || Fail(...)".
bool Fail(const QString& message)
{
    std::fprintf(stderr, "build_default_store: %s\n", qPrintable(message));
    return false;
}

// Lines that are neither empty nor comments.
bool ReadLines(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return Fail(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // A comment needs its '#' in the first column. The line is kept untrimmed, so tabs and
        // outer spaces reach the column splitting unchanged.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return true;
}

// Reads decimal, or hexadecimal after a lower-case "0x": "0x1F" gives 31, while "0X1F" fails as a
// decimal number.
bool ParseInt(const QString& text, int64_t& out)
{
    bool ok = false;
    out = text.startsWith(QLatin1String("0x")) ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    return ok;
}

// Each line holds a name, an id and a space-separated colour list, with tabs between the three.
// Schemes are stored one by one, so a bad line leaves the earlier ones in the database; main then
// deletes that whole file.
bool WriteSchemes(clientstore::StoreDb& db, const QString& dir)
{
    QStringList lines;
    if (!ReadLines(dir + QStringLiteral("/color_schemes.txt"), lines))
        return false;
    for (const QString& line : lines) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        int64_t id = 0;
        if (cols.size() != 3 || !ParseInt(cols[1], id))
            return Fail(QStringLiteral("bad scheme line: %1").arg(line));
        // Colours missing from a short list keep the value this initialisation gives them.
        SchemeColors colors{};
        const QStringList values = cols[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Checked before the loop, which would otherwise index past the end of the colour table.
        if (values.size() > kChartColorCount)
            return Fail(QStringLiteral("more than %1 colours: %2").arg(kChartColorCount).arg(cols[0]));
        for (qsizetype i = 0; i < values.size(); ++i) {
            int64_t v = 0;
            if (!ParseInt(values[i], v))
                return Fail(QStringLiteral("bad colour %1 in %2").arg(values[i], cols[0]));
            colors[static_cast<size_t>(i)] = static_cast<COLORREF>(v);
        }
        const Bytes bytes = EncodeSchemeColors(colors);
        if (!db.PutLayout(DB_CONFIG_COLOR_SCHEME, cols[0], static_cast<int>(id), 0, bytes.data(),
                          static_cast<int>(bytes.size())))
            return Fail(db.LastError());
    }
    return true;
}

bool WriteFonts(clientstore::StoreDb& db, const QString& dir)
{
    QStringList lines;
    if (!ReadLines(dir + QStringLiteral("/fonts.txt"), lines))
        return false;
    // A font is known only by its position in the file, so a missing or extra line would shift the
    // others or overrun the table.
    if (lines.size() != kFontCount)
        return Fail(QStringLiteral("fonts.txt needs %1 fonts").arg(kFontCount));
    FontTable fonts{};
    for (int i = 0; i < kFontCount; ++i) {
        const QStringList cols = lines[i].split(QLatin1Char('\t'));
        const QStringList nums = cols.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Thirteen numbers separated by spaces, then a tab, then the face name, which may itself
        // contain spaces.
        if (cols.size() != 2 || nums.size() != 13)
            return Fail(QStringLiteral("bad font line: %1").arg(lines[i]));
        int64_t v[13];
        for (int k = 0; k < 13; ++k)
            if (!ParseInt(nums[k], v[k]))
                return Fail(QStringLiteral("bad font line: %1").arg(lines[i]));
        LogFontRecord& f = fonts[static_cast<size_t>(i)];
        f.lfHeight = static_cast<int32_t>(v[0]);
        f.lfWidth = static_cast<int32_t>(v[1]);
        f.lfEscapement = static_cast<int32_t>(v[2]);
        f.lfOrientation = static_cast<int32_t>(v[3]);
        f.lfWeight = static_cast<int32_t>(v[4]);
        // The order of these pointers is the order of the last eight numbers on the line: v[5]
        // goes to lfItalic and v[12] to lfPitchAndFamily.
        uint8_t* bytes[] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                            &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
        for (int k = 0; k < 8; ++k)
            *bytes[k] = static_cast<uint8_t>(v[5 + k]);
        // The 31-unit limit matches the Windows LOGFONT, whose 32-unit face name keeps one unit
        // for the terminator.
        const QString face = cols[1].left(31);
        for (qsizetype k = 0; k < face.size(); ++k)
            f.lfFaceName[k] = face[k].unicode();
    }
    const Bytes bytes = EncodeFonts(fonts);
    return db.PutBlob(DB_CONFIG_FONTS, bytes.data(), static_cast<int>(bytes.size())) || Fail(db.LastError());
}

bool WriteOptions(clientstore::StoreDb& db, const QString& dir)
{
    QStringList lines;
    if (!ReadLines(dir + QStringLiteral("/options.txt"), lines))
        return false;
    // Line breaks carry no meaning here: the lines are joined and split again at spaces, and a
    // value's place in that sequence is its option index.
    const QStringList values = lines.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (values.size() != kOptionCount)
        return Fail(QStringLiteral("options.txt needs %1 values").arg(kOptionCount));
    OptionTable options{};
    for (int i = 0; i < kOptionCount; ++i) {
        int64_t v = 0;
        if (!ParseInt(values[i], v))
            return Fail(QStringLiteral("bad option %1").arg(values[i]));
        options[static_cast<size_t>(i)] = static_cast<int32_t>(v);
    }
    const Bytes bytes = EncodeOptions(options);
    return db.PutBlob(DB_CONFIG_OPTIONS, bytes.data(), static_cast<int>(bytes.size())) || Fail(db.LastError());
}

}  // namespace

// Exits with 2 for wrong usage, 1 for a failed build and 0 on success. The store is filled under a
// temporary name and takes the output name only once complete, so an error while filling it leaves
// an existing output untouched.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: build_default_store <tables folder> <output .db>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // Next to the output, so the final rename stays within one folder.
    const QString temp = out + QStringLiteral(".building");
    QDir().mkpath(QFileInfo(out).absolutePath());
    // Clears what an interrupted run may have left, so its rows do not end up in this build.
    clientstore::RemoveDatabaseFiles(temp);
    {
        // The inner scope ends this object's life before the file it opened is renamed.
        clientstore::StoreDb db;
        if (!db.Open(temp, false))
            return Fail(db.LastError()), 1;
        // The settings version seeded into new user stores has no place here.
        const bool ok = WriteSchemes(db, dir) && WriteFonts(db, dir) && WriteOptions(db, dir) &&
                        db.DeleteBlob(DB_CONFIG_VERSION) && db.FinishAsShipped();
        if (!ok) {
            // The store object is still alive here, so it is closed explicitly before its files
            // are deleted.
            db.Close();
            clientstore::RemoveDatabaseFiles(temp);
            return 1;
        }
    }
    // QFile::rename does not overwrite an existing file, so the old output has to go first.
    clientstore::RemoveDatabaseFiles(out);
    if (!QFile::rename(temp, out))
        return Fail(QStringLiteral("cannot move %1 to %2").arg(temp, out)), 1;
    return 0;
}
