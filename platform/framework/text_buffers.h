// Copying texts into the callers' fixed-size byte buffers, as the window
// calls that read texts do.
#pragma once

class QString;

namespace platform {

// Copies text as UTF-8 into buffer (size bytes, size > 0) and terminates it
// with a zero byte. A text that does not fit is cut at the last whole
// character that does. Returns the bytes copied, without the zero; 0 and
// nothing written when buffer is null or size < 1.
int copyToBuffer(const QString& text, char* buffer, int size);

} // namespace platform
