#include "core/probes/resume_once.h"

namespace quarry {

bool ResumeOnce::claim() {
    return !m_fired.exchange(true, std::memory_order_acq_rel);
}

} // namespace quarry
