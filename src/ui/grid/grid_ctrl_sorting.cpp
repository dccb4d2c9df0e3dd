// Sorting the grid's rows: the compares by sort type, the owner's compare,
// the owner sorting its own columns through the view request, and the row
// order of a virtual grid.
#include "ui/grid/grid_ctrl.h"

#include <algorithm>
#include <cmath>

namespace {

// Orders the data rows by one column while the fixed rows stay in place. SortItems refuses the
// column, leaves the order to the owner, or picks a compare and passes it to SortItemsWith;
// m_pfnCompare wins over the column's sort type. SortItemsWith records the direction, marks the
// column and clears the selection before it sorts, since selected positions would otherwise point
// at other rows. Normal grids then exchange whole rows in a quick sort, while virtual grids only
// reorder the indices in m_rowOrder.
constexpr double kFloatTolerance = 0.0001;

const CGridCell* AsTextCell(const CGridCellBase* cell) { return dynamic_cast<const CGridCell*>(cell); }

// Leading integer as _wtol reads it: white space, a sign, digits; 0 when none.
long ReadInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    long long v = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        v = v * 10 + (text.at(i).unicode() - u'0');
        // Capping inside the loop keeps v small enough for the next multiplication however long
        // the text is. "9999999999" reads as 2147483647, and with a minus sign as -2147483648.
        if (v > 0x7FFFFFFFLL)
            v = 0x7FFFFFFFLL + (negative ? 1 : 0);
    }
    return static_cast<long>(negative ? -v : v);
}

