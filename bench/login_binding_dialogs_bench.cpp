// The account-binding dialogs offscreen: each created, set up as its opener
// does and painted for the first time (budget 50 ms each). Arg 0 the password
// confirmation, 1 the real account, 2 the choice of three demo accounts.
#include "app/lang/lang_public.h"
#include "login/binding_dialogs.h"
#include "platform/app_paths.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void BM_BindingDialogFirstPaint(benchmark::State& state)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    GetLangPublic()->SetLanguage(0);
    std::vector<CustomerAccountInfo> accounts(3);
    for (size_t i = 0; i < accounts.size(); ++i)
        accounts[i].account = QStringLiteral("5100010%1").arg(i);
    for (auto _ : state) {
        std::unique_ptr<CBindingDialog> dialog;
        if (state.range(0) == 0) {
            auto confirm = std::make_unique<CDlgConfirmPwd>(nullptr);
            confirm->SetRealAccount(QStringLiteral("61000007"));
            confirm->SetDemoAccount(QStringLiteral("51000009"));
            confirm->SetPromptKind(0);
            dialog = std::move(confirm);
        } else if (state.range(0) == 1) {
            auto real = std::make_unique<CDlgBindRealAccount>(nullptr);
            real->SetRealAccount(QStringLiteral("61000007"));
            real->SetPrompt();
            dialog = std::move(real);
        } else {
            auto demo = std::make_unique<CDLgBindDemoAccount>(nullptr);
            demo->SetAccounts(accounts);
            dialog = std::move(demo);
        }
        dialog->OnInitDialog();
        QImage image(dialog->size(), QImage::Format_ARGB32_Premultiplied);
        dialog->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_BindingDialogFirstPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
