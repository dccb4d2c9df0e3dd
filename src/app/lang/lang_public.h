#pragma once
// CLangPublic: the UI language (0 simplified Chinese, 1 traditional Chinese,
// 2 English), the loaded module texts and menus of that language, and notice
// 23 to registered windows on every switch. UI thread only.

#include "libs/langtext/lang_menu.h"
#include "libs/langtext/text_table.h"
#include "platform/observer_base.h"

#include <QString>

#include <functional>
#include <memory>

class CLangPublic : public CDataBase {
public:
    static constexpr int kUnset = 9999;

    CLangPublic();
    ~CLangPublic() override;

    bool Init() override;   // start-up language, then SetLanguage
    void Clear() override;  // frees the module and deletes the singleton

    bool SetLanguage(int index);
    int GetLanguage() const { return m_nLang; }

    const TextTable* Module() const { return m_module.get(); }
    const LangMenuSet* Menus() const { return m_menus.get(); }

private:
    int m_nLang = kUnset;
    std::unique_ptr<TextTable> m_module;
    std::unique_ptr<LangMenuSet> m_menus;
};

CLangPublic* GetLangPublic();
// Null when the singleton does not exist (never creates it).
CLangPublic* PeekLangPublic();

extern int g_nLangIndex;

// The language Init picks without a stored choice: 0 when the process locale
// is Chinese of CN or SG (the "code page 936" systems), else 1.
int SystemDefaultLanguage();
int SystemDefaultLanguageFor(const QString& localeName);  // "zh_CN", "en_US", ...

// Called on every successful switch with the new index (the symbol
// dictionary registers here to select its display names).
void SetLanguageSwitchHook(std::function<void(int)> hook);

QString LoadLangString(int id);  // current module text, at most 1024 characters; "" if none
QString LoadTextRes(int id);     // text library text in the current language
// The menu of that id in the current language; null when none.
const LangMenu* LoadLangMenu(int id);

// printf-like formatting of a translated text that cannot read past the
// arguments given: %d %i %u %ld %lld %s %ls %S %f %.Nf %x %X %c and %%; a
// conversion without an argument left gives "". Numbers use the C locale.
class LangArg {
public:
    LangArg(int v) : m_kind(Int), m_int(v) {}
    LangArg(long long v) : m_kind(Int), m_int(v) {}
    LangArg(unsigned v) : m_kind(Int), m_int(v) {}
    LangArg(double v) : m_kind(Real), m_real(v) {}
    LangArg(const QString& v) : m_kind(Text), m_text(v) {}
    LangArg(const char* v) : m_kind(Text), m_text(QString::fromUtf8(v)) {}
    QString Format(char conv, int precision, int width, bool zeroPad, bool leftAlign) const;

private:
    enum Kind { Int, Real, Text } m_kind;
    long long m_int = 0;
    double m_real = 0;
    QString m_text;
};
QString FormatLangText(const QString& format, std::initializer_list<LangArg> args);

// Two texts that read as one line: a blank between them where both sides
// are words of a language written with spaces ("filled." + "Check ...").
QString JoinTextPieces(const QString& first, const QString& second);
