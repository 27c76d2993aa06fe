#include "platform/framework/text_buffers.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace platform {

int copyToBuffer(const QString& text, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    int length = static_cast<int>(utf8.size());
    if (length > size - 1) {
        length = size - 1;
        // Back off over continuation bytes so that no character is split.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

} // namespace platform
