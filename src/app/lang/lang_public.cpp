/*
 * Loads the texts and menus of the chosen UI language and formats translated text. SetLanguage
 * builds the new tables beside the old ones, swaps them in only after the texts have loaded, then
 * informs the hook, the text library and the observers, in that order. LoadLangString and
 * LoadLangMenu read through the singleton without creating it, so they give an empty result until
 * a language has been loaded. FormatLangText parses each conversion itself and leaves the
 * rendering of the value to LangArg::Format.
 */
#include "app/lang/lang_public.h"

#include "app/config/client_config.h"
#include "app/config/user_accounts.h"
#include "libs/langtext/text_res.h"
#include "platform/profile_ini.h"
#include "platform/notice_codes.h"

#include <QDir>
#include <QLocale>

int g_nLangIndex = 0;

namespace {
CLangPublic* g_langPublic = nullptr;
std::function<void(int)>& SwitchHook()
{
    // Built on first use, so a hook can be registered from another file's static initialisation.
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

CLangPublic::CLangPublic() = default;
CLangPublic::~CLangPublic() = default;

CLangPublic* GetLangPublic()
{
    if (!g_langPublic)
        g_langPublic = new CLangPublic();
    return g_langPublic;
}

CLangPublic* PeekLangPublic() { return g_langPublic; }

void SetLanguageSwitchHook(std::function<void(int)> hook) { SwitchHook() = std::move(hook); }

int SystemDefaultLanguageFor(const QString& localeName)
{
    // "zh_CN" and "zh_SG" give 0; "zh_TW" and "en_US" give 1.
    const QLocale locale(localeName);
    if (locale.language() == QLocale::Chinese &&
        (locale.territory() == QLocale::China || locale.territory() == QLocale::Singapore))
        return 0;
    return 1;
}

int SystemDefaultLanguage()
{
    // The process locale as the C library sees it (LC_ALL, LC_MESSAGES, LANG).
    return SystemDefaultLanguageFor(QLocale::system().name());
}

bool CLangPublic::Init()
{
    // The default 1000 lies outside 0 to 2, so a missing entry takes the same path as an invalid
    // one: the system's language.
    int lang = platform::ReadProfileInt(QStringLiteral("INFO"), QStringLiteral("nLang"), 1000, UserIniPath());
    if (lang < 0 || lang > 2)
        lang = SystemDefaultLanguage();
    SetLanguage(lang);
    return true;
}

bool CLangPublic::SetLanguage(int index)
{
    // m_nLang starts as kUnset, so the first call for a real language gets past this test and
    // loads.
    if (index == m_nLang)
        return true;
    if (GetClientConfig()->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("onlychsimple"), 0) != 0)
        index = 0;
    const QString folder = LangFolderName(index);
    if (folder.isEmpty())
        return false;
    const QString dir = QDir(LangRootDir()).filePath(folder);
    // Filled as a local object: when loading fails, the current language stays complete and in
    // use.
    auto module = std::make_unique<TextTable>();
    if (module->LoadSpace(dir, QStringLiteral("module")) == 0) {
        // One flag per language: a missing folder is logged once in the process, not at every
        // attempt.
        static bool logged[3] = {false, false, false};
        if (!logged[index]) {
            logged[index] = true;
            qWarning("language texts missing in %s", qUtf8Printable(dir));
        }
        return false;
    }
    // Simplified Chinese is the source for texts the other languages lack, so index 0 skips this
    // step. It comes before the menus are built, because they are given the filled table.
    if (index != 0) {
        TextTable simplified;
        simplified.LoadSpace(QDir(LangRootDir()).filePath(LangFolderName(0)), QStringLiteral("module"));
        module->FillMissingFrom(simplified, folder);
    }
    auto menus = std::make_unique<LangMenuSet>();
    menus->AddFolder(LangRootDir(), *module);

    // The old objects are deleted here; pointers obtained earlier from Module() or Menus() must
    // not be used after a switch.
    m_module = std::move(module);
    m_menus = std::move(menus);
    // Both indexes are set before anyone is told, so the hook and the observers already read the
    // new language.
    g_nLangIndex = index;
    m_nLang = index;
    if (SwitchHook())
        SwitchHook()(index);
    CTextRes::GetInstance()->SetLangType(index);
    // Last, so that observers reloading their texts find the text library switched too.
    NotifyObservers(platform::notice::LanguageChanged, 0);
    return true;
}

void CLangPublic::Clear()
{
    m_module.reset();
    m_menus.reset();
    // Only the singleton deletes itself; any other instance just loses its tables. The pointer is
    // cleared first, so a later GetLangPublic makes a new object, and nothing may touch this one
    // after the delete.
    if (g_langPublic == this) {
        g_langPublic = nullptr;
        delete this;
    }
}

QString LoadLangString(int id)
{
    const CLangPublic* lang = g_langPublic;
    if (!lang || !lang->Module())
        return QString();
    return lang->Module()->Text(id).left(1024);
}

QString LoadTextRes(int id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

const LangMenu* LoadLangMenu(int id)
{
    const CLangPublic* lang = g_langPublic;
    if (!lang || !lang->Menus())
        return nullptr;
    return lang->Menus()->Find(id);
}

QString LangArg::Format(char conv, int precision, int width, bool zeroPad, bool leftAlign) const
{
    QString s;
    switch (conv) {
    case 'd': case 'i': case 'u':
        // A real number loses its fraction: 2.9 gives "2". A text is passed through as it is.
        s = m_kind == Int ? QString::number(m_int)
          : m_kind == Real ? QString::number(static_cast<long long>(m_real)) : m_text;
        break;
    case 'x': case 'X':
        s = QString::number(m_kind == Int ? m_int : static_cast<long long>(m_real), 16);
        if (conv == 'X')
            s = s.toUpper();
        break;
    case 'f': case 'g': case 'e': {
        // A text argument is parsed as a number, giving 0 when it is none. Without a precision six
        // digits are used, as in C.
        const double v = m_kind == Real ? m_real : m_kind == Int ? static_cast<double>(m_int) : m_text.toDouble();
        s = QString::number(v, conv == 'g' ? 'g' : conv == 'e' ? 'e' : 'f', precision < 0 ? 6 : precision);
        break;
    }
    case 'c':
        s = m_kind == Int ? QString(QChar(static_cast<char16_t>(m_int))) : m_text.left(1);
        break;
    default:  // s, S
        s = m_kind == Text ? m_text : m_kind == Int ? QString::number(m_int) : QString::number(m_real);
        if (precision >= 0)
            s = s.left(precision);
        break;
    }
    // Zero padding goes between sign and digits: -42 with width 5 becomes "-", then "42" filled to
    // four places, so "-0042". Left alignment overrides the zero flag, and %s is padded with
    // blanks only.
    if (s.size() < width) {
        const QChar pad = (zeroPad && !leftAlign && conv != 's') ? QLatin1Char('0') : QLatin1Char(' ');
        if (leftAlign)
            s = s.leftJustified(width, QLatin1Char(' '));
        else if (pad == QLatin1Char('0') && s.startsWith(QLatin1Char('-')))
            s = QLatin1Char('-') + s.mid(1).rightJustified(width - 1, pad);
        else
            s = s.rightJustified(width, pad);
    }
    return s;
}

// Copies plain characters and replaces each conversion with the next argument: "%-4s|%03d" with
// "ab" and 7 gives "ab  |007". "%%" uses up no argument.
QString FormatLangText(const QString& format, std::initializer_list<LangArg> args)
{
    QString out;
    auto next = args.begin();
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format[j] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = j;
            continue;
        }
        // '+' and blank are accepted as flags but have no effect.
        bool left = false, zero = false;
        for (; j < n && (format[j] == QLatin1Char('-') || format[j] == QLatin1Char('0') ||
                         format[j] == QLatin1Char('+') || format[j] == QLatin1Char(' '));
             ++j) {
            left |= format[j] == QLatin1Char('-');
            zero |= format[j] == QLatin1Char('0');
        }
        int width = 0;
        // The cap applies at each digit, so a long run of digits cannot overflow: 99999 goes 9,
        // 99, 999, 1000, 1000.
        for (; j < n && format[j].isDigit(); ++j)
            width = std::min(width * 10 + format[j].digitValue(), 1000);
        int precision = -1;
        if (j < n && format[j] == QLatin1Char('.')) {
            // A point without digits means precision 0, while -1 means that none was given.
            precision = 0;
            for (++j; j < n && format[j].isDigit(); ++j)
                precision = std::min(precision * 10 + format[j].digitValue(), 100);
        }
        // Length prefixes such as "ll" or "I64" are skipped: a LangArg knows its own type, so no
        // size is needed to read it.
        while (j < n && (format[j] == QLatin1Char('l') || format[j] == QLatin1Char('h') ||
                         format[j] == QLatin1Char('I') || format[j] == QLatin1Char('6') ||
                         format[j] == QLatin1Char('4')))
            ++j;
        if (j >= n) {  // dangling conversion: keep the text as written
            out += format.mid(i);
            break;
        }
        const char conv = format[j].toLatin1();
        // An unknown conversion is copied unchanged and takes no argument, so the following ones
        // keep their values.
        if (!QByteArrayView("diuxXfgecsS").contains(conv)) {
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (next != args.end()) {
            out += next->Format(conv, precision, width, zero, left);
            ++next;
        }
        i = j;
    }
    return out;
}

QString JoinTextPieces(const QString& first, const QString& second)
{
    // Also guards back() and front() below, which need a non-empty string.
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    const auto spaced = [](QChar c) {
        return !c.isSpace() && c.unicode() < 0x2E80;  // CJK scripts run on without blanks
    };
    // One CJK side is enough to leave out the blank: "Done." and "Check" are parted, but a text
    // ending in the full stop U+3002 is joined directly.
    return spaced(first.back()) && spaced(second.front()) ? first + QLatin1Char(' ') + second : first + second;
}
