#include "core/probes/system_tools.h"

#include <unistd.h>

namespace quarry {

std::string systemTool(std::string_view name) {
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = folder + std::string(name);
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "/usr/sbin/" + std::string(name);
}

} // namespace quarry
