/*
 * Runs the include checker on the real source tree, which must give no findings, and on two small
 * trees written into temporary folders, whose findings are compared with exact texts. Put writes
 * the files of a small tree, ReadRules and ReadBuildingOrder load its inputs, and Joined prints
 * the findings when an expectation fails. Since wording, line numbers and order are all compared,
 * a change to any of them in the checker has to be made here too.
 */
#include "tests/layering/include_rules.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace layering;

namespace {

// A tree need not have all of these, as CheckIncludes skips a folder that does not exist. Files
// outside them, such as the tests, need no rule.
const std::vector<std::string> kScanned = {"src", "libs", "server", "tools"};

std::string Joined(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << '\n';
    return out.str();
}

void Put(const fs::path& root, const std::string& path, const std::string& text)
{
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
}

}  // namespace

TEST(IncludeRules, TheTreeKeepsItsAllowedDependencies)
{
    const fs::path root = TRADER_SOURCE_DIR;
    const RuleFile rules = ReadRules(root / "cmake/allowed_dependencies.txt", "cmake/allowed_dependencies.txt");
    ASSERT_FALSE(rules.rules.empty());
    const std::vector<std::string> order = ReadBuildingOrder(root / "CMakeLists.txt");
    // With an empty order the subsystem comparison is skipped, and the check below would pass
    // without having compared anything.
    ASSERT_FALSE(order.empty());

    const std::vector<std::string> fileFindings = CheckRulesFollowOrder(rules, order);
    EXPECT_TRUE(fileFindings.empty()) << Joined(fileFindings);
    // Also reports the lines ReadRules could not parse, so they need no check of their own.
    const std::vector<std::string> includeFindings = CheckIncludes(root, rules, kScanned);
    EXPECT_TRUE(includeFindings.empty()) << Joined(includeFindings);
}

// A small tree with one fault of each kind: each is found once, named by
// file, include and rule; what is allowed passes.
TEST(IncludeRules, FindsBackwardIncludesAndUnlistedFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    Put(root, "rules.txt",
        "# comment\n"
        "src/platform:\n"
        "libs/*: src/platform libs/*\n"
        "src/a: src/platform libs/* src/b/iface.h\n"
        "src/b: src/platform libs/* src/a\n"
        "src/main.cpp: src libs\n");
    Put(root, "src/platform/p.h", "");
    Put(root, "src/a/a.h",
        "#include \"platform/p.h\"\n#include \"b/iface.h\"\n#include <b/b.h>\n#include <vector>\n#include <platform/p.h>\n");
    // deep.moc counts as build output, and near.h is found only through the folder of deep.cpp
    // itself.
    Put(root, "src/a/x/deep.cpp", "#include \"a/a.h\"\n#include \"deep.moc\"\n#include \"near.h\"\n");
    Put(root, "src/a/x/near.h", "#include \"protocol/frame.h\"\n");
    Put(root, "src/a/back.cpp", "#include \"a/a.h\"\n  #  include \"b/b.h\"\n");
    Put(root, "src/b/b.h", "#include \"a/a.h\"\n#include \"libs/x/x.h\"\n");
    Put(root, "src/b/iface.h", "");
    Put(root, "libs/x/x.h", "#include \"platform/p.h\"\n#include \"libs/y/y.h\"\n#include \"a/a.h\"\n");
    Put(root, "libs/y/y.h", "");
    Put(root, "src/c/c.cpp", "#include \"platform/p.h\"\n");
    Put(root, "src/main.cpp", "#include \"b/b.h\"\n#include \"libs/x/x.h\"\n");
    // Even a file without includes is reported when no rule covers its folder.
    Put(root, "server/s.cpp", "");

    const RuleFile rules = ReadRules(root / "rules.txt", "rules.txt");
    EXPECT_TRUE(rules.errors.empty());
    const std::vector<std::string> findings = CheckIncludes(root, rules, kScanned);
    // The findings come in path order: libs, server, then src, where a.h sorts before back.cpp and
    // that before the folder x.
    ASSERT_EQ(findings.size(), 6u) << Joined(findings);
    EXPECT_EQ(findings[0], "libs/x/x.h:3: includes \"a/a.h\" (src/a/a.h), which rule 'libs/*: src/platform libs/*' "
                           "(rules.txt:3) does not allow");
    EXPECT_EQ(findings[1], "server/s.cpp: its folder has no line in rules.txt");
    // Angle brackets hide nothing: a project header so reached is checked too.
    EXPECT_EQ(findings[2], "src/a/a.h:3: includes <b/b.h> (src/b/b.h), which rule 'src/a: src/platform "
                           "libs/* src/b/iface.h' (rules.txt:4) does not allow");
    EXPECT_EQ(findings[3], "src/a/back.cpp:2: includes \"b/b.h\" (src/b/b.h), which rule 'src/a: src/platform "
                           "libs/* src/b/iface.h' (rules.txt:4) does not allow");
    EXPECT_EQ(findings[4], "src/a/x/near.h:1: includes \"protocol/frame.h\", which names no file from src/, the "
                           "repository root or its own folder");
    EXPECT_EQ(findings[5], "src/c/c.cpp: its folder has no line in rules.txt");
}

TEST(IncludeRules, TheRuleFileItselfFollowsTheBuildingOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    // Reading past the closing parenthesis would pick up foo() as one more folder.
    Put(root, "CMakeLists.txt", "set(TRADER_FOLDERS\n  src/platform\n  src/a\n  libs/x\n  src/b\n)\nfoo()\n");
    Put(root, "rules.txt",
        "src/a: src/platform src/b/iface.h\n"
        "src/a/gui: src/a\n"
        "src/b: src/platform src/a libs/x\n"
        "libs/*: src/platform libs/* src/a\n"
        "src/main.cpp: src libs\n"
        "not a rule\n");
    const std::vector<std::string> order = ReadBuildingOrder(root / "CMakeLists.txt");
    EXPECT_EQ(order, (std::vector<std::string>{"src/platform", "src/a", "libs/x", "src/b"}));

    const RuleFile rules = ReadRules(root / "rules.txt", "rules.txt");
    // The unreadable line becomes an error, and the five rules before it are kept.
    EXPECT_EQ(rules.errors, (std::vector<std::string>{"rules.txt:6: not '<folder>: <allowed> ...'"}));
    const std::vector<std::string> findings = CheckRulesFollowOrder(rules, order);
    ASSERT_EQ(findings.size(), 2u) << Joined(findings);
    EXPECT_EQ(findings[0], "rule 'src/a: src/platform src/b/iface.h' (rules.txt:1): src/b/iface.h comes after src/a "
                           "in TRADER_FOLDERS, so src/a may not include it");
    EXPECT_EQ(findings[1], "rule 'libs/*: src/platform libs/* src/a' (rules.txt:4): a library builds on "
                           "src/platform and libraries only, not src/a");
}
