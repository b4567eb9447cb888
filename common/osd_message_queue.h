#ifndef COMMON_OSD_MESSAGE_QUEUE_H
#define COMMON_OSD_MESSAGE_QUEUE_H

// The queue lives in graphics/, beside the surfaces it copies; include that header instead.
#include "graphics/osd_message_queue.h"

#endif
