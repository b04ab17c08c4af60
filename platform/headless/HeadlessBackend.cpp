// The headless backend: windows in memory, input injected by tests.
#include "platform/Backend.h"
