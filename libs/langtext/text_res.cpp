/*
 * Serves texts by id from one lazily loaded table per language, held by a single shared instance.
 * LoadStringW asks Table for the current language, and Table loads and completes it under the
 * instance's lock.
 */
#include "libs/langtext/text_res.h"

#include <QDir>

namespace {
std::mutex g_instanceMutex;
CTextRes* g_instance = nullptr;
}  // namespace

CTextRes* CTextRes::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CTextRes();
    return g_instance;
}

// Tables handed out earlier die with the instance; the next GetInstance starts afresh with
// language 0.
void CTextRes::DestroyInstance()
{
    std::lock_guard lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

void CTextRes::SetLangType(int type)
{
    if (type >= 0 && type <= 2)
        m_langType = type;
}

const TextTable* CTextRes::Table(int langType)
{
    if (langType < 0 || langType > 2)
        return nullptr;
    std::lock_guard lock(m_mutex);
    const auto load = [this](int lang) {
        auto& table = m_tables[static_cast<size_t>(lang)];
        if (!table) {
            table = std::make_unique<TextTable>();
            table->LoadSpace(QDir(LangRootDir()).filePath(LangFolderName(lang)), QStringLiteral("textres"));
        }
        return table.get();
    };
    TextTable* simplified = load(0);
    // A table already present was completed when it was loaded, so the filling below happens once
    // per language.
    if (langType == 0 || m_tables[static_cast<size_t>(langType)])
        return load(langType);
    TextTable* table = load(langType);
    table->FillMissingFrom(*simplified, LangFolderName(langType));
    return table;
}

QString CTextRes::LoadStringW(int id, int /*flag*/)
{
    const TextTable* table = Table(m_langType);
    return table ? table->Text(id) : QString();
}
