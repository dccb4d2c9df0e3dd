#pragma once
// The reference lines of a product: "DrawLineData/<code id>.xml" in the
// user's folder, one top-level ReferenceLine element per price (the file has
// several roots). The chart view's editor writes it; the chart reads it.

#include <QString>

#include <cstdint>
#include <vector>

// The file's path; empty without a valid user.
QString ReferenceLinesPath(int32_t codeId);
// Every ReferenceLine's "price" in document order; a missing or unreadable
// file gives none, a price that is not a finite float is skipped.
std::vector<float> ReadReferenceLinesFile(const QString& path);
// The file again: the declaration, then one ReferenceLine per finite price
// ("%f", C locale), replacing the old file atomically; false when it could
// not be written (the old file then stays).
bool WriteReferenceLinesFile(const QString& path, const std::vector<float>& prices);
