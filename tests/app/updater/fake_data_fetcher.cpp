#include "fake_data_fetcher.h"

namespace quarry::test {

void FakeDataFetcher::fetch(FetchRequest request, std::shared_ptr<std::atomic<bool>> cancelled,
                            Completion done) {
    calls.push_back(Call{std::move(request), std::move(cancelled), done});
    if (m_answers.empty()) {
        done(unexpected(UpdaterError::system("no canned answer")));
        return;
    }
    auto answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (answer) {
        done(std::move(*answer));
    }
}

void FakeDataFetcher::answer(FetchResult result) {
    m_answers.emplace_back(std::move(result));
}

void FakeDataFetcher::answerHttp(int status, std::string body) {
    answer(FetchResponse{std::move(body), status});
}

void FakeDataFetcher::hold() {
    m_answers.emplace_back(std::nullopt);
}

void FakeDataFetcher::release(std::size_t index, FetchResult result) {
    calls.at(index).done(std::move(result));
}

} // namespace quarry::test
