#pragma once
// Captions of the indicator manager's formula tree (read by the indicator
// dialogs). Texts looked up by id for the same tree are loaded when the tree
// is built, not here.

#include <array>

namespace tables {

inline constexpr std::array<const char*, 17> kIndicatorManagerCaptions = {
    "新建公式组", "删除公式组", "更改组名", "新建公式", "修改公式", "删除公式",
    "指标用法", "显示指标", "条件选股", "显示常用指标", "显示所有指标", "显示分类指标",
    "条件选股", "条件选股测试", "条件选股指示", "显示指标", "K线组合指示",
};

// UI text of the tree's extra caption.
inline constexpr int kIndicatorTreeTextId = 4927;

}  // namespace tables
