#include "app/updater/curl_data_fetcher.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cerrno>

#include "core/model/localization.h"
#include "core/text/count_text.h"
#include "core/text/system_error_text.h"

namespace quarry {

namespace {

void initialiseCurl() {
    static const bool initialised = [] {
        // A cancelled transfer may still be unwinding at exit: keep OpenSSL's exit-time clean-up
        // from tearing things down under it.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    (void)initialised;
}

struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    std::atomic<bool>* cancelled = nullptr;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int watchTransfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<Transfer*>(user);
    return transfer->cancelled->load() ? 1 : 0;
}

std::string joined(const std::vector<std::string>& schemes) {
    std::string text;
    for (const auto& scheme : schemes) {
        text += (text.empty() ? "" : ",") + scheme;
    }
    return text;
}

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

FetchResult perform(const FetchRequest& request, std::atomic<bool>& cancelled,
                    const std::string& caFile) {
    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        return unexpected(UpdaterError::system(
            L("Le téléchargement n'a pas pu commencer.", "The download could not start.")));
    }
    std::unique_ptr<curl_slist, CurlDeleter> headers;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (extended == nullptr) {
            return unexpected(UpdaterError::system(systemErrorText(ENOMEM)));
        }
        headers.release();
        headers.reset(extended);
    }

    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    transfer.cancelled = &cancelled;
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string url = request.url.toString(QUrl::FullyEncoded).toStdString();
    const std::string schemes = joined(request.schemes);
    const std::string redirectSchemes = joined(request.redirectSchemes);

    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, schemes.c_str());
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemes.c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    }
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchTransfer);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode outcome = curl_easy_perform(h);
    if (transfer.tooLarge || outcome == CURLE_FILESIZE_EXCEEDED) {
        const std::string limit = Format::grouped(static_cast<long long>(request.maxBytes));
        return unexpected(
            UpdaterError::system(L("La réponse dépasse " + limit + " octets.",
                                   "The response is larger than " + limit + " bytes.")));
    }
    if (outcome == CURLE_ABORTED_BY_CALLBACK || cancelled.load()) {
        return unexpected(UpdaterError::system(L("Annulé.", "Cancelled.")));
    }
    if (outcome != CURLE_OK) {
        long osError = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        return unexpected(CurlDataFetcher::transferError(
            outcome, static_cast<int>(osError), status,
            errorText[0] != '\0' ? errorText : curl_easy_strerror(outcome)));
    }

    FetchResponse response;
    response.body = std::move(transfer.body);
    const char* scheme = nullptr;
    curl_easy_getinfo(h, CURLINFO_SCHEME, &scheme);
    const bool isFile = scheme != nullptr && QString::fromLatin1(scheme).toLower() == "file";
    if (!isFile) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        response.httpStatus = static_cast<int>(status);
    }
    return response;
}

} // namespace

UpdaterError CurlDataFetcher::transferError(int code, int osError, long httpStatus,
                                            std::string detail) {
    using Transfer = UpdaterError::Transfer;
    switch (static_cast<CURLcode>(code)) {
    case CURLE_PARTIAL_FILE:
        return UpdaterError::transferFailed(Transfer::cutShort);
    case CURLE_OPERATION_TIMEDOUT:
        return UpdaterError::transferFailed(Transfer::timedOut);
    case CURLE_COULDNT_RESOLVE_HOST:
        return UpdaterError::transferFailed(Transfer::hostNotFound);
    case CURLE_COULDNT_CONNECT:
        return UpdaterError::transferFailed(Transfer::couldNotConnect, osError);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return UpdaterError::transferFailed(Transfer::certificate);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CLIENTCERT:
        return UpdaterError::transferFailed(Transfer::secureConnection);
    case CURLE_HTTP_RETURNED_ERROR:
        return UpdaterError::invalidResponse(static_cast<int>(httpStatus));
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return UpdaterError::transferFailedWithCode(Transfer::connectionLost, code);
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY:
        return UpdaterError::transferFailedWithCode(Transfer::unreadableAnswer, code);
    case CURLE_TOO_MANY_REDIRECTS:
        return UpdaterError::transferFailedWithCode(Transfer::tooManyRedirects, code);
    case CURLE_WRITE_ERROR:
    case CURLE_OUT_OF_MEMORY:
        return UpdaterError::transferFailedWithCode(Transfer::answerNotKept, code);
    default:
        return UpdaterError::transferFailed(Transfer::other, 0, std::move(detail));
    }
}

CurlDataFetcher::CurlDataFetcher(std::string caFile) : m_caFile(std::move(caFile)) {}

CurlDataFetcher::~CurlDataFetcher() {
    std::list<Job> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs) {
        job.cancelled->store(true);
    }
    for (auto& job : jobs) {
        job.thread.join();
    }
}

void CurlDataFetcher::fetch(FetchRequest request, std::shared_ptr<std::atomic<bool>> cancelled,
                            Completion done) {
    joinFinishedJobs();
    if (!cancelled) {
        cancelled = std::make_shared<std::atomic<bool>>(false);
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([request = std::move(request), cancelled, finished, caFile = m_caFile,
                        done = std::move(done)] {
        done(perform(request, *cancelled, caFile));
        finished->store(true);
    });
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(Job{std::move(thread), std::move(cancelled), std::move(finished)});
}

void CurlDataFetcher::joinFinishedJobs() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace quarry
