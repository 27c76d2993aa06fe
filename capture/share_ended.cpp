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
    return decodeText("ajslqpslhozyuvzqyficexhnncyjgnuwsvmblqtlohmicnhjrinelixtyebpejilssgnlobsgcrpmyykvuperzvusxanpnxbxuzslzfdmpqvyofpobks", 0x6D29) +  // "桌面已停止共享屏幕，录制到此结束。文件 " ("The desktop stopped sharing the screen; the recording ends here. The file ")
           fileName +
           decodeText("uksrnjejckhmsgsjjlhdpmiagldbpznbmsqziwbcdqxmqtxsihofyadgituyculjgjnqpcrtqghmflnzsjihgxwctputieukancrkiemwzoyoizfgrwq", 0xB4E7);  // " 已保存，其中是停止共享之前录下的内容。" (" is saved, with what was recorded before the sharing stopped.")
}
