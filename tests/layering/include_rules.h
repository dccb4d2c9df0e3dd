#pragma once
// Reads the allowed-dependencies file and checks the includes of a source
// tree against it. Each finding is one line naming the file, the
// include and the rule it breaks.

#include <filesystem>
#include <string>
#include <vector>

namespace layering {

struct Rule {
    std::string folder;                // "src/ui", "libs/*", "src/main.cpp"
    std::vector<std::string> allowed;  // folders, single headers, "libs/*"
    std::string text;                  // the line as written
    int line = 0;
};

struct RuleFile {
    std::string name;  // as shown in findings
    std::vector<Rule> rules;
    std::vector<std::string> errors;  // lines that could not be read
};

RuleFile ReadRules(const std::filesystem::path& file, const std::string& shownName);

// The folders of TRADER_FOLDERS in the given CMakeLists.txt, in order.
std::vector<std::string> ReadBuildingOrder(const std::filesystem::path& cmakeLists);

// Rules that let a subsystem include a later one, or a library a subsystem.
std::vector<std::string> CheckRulesFollowOrder(const RuleFile& rules, const std::vector<std::string>& order);

// Every include of the files under root/<folder> for each folder that
// exists: a quoted one resolved from root/src, root or the including file's
// folder, an angled one from root/src or root. A quoted include that names no
// file there is a finding too (it would hide what it reaches), except the moc
// and uic output of the build; an angled one that names none is a system or
// library header.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const RuleFile& rules,
                                       const std::vector<std::string>& folders);

}  // namespace layering
