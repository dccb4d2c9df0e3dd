#pragma once
// The gallery's pages of the title strips and the curves: checked and
// unchecked lines with a hot item, every line style and drawing kind on a
// fixture formula, and plain lines with anti-aliasing on.
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CKLineWnd;

std::vector<std::pair<QString, std::function<void(CKLineWnd&)>>> CurveGalleryPages();
