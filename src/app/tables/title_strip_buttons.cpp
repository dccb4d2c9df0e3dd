/*
 * Supplies the rows of period buttons for the chart title strip tables. They are built on the
 * first call and handed out by reference, so callers share one copy.
 */
#include "app/tables/title_strip_buttons.h"

namespace tables {

namespace {
TitleStripButton B(int32_t period, int32_t first, int32_t second)
{
    TitleStripButton b;
    b.periodCode = period;
    b.first = first;
    b.second = second;
    return b;
}
}  // namespace

const std::vector<TitleStripButton>& TitleStripButtons(int table)
{
    static const std::vector<TitleStripButton> tables[kTitleStripTableCount] = {
        {B(21, 302, 6140), B(16, 186, 6125), B(15, 185, 6124), B(18, 303, 6126), B(17, 304, 6127), B(36, 605, 6128),
         B(26, 606, 4158)},
        {B(27, 302, 6140), B(26, 606, 4158)},
        {B(34, 302, 6140), B(29, 186, 6125), B(28, 185, 6124), B(31, 303, 6126), B(30, 304, 6127), B(26, 606, 4158),
         B(36, 606, 4158)},
    };
    static const std::vector<TitleStripButton> none;
    // An index outside 0 to 2 gets the shared empty vector, never a null.
    return table >= 0 && table < kTitleStripTableCount ? tables[table] : none;
}

}  // namespace tables
