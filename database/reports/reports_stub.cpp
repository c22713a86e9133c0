// Placeholder until the reports land.
#include "database/lorvan_state.h"
