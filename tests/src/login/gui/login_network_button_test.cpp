// The login window's network button: there only while a network dialog is
// registered, drawn and hit like minimise in both styles.
#include "login_dialog_fixture.h"

#include "login/network_settings_dialog.h"

using namespace logintest;

namespace {
struct RecordingNetworkDialog : INetworkSettingsDialog {
    bool RunModal(QWidget* parent) override
    {
        parents.push_back(parent);
        return true;
    }
    std::vector<QWidget*> parents;
};
}  // namespace

class LoginNetworkButtonTest : public LoginDialogFixture {
protected:
    void TearDown() override
    {
        SetNetworkSettingsDialog(nullptr);
        LoginDialogFixture::TearDown();
    }
};

TEST_F(LoginNetworkButtonTest, ShownOnlyWhileRegisteredLeftOfMinimiseAndOpensTheDialog)
{
    for (LoginDialogStyle style : {LoginDialogStyle::Classic, LoginDialogStyle::New}) {
        SetNetworkSettingsDialog(nullptr);
        auto& bare = Open(style);
        EXPECT_TRUE(bare.Regions()[login_region::Network].IsEmpty());
        const QImage bareShot = bare.grab().toImage();

        RecordingNetworkDialog dialog;
        SetNetworkSettingsDialog(&dialog);
        auto& d = Open(style);
        const QRect net = d.Regions()[login_region::Network].ToQRect();
        const QRect min = d.Regions()[login_region::Minimise].ToQRect();
        ASSERT_FALSE(net.isEmpty());
        // Left of minimise, spaced as minimise and close are.
        const QRect close = d.Regions()[login_region::Close].ToQRect();
        EXPECT_EQ(min.left() - (net.right() + 1), close.left() - (min.right() + 1));
        EXPECT_EQ(net.top(), min.top());
        EXPECT_EQ(net.size(), min.size());
        // Drawn: the button's pixels differ from the bare window's there.
        EXPECT_NE(d.grab().toImage().copy(net), bareShot.copy(net));
        // Not a dragging point, and a click opens the dialog over the window.
        EXPECT_FALSE(d.IsCaptionAt(net.center()));
        Click(&d, net.center());
        EXPECT_EQ(dialog.parents, std::vector<QWidget*>{&d});
        SetNetworkSettingsDialog(nullptr);
    }
}
