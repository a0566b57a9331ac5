#include "app/updater/bundle_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/io/atomic_file.h"
#include "core/text/bounded_json.h"
#include "core/text/unicode_text.h"

namespace quarry::bundle_signature {

namespace fs = std::filesystem;

namespace {

// Signed bytes: a fixed header, then "path\nsha256\n" per file in byte order of the paths.
constexpr std::string_view kHeader = "quarrymap-bundle-signature-v1\n";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    void operator()(BIO* b) const { BIO_free(b); }
};

std::string hex(std::string_view bytes, bool upper = false) {
    static constexpr char lowerDigits[] = "0123456789abcdef";
    static constexpr char upperDigits[] = "0123456789ABCDEF";
    const char* digits = upper ? upperDigits : lowerDigits;
    std::string text;
    for (const unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

std::optional<std::string> unhex(std::string_view text, std::size_t size) {
    if (text.size() != size * 2) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = text::hexDigitValue(text[i]);
        const int low = text::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::optional<std::string> fileSha256(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, KeyDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// A path as listed: relative, "/"-separated, without control characters.
bool isListablePath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    for (const unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    for (const auto& part : fs::path(path)) {
        if (part == ".." || part == ".") {
            return false;
        }
    }
    return true;
}

// Every regular file of the bundle except the signature, by relative path; or why the bundle
// holds something that cannot be signed.
Result<std::map<std::string, fs::path>, SignatureFailure> bundleFiles(const fs::path& bundle) {
    using Kind = SignatureFailure::Kind;
    std::map<std::string, fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator it(bundle, error), end;
    for (; !error && it != end; it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (error) {
            break;
        }
        const std::string relative = it->path().lexically_relative(bundle).generic_string();
        if (fs::is_directory(status)) {
            continue;
        }
        if (!fs::is_regular_file(status)) {
            return unexpected(SignatureFailure::aboutFile(Kind::notRegularFile, relative));
        }
        if (!isListablePath(relative)) {
            return unexpected(SignatureFailure::aboutFile(Kind::unusableFileName, relative));
        }
        if (relative != fileName) {
            files.emplace(relative, it->path());
        }
    }
    if (error) {
        return unexpected(SignatureFailure::unlistable(error.value()));
    }
    return files;
}

// The text under `key` of an object, without copying anything; nothing for another type.
const std::string* stringMember(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string signedBytes(const std::map<std::string, std::string>& digests) {
    std::string message(kHeader);
    for (const auto& [path, digest] : digests) {
        message += path + "\n" + digest + "\n";
    }
    return message;
}

bool verifySignature(const std::string& rawKey, const std::string& signature,
                     const std::string& message) {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(rawKey.data()),
        rawKey.size()));
    std::unique_ptr<EVP_MD_CTX, KeyDeleter> context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

std::unique_ptr<EVP_PKEY, KeyDeleter> readPrivateKey(std::string_view pem) {
    std::unique_ptr<BIO, KeyDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        return nullptr;
    }
    return key;
}

} // namespace

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string fingerprint(std::string_view rawPublicKey) {
    std::string digits = sha256Hex(rawPublicKey).substr(0, 10);
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return (c >= 'a' && c <= 'f') ? char(c - 'a' + 'A') : c; });
    return digits;
}

std::optional<std::string> publicKeyOfPrivateKey(std::string_view privateKeyPem) {
    const auto key = readPrivateKey(privateKeyPem);
    std::string raw(kKeySize, '\0');
    std::size_t size = raw.size();
    if (!key ||
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size) != 1 ||
        size != kKeySize) {
        return std::nullopt;
    }
    return raw;
}

std::optional<std::string> publicKeyFromHex(std::string_view hexText) {
    return unhex(hexText, kKeySize);
}