// Leading real number as _wtof reads it; 0 when none. Plain decimals (the
// usual price) are read here directly: a sort reads every text many times.
double ReadReal(const QString& text)
{
    // Reaches 1e18 because the direct path takes at most 18 digits, so fraction cannot index past
    // the end.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const QStringView t = QStringView(text).trimmed();
    int end = 0;
    const int n = static_cast<int>(t.size());
    bool negative = false;
    if (end < n && (t[end] == u'+' || t[end] == u'-'))
        negative = t[end++] == u'-';
    bool digits = false;
    long long mantissa = 0;
    int count = 0, fraction = 0;
    auto digit = [&](QChar c) {
        if (count < 18)
            mantissa = mantissa * 10 + (c.unicode() - u'0');
        ++count;
        digits = true;
    };
    while (end < n && t[end] >= u'0' && t[end] <= u'9')
        digit(t[end++]);
    if (end < n && t[end] == u'.') {
        ++end;
        while (end < n && t[end] >= u'0' && t[end] <= u'9') {
            digit(t[end++]);
            ++fraction;
        }
    }
    if (!digits)
        return 0.0;
    // An "e" counts only when a digit follows it, with or without a sign, so "5e" reads as 5.
    const bool exponent = end + 1 < n && (t[end] == u'e' || t[end] == u'E') &&
                          (t[end + 1].isDigit() || (end + 2 < n && (t[end + 1] == u'+' || t[end + 1] == u'-') &&
                                                    t[end + 2].isDigit()));
    if (!exponent && count <= 18) {
        // "12.50" arrives as mantissa 1250 with fraction 2, and 1250 / 100 gives 12.5.
        const double v = static_cast<double>(mantissa) / kPow10[fraction];
        return negative ? -v : v;
    }
    if (exponent) {
        int e = end + 1;
        if (t[e] == u'+' || t[e] == u'-')
            ++e;
        while (e < n && t[e].isDigit())
            ++e;
        end = e;
    }
    const double v = t.left(end).toDouble();
    // Two infinite values would subtract to NaN in CompareCellFloat, so a number out of range
    // counts as 0.
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// Compares UTF-16 code units without locale or case folding: "Z" comes before "a", "10" before
// "9", and a prefix before the longer text. As in the other compares, a missing cell equals
// anything.
int CGridCtrl::CompareCellText(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM)
{
    if (!a || !b)
        return 0;
    const QString ta = a->GetText(), tb = b->GetText();
    const int n = std::min(ta.size(), tb.size());
    for (int i = 0; i < n; ++i)
        if (ta.at(i).unicode() != tb.at(i).unicode())
            return ta.at(i).unicode() < tb.at(i).unicode() ? -1 : 1;
    return ta.size() == tb.size() ? 0 : (ta.size() < tb.size() ? -1 : 1);
}

int CGridCtrl::CompareCellInteger(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM)
{
    if (!a || !b)
        return 0;
    const long x = ReadInteger(a->GetText()), y = ReadInteger(b->GetText());
    // Compared rather than subtracted, as the difference of two extreme values may not fit.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CGridCtrl::CompareCellFloat(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM)
{
    if (!a || !b)
        return 0;
    // Double, not a 32-bit float: prices above about 131,072 would lose their cents.
    const double d = ReadReal(a->GetText()) - ReadReal(b->GetText());
    // Values no more than 0.0001 apart count as equal.
    return d > kFloatTolerance ? 1 : (d < -kFloatTolerance ? -1 : 0);
}

int CGridCtrl::CompareCellData(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM)
{
    if (!a || !b)
        return 0;
    // The data is compared as unsigned 32-bit, so -1 sorts as 4294967295, after the small values.
    const auto x = static_cast<uint32_t>(a->GetData()), y = static_cast<uint32_t>(b->GetData());
    return x < y ? -1 : (x > y ? 1 : 0);
}

void CGridCtrl::SetColumnSortType(int col, int type)
{
    if (col >= 0 && col < m_nCols)
        m_colData[col].sortType = type;
}

void CGridCtrl::SetSortColumnRequest(int col, bool request)
{
    // The old header is invalidated while m_nSortColumn still names it.
    if (m_nSortColumn >= 0)
        InvalidateCellRect(m_nTitleRow, m_nSortColumn);
    m_nSortColumn = col;
    RefreshSortHeader();
    if (col != -1 && request)
        SendViewRequest(m_nFirstListRow, m_nRows - m_nFixedRows);
}

// Marks the leftmost column whose title cell carries the id, and sends the owner nothing. A column
// without a title cell counts as id -1; when no column matches, the mark is removed.
void CGridCtrl::SetSortColumnId(int id)
{
    m_nSortId = id;
    int found = -1;
    for (int c = 0; c < m_nCols && found < 0; ++c) {
        const CGridCellBase* title = GetCell(m_nTitleRow, c);
        if ((title ? static_cast<int>(title->GetData()) : -1) == id)
            found = c;
    }
    if (m_nSortColumn >= 0)
        InvalidateCellRect(m_nTitleRow, m_nSortColumn);
    m_nSortColumn = found;
    if (found >= 0)
        InvalidateCellRect(m_nTitleRow, found);
}

bool CGridCtrl::SortItems(int col, bool ascending, platform::LPARAM data, bool request)
{
    // A nonzero user value in the column's row 0 cell bars it from sorting.
    if (col >= 0 && col < m_nCols)
        if (const CGridCell* head = AsTextCell(GetCell(0, col)); head && head->GetUserInt() != 0)
            return false;
    if (m_bOwnerSorting) {
        const int id = ColumnIdAt(col);
        if (!m_localSortIds.count(id)) {
            // The owner delivers the rows in the new order.
            m_bAscending = ascending;
            // The request carries the direction, so m_bAscending has to be set before this call.
            // True is returned although no row has moved yet.
            SetSortColumnRequest(col, request);
            ResetSelectedRange();
            return true;
        }
        // This column's id is in m_localSortIds, so the grid orders the rows itself and asks the
        // owner for none.
        request = false;
    }
    CompareFunc compare = m_pfnCompare;
    if (!compare) {
        switch (GetColumnSortType(col)) {
        case 1: compare = &CGridCtrl::CompareCellText; break;
        case 2: compare = &CGridCtrl::CompareCellInteger; break;
        case 3: compare = &CGridCtrl::CompareCellFloat; break;
        case 4: compare = &CGridCtrl::CompareCellData; break;
        default: ApplyAlternateRowColours(); return false;
        }
    }
    const bool ok = SortItemsWith(compare, col, ascending, data, request);
    ApplyAlternateRowColours();
    return ok;
}

bool CGridCtrl::SortItemsWith(const CompareFunc& compare, int col, bool ascending, platform::LPARAM data,
                              bool request)
{
    if (col < 0 || col >= m_nCols)
        return false;
    m_bAscending = ascending;
    SetSortColumnRequest(col, request);
    ResetSelectedRange();
    if (m_bVirtualMode) {
        if (!m_pfnVirtualCompare)
            return false;
        // The min keeps the start inside m_rowOrder when it holds fewer entries than there are
        // fixed rows.
        auto first = m_rowOrder.begin() + std::min<int>(m_nFixedRows, static_cast<int>(m_rowOrder.size()));
        if (ascending)
            std::sort(first, m_rowOrder.end(), [this](int a, int b) { return m_pfnVirtualCompare(a, b); });
        else
            std::sort(first, m_rowOrder.end(), [this](int a, int b) { return m_pfnVirtualCompare(b, a); });
        update();
        return true;
    }
    if (m_nRows - m_nFixedRows > 1)
        SortRows(compare, data, col, m_nFixedRows, m_nRows - 1, ascending);
    update();
    return true;
}

// Heights and row data move along with the cells, and each cell is told its new row because it
// stores its own coordinates.
void CGridCtrl::ExchangeRows(int a, int b)
{
    std::swap(m_rows[a], m_rows[b]);
    std::swap(m_rowHeights[a], m_rowHeights[b]);
    std::swap(m_rowData[a], m_rowData[b]);
    for (int r : {a, b})
        for (auto& cell : m_rows[r])
            if (cell)
                cell->SetCoords(r, cell->GetColumn());
}

// Quick sort on the rows, the pivot a cell object that travels with its row.
void CGridCtrl::SortRows(const CompareFunc& compare, platform::LPARAM data, int col, int lo, int hi, bool ascending)
{
    if (hi <= lo)
        return;
    const CGridCellBase* pivot = GetCell((lo + hi) / 2, col);
    int i = lo, j = hi;
    // The scans also stop at lo and hi, so they stay in range whatever the compare answers. Keys
    // 3, 1, 2 with pivot 1: 3 and 1 change places, i and j cross, and only the last two rows are
    // left to sort.
    while (i <= j) {
        if (ascending) {
            while (i < hi && compare(GetCell(i, col), pivot, data) < 0)
                ++i;
            while (j > lo && compare(GetCell(j, col), pivot, data) > 0)
                --j;
        } else {
            while (i < hi && compare(GetCell(i, col), pivot, data) > 0)
                ++i;
            while (j > lo && compare(GetCell(j, col), pivot, data) < 0)
                --j;
        }
        if (i <= j) {
            // Equal cells are not exchanged, but i and j still move on, or the loop would not end.
            if (compare(GetCell(i, col), GetCell(j, col), data) != 0)
                ExchangeRows(i, j);
            ++i;
            --j;
        }
    }
    if (lo < j)
        SortRows(compare, data, col, lo, j, ascending);
    if (i < hi)
        SortRows(compare, data, col, i, hi, ascending);
}

// Sorts ascending by the column with id 26 when that is allowed and present, otherwise by column
// 0, without asking the owner for rows. A column with id -1 is not sorted.
void CGridCtrl::SortByDefaultColumn()
{
    if (!m_bSortOnClick)
        return;
    int col = 0;
    if (m_bAllowSortId26)
        for (int c = 0; c < m_nCols; ++c)
            if (ColumnIdAt(c) == 26) {
                col = c;
                break;
            }
    if (ColumnIdAt(col) != -1) {
        SortItems(col, true, 0, false);
        update();
    }
}
