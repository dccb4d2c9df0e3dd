/*
 * Turns a text file of allowed dependencies into rules and checks two things against them: the
 * includes of a source tree, and whether the rules respect the building order. ReadRules parses
 * the lines; CheckRulesFollowOrder compares them with the folder order that ReadBuildingOrder
 * takes from the CMake file, and CheckIncludes walks the files. Paths are compared as text,
 * relative to the repository root and with forward slashes. Both checks return their findings as
 * lines of text, an empty list meaning that nothing was found.
 */
#include "tests/layering/include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layering {

namespace {

// As a rule's folder it stands for each library on its own; as an allowed item it covers
// everything below libs/.
const std::string kAnyLibrary = "libs/*";

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool IsUnder(const std::string& path, const std::string& folder)
{
    if (folder == kAnyLibrary)
        return path.rfind("libs/", 0) == 0;
    // The character after the prefix must be a slash, so src/ab/x.h is not under src/a. The exact
    // match lets a rule name a single file such as src/main.cpp.
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

bool IsLibrary(const std::string& folder) { return IsUnder(folder, "libs"); }

// The rule a repository path belongs to, and the folder that counts as its
// own (for "libs/*": the one library that holds the path). Null when none.
const Rule* OwnerOf(const RuleFile& rules, const std::string& path, std::string* ownFolder)
{
    // The longest matching folder wins, so a line for src/a/gui goes before one for src/a; on
    // equal length the earlier line stays.
    const Rule* best = nullptr;
    size_t bestLength = 0;
    std::string bestFolder;
    for (const Rule& rule : rules.rules) {
        std::string folder = rule.folder;
        size_t length = folder.size();
        if (folder == kAnyLibrary) {
            if (!IsUnder(path, kAnyLibrary))
                continue;
            // For libs/x/x.h the search starts just past "libs/", finds the slash at index 6 and
            // makes the folder libs/x. A file lying directly in libs/ has no such slash and gets
            // no owner from this line.
            const auto slash = path.find('/', 5);
            if (slash == std::string::npos)
                continue;
            folder = path.substr(0, slash);
            length = 5;  // any line naming the library itself wins
        } else if (!IsUnder(path, folder)) {
            continue;
        }
        if (!best || length > bestLength) {
            best = &rule;
            bestLength = length;
            bestFolder = folder;
        }
    }
    if (ownFolder)
        *ownFolder = bestFolder;
    return best;
}

std::string Where(const RuleFile& rules, const Rule& rule)
{
    return "rule '" + rule.text + "' (" + rules.name + ":" + std::to_string(rule.line) + ")";
}

// The folder of TRADER_FOLDERS that holds path, or empty.
std::string OrderFolderOf(const std::string& path, const std::vector<std::string>& order)
{
    std::string best;
    for (const std::string& folder : order) {
        if (IsUnder(path, folder) && folder.size() > best.size())
            best = folder;
    }
    return best;
}

bool IsSourceFile(const fs::path& p)
{
    static const std::vector<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".c", ".inl"};
    return std::find(kExtensions.begin(), kExtensions.end(), p.extension().string()) != kExtensions.end();
}

std::string Relative(const fs::path& p, const fs::path& root)
{
    // Purely lexical: src/a/../b/b.h becomes src/b/b.h without asking the file system or following
    // links.
    return p.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
}

}  // namespace

RuleFile ReadRules(const fs::path& file, const std::string& shownName)
{
    RuleFile out;
    out.name = shownName;
    std::ifstream in(file);
    if (!in) {
        out.errors.push_back(shownName + ": cannot be read");
        return out;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so findings show the line number in
        // the file.
        ++number;
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        const auto colon = text.find(':');
        if (colon == std::string::npos || colon == 0) {
            out.errors.push_back(shownName + ":" + std::to_string(number) + ": not '<folder>: <allowed> ...'");
            continue;
        }
        Rule rule;
        rule.folder = Trim(text.substr(0, colon));
        rule.text = text;
        rule.line = number;
        // Nothing after the colon leaves the allowed list empty: such a folder may reach no
        // project file but its own.
        std::istringstream items(text.substr(colon + 1));
        for (std::string item; items >> item;)
            rule.allowed.push_back(item);
        out.rules.push_back(std::move(rule));
    }
    return out;
}

