// A sequence of server commands in any order and with any values, decoded
// and handed to the hub's dispatcher: records of [u16 code][u16 length][body].
// Updates before adds, unknown products and duplicate ids must leave the
// store consistent.
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "libs/gateway/ack_commands.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
struct SilentLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return QStringLiteral("1"); }
    QString PasswordText() const override { return {}; }
};

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    App();
    CTradeData tradeData;
    SilentLoginView view;
    {
        CPelmoraDlg hub(&tradeData, &view);
        size_t at = 0;
        while (data && at + 4 <= size) {
            protocol::Frame frame;
            frame.code = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
            const size_t length = std::min<size_t>(static_cast<size_t>(data[at + 2] | (data[at + 3] << 8)), size - at - 4);
            frame.body = QByteArray(reinterpret_cast<const char*>(data + at + 4), static_cast<qsizetype>(length));
            at += 4 + length;
            if (std::unique_ptr<CQmr7AckCmd> cmd = DecodeServerCommand(frame))
                tradeData.PushCommand(cmd.release());
        }
        hub.OnWindowMessage({platform::msg::TradeQueue, 0, 0, nullptr});
    }
    // One drain takes every queued command, handled or not.
    if (tradeData.QueuedCommandCount() != 0)
        std::abort();
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    return 0;
}
