#pragma once

#include <deque>
#include <mutex>

#include "app/updater/data_fetcher.h"

namespace quarry::test {

// Records every request; answers from a queue of canned results, or holds the call until the
// test releases it.
class FakeDataFetcher : public DataFetcher {
public:
    struct Call {
        FetchRequest request;
        std::shared_ptr<std::atomic<bool>> cancelled;
        Completion done;
    };

    void fetch(FetchRequest request, std::shared_ptr<std::atomic<bool>> cancelled,
               Completion done) override;

    // The next fetch answers at once with this result.
    void answer(FetchResult result);
    void answerHttp(int status, std::string body);
    // The next fetch waits until release().
    void hold();
    void release(std::size_t index, FetchResult result);

    std::vector<Call> calls;

private:
    std::deque<std::optional<FetchResult>> m_answers;
};

} // namespace quarry::test
