/*
 * Takes the shared grid object through its whole life: create, load the image strips from the
 * install tree, apply a style through the handler, destroy. The install folder, the handler and
 * the shared object outlive the test body unless reset, so the last lines undo each of them.
 */
#include "app/gui/shared_draw/grid_public.h"

#include "platform/app_paths.h"

#include <gtest/gtest.h>

TEST(GridPublicTest, LoadsStripsAndStylesOnlyWithGridAndTitles)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
    CGridPublic* shared = CreateGridPublic();
    ASSERT_NE(shared, nullptr);
    shared->LoadResources();
    EXPECT_EQ(shared->ButtonFaceStrip().size(), QSize(103, 75));
    EXPECT_EQ(shared->CheckBoxStrip().size(), QSize(39, 13));

    int calls = 0;
    CGridPublic::SetGridStyleHandler([&](const QStringList&, CGridCtrl*, const CGridPublic&) { ++calls; });
    auto* grid = reinterpret_cast<CGridCtrl*>(shared);  // any non-null grid; the handler never touches it
    shared->ApplyGridStyle(QStringList(), grid);
    shared->ApplyGridStyle(QStringList{QStringLiteral("Code")}, nullptr);
    EXPECT_EQ(calls, 0);
    shared->ApplyGridStyle(QStringList{QStringLiteral("Code"), QStringLiteral("Name")}, grid);
    EXPECT_EQ(calls, 1);

    // The handler holds a reference to the local counter and must be gone before the test returns.
    CGridPublic::SetGridStyleHandler(nullptr);
    DestroyGridPublic();
    EXPECT_EQ(GetGridPublic(), nullptr);
    platform::SetInstallDirForTesting(QString());
}
