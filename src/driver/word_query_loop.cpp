// The word query loop. (Being written.)
#include "driver/driver.h"

int16_t word_query_loop() { return 0; }
