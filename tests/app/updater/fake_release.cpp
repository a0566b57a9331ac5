#include "fake_release.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/updater/bundle_signature.h"

namespace quarry::test {

namespace fs = std::filesystem;

std::string generateKeyPem() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

namespace {

la_ssize_t appendBytes(archive*, void* user, const void* buffer, std::size_t length) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

std::string makeZip(const std::vector<ZipEntry>& entries, bool zip64) {
    std::string bytes;
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (zip64) {
        archive_write_set_format_option(writer, "zip", "zip64", "1");
    }
    archive_write_set_bytes_per_block(writer, 0);
    archive_write_open(writer, &bytes, nullptr, appendBytes, nullptr);
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        switch (e.type) {
        case ZipEntry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(
                entry, e.mode >= 0 ? e.mode : (e.path.ends_with("bin/quarrymap") ? 0755 : 0644));
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
            break;
        case ZipEntry::Type::directory:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, e.mode >= 0 ? e.mode : 0755);
            break;
        case ZipEntry::Type::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.data.c_str());
            archive_entry_set_perm(entry, 0777);
            break;
        }
        if (e.stored) {
            archive_write_zip_set_compression_store(writer);
        } else {
            archive_write_zip_set_compression_deflate(writer);
        }
        if (archive_write_header(writer, entry) != ARCHIVE_OK) {
            throw std::runtime_error(archive_error_string(writer));
        }
        if (e.type == ZipEntry::Type::file && !e.data.empty()) {
            archive_write_data(writer, e.data.data(), e.data.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

std::vector<ZipEntry> entriesOf(const fs::path& root, const std::string& prefix) {
    std::vector<ZipEntry> entries;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string path = prefix + item.path().lexically_relative(root).generic_string();
        if (item.is_directory()) {
            entries.push_back({path + "/", "", ZipEntry::Type::directory});
        } else {
            entries.push_back({path, readFile(item.path()), ZipEntry::Type::file});
        }
    }
    return entries;
}

void writeFiles(const fs::path& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [path, data] : files) {
        const fs::path target = folder / path;
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << data;
        if (path == "bin/quarrymap") {
            fs::permissions(target, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        }
    }
}

std::map<std::string, std::string> treeDigest(const fs::path& root) {
    std::map<std::string, std::string> digests;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string path = item.path().lexically_relative(root).generic_string();
        digests[path] = item.is_regular_file() ? bundle_signature::sha256Hex(readFile(item.path()))
                                               : "(folder)";
    }
    return digests;
}

} // namespace quarry::test
