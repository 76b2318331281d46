// Message catalogue. (Being written.)
#include "messages/messages.h"

int16_t load_messages(const char*, int16_t) { return -2; }
const char* get_message(int16_t, int16_t) { return ""; }
void reset_message_catalog() {}
int16_t open_on_path(const char*, uint8_t) { return -1; }
