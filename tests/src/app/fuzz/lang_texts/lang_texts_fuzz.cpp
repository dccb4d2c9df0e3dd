// Any bytes as a text-table file, as a menu file over that table, and as a
// translated format text with fewer, more or other arguments than it asks for.
#include "app/lang/lang_public.h"
#include "libs/langtext/lang_menu.h"
#include "libs/langtext/text_table.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    TextTable table;
    table.AddText(text, QStringLiteral("fuzz.txt"));
    (void)TextTable::Unescape(text);
    LangMenuSet menus;
    QString error;
    menus.AddText(text, table, &error);
    (void)FormatLangText(text, {});
    (void)FormatLangText(text, {42, -1.5, QStringLiteral("arg"), "bytes"});
    return 0;
}