std::vector<std::string> ReadBuildingOrder(const fs::path& cmakeLists)
{
    // A missing file gives an empty text and so an empty order, the same as a file without the
    // list. CheckRulesFollowOrder then compares no subsystems, so a caller has to test for an
    // empty result.
    std::ifstream in(cmakeLists);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const auto start = text.find("set(TRADER_FOLDERS");
    if (start == std::string::npos)
        return {};
    const auto end = text.find(')', start);
    // 18 is the length of "set(TRADER_FOLDERS"; the words from there to the closing parenthesis
    // are the folders.
    std::istringstream words(text.substr(start + 18, end - start - 18));
    std::vector<std::string> order;
    for (std::string word; words >> word;)
        order.push_back(word);
    return order;
}

std::vector<std::string> CheckRulesFollowOrder(const RuleFile& rules, const std::vector<std::string>& order)
{
    std::vector<std::string> findings;
    auto indexOf = [&](const std::string& folder) {
        return std::find(order.begin(), order.end(), folder) - order.begin();
    };
    for (const Rule& rule : rules.rules) {
        const bool library = IsLibrary(rule.folder);
        const std::string own = library ? std::string() : OrderFolderOf(rule.folder, order);
        for (const std::string& item : rule.allowed) {
            if (IsLibrary(item))
                continue;
            if (library) {
                if (!IsUnder(item, "src/platform"))
                    findings.push_back(Where(rules, rule) + ": a library builds on src/platform and libraries only, not " +
                                       item);
                continue;
            }
            const std::string target = OrderFolderOf(item, order);
            // There is no order to judge for a path outside the list, such as src/main.cpp, or
            // within one folder, such as src/a/gui using src/a.
            if (own.empty() || target.empty() || own == target)
                continue;
            // With the order src/platform, src/a, src/b, the item src/b/iface.h in the rule of
            // src/a compares 2 > 1 and is reported.
            if (indexOf(target) > indexOf(own))
                findings.push_back(Where(rules, rule) + ": " + item + " comes after " + own +
                                   " in TRADER_FOLDERS, so " + own + " may not include it");
        }
    }
    return findings;
}

std::vector<std::string> CheckIncludes(const fs::path& root, const RuleFile& rules,
                                       const std::vector<std::string>& folders)
{
    static const std::regex kInclude(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
    // Rule lines that could not be read come first, so a broken rules file does not go unnoticed.
    std::vector<std::string> findings = rules.errors;
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && IsSourceFile(entry.path()))
                files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting gives the findings the same order on each
    // run.
    std::sort(files.begin(), files.end());

    for (const fs::path& file : files) {
        const std::string path = Relative(file, root);
        std::string ownFolder;
        const Rule* rule = OwnerOf(rules, path, &ownFolder);
        if (!rule) {
            findings.push_back(path + ": its folder has no line in " + rules.name);
            continue;
        }
        std::ifstream in(file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, kInclude))
                continue;
            // <...> reaches the project's headers through the same roots as
            // "..." (not the file's own folder); one that names none of them
            // is a system or library header.
            const bool angled = m[2].matched;
            const std::string include = angled ? m[2] : m[1];
            std::string target;
            // The first base that holds the file decides: platform/p.h is found under src,
            // libs/x/x.h under the root.
            for (const fs::path& base : {root / "src", root, file.parent_path()}) {
                if (angled && base == file.parent_path())
                    continue;
                if (fs::is_regular_file(base / include)) {
                    target = Relative(base / include, root);
                    break;
                }
            }
            if (target.empty() && angled)
                continue;
            if (target.empty()) {
                // Files the build writes (moc and uic output) are not in the tree.
                const std::string name = fs::path(include).filename().string();
                const bool generated = fs::path(include).extension() == ".moc" || name.rfind("moc_", 0) == 0 ||
                                       name.rfind("ui_", 0) == 0;
                if (!generated)
                    findings.push_back(path + ":" + std::to_string(number) + ": includes \"" + include +
                                       "\", which names no file from src/, the repository root or its own folder");
                continue;
            }
            std::string targetFolder;
            const Rule* targetRule = OwnerOf(rules, target, &targetFolder);
            if (targetRule == rule && targetFolder == ownFolder)
                continue;
            // An item can be one header: src/b/iface.h admits that file alone, not src/b/b.h.
            const bool allowed = std::any_of(rule->allowed.begin(), rule->allowed.end(),
                                             [&](const std::string& item) { return IsUnder(target, item); });
            if (!allowed) {
                const std::string written = angled ? "<" + include + ">" : "\"" + include + "\"";
                findings.push_back(path + ":" + std::to_string(number) + ": includes " + written + " (" + target +
                                   "), which " + Where(rules, *rule) + " does not allow");
            }
        }
    }
    return findings;
}

}  // namespace layering
