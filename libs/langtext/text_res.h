#pragma once
// CTextRes: the text library's texts by id ("textres" files) in the language
// set last with SetLangType (0 simplified Chinese, 1 traditional Chinese,
// 2 English). A language's table is read from disk on first use; ids it
// lacks show the simplified Chinese text.

#include "libs/langtext/text_table.h"

#include <QString>

#include <array>
#include <memory>
#include <mutex>

class CTextRes {
public:
    static CTextRes* GetInstance();
    static void DestroyInstance();

    // The text of id in the current language; "" when it has none. The
    // flag is accepted for the callers' sake and not read.
    QString LoadStringW(int id, int flag = 1);
    QString LoadStringEx(int id) { return LoadStringW(id, 1); }
    int GetLangType() const { return m_langType; }
    void SetLangType(int type);  // other values than 0..2 are ignored

    // The table of a language (loaded on demand); null for an unknown index.
    const TextTable* Table(int langType);

private:
    CTextRes() = default;
    int m_langType = 0;
    std::mutex m_mutex;
    std::array<std::unique_ptr<TextTable>, 3> m_tables;
};
