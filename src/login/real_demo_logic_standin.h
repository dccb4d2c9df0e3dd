#pragma once
// Stand-in of the real/demo logic until the login subsystem is built. The
// configuration-centre download runs for real (the address fetched on a
// worker, its answer posted back); the other requests and the dialogs are
// recorded, and the dialogs answer what a test sets.
#include "trade/hub/real_demo_logic.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// The configuration centre's browser login address: the parameter text
// encrypted with the installation's RSA key, Base64 and URL encoded.
// Empty when the base is not http or https or nothing could be encrypted.
QString BuildConfigCentreLoginUrl(const QString& webApiBase, const QString& apiUser, const QString& account,
                                  const QString& password, bool real, int companyId, int64_t utcSeconds);

class RealDemoLogicStandIn : public IRealDemoLogic {
public:
    ~RealDemoLogicStandIn() override;

    void SetResultCallbacks(const RealDemoResultCallbacks& callbacks) override { m_callbacks = callbacks; }
    QString generanalloginconfigcenterurl(const QString& account, const QString& password, bool real) override;
    void StartConfigCentreDownload(const ConfigCentreDownload& request) override;
    void QueryBindAccount(const QString& phone, const QString& password, int queryType, QObject* replyWindow) override;
    void RequestNewDemoAccount(const QString& uuid, const QString& account, const QString& phone) override;
    void StartBindCustomer(const BindCustomerRequest& request) override;
    QString GetPhone() const override { return m_phone; }
    QString AccountPageParameters(int companyId, const QString& login, const QString& phone, const QString& prefix,
                                  const QString& uuid) override;
    QString FormatRealDemoError(const QString& code, const QString& message) const override;
    QString FormatBindError(const QString& code, const QString& message) const override;
    int RunConfirmPassword(const ConfirmPasswordRequest& request) override;
    void RunBindDemoAccount(const std::vector<CustomerAccountInfo>& entries, const QString& loginAccount,
                            int resultCode) override;
    void RunBindRealAccount(const QString& account, const QString& password, const CustomerAccountInfo& firstEntry,
                            const QString& loginAccount, int resultCode) override;

    // Downloads not answered yet.
    int Running() const { return m_running->load(); }
    const RealDemoResultCallbacks& callbacks() const { return m_callbacks; }

    // What was asked (passwords are not kept).
    struct BindQuery {
        QString phone;
        int queryType = 0;
    };
    std::vector<BindQuery> bindQueries;
    std::vector<QString> newDemoUuids;
    std::vector<BindCustomerRequest> bindCustomerRequests;
    std::vector<ConfirmPasswordRequest> confirmations;
    std::vector<QString> dialogs;  // "demo <count>" or "real <account>"
    int confirmAnswer = 0;         // what the password confirmation ends with
    QString m_phone;

private:
    RealDemoResultCallbacks m_callbacks;
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
};
