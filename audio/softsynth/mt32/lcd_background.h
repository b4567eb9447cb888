#ifndef AUDIO_SOFTSYNTH_MT32_LCD_BACKGROUND_H
#define AUDIO_SOFTSYNTH_MT32_LCD_BACKGROUND_H

#include "common/types.h"

namespace MT32Emu {

// The display's background picture as a BMP file.
extern const byte kLcdBackgroundBmp[];
extern const uint kLcdBackgroundBmpSize;

} // namespace MT32Emu

#endif
