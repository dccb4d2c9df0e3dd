#include "formula/store/formular_store.h"

#include "formula/archive/bounded_archive.h"
#include "formula/formula_texts.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formula_categories.h"
#include "formula/store/formula_store_ui.h"
#include "platform/app_paths.h"
#include "platform/file_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace formula {

using archive::ArchiveError;
using archive::ArchiveReader;
using archive::ArchiveWriter;

namespace {

constexpr uint32_t kStoreMarker = 0xFFFFFFFFu;
constexpr uint32_t kCurrentFileVersion = 2;
// Smallest archived record: a two-byte object tag.
constexpr size_t kMinRecordBytes = 2;

enum TextId {
    kOpenFailed = 5117,
    kBadFile = 5118,
    kImportedPrefix = 5119,
    kImportedSuffix = 5120,
    kFileExists = 4703,
    kSealedSkipped = 4704,
    kExportedPrefix = 4705,
    kExportedSuffix = 4706,
    // The store's own message, on an id no dialog uses.
    kWriteFailed = 4700,
};

uint32_t g_fileVersion = 0;
QString g_userFolder;
QString g_userFileOverride;
QString g_defaultFileOverride;
FormulaFileWriter g_writer = nullptr;
// Set when a damaged user file could not be moved aside: a save would
// overwrite the only copy of the formulas it still holds.
bool g_userFileHeld = false;

// One archived record: object tag (class "CFormularContent", schema 1) and the
// body in the form chosen by the format switch. Null for an absent record.
std::unique_ptr<CFormularContent> ReadRecord(ArchiveReader& in)
{
    const archive::ObjectHeader header = in.ReadObjectHeader();
    if (!header.present)
        return nullptr;
    if (header.className != QLatin1String(CFormularContent::kClassName) || header.schema != CFormularContent::kSchema)
        throw ArchiveError("unexpected class in formula file");
    auto record = CFormularContent::CreateObject();
    record->Serialize(in);
    return record;
}

// `count` archived records; absent ones are skipped.
void ReadRecords(ArchiveReader& in, uint32_t count, FormulaRecords& records)
{
    in.RequireItems(count, kMinRecordBytes);
    for (uint32_t i = 0; i < count; ++i) {
        if (auto record = ReadRecord(in))
            records.push_back(std::move(record));
    }
}

void WriteRecord(ArchiveWriter& out, CFormularContent& record)
{
    out.WriteObjectHeader(QLatin1String(CFormularContent::kClassName), CFormularContent::kSchema);
    record.Serialize(out);
}

// The codecs choose the record form for themselves and leave the process-wide
// switch as they found it.
class ScopedFormatSwitch {
public:
    explicit ScopedFormatSwitch(bool on) : saved_(FormularFormatSwitch()) { FormularFormatSwitch() = on; }
    ~ScopedFormatSwitch() { FormularFormatSwitch() = saved_; }
    ScopedFormatSwitch(const ScopedFormatSwitch&) = delete;
    ScopedFormatSwitch& operator=(const ScopedFormatSwitch&) = delete;

private:
    bool saved_;
};

// A formula file is a few hundred kilobytes; a pipe or a device in its place
// is refused rather than waited on.
constexpr qint64 kMaxFormulaFileBytes = 64 * 1024 * 1024;

bool ReadWholeFile(const QString& path, QByteArray& bytes)
{
    std::optional<QByteArray> read = platform::ReadRegularFile(path, kMaxFormulaFileBytes);
    if (!read)
        return false;
    bytes = std::move(*read);
    return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    return (g_writer ? g_writer : &WriteFormulaFileAtomically)(path, bytes);
}

// The formulas every account shared before each had a file of its own: the
// starting set of an account without one. Read, never moved or written.
QString SharedUserFilePath()
{
    if (!g_userFileOverride.isEmpty() || g_userFolder.isEmpty())
        return {};
    return platform::DataPath(QStringLiteral("UserData/formular.dat"));
}

// The records of an account without a usable file of its own: the shared
// file's when it holds any, else the installation's set. False when neither
// could be read.
bool ReadStartingSet(FormulaRecords& records)
{
    QByteArray bytes;
    const QString shared = SharedUserFilePath();
    if (!shared.isEmpty() && ReadWholeFile(shared, bytes)) {
        records = ParseFormularStoreFile(bytes);
        if (!records.empty())
            return true;
    }
    if (!ReadWholeFile(FormularDefaultFilePath(), bytes))
        return false;
    records = ParseFormularStoreFile(bytes);
    return true;
}

// Everything the exchange file holds of a record (Copy leaves the language
// copies of the texts behind). LoadNew reads exactly what StoreNew wrote,
// so the read cannot run out of bytes.
std::unique_ptr<CFormularContent> ExchangeCopy(CFormularContent& record)
{
    ArchiveWriter out;
    record.StoreNew(out);
    auto copy = CFormularContent::CreateObject();
    ArchiveReader in(out.Bytes());
    copy->LoadNew(in);
    return copy;
}

}  // namespace

