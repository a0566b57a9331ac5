#include "app/model/scan_controller.h"

namespace quarry {

void ScanController::executePortScan(std::vector<Host> targets, std::vector<int> ports,
                                     bool fetchBanners, Generation token) {
    (void)targets;
    (void)ports;
    setPhase(ScanPhase::ports);
    if (fetchBanners) {
        setPhase(ScanPhase::banners);
    }
    if (token == m_generation) {
        finishRun();
    }
}

} // namespace quarry
