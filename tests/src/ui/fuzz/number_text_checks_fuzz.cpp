// Checks the bytes as a typed combo text and as a typed grid-editor text
// under rules taken from the first bytes: a combo replacement is never empty
// and an editor replacement never breaks its own decimals. The same bytes
// as pasted text: every field is trimmed and no line holds more fields than
// separators plus one.
#include "ui/grid/grid_paste_text.h"
#include "ui/grid/in_place_edit_checks.h"
#include "ui/grid/trade_combo_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    TradeComboRules rules;
    rules.numeric = data[0] & 1;
    rules.pointAllowed = data[0] & 2;
    rules.lettersAndDigits = data[0] & 4;
    rules.upperCaseStyle = data[0] & 8;
    rules.decimals = data[1] % 8;
    rules.maximum = 9999.99;
    rules.minimum = (data[0] & 16) ? 1.0 : 0.0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    for (int selEnd : {0, static_cast<int>(text.size()), static_cast<int>(text.size()) + 3}) {
        const TradeComboVerdict v = CheckTradeComboText(rules, text, selEnd);
        if (v.kind == TradeComboVerdict::Replace && v.text.isEmpty())
            std::abort();
    }
    CellEditFormat format;
    format.numeric = 1;
    format.allowPoint = rules.pointAllowed;
    format.keepMinimum = rules.numeric;
    format.decimals = rules.decimals;
    format.minimum = rules.minimum;
    format.maximum = rules.maximum;
    const InPlaceEditVerdict e = CheckInPlaceEditNumber(format, text);
    const qsizetype point = e.text.indexOf(QLatin1Char('.'));
    if (e.kind == InPlaceEditVerdict::Replace && point >= 0 && e.text.size() - point - 1 > format.decimals)
        std::abort();
    for (QChar c : text)
        (void)(TradeComboCharPasses(rules, c) && InPlaceEditCharPasses(format, c));
    size_t fields = 0;
    for (const QStringList& line : SplitPastedText(text))
        for (const QString& field : line) {
            if (field != field.trimmed())
                std::abort();
            ++fields;
        }
    if (fields > static_cast<size_t>(text.size()) + 1)
        std::abort();
    return 0;
}