// --- Codecs ----------------------------------------------------------------------

FormulaRecords ParseFormularStoreFile(const QByteArray& bytes, bool* complete)
{
    FormulaRecords records;
    if (complete)
        *complete = false;
    ScopedFormatSwitch form(false);
    try {
        ArchiveReader in(bytes);
        in.ReadU32();  // version, not used
        uint32_t count = in.ReadU32();
        if (count == kStoreMarker) {
            FormularFormatSwitch() = true;
            count = in.ReadU32();
        }
        ReadRecords(in, count, records);
        if (complete)
            *complete = true;
    } catch (const ArchiveError&) {
        // The records read so far are kept.
    }
    return records;
}

QByteArray SerializeFormularStoreFile(const std::vector<CFormularContent*>& records, uint32_t version)
{
    ScopedFormatSwitch form(true);
    ArchiveWriter out;
    out.WriteU32(version);
    out.WriteU32(kStoreMarker);
    uint32_t count = 0;
    for (const CFormularContent* r : records)
        count += r->fixed.noSaveMark != kNoSaveMark ? 1 : 0;
    out.WriteU32(count);
    for (CFormularContent* r : records) {
        if (r->fixed.noSaveMark != kNoSaveMark)
            WriteRecord(out, *r);
    }
    return out.Bytes();
}

std::optional<FormulaRecords> ParseFormularExchangeFile(const QByteArray& bytes)
{
    FormulaRecords records;
    ScopedFormatSwitch form(true);
    try {
        ArchiveReader in(bytes);
        const uint32_t count = in.ReadU32();
        in.ReadU32();  // reserved
        ReadRecords(in, count, records);
    } catch (const ArchiveError&) {
        return std::nullopt;
    }
    return records;
}

QByteArray SerializeFormularExchangeFile(const std::vector<CFormularContent*>& records)
{
    ScopedFormatSwitch form(true);
    ArchiveWriter out;
    out.WriteU32(static_cast<uint32_t>(records.size()));
    out.WriteU32(0);
    for (CFormularContent* r : records)
        WriteRecord(out, *r);
    return out.Bytes();
}

// --- Paths -------------------------------------------------------------------------

void SetFormularUserFolder(const QString& folder)
{
    if (folder == g_userFolder)
        return;
    // Formulas still in memory (a login that went back to the login window)
    // are the previous user's: written to that user's file, never shown to
    // or saved for the next one, whose own file the next load reads.
    FormulaCatalogue& catalogue = GetFormulaCatalogue();
    if (catalogue.Count() > 0) {
        if (!g_userFolder.isEmpty())
            LoadOrSaveFormulars(false);
        catalogue.Clear();
    }
    g_userFolder = folder;
    g_fileVersion = 0;
}

QString FormularUserFilePath()
{
    if (!g_userFileOverride.isEmpty())
        return g_userFileOverride;
    return platform::DataPath(QStringLiteral("UserData/") + g_userFolder + QStringLiteral("/formular.dat"));
}

QString FormularDefaultFilePath()
{
    if (!g_defaultFileOverride.isEmpty())
        return g_defaultFileOverride;
    return platform::InstallPath(QStringLiteral("DATA/Formular"));
}

void SetFormularFilePathsForTesting(const QString& userFile, const QString& defaultFile)
{
    g_userFileOverride = userFile;
    g_defaultFileOverride = defaultFile;
}

bool WriteFormulaFileAtomically(const QString& path, const QByteArray& bytes)
{
    // The platform writer, not QSaveFile: the latter can commit a cut file
    // after a short write and report success.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::WriteFileAtomically(path, bytes);
}

void SetFormulaFileWriterForTesting(FormulaFileWriter writer)
{
    g_writer = writer;
}

// --- Store ------------------------------------------------------------------------

uint32_t FormularFileVersion()
{
    return g_fileVersion;
}

void ResetFormularFileVersionForTesting()
{
    g_fileVersion = 0;
}

