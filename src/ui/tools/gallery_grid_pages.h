#pragma once
// Gallery pages of the grid control.

#include <QWidget>

#include <memory>

// A quote-list-like grid: 500 rows x 30 columns with alternate colours,
// highlights, a selected row, a sort arrow, check boxes, button faces,
// split text, marks and a hover tip.
std::unique_ptr<QWidget> GridQuotePage();
// A trade dialog's grid set up by the trade-grid routines.
std::unique_ptr<QWidget> GridTradePage();
