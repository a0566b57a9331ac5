#include "app/bonjour/bonjour_inventory.h"

#include <atomic>

namespace quarry {

namespace {

// Unique for the life of the process, like the identifiers they stand for.
BonjourInventory::Token newToken() {
    static std::atomic<BonjourInventory::Token> next{1};
    return next++;
}

} // namespace

std::set<std::string> BonjourInventory::reconcile(const std::set<std::string>& ids,
                                                  const std::string& type) {
    const std::string prefix = type + "|";
    std::set<std::string> removed;
    for (const auto& [key, token] : tokens) {
        if (key.starts_with(prefix) && ids.count(key) == 0) {
            removed.insert(key);
        }
    }
    for (const auto& key : removed) {
        tokens.erase(key);
        records.erase(key);
    }
    for (const auto& id : ids) {
        if (tokens.count(id) == 0) {
            tokens[id] = newToken();
        }
    }
    return removed;
}

void BonjourInventory::accept(const ServiceRecord& record, const std::string& id, Token token) {
    const auto it = tokens.find(id);
    if (it != tokens.end() && it->second == token) {
        records[id] = record;
    }
}

std::string BonjourInventory::serviceKey(const std::string& type, const std::string& domain,
                                         const std::string& instance, int interfaceIndex) {
    return type + "|" + domain + "|" + instance + "|" + std::to_string(interfaceIndex);
}

} // namespace quarry