Result<std::string, SignatureFailure> verify(const fs::path& bundle) {
    using Kind = SignatureFailure::Kind;
    const auto document = bounded_json::parseFile(bundle / fileName, maxFileBytes);
    if (!document) {
        switch (document.error().kind) {
        case bounded_json::ParseFailure::unreadable:
            return unexpected(SignatureFailure::signatureUnreadable(document.error().systemError));
        case bounded_json::ParseFailure::tooLarge:
            return unexpected(SignatureFailure::withKind(Kind::signatureTooLarge));
        case bounded_json::ParseFailure::tooDeep:
        case bounded_json::ParseFailure::syntaxError:
        case bounded_json::ParseFailure::invalidUnicode:
        case bounded_json::ParseFailure::numberOutOfRange:
        case bounded_json::ParseFailure::stopped:
            break;
        }
        return unexpected(SignatureFailure::withKind(Kind::signatureMalformed));
    }
    const auto malformed = [] {
        return unexpected(SignatureFailure::withKind(Kind::signatureMalformed));
    };
    const std::string* publicKeyText = stringMember(*document, "publicKey");
    const std::string* signatureText = stringMember(*document, "signature");
    const auto files = document->is_object() ? document->find("files") : document->end();
    if (!publicKeyText || !signatureText || files == document->end() || !files->is_array()) {
        return malformed();
    }
    const auto key = unhex(*publicKeyText, kKeySize);
    const auto signature = unhex(*signatureText, kSignatureSize);
    if (!key || !signature) {
        return malformed();
    }

    std::map<std::string, std::string> listed;
    for (const auto& entry : *files) {
        const std::string* path = stringMember(entry, "path");
        const std::string* digest = stringMember(entry, "sha256");
        if (!path || !digest || !isListablePath(*path) || *path == fileName ||
            digest->size() != 64 || !listed.emplace(*path, *digest).second) {
            return malformed();
        }
    }
    if (!verifySignature(*key, *signature, signedBytes(listed))) {
        return unexpected(SignatureFailure::withKind(Kind::signatureMismatch));
    }

    const auto present = bundleFiles(bundle);
    if (!present) {
        return unexpected(present.error());
    }
    for (const auto& [path, location] : *present) {
        if (!listed.contains(path)) {
            return unexpected(SignatureFailure::aboutFile(Kind::unlistedFile, path));
        }
    }
    for (const auto& [path, digest] : listed) {
        const auto location = present->find(path);
        if (location == present->end()) {
            return unexpected(SignatureFailure::aboutFile(Kind::missingFile, path));
        }
        if (fileSha256(location->second) != digest) {
            return unexpected(SignatureFailure::aboutFile(Kind::modifiedFile, path));
        }
    }
    return *key;
}

std::optional<std::string> sign(const fs::path& bundle, std::string_view privateKeyPem) {
    const auto key = readPrivateKey(privateKeyPem);
    const auto publicKey = publicKeyOfPrivateKey(privateKeyPem);
    if (!key || !publicKey) {
        return "not an Ed25519 private key";
    }
    const auto files = bundleFiles(bundle);
    if (!files) {
        return files.error().description();
    }
    std::map<std::string, std::string> digests;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [path, location] : *files) {
        const auto digest = fileSha256(location);
        if (!digest) {
            return "cannot read " + path;
        }
        digests.emplace(path, *digest);
        list.push_back({{"path", path}, {"sha256", *digest}});
    }
    const std::string message = signedBytes(digests);
    std::unique_ptr<EVP_MD_CTX, KeyDeleter> context(EVP_MD_CTX_new());
    std::string signature(kSignatureSize, '\0');
    std::size_t size = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
        return "signing failed";
    }
    const nlohmann::json document{
        {"files", list}, {"publicKey", hex(*publicKey)}, {"signature", hex(signature)}};
    if (const int error =
            writeFileAtomically((bundle / fileName).string(), document.dump(2) + "\n");
        error != 0) {
        return "cannot write " + std::string(fileName) + ": " + std::strerror(error);
    }
    return std::nullopt;
}

} // namespace quarry::bundle_signature
