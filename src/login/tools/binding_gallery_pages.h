#pragma once
// The login gallery's pages of the account-binding dialogs.
#include <QString>

// Writes the pages under out; the number written, failures added to *failed.
int WriteBindingDialogPages(const QString& out, int* failed);
