#include "app/views/connection_symbol.h"

namespace quarry {

std::string_view connectionSymbol(HostActions::Connection connection) {
    using C = HostActions::Connection;
    switch (connection) {
    case C::http:
    case C::https:
        return "globe";
    case C::ssh:
        return "terminal";
    case C::sftp:
        return "arrow.down.doc";
    case C::vnc:
        return "display";
    case C::smb:
    case C::afp:
        return "folder";
    case C::rdp:
        return "pc";
    case C::telnet:
        return "terminal.fill";
    case C::ping:
        return "waveform.path.ecg";
    }
    return {};
}

} // namespace quarry