bool IsOldFormularFile()
{
    g_fileVersion = kCurrentFileVersion;
    QFile file(FormularUserFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(4);
    if (head.size() != 4)
        return true;
    ArchiveReader in(head);
    return in.ReadU32() < kCurrentFileVersion;
}

bool LoadOrSaveFormulars(bool load)
{
    FormularFormatSwitch() = false;
    const QString userFile = FormularUserFilePath();
    FormulaCatalogue& catalogue = GetFormulaCatalogue();
    bool ok = false;

    if (load) {
        g_userFileHeld = false;
        const bool fromUser = QFileInfo::exists(userFile);
        FormulaRecords records;
        bool read = false;
        bool damaged = false;
        bool fromDefault = false;
        if (fromUser) {
            QByteArray bytes;
            bool complete = false;
            read = ReadWholeFile(userFile, bytes);
            if (read)
                records = ParseFormularStoreFile(bytes, &complete);
            damaged = !complete;
            // Renamed before anything can be saved over it.
            if (damaged)
                g_userFileHeld = !GetFormulaStoreUi().KeepRefusedFile(userFile);
        }
        // No user file, or a damaged one that gave nothing: the starting set.
        if ((!fromUser || (damaged && records.empty())) && ReadStartingSet(records)) {
            read = true;
            fromDefault = true;
        }
        if (read) {
            ok = !records.empty();
            for (auto& record : records) {
                auto copy = CFormularContent::CreateObject();
                copy->Copy(record.get());
                catalogue.AddFormular(std::move(record));
                catalogue.AddFormularCopy(std::move(copy));
            }
            if (fromUser && !fromDefault)
                IsOldFormularFile();
            // Rebuilds the category list from the whole catalogue.
            RefreshFormularCategories();
        }
    } else if (g_userFileHeld) {
        GetFormulaStoreUi().DebugText(QStringLiteral("FormularContent: damaged file kept, not saved over.\n"));
    } else if (catalogue.Count() > 0) {
        const QByteArray bytes = SerializeFormularStoreFile(catalogue.Snapshot(), g_fileVersion);
        // The new file replaces the old one in a single rename: a failed write
        // leaves formular.dat as it was.
        ok = WriteFile(userFile, bytes);
        if (!ok)
            GetFormulaStoreUi().DebugText(QStringLiteral("FormularContent: open backfile fail.\n"));
    }
    FormularFormatSwitch() = false;
    return ok;
}

// --- Exchange files ----------------------------------------------------------------

bool ImportFormularFile(const QString& path, bool askOnConflict, bool markForIntradayStrip, int* importedCount)
{
    if (importedCount)
        *importedCount = 0;
    FormulaStoreUi& ui = GetFormulaStoreUi();
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        if (askOnConflict)
            ui.ShowMessage(path + FormulaText(kOpenFailed));
        return false;
    }
    // The whole file is parsed first: a malformed file changes nothing.
    std::optional<FormulaRecords> records = ParseFormularExchangeFile(bytes);
    FormularFormatSwitch() = true;
    if (!records) {
        ui.ShowMessage(FormulaText(kBadFile));
        return false;
    }

    FormulaCatalogue& catalogue = GetFormulaCatalogue();
    int imported = 0;
    bool ask = askOnConflict;
    for (auto& record : *records) {
        record->fixed.showInKLineStrip = 0;
        if (markForIntradayStrip)
            record->SetIntradayStripFlag(1);
        if (ask && catalogue.FindFormular(record->name)) {
            const FormulaExistsAnswer answer = ui.AskFormulaExists(record->name);
            if (answer == FormulaExistsAnswer::Stop)
                break;
            if (answer == FormulaExistsAnswer::Skip)
                continue;
            if (answer == FormulaExistsAnswer::OverwriteAll)
                ask = false;
        }
        catalogue.AddFormular(std::move(record));
        ++imported;
    }
    if (importedCount)
        *importedCount = imported;
    if (imported > 0) {
        ui.ShowResult(FormulaText(kImportedPrefix) + QString::number(imported) + FormulaText(kImportedSuffix) +
                      QLatin1Char('!'));
    }
    return imported > 0;
}

bool ExportFormularFile(QString path, bool protect, const QString& protectPassword,
                        const std::vector<CFormularContent*>& kind0, const std::vector<CFormularContent*>& kind1,
                        const std::vector<CFormularContent*>& kind2, int* written)
{
    if (written)
        *written = 0;
    const size_t total = kind0.size() + kind1.size() + kind2.size();
    if (total == 0)
        return false;
    FormularFormatSwitch() = true;
    FormulaStoreUi& ui = GetFormulaStoreUi();
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += QStringLiteral(".fnc");
    if (QFileInfo::exists(path) && !ui.AskYesNo(path + FormulaText(kFileExists)))
        return false;

    std::vector<CFormularContent*> toWrite;
    for (const auto* list : {&kind0, &kind1, &kind2}) {
        for (CFormularContent* r : *list) {
            if (r && r->sealedTextA.isEmpty() && r->sealedTextB.isEmpty())
                toWrite.push_back(r);
        }
    }
    // The password goes on the written copies only: the user's own records
    // (and formular.dat) stay as they were.
    std::vector<std::unique_ptr<CFormularContent>> protectedCopies;
    if (protect) {
        for (CFormularContent*& r : toWrite) {
            if (r->fixed.isProtected != 0)
                continue;
            auto copy = ExchangeCopy(*r);
            copy->fixed.isProtected = 1;
            copy->password = protectPassword;
            r = copy.get();
            protectedCopies.push_back(std::move(copy));
        }
    }
    if (toWrite.size() < total)
        ui.ShowMessage(FormulaText(kSealedSkipped));

    if (!WriteFile(path, SerializeFormularExchangeFile(toWrite))) {
        ui.ShowMessage(path + FormulaText(kWriteFailed));
        return false;
    }
    if (written)
        *written = static_cast<int>(toWrite.size());
    ui.ShowResult(FormulaText(kExportedPrefix) + QString::number(toWrite.size()) + FormulaText(kExportedSuffix));
    return !toWrite.empty();
}

}  // namespace formula
