// Every shipped text table, menu and configuration caption reads in its own
// language's script: no Chinese in English, no English words in Chinese, no
// simplified characters left in the traditional tables.

#include "libs/langtext/lang_menu.h"
#include "libs/langtext/text_table.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

const char* const kLangs[] = {"zh_CN", "zh_TW", "en"};
const char* const kSpaces[] = {"module", "textres"};

QString LangRoot() { return QStringLiteral(TRADER_INSTALL_TREE "/res/lang"); }

// Shown in their own script in every language: the language names and the
// font sample.
const QSet<QString> kOwnScriptTexts = {"简体中文", "繁體中文", "简体", "繁體", "English", "AaBbYyZz 123 文字"};

// Latin words a Chinese text may hold: key names, protocols, the time zone and
// the chat service's name. Codes and units are upper case and always allowed.
const QSet<QString> kLatinWordsInChinese = {"Shift", "Ctrl", "Alt", "Esc", "Enter", "Tab", "English"};

bool HasHan(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF01}-\\x{FF5E}]"));
    return text.contains(han);
}

// Latin words with a small letter that the allow-list does not name.
QStringList ForeignWords(QString text)
{
    static const QRegularExpression noise(QStringLiteral("%[-+ 0#]*[0-9.]*[lhI]*[diuxXfgecsS]|https?://\\S+"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));  // "Xn" of a formula is no word
    text.remove(noise);
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w != w.toUpper() && !kLatinWordsInChinese.contains(w))
            out << w;
    }
    return out;
}

// Characters that are right in traditional texts although the conversion
// maps them on (游 of 游標, the cursor).
bool SameButSharedCharacters(const QString& converted, const QString& original)
{
    static const QString shared = QStringLiteral("游");
    if (converted.size() != original.size())
        return false;
    for (qsizetype k = 0; k < original.size(); ++k)
        if (converted[k] != original[k] && !shared.contains(original[k]))
            return false;
    return true;
}

TextTable Load(int lang, const char* space)
{
    TextTable t;
    t.LoadSpace(QDir(LangRoot()).filePath(kLangs[lang]), QString::fromLatin1(space));
    return t;
}

std::map<int, QString> Sorted(const TextTable& t) { return {t.All().begin(), t.All().end()}; }

}  // namespace

TEST(ShippedTextsTest, EveryTableIsCompleteAndInItsOwnScript)
{
    for (const char* space : kSpaces) {
        const TextTable simplified = Load(0, space);
        ASSERT_GT(simplified.Size(), 0) << space;
        for (int lang = 0; lang < 3; ++lang) {
            const TextTable table = Load(lang, space);
            for (const auto& [id, text] : Sorted(simplified))
                EXPECT_TRUE(table.Has(id)) << kLangs[lang] << " lacks " << space << " text " << id;
            for (const auto& [id, text] : Sorted(table)) {
                if (kOwnScriptTexts.contains(text))
                    continue;
                if (lang == 2)
                    EXPECT_FALSE(HasHan(text)) << space << " " << id << ": " << text.toStdString();
                else
                    EXPECT_EQ(ForeignWords(text), QStringList())
                        << kLangs[lang] << " " << space << " " << id << ": " << text.toStdString();
            }
        }
    }
}

TEST(ShippedTextsTest, TraditionalTablesKeepNoSimplifiedCharacters)
{
    // Converting a traditional text once more, character by character,
    // changes it only where simplified characters are left (an override
    // written in simplified, a text the conversion missed).
    for (const char* space : kSpaces) {
        const std::map<int, QString> texts = Sorted(Load(1, space));
        QStringList lines;
        std::vector<int> ids;
        for (const auto& [id, text] : texts) {
            if (kOwnScriptTexts.contains(text))
                continue;
            ids.push_back(id);
            lines << QString(text).replace('\n', QChar(0x2029));
        }
        QProcess opencc;
        opencc.start(QStringLiteral(TRADER_OPENCC), {"-c", "s2tw.json"});
        ASSERT_TRUE(opencc.waitForStarted());
        opencc.write(lines.join('\n').toUtf8() + '\n');
        opencc.closeWriteChannel();
        ASSERT_TRUE(opencc.waitForFinished(60000));
        const QStringList converted = QString::fromUtf8(opencc.readAllStandardOutput()).split('\n');
        ASSERT_GE(converted.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!SameButSharedCharacters(converted[i], lines[i]))
                ADD_FAILURE() << space << " " << ids[static_cast<size_t>(i)] << ": " << lines[i].toStdString()
                              << " reads " << converted[i].toStdString() << " converted";
    }
}

TEST(ShippedTextsTest, MenusNameOnlyTextsOfEveryLanguage)
{
    for (int lang = 0; lang < 3; ++lang) {
        const TextTable module = Load(lang, "module");
        const QStringList files = QDir(LangRoot()).entryList({"menus-*.txt"}, QDir::Files);
        ASSERT_FALSE(files.isEmpty());
        for (const QString& name : files) {
            LangMenuSet menus;
            QString error;
            EXPECT_TRUE(menus.AddFile(QDir(LangRoot()).filePath(name), module, &error)) << error.toStdString();
            // A caption id the language lacks would show the simplified text.
            QFile f(QDir(LangRoot()).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
                const QStringList fields = line.simplified().split(' ');
                const int textField = fields.at(0) == "item" ? 2 : fields.at(0) == "popup" ? 1 : -1;
                if (textField > 0 && textField < fields.size() && fields[textField] != "0")  // 0: filled at run time
                    EXPECT_TRUE(module.Has(fields[textField].toInt())) << kLangs[lang] << " " << name.toStdString()
                                                                       << ": " << line.toStdString();
            }
        }
    }
}

TEST(ShippedTextsTest, ConfigurationCaptionsAreTextIdsOfEveryLanguage)
{
    QFile f(QStringLiteral(TRADER_SOURCE_DIR "/config/ziver.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<TextTable> textres;
    for (int lang = 0; lang < 3; ++lang)
        textres.push_back(Load(lang, "textres"));
    static const QRegularExpression entry(QStringLiteral("^([^;#=\\[][^=]*)=(.*)$"));
    static const QRegularExpression twin(QStringLiteral("^(.*[a-z])w?([0-9]*)$"));
    QString section;
    std::map<QString, QString> values;  // "section/key" -> value
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('['))
            section = line;
        const auto m = entry.match(line);
        if (m.hasMatch())
            values[section + "/" + m.captured(1).trimmed()] = m.captured(2).trimmed();
    }
    ASSERT_FALSE(values.empty());
    for (const auto& [key, value] : values) {
        if (value.startsWith('#')) {
            const int id = value.mid(1).toInt();
            for (int lang = 0; lang < 3; ++lang)
                EXPECT_TRUE(textres[lang].Has(id)) << key.toStdString() << " names " << id << ", missing in " << kLangs[lang];
            continue;
        }
        // A literal caption shows in one script to every language.
        EXPECT_FALSE(HasHan(value)) << key.toStdString();
        const auto t = twin.match(key.section('/', 1));
        const QString base = t.captured(1).endsWith('w') ? t.captured(1).chopped(1) : t.captured(1);
        const QString prefix = key.section('/', 0, 0) + "/";
        const bool hasTwin =
            values.count(prefix + base + "w" + t.captured(2)) && values.count(prefix + base + t.captured(2));
        EXPECT_TRUE(!hasTwin || value.isEmpty()) << key.toStdString() << " is a per-language caption written as "
                                                 << value.toStdString();
    }
}
