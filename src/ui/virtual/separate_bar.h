#pragma once
// The inner node of a page layout: splits its area between two children in
// a direction and ratio with a draggable bar of fixed width between them,
// honouring the children's fixed, minimum and maximum sizes. Owns both
// children.

#include "ui/virtual/tree_node.h"

#include <array>
#include <cstdint>

// The record a split node writes after its kind byte (40 bytes on disk,
// little-endian, field by field).
struct SeparateBarRecord {
    int32_t index = 0;
    paint::Rect area;
    int32_t direction = 0;
    double ratio = 0;
    int32_t firstIndex = 0;
    int32_t secondIndex = 0;
};

class CSeparateBar : public ITreeNode {
public:
    static constexpr int kRecordBytes = 41;  // kind byte and record
    enum Direction { FirstRight = 0, FirstTop = 1, FirstLeft = 2, FirstBottom = 3 };

    CSeparateBar(double ratio, const paint::Rect& area, int direction, ITreeNode* first, ITreeNode* second,
                 CSeparateBar* parent, int barWidth);
    ~CSeparateBar() override;

    int IsLeaf() override { return 0; }
    void Layout() override;
    int Show(int showCommand) override;
    int Size() override;
    int Serialize(std::span<uint8_t> out, int* counter) override;
    int Activate() override;
    ITreeNode* HitTest(int x, int y) override;
    ITreeNode* Find(ITreeNode* node) override;
    SeparateBarRecord MakeRecord() const;

    void SetRatio(double ratio, bool recompute);

    paint::Rect m_rcBar;
    int m_nDirection = 0;
    double m_dRatio = 0.5;
    int m_nBarWidth = 0;
    ITreeNode* m_pFirst = nullptr;
    ITreeNode* m_pSecond = nullptr;
};
