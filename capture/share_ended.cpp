#include "capture/share_ended.h"

#include "capture/panel_stop.h"
#include "capture/wayland_monitor.h"
#include "text/decode_text.h"

void checkShareEnded(std::atomic<bool>& ended)
{
    if (ended.load(std::memory_order_acquire) || !waylandShareEnded())
        return;
    ended.store(true, std::memory_order_release);
    pressStopOnPanel();
}

std::string shareEndedMessage(const std::string& fileName)
{
    return decodeText("ajslqpslhozyuvzqyficexhnncyjgnuwsvmblqtlohmicnhjrinelixtyebpejilssgnlobsgcrpmyykvuperzvusxanpnxbxuzslzfdmpqvyofpobks", 0x6D29) +
           fileName +
           decodeText("uksrnjejckhmsgsjjlhdpmiagldbpznbmsqziwbcdqxmqtxsihofyadgituyculjgjnqpcrtqghmflnzsjihgxwctputieukancrkiemwzoyoizfgrwq", 0xB4E7);
}
