#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Test material for the updater: throwaway signing keys, bundles and ZIP archives, built in the
// test run and never stored.
namespace quarry::test {

// A fresh Ed25519 private key in PEM.
std::string generateKeyPem();

struct ZipEntry {
    enum class Type { file, directory, symlink };
    std::string path;
    std::string data; // a file's bytes, or a link's target
    Type type = Type::file;
    int mode = -1;       // permission bits; -1: 0755 for folders and bin/quarrymap, 0644 for files
    bool stored = false; // a file's bytes kept as they are, not compressed
};

// The bytes of a ZIP archive holding the entries in order; with `zip64`, its directory is found
// through the ZIP64 end records too, as in archives too large for the plain ones.
std::string makeZip(const std::vector<ZipEntry>& entries, bool zip64 = false);
// Every file and folder under `root`, with paths relative to it (prefixed by `prefix`).
std::vector<ZipEntry> entriesOf(const std::filesystem::path& root, const std::string& prefix);

// Writes files (relative path -> bytes) under `folder`; bin/quarrymap is made executable.
void writeFiles(const std::filesystem::path& folder,
                const std::map<std::string, std::string>& files);

// SHA-256 of every file under `root` by relative path: a byte-for-byte picture of a tree.
std::map<std::string, std::string> treeDigest(const std::filesystem::path& root);

} // namespace quarry::test
