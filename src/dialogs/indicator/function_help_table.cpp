#include "dialogs/indicator/function_help_table.h"

#include "app/lang/lang_public.h"

#include <unordered_map>

namespace {

// Where the categories stand; each is followed by its functions up to the next.
constexpr int kCategoryRecords[] = {0, 26, 36, 56, 69, 84, 89, 99, 115, 124, 200, 217, 226};
// Records with ids of their own, outside the running ids from 4182.
constexpr int kTimeRecord = 32, kLineThickRecord = 209, kPartLineRecord = 210, kRgbRecord = 211;
constexpr int kValueAverageRecord = 96;  // a function without help
constexpr int kFirstRunningId = 4182;
constexpr FunctionHelpTextIds kTimeIds{4620, 4621};
constexpr FunctionHelpTextIds kLineThickIds{50259, 50260};

bool IsCategoryRecord(int record)
{
    for (int category : kCategoryRecords)
        if (category == record)
            return true;
    return false;
}

// The ids of every record. The walk follows the table's fixed shape (which
// records are categories, which function has no help), never the texts, so
// it stays the same however often and in whatever language it runs.
const std::array<FunctionHelpTextIds, kFunctionHelpRecordCount>& AllTextIds()
{
    static const auto ids = [] {
        std::array<FunctionHelpTextIds, kFunctionHelpRecordCount> all{};
        int next = kFirstRunningId;
        for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
            switch (r) {
            case kTimeRecord: all[r] = kTimeIds; continue;
            case kLineThickRecord: all[r] = kLineThickIds; continue;
            case kPartLineRecord:
            case kRgbRecord: continue;
            default: break;
            }
            all[r].title = next++;
            if (!IsCategoryRecord(r) && r != kValueAverageRecord)
                all[r].help = next++;
        }
        return all;
    }();
    return ids;
}

QString CutHelpText(QString text)
{
    if (text.size() > kFunctionHelpTextMax) {
        text.truncate(kFunctionHelpTextMax);
        if (text.back().isHighSurrogate())
            text.chop(1);  // never half a character
    }
    return text;
}

FunctionHelpRecords MakeBuiltinTable()
{
    std::unordered_map<int, QString> texts;
    texts.reserve(kFunctionHelpBuiltinTextCount);
    for (int i = 0; i < kFunctionHelpBuiltinTextCount; ++i)
        texts.emplace(kFunctionHelpBuiltinTexts[i].id, QString::fromUtf16(kFunctionHelpBuiltinTexts[i].text));
    auto text = [&](int id) {
        const auto it = texts.find(id);
        return it == texts.end() ? QString() : CutHelpText(it->second);
    };
    FunctionHelpRecords table;
    for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
        const FunctionHelpTextIds ids = FunctionHelpIdsOf(r);
        table[r].kind = IsCategoryRecord(r) ? kFunctionHelpCategoryKind : 0;
        table[r].title = text(ids.title);
        table[r].help = text(ids.help);
    }
    // The two records that have no language texts keep these in every language.
    table[kPartLineRecord].title = QStringLiteral("PARTLINE---条件画线");
    table[kPartLineRecord].help = QStringLiteral(
        "PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)：在条件COND1成立的周期以颜色COLOR1画PRICE线，"
        "在条件COND2成立的周期以颜色COLOR2画，其余周期不画；最多10组条件和颜色，COLOR1之后的参数均可省略。\r\n"
        "用法:\r\nPARTLINE(CLOSE,ISUP,COLORRED,ISDOWN,COLORGREEN)");
    table[kRgbRecord].title = QStringLiteral("RGB---指定颜色");
    table[kRgbRecord].help = QStringLiteral(
        "RGB(R,G,B)：以红、绿、蓝三种颜色调配出颜色，R、G、B的取值范围均为0-255。\r\n"
        "用法:\r\nMA5:MA(CLOSE,5),RGB(255,128,0)");
    return table;
}

}  // namespace

const FunctionHelpRecords& BuiltinFunctionHelp()
{
    static const FunctionHelpRecords table = MakeBuiltinTable();
    return table;
}

FunctionHelpRecords& FunctionHelpTable()
{
    static FunctionHelpRecords table = BuiltinFunctionHelp();
    return table;
}

FunctionHelpTextIds FunctionHelpIdsOf(int record)
{
    if (record < 0 || record >= kFunctionHelpRecordCount)
        return {};
    return AllTextIds()[record];
}

void LocalizeFunctionHelp()
{
    FunctionHelpRecords& table = FunctionHelpTable();
    for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
        const FunctionHelpTextIds ids = AllTextIds()[r];
        if (ids.title != 0)
            table[r].title = CutHelpText(LoadLangString(ids.title));
        if (ids.help != 0)
            table[r].help = CutHelpText(LoadLangString(ids.help));
    }
}

QString FunctionHelpName(const QString& title)
{
    const qsizetype dashes = title.indexOf(QLatin1String("---"));
    return dashes < 0 ? title : title.left(dashes);
}
