/*
 * Turns picture text into packed index bytes; characters other than 'B' and 'W' become 0.
 */
#include "graphics/cursor.h"

namespace Graphics {

void decodeCursorRows(const char *const *rows, int width, int height, byte *out) {
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const char c = rows[y][x];
			*out++ = c == 'B' ? 1 : c == 'W' ? 2 : 0;
		}
	}
}

} // namespace Graphics
