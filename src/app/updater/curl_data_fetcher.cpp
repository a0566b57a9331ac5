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
        return unexpected(
            CurlDataFetcher::transferError(outcome, static_cast<int>(osError), status));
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

UpdaterError CurlDataFetcher::transferError(int code, int osError, long httpStatus) {
    using Transfer = UpdaterError::Transfer;
    const auto withCode = [code](Transfer transfer) {
        return UpdaterError::transferFailedWithCode(transfer, code);
    };
    switch (static_cast<CURLcode>(code)) {
    // The failures users meet, told without a code.
    case CURLE_PARTIAL_FILE:
        return UpdaterError::transferFailed(Transfer::cutShort);
    case CURLE_OPERATION_TIMEDOUT:
        return UpdaterError::transferFailed(Transfer::timedOut);
    case CURLE_COULDNT_RESOLVE_HOST:
        return UpdaterError::transferFailed(Transfer::hostNotFound);
    case CURLE_COULDNT_CONNECT:
        return UpdaterError::transferFailed(Transfer::couldNotConnect, osError);
    case CURLE_PEER_FAILED_VERIFICATION:
        return UpdaterError::transferFailed(Transfer::certificate);
    case CURLE_SSL_CONNECT_ERROR:
        return UpdaterError::transferFailed(Transfer::secureConnection);
    case CURLE_HTTP_RETURNED_ERROR:
        return UpdaterError::invalidResponse(static_cast<int>(httpStatus));
    // The rarer ones, told by their family with their code.
    case CURLE_QUIC_CONNECT_ERROR:
        return withCode(Transfer::couldNotConnect);
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return withCode(Transfer::certificate);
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
        return withCode(Transfer::secureConnection);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return withCode(Transfer::connectionLost);
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY:
        return withCode(Transfer::unreadableAnswer);
    case CURLE_TOO_MANY_REDIRECTS:
        return withCode(Transfer::tooManyRedirects);
    case CURLE_WRITE_ERROR:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FILESIZE_EXCEEDED:
        return withCode(Transfer::answerNotKept);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_NOT_BUILT_IN:
        return withCode(Transfer::protocolNotAllowed);
    case CURLE_URL_MALFORMAT:
        return withCode(Transfer::malformedAddress);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
        return withCode(Transfer::proxyFailed);
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED:
    case CURLE_TFTP_PERM:
    case CURLE_TFTP_NOSUCHUSER:
    case CURLE_AUTH_ERROR:
        return withCode(Transfer::accessRefused);
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_TFTP_NOTFOUND:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return withCode(Transfer::nothingAtAddress);
    case CURLE_FAILED_INIT:
    case CURLE_READ_ERROR:
    case CURLE_FUNCTION_NOT_FOUND:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_INTERFACE_FAILED:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_SETOPT_OPTION_SYNTAX:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_AGAIN:
    case CURLE_NO_CONNECTION_AVAILABLE:
    case CURLE_RECURSIVE_API_CALL:
    case CURLE_UNRECOVERABLE_POLL:
        return withCode(Transfer::localFailure);
    default:
        return withCode(Transfer::exchangeFailed);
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
