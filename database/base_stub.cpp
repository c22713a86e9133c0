// Placeholder until the table lands.
#include "database/lorvan_state.h"
