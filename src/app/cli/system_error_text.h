#pragma once

// The errno texts moved to the engine, where the preferences store needs them too.
#include "core/text/system_error_text.h"
