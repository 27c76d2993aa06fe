// Moving screen content for the recording benchmark: a window over the whole
// screen that looks like a text editor scrolling through source code. Every
// tick the text moves up by a few pixels (one XCopyArea of nearly the whole
// window) and the uncovered strip at the bottom is filled with new lines, so
// every captured frame differs from the one before over its whole area,
// while the client itself costs little.
//
//   scrolling_editor [--rate HZ] [--step PIXELS]
//
// Runs until SIGTERM or SIGINT. Prints "ready" once the first picture is on
// the screen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> stopAsked{false};

void onStopSignal(int)
{
    stopAsked.store(true, std::memory_order_release);
}

struct Options {
    int rate = 30;
    int step = 4;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--rate" && value > 0)
            options.rate = value;
        else if (name == "--step" && value > 0)
            options.step = value;
        else {
            std::fprintf(stderr, "usage: scrolling_editor [--rate HZ] [--step PIXELS]\n");
            std::exit(2);
        }
    }
    return options;
}

// Lines of made-up source code, the same sequence in every run.
class CodeWriter {
public:
    // Writes line n into text; returns the colour class: 0 code, 1 comment,
    // 2 keyword line.
    int line(std::uint32_t n, std::string& text)
    {
        static const char* const words[] = {
            "frame", "stream", "buffer", "return", "const", "std::size_t", "width",
            "height", "if", "for", "while", "index", "value", "count", "offset",
            "recording", "=", "+", "*", "(", ")", "{", "}", "->", "::", "0", "1",
            "25", "nullptr", "auto", "static_cast<int>", "sample", "position", "rows"};
        constexpr std::uint32_t wordCount = sizeof words / sizeof words[0];
        state_ = n * 2654435761u + 12345u;
        text.clear();
        const int indent = static_cast<int>(next() % 6) * 4;
        text.append(static_cast<std::size_t>(indent), ' ');
        const int kind = static_cast<int>(next() % 7 == 0 ? 1 : next() % 5 == 0 ? 2 : 0);
        if (kind == 1)
            text += "// ";
        const int length = 4 + static_cast<int>(next() % 24);
        for (int i = 0; i < length; ++i) {
            text += words[next() % wordCount];
            text += ' ';
        }
        text += kind == 1 ? "" : ";";
        return kind;
    }

private:
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    std::uint32_t state_ = 1;
};

struct Editor {
    Display* display = nullptr;
    Window window = 0;
    int width = 0;
    int height = 0;
    int lineHeight = 15;
    int ascent = 12;
    int charWidth = 9;
    GC background = nullptr;
    GC gutter = nullptr;
    GC text[3] = {};
    GC numbers = nullptr;
    CodeWriter writer;
    std::string buffer;
    std::uint32_t nextLine = 0;   // number of the next line to appear
    int filledTo = 0;             // window rows already holding text
};

unsigned long colour(Display* display, const char* name)
{
    XColor exact;
    XColor screen;
    Colormap map = DefaultColormap(display, DefaultScreen(display));
    if (XAllocNamedColor(display, map, name, &screen, &exact))
        return screen.pixel;
    return BlackPixel(display, DefaultScreen(display));
}

GC makeGC(Editor& e, const char* foreground, Font font)
{
    XGCValues values{};
    values.foreground = colour(e.display, foreground);
    values.graphics_exposures = False;
    unsigned long mask = GCForeground | GCGraphicsExposures;
    if (font) {
        values.font = font;
        mask |= GCFont;
    }
    return XCreateGC(e.display, e.window, mask, &values);
}

