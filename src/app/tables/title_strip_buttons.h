#pragma once
// Period buttons of the chart title strip (read by the K-line chart's title
// strip when it creates them, each table walked from its last row to its first).

#include <QString>

#include <cstdint>
#include <vector>

namespace tables {

struct TitleStripButton {
    int32_t periodCode = 0;
    int32_t first = 0;
    int32_t second = 0;
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;
    QString caption;  // empty here; the strip fills it
};

const std::vector<TitleStripButton>& TitleStripButtons(int table);  // 0, 1, 2
constexpr int kTitleStripTableCount = 3;

}  // namespace tables
