#pragma once
// The user's formula file (formular.dat), the installation's default set
// (DATA/Formular) and the exchange files (*.fnc, *.xj) users pass around.
//
// Store file: uint32 version, uint32 0xFFFFFFFF (new record form), uint32
// count, then the records as archived objects. A file without the marker has
// only version and count and old-form records; it is read, never written.
// Exchange file: uint32 count, uint32 0, then new-form records.

#include "formula/records/formular_content.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace formula {

using FormulaRecords = std::vector<std::unique_ptr<CFormularContent>>;

// --- Byte-level codecs (no files, no lists) ---------------------------------

// Records of a store file; stops at the first read error. `complete` tells
// whether the whole file was read.
FormulaRecords ParseFormularStoreFile(const QByteArray& bytes, bool* complete = nullptr);
QByteArray SerializeFormularStoreFile(const std::vector<CFormularContent*>& records, uint32_t version);

// All records of an exchange file, or nothing when any part of it is
// malformed. Absent-record tags are skipped.
std::optional<FormulaRecords> ParseFormularExchangeFile(const QByteArray& bytes);
QByteArray SerializeFormularExchangeFile(const std::vector<CFormularContent*>& records);

// --- Paths ---------------------------------------------------------------------

// The user's folder name under UserData/ (set at login). Formulas still in
// memory for another user are first saved to that user's file and dropped,
// so the next load reads this user's.
void SetFormularUserFolder(const QString& folder);
QString FormularUserFilePath();     // <data>/UserData/<user>/formular.dat
QString FormularDefaultFilePath();  // <install>/DATA/Formular
// Test and tool overrides; empty restores the rule above.
void SetFormularFilePathsForTesting(const QString& userFile, const QString& defaultFile);

// How whole files are written: atomically replacing the target.
using FormulaFileWriter = bool (*)(const QString& path, const QByteArray& bytes);
bool WriteFormulaFileAtomically(const QString& path, const QByteArray& bytes);
void SetFormulaFileWriterForTesting(FormulaFileWriter writer);  // null restores

// --- The store and exchange routines ------------------------------------------

uint32_t FormularFileVersion();
void ResetFormularFileVersionForTesting();

// load: fill the catalogue from the user file and rebuild the categories;
// without one, from the file all accounts shared before (UserData/
// formular.dat, left as it is), else from the default file. save: write the
// catalogue to the user file.
// A user file that is cut, unreadable or junk is kept aside
// (FormulaStoreUi::KeepRefusedFile); the records read before the damage
// stay, and when there are none the starting set serves. While such a file
// could not be moved, saves leave it alone.
// Returns false when nothing was loaded or the file could not be written.
bool LoadOrSaveFormulars(bool load);

// `imported` (when given) receives the number of formulas added.
bool ImportFormularFile(const QString& path, bool askOnConflict, bool markForIntradayStrip, int* imported = nullptr);

// With `protect`, the written copies of formulas without a password carry
// `protectPassword`; the records themselves are left as they are. `written`
// (when given) receives the number of formulas written.
bool ExportFormularFile(QString path, bool protect, const QString& protectPassword,
                        const std::vector<CFormularContent*>& kind0, const std::vector<CFormularContent*>& kind1,
                        const std::vector<CFormularContent*>& kind2, int* written = nullptr);

bool IsOldFormularFile();

}  // namespace formula
