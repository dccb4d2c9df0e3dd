#pragma once
// Reports sent at start-up (the start log, the start statistics) go out
// before the login has settled the environment, so the certificate trusted
// at that moment may not be the dealer's. A send that fails is kept and made
// again, on a worker thread, each time the trusted certificate changes,
// until it is delivered: never dropped without a log line.

#include <QString>

#include <functional>
#include <string>

namespace keptsends {

// One attempt: 0 delivered, else the libcurl code.
using Send = std::function<int()>;

// Makes the attempt on the calling thread. A transport failure is kept under
// key (a newer send under the same key replaces it); an answer the dealer
// refused (an HTTP error status) is final. Returns the attempt's result.
int SendKeptUntilDelivered(const std::string& key, Send send);

// The trusted certificate file became caFile: the sends kept under another
// one are made again.
void OnTrustedCaFileChanged(const QString& caFile);

// At the application's exit: the sends still kept are logged as not
// delivered and forgotten; one still on the way is not kept when it fails.
void DropAll();

int KeptCount();

}  // namespace keptsends
