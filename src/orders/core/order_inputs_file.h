#pragma once
// The remembered order inputs of each product in the user's OrderInfo.ini
// (one section per product code): the band, lots and points mode of a
// market order, the lots and points mode of a pending order. The file's
// other readers and writers are the trade store's (SaveOrderHands, the
// digits and pips) and the configuration's LoadOrderInfo; a code that
// cannot be a section name is neither read nor written.
#include "orders/core/order_ticket.h"

#include <QString>

#include <string>

// The six keys of the product's section; a missing file, section or key
// gives "0" and 0. False (and the defaults) for an unusable code.
bool LoadOrderInputs(const std::string& productCode, OrderInputs& inputs);
// The three keys of the page in one rewrite that keeps the rest of the file:
// market Band, Hands, nPips; pending ConPrice, ConHands, ConPips.
bool SaveOrderInputs(const std::string& productCode, const OrderInputs& inputs, OrderPage page);
// Takes the ticket's lots and points mode into its inputs ("0" as the
// pending price) and saves the page's keys for its product.
bool RememberOrderInputs(OrderTicket& ticket);
// Puts the remembered inputs of a page into the edits: the band (market) or
// price (pending; the caller writes the kind's default price over it), the
// lots when asked, and the points mode.
void ApplyOrderInputs(OrderTicket& ticket, bool market, bool setLots);

// A one-click order's lots ("%f") and band ("%d") after its fill, in one
// rewrite; the section's other keys stay.
bool WriteOneClickInputs(const QString& productCode, double lots, int band);

// Band alone, for the close dialog: -1 when absent or unusable.
int ReadOrderBand(const QString& productCode);
bool WriteOrderBand(const QString& productCode, const QString& band);

// The lots a remembered text gives: clamped to [min, max] when it is not
// "0", else the smallest of the five preset slots raised to the minimum.
double RememberedLots(const OrderProduct& product, const QString& hands);
