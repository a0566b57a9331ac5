#include "core/report/snapshot_io.h"

#include "core/model/localization.h"
#include "core/report/host_json.h"
#include "core/report/json_fields.h"
#include "core/report/json_writer.h"
#include "core/report/snapshot_decoder.h"
#include "core/text/date_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarry::SnapshotIO {

namespace {

// The encoder's text, or only its length once that passes the bound: what passed is counted
// and dropped, piece by piece.
class BoundedText {
public:
    explicit BoundedText(std::uintmax_t bound) : m_bound(bound) {}
    std::string& text() { return m_text; }
    // After each piece of the document.
    void pieceWritten() {
        if (m_dropped == 0 && m_text.size() <= m_bound) {
            return;
        }
        m_dropped += m_text.size();
        if (m_text.capacity() > kPieceCapacity) {
            std::string().swap(m_text);
        } else {
            m_text.clear();
        }
    }
    bool overBound() const { return m_dropped > 0; }
    std::uintmax_t size() const { return m_dropped + m_text.size(); }

private:
    static constexpr std::size_t kPieceCapacity = 1 << 16;
    std::uintmax_t m_bound;
    std::uintmax_t m_dropped = 0;
    std::string m_text;
};

} // namespace

Result<std::string, EncodingError> encode(const ScanSnapshot& snapshot) {
    return encode(snapshot, std::numeric_limits<std::uintmax_t>::max());
}

Result<std::string, EncodingError> encode(const ScanSnapshot& snapshot, std::uintmax_t bound,
                                          std::stop_token stop) {
    for (std::size_t i = 0; i < snapshot.hosts.size(); ++i) {
        const std::optional<double>& rtt = snapshot.hosts[i].rttMs;
        if (rtt && !std::isfinite(*rtt))
            return unexpected(
                EncodingError{JsonFields::keyPath(JsonFields::indexPath("hosts", i), "rttMs"),
                              L("Un nombre non fini ne peut pas s'écrire en JSON.",
                                "Unable to encode a non-finite number as JSON."),
                              std::nullopt});
    }

    BoundedText bounded(bound);
    std::string& out = bounded.text();
    // Room for the whole document, or for what the bound keeps and a host past it.
    constexpr std::uintmax_t slack = 1 << 20;
    const std::uintmax_t estimate = snapshot.hosts.size() * 512 + snapshot.labels.size() * 64 + 256;
    out.reserve(static_cast<std::size_t>(bound > std::numeric_limits<std::uintmax_t>::max() - slack
                                             ? estimate
                                             : std::min(estimate, bound + slack)));
    JsonWriter w(out);
    w.beginObject();
    w.key("createdAt");
    w.value(DateText::iso8601(snapshot.createdAt));
    w.key("hosts");
    w.beginArray();
    for (const Host& host : snapshot.hosts) {
        if (stop.stop_requested())
            return unexpected(EncodingError{{}, "stopped", std::nullopt});
        HostJson::writeSaved(w, host);
        bounded.pieceWritten();
    }
    w.endArray();
    w.key("labels");
    w.beginObject();
    for (const auto& [key, label] : snapshot.labels) { // a std::map: keys in byte order
        w.key(key);
        w.value(label);
        bounded.pieceWritten();
    }
    w.endObject();
    w.key("rangeInput");
    w.value(snapshot.rangeInput);
    w.key("version");
    w.value(snapshot.version);
    w.endObject();
    bounded.pieceWritten();
    if (bounded.overBound())
        return unexpected(EncodingError{{}, {}, bounded.size()});
    return std::move(out);
}

Result<ScanSnapshot, DecodingError> decode(std::string_view bytes, std::stop_token stop) {
    SnapshotDecoder decoder(bytes.size());
    if (auto refused = bounded_json::parse(bytes, JsonFields::kMaxBytes, decoder, std::move(stop)))
        return unexpected(JsonFields::refusal(*refused, bytes.size()));
    return std::move(decoder).result();
}

std::string defaultFileName(std::chrono::system_clock::time_point now) {
    return "Quarrymap-" + DateText::localFileStamp(now) + "." +
           std::string(ScanSnapshot::fileExtension);
}

} // namespace quarry::SnapshotIO
