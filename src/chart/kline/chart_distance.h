#pragma once
// Pixel distances for picking curves and drawn objects on every chart kind.
// Differences are taken in 64 bits and squared as doubles, so far-off points
// cannot overflow.

double PointDistance(int x, int y, int x1, int y1);
// From (x, y) to the segment (x1, y1)-(x2, y2); a segment of one point is
// that point. The nearest point is the integer foot of the perpendicular
// (truncated) or, past the segment, the end on that side by x (by y for a
// vertical segment).
double DistanceToSegment(int x, int y, int x1, int y1, int x2, int y2);
