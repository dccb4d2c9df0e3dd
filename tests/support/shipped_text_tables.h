#pragma once
// The installation tree's text tables for as long as the object lives, read
// afresh at both ends so no table loaded from another folder stays cached.
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QString>

class ShippedTextTables {
public:
    ShippedTextTables()
    {
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
    }
    ~ShippedTextTables()
    {
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }
    ShippedTextTables(const ShippedTextTables&) = delete;
    ShippedTextTables& operator=(const ShippedTextTables&) = delete;
};
