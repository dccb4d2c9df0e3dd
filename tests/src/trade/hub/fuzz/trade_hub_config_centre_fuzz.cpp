// A configuration-centre answer as the hub handles it: the first byte picks
// the message, the query type and the download's result; the rest is the body.
#include "trade/hub/hub_account_linking.h"
#include "trade/store/trade_data.h"

#include <cstddef>
#include <cstdint>

namespace {

// Shows nothing, but answers every question with OK, so that the code behind a confirmation is run
// as well.
struct QuietUi : IAccountLinkingUi {
    void ShowWaitingBox(bool) override {}
    void ShowMessage(const QString&) override {}
    bool AskOkCancel(const QString&, const QString&) override { return true; }
    void OpenLink(const QString&) override {}
};

// Starts no download and no request and returns empty texts, so an input exercises the handling of
// the answer and nothing after it. The two error formatters still join their arguments, which come
// from the input.
struct QuietLogic : IRealDemoLogic {
    void SetResultCallbacks(const RealDemoResultCallbacks&) override {}
    QString generanalloginconfigcenterurl(const QString&, const QString&, bool) override { return {}; }
    void StartConfigCentreDownload(const ConfigCentreDownload&) override {}
    void QueryBindAccount(const QString&, const QString&, int, QObject*) override {}
    void RequestNewDemoAccount(const QString&, const QString&, const QString&) override {}
    void StartBindCustomer(const BindCustomerRequest&) override {}
    QString GetPhone() const override { return {}; }
    QString AccountPageParameters(int, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString FormatRealDemoError(const QString& c, const QString& m) const override { return m + c; }
    QString FormatBindError(const QString& c, const QString& m) const override { return m + c; }
    int RunConfirmPassword(const ConfirmPasswordRequest&) override { return 0; }
    void RunBindDemoAccount(const std::vector<CustomerAccountInfo>&, const QString&, int, QObject*) override {}
    void RunBindRealAccount(const QString&, const QString&, const CustomerAccountInfo&, const QString&, int,
                            QObject*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These four are built on the first input and kept, so the state of the linking carries over
    // from one input to the next.
    static CTradeData tradeData;
    static QuietUi ui;
    static QuietLogic logic;
    static HubAccountLinking linking(nullptr, &tradeData, nullptr, &ui, AccountLinkingSources{});
    RegisterRealDemoLogic(&logic);
    // The first byte is needed for the choices below.
    if (size == 0)
        return 0;
    static constexpr uint32_t kMessages[] = {realdemo::kCentreRealToDemo, realdemo::kCentreDemoToReal,
                                             realdemo::kCentreRegisterReal};
    static constexpr int kTypes[] = {1, 2, 4};
    // A first byte of 0x85, which is 133, gives 133 % 3 = 1, the demo-to-real message; the high
    // bit makes the result 1 instead of 200; and (133 >> 2) % 3 = 0 picks type 1.
    const int pick = data[0] % 3;
    ConfigCentreReply reply;
    reply.result = (data[0] & 0x80) ? 1 : 200;
    // An input of one byte leaves an empty body, which the handler must cope with too.
    reply.body = QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    linking._handlerloginconfigcenterresult(&reply, kMessages[pick], kTypes[(data[0] >> 2) % 3]);
    RegisterRealDemoLogic(nullptr);
    return 0;
}
