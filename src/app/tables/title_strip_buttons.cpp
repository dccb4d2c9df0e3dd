#include "app/tables/title_strip_buttons.h"

namespace tables {

const std::vector<TitleStripButton>& TitleStripButtons(int table)
{
    static const std::vector<TitleStripButton> tables[kTitleStripTableCount] = {
        {{21, 302, 6140}, {16, 186, 6125}, {15, 185, 6124}, {18, 303, 6126}, {17, 304, 6127}, {36, 605, 6128},
         {26, 606, 4158}},
        {{27, 302, 6140}, {26, 606, 4158}},
        {{34, 302, 6140}, {29, 186, 6125}, {28, 185, 6124}, {31, 303, 6126}, {30, 304, 6127}, {26, 606, 4158},
         {36, 606, 4158}},
    };
    static const std::vector<TitleStripButton> none;
    return table >= 0 && table < kTitleStripTableCount ? tables[table] : none;
}

}  // namespace tables
