#pragma once
// A stand-in tile for pictures and benchmarks of the tile host: a framed
// cell showing the position of the product it holds, in the tile colours of
// the current skin.

#include "quote/tiles/virtual_wnd_base.h"

class CPlaceholderTile : public CVirtualWndBase {
public:
    // child: the tile's place in the host's child list.
    explicit CPlaceholderTile(int child) : m_nChild(child) {}

    void OnDraw(paint::Dc* dc) override;
    int Select() override;
    int Deselect() override;

    int draws = 0;

private:
    int m_nChild;
    bool m_bSelected = false;
};
