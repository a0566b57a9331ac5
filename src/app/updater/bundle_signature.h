#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/updater/signature_failure.h"
#include "core/result.h"

// Our own signature of an application bundle: "signature.json" at the bundle's top lists every
// other file with its SHA-256, and carries an Ed25519 public key and a signature by that key
// over the list. A bundle verifies when the signature is valid, every listed file matches and
// nothing else is there (no unlisted file, no link, no special file). Whether the key is one we
// trust is the caller's decision.
namespace quarry::bundle_signature {

inline constexpr std::string_view fileName = "signature.json";
// A real bundle lists a few dozen files; this leaves room for every entry an update archive may
// hold (20,000) with long paths. A larger file is refused before it is parsed.
inline constexpr std::size_t maxFileBytes = 4u << 20;

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// The team identifier of a raw 32-byte Ed25519 public key: the first 10 hexadecimal digits of
// its SHA-256, upper case.
std::string fingerprint(std::string_view rawPublicKey);

// The raw public key of a PEM private key (PKCS#8, Ed25519), or nothing.
std::optional<std::string> publicKeyOfPrivateKey(std::string_view privateKeyPem);
// A raw public key from 64 hexadecimal digits, or nothing.
std::optional<std::string> publicKeyFromHex(std::string_view hex);

// The raw public key that signed the bundle, or why it does not verify.
Result<std::string, SignatureFailure> verify(const std::filesystem::path& bundle);

// Writes the bundle's signature.json; nothing on success, else why it failed.
std::optional<std::string> sign(const std::filesystem::path& bundle,
                                std::string_view privateKeyPem);

} // namespace quarry::bundle_signature
