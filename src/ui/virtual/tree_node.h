#pragma once
// A node of a page's layout tree: business windows are its leaves, split
// nodes (CSeparateBar) its inner nodes. The tree serializes itself into the
// page-layout blob in pre-order, numbering the nodes from a running counter.

#include "platform/paint/gdi_rect.h"

#include <cstdint>
#include <span>

class CSeparateBar;

class ITreeNode {
public:
    explicit ITreeNode(CSeparateBar* parent = nullptr) : m_pParent(parent) {}
    virtual ~ITreeNode() = default;
    ITreeNode(const ITreeNode&) = delete;
    ITreeNode& operator=(const ITreeNode&) = delete;

    // Show commands a node passes down to its windows.
    static constexpr int kShow = 5;
    static constexpr int kHide = 0;

    virtual int IsLeaf() = 0;
    virtual void Layout() = 0;
    virtual int Show(int showCommand) = 0;
    // Bytes the subtree takes in a layout blob.
    virtual int Size() = 0;
    // Writes the subtree at the start of out; returns the bytes written (0
    // when out is too small).
    virtual int Serialize(std::span<uint8_t> out, int* counter) = 0;
    virtual int Activate() = 0;
    virtual ITreeNode* HitTest(int x, int y) { return m_rect.Contains(x, y) ? this : nullptr; }
    virtual ITreeNode* Find(ITreeNode* node) { return node == this ? this : nullptr; }
    virtual void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        m_nMinWidth = minWidth;
        m_nMinHeight = minHeight;
        m_nMaxWidth = maxWidth;
        m_nMaxHeight = maxHeight;
    }

    paint::Rect m_rect;
    CSeparateBar* m_pParent = nullptr;
    int m_nFixedWidth = 0;   // 0 = none
    int m_nFixedHeight = 0;  // 0 = none
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    int m_nMaxWidth = 0;
    int m_nMaxHeight = 0;
    bool m_bCollapsed = false;  // a side pane hidden by a fixed width of 1
    int m_nSavedFixed = 0;
};