bool openEditor(Editor& e)
{
    e.display = XOpenDisplay(nullptr);
    if (!e.display) {
        std::fprintf(stderr, "scrolling_editor: cannot open the display\n");
        return false;
    }
    const int screen = DefaultScreen(e.display);
    e.width = DisplayWidth(e.display, screen);
    e.height = DisplayHeight(e.display, screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(e.display, screen);
    e.window = XCreateWindow(e.display, RootWindow(e.display, screen), 0, 0,
                             static_cast<unsigned>(e.width), static_cast<unsigned>(e.height), 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel, &attributes);
    XStoreName(e.display, e.window, "scrolling editor");

    Font font = 0;
    if (XFontStruct* info = XLoadQueryFont(e.display, "9x15")) {
        font = info->fid;
        e.lineHeight = info->ascent + info->descent;
        e.ascent = info->ascent;
        e.charWidth = info->max_bounds.width;
    }
    e.background = makeGC(e, "white", 0);
    e.gutter = makeGC(e, "gray90", 0);
    e.text[0] = makeGC(e, "black", font);
    e.text[1] = makeGC(e, "forest green", font);
    e.text[2] = makeGC(e, "blue", font);
    e.numbers = makeGC(e, "gray40", font);
    // Below every other window, as a desktop's editor lies under the
    // recorder's panel.
    XMapWindow(e.display, e.window);
    XLowerWindow(e.display, e.window);
    return true;
}

constexpr int kGutterChars = 6;

// Draws text lines into the window rows [from, height), continuing the text.
void fillBottom(Editor& e, int from)
{
    const int gutterWidth = kGutterChars * e.charWidth;
    XFillRectangle(e.display, e.window, e.background, gutterWidth, from,
                   static_cast<unsigned>(e.width - gutterWidth),
                   static_cast<unsigned>(e.height - from));
    XFillRectangle(e.display, e.window, e.gutter, 0, from, static_cast<unsigned>(gutterWidth),
                   static_cast<unsigned>(e.height - from));
    // Lines partly visible above `from` are drawn again; the clip keeps the
    // rows above as they are.
    XRectangle clip{0, static_cast<short>(from), static_cast<unsigned short>(e.width),
                    static_cast<unsigned short>(e.height - from)};
    for (GC gc : {e.text[0], e.text[1], e.text[2], e.numbers})
        XSetClipRectangles(e.display, gc, 0, 0, &clip, 1, Unsorted);
    while (e.filledTo < e.height) {
        const int kind = e.writer.line(e.nextLine, e.buffer);
        const std::string number = std::to_string(e.nextLine + 1);
        const int baseline = e.filledTo + e.ascent;
        XDrawString(e.display, e.window, e.numbers,
                    (kGutterChars - 1 - static_cast<int>(number.size())) * e.charWidth, baseline,
                    number.c_str(), static_cast<int>(number.size()));
        XDrawString(e.display, e.window, e.text[kind], gutterWidth + e.charWidth, baseline,
                    e.buffer.c_str(), static_cast<int>(e.buffer.size()));
        e.filledTo += e.lineHeight;
        ++e.nextLine;
    }
}

void scroll(Editor& e, int step)
{
    XCopyArea(e.display, e.window, e.window, e.background, 0, step,
              static_cast<unsigned>(e.width), static_cast<unsigned>(e.height - step), 0, 0);
    e.filledTo -= step;
    fillBottom(e, e.height - step);
}

void addNanoseconds(timespec& t, long nanoseconds)
{
    t.tv_nsec += nanoseconds;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    Editor editor;
    if (!openEditor(editor))
        return 1;
    fillBottom(editor, 0);
    XSync(editor.display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    timespec wake;
    clock_gettime(CLOCK_MONOTONIC, &wake);
    const long period = 1000000000L / options.rate;
    while (!stopAsked.load(std::memory_order_acquire)) {
        addNanoseconds(wake, period);
        // A tick that came too late is not made up for.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > wake.tv_sec || (now.tv_sec == wake.tv_sec && now.tv_nsec > wake.tv_nsec))
            wake = now;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        scroll(editor, options.step);
        // Waits until the server has drawn it, so that ticks never pile up.
        XSync(editor.display, False);
    }
    XCloseDisplay(editor.display);
    return 0;
}
