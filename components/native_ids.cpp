// (Numbers only; see native_ids.h.)
#include "components/native_ids.h"
