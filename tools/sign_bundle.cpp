// Signs an installed bundle (cmake --install build --prefix …/Quarrymap.app) with the release key:
//     sign_bundle <Quarrymap.app> <private-key.pem>
// The key is an Ed25519 private key in PEM, kept offline and readable by its owner alone.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/updater/app_bundle.h"
#include "app/updater/bundle_signature.h"
#include "core/result.h"

namespace {

namespace fs = std::filesystem;
using quarry::Result;
using quarry::unexpected;

constexpr off_t kMaxKeyBytes = 64 * 1024;

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The key file's text, refused when anyone but its owner may read or change it.
Result<std::string, std::string> readPrivateKey(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return unexpected(path + ": " + std::strerror(errno));
    }
    struct stat status {};
    std::string text;
    std::optional<std::string> failure;
    if (::fstat(fd, &status) != 0) {
        failure = path + ": " + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        failure = path + ": not a regular file";
    } else if ((status.st_mode & 077) != 0) {
        failure = "permissions " + octal(status.st_mode) + " for '" + path +
                  "' are too open: a private key must be accessible by its owner only "
                  "(chmod 600)";
    } else if (status.st_size > kMaxKeyBytes) {
        failure = path + ": too large for a key";
    } else {
        text.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n <= 0) {
                failure = path + ": " + (n < 0 ? std::strerror(errno) : "shorter than announced");
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (failure) {
        return unexpected(*failure);
    }
    return text;
}

std::optional<std::string> checkBundle(const fs::path& bundle) {
    std::error_code error;
    if (bundle.extension() != ".app" || !fs::is_directory(bundle, error)) {
        return bundle.string() + ": not a .app folder";
    }
    if (!fs::is_regular_file(bundle / quarry::app_bundle::infoFileName, error)) {
        return bundle.string() + ": no " + quarry::app_bundle::infoFileName +
               " (install with --prefix …/Quarrymap.app)";
    }
    return std::nullopt;
}

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "sign_bundle: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sign_bundle <Quarrymap.app> <private-key.pem>\n");
        return 2;
    }
    fs::path bundle = fs::path(argv[1]).lexically_normal();
    if (!bundle.has_filename()) {
        bundle = bundle.parent_path(); // "Quarrymap.app/"
    }
    if (const auto problem = checkBundle(bundle)) {
        return fail(*problem);
    }
    const auto key = readPrivateKey(argv[2]);
    if (!key) {
        return fail(key.error());
    }
    if (const auto problem = quarry::bundle_signature::sign(bundle, *key)) {
        return fail(*problem);
    }
    const auto signer = quarry::bundle_signature::verify(bundle);
    if (!signer) {
        return fail("the signed bundle does not verify: " + signer.error().description());
    }
    // The public key is what the build's QUARRYMAP_UPDATE_PUBLIC_KEY must hold.
    std::printf("signed %s\npublic key %s\nteam identifier %s\n", bundle.c_str(),
                hex(*signer).c_str(), quarry::bundle_signature::fingerprint(*signer).c_str());
    return 0;
}
