#pragma once
// Texts the order windows share (text library ids).

enum : int {
    kTextTakeProfitLabel = 86003,
    kTextBack = 86006,
    kTextLoadingProducts = 97120,
    kTextBuyPositions = 97121,
    kTextSellPositions = 97122,
    kTextBatchClose = 97123,
    kTextNoPositionChosen = 97124,
    kTextChosenCount = 97125,  // %d
    kTextOneClickMode = 97126,
    kTextDoubleClickMode = 64003,
    kTextLotsUnit = 97127,
    kTextSubmitting = 97128,
    kTextPendingPriceBelowZero = 97129,
};
