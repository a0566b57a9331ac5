#pragma once

#include "app/bonjour/service_record.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace quarry {

// Tokens and accepted records per service key ("type|domain|instance|interface"). A key gets a
// fresh token each time it appears in its type's results, and a resolution lands only under the
// token it started with, so one begun for an earlier appearance of the instance never does.
// Every key of `records` has a token.
struct BonjourInventory {
    using Token = std::uint64_t;

    std::map<std::string, Token> tokens;
    std::map<std::string, ServiceRecord> records;

    // Tokens in and out for one type: keys of the type missing from `ids` lose their token and
    // record (and are returned); new ids get a token; held tokens stay.
    std::set<std::string> reconcile(const std::set<std::string>& ids, const std::string& type);
    void accept(const ServiceRecord& record, const std::string& id, Token token);

    static std::string serviceKey(const std::string& type, const std::string& domain,
                                  const std::string& instance, int interfaceIndex);
};

} // namespace quarry
