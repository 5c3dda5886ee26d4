#pragma once

#include "net/transfer.h"

#include <vector>

namespace vantor::test {

// Real transfers on the calling thread, each request recorded; the n-th one
// (1-based) can be made to look stopped by the user.
class RecordingTransfers final : public ITransferRunner {
public:
    TransferOutcome Run(const TransferRequest& request) override
    {
        requests.push_back(request);
        TransferOutcome outcome = headless.Run(request);
        if (static_cast<int>(requests.size()) == stopAt) {
            outcome.stopped = true;
            outcome.text.clear();
        }
        return outcome;
    }
    HeadlessTransferRunner headless;
    std::vector<TransferRequest> requests;
    int stopAt = 0;
};

} // namespace vantor::test
