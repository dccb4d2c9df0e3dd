#pragma once
// The swap report's request address and the reading of its answer file:
// Qt Core only, so the parse runs in tests and the fuzz target without a
// window. The process locale is never touched.

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kSwapReportPageRows = 10;

// The base (the [REPORT] URL), "/rpt_swap.ucs" and the query with every
// value percent-encoded ("+" and "&" too); empty when the base is empty.
QString BuildSwapReportAddress(const QString& base, const QString& login, int page, const QDate& first,
                               const QDate& last);

// One row's cells in column order: time, code, swap_long, swap_short, interest_mode.
using SwapReportRow = std::array<QString, 5>;

struct SwapReportAnswer {
    // Rows to show; empty when the result code refuses the query.
    std::vector<SwapReportRow> rows;
    // The page count a positive TotalCount gives (rounded up, ten a page);
    // none when the count is missing, not a number, not positive or beyond 2^31 - 1.
    std::optional<int> pageCount;
    // TotalCount as a number; -1 when it is none.
    int64_t totalCount = -1;
};

// The answer file as the window shows it: with a "Result" root its code is
// compared exactly and its TotalCount read; then the "Swap" children of the
// root (whatever its name) in document order, missing attributes empty.
SwapReportAnswer ReadSwapReportAnswer(const QString& path);
