// Types into the focused window of an X screen and watches what the screen
// shows afterwards, for timing whole programs as a user sees them (under
// Xvfb, see unlock.sh):
//   scale_screen_watch TEXT PID [SETTLE_MS [TIMEOUT_MS]]
//   scale_screen_watch --shot FILE.ppm      (the screen as it is, to look at)
// waits until the screen shows something and has been still for 700 ms,
// types TEXT and presses Return (through the XTEST extension), then takes
// the screen every few milliseconds until it has changed, has not changed
// since for SETTLE_MS (default 3000) and the program PID is done working. It prints, in milliseconds after Return:
//   first_frame  the first changed picture after Return in which the
//                window of the final picture covers at least 90% of its
//                place (a window not drawn yet covers less)
//   painted      the first picture that equals the final one; with
//                SCALE_WATCH_SKIP_LEFT=PX, leaving out the final window's
//                leftmost PX pixels (Quiverlock's sidebar, where the password
//                health section comes once its check, made in the background,
//                is done: not part of the list)
// A change counts only where more than two 16 x 16 tiles differ, so that a
// blinking text cursor is not taken for drawing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTile = 16;
constexpr int kNoiseTiles = 2;
constexpr int kPollMs = 5;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One picture of the screen, as a hash and a covered flag per tile.
struct Frame
{
    double ms = 0;
    int tilesX = 0;
    std::vector<uint64_t> hash;
    std::vector<uint8_t> covered; // the tile shows something other than the background
};

class ScreenGrab
{
public:
    explicit ScreenGrab(Display* display)
        : m_display(display)
        , m_root(DefaultRootWindow(display))
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, m_root, &attributes);
        m_width = attributes.width;
        m_height = attributes.height;
        m_image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &m_shm, m_width,
                                  m_height);
        m_shm.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * m_height, IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        XShmAttach(display, &m_shm);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
    }

    ~ScreenGrab()
    {
        XShmDetach(m_display, &m_shm);
        XDestroyImage(m_image);
        shmdt(m_shm.shmaddr);
    }

    // Writes the screen as a PPM picture (to look at what a run saw).
    bool save(const char* path)
    {
        XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes);
        FILE* out = std::fopen(path, "wb");
        if (!out) {
            return false;
        }
        std::fprintf(out, "P6\n%d %d\n255\n", m_width, m_height);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                const uint32_t p = pixel(x, y);
                const unsigned char rgb[3] = { uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p) };
                std::fwrite(rgb, 1, 3, out);
            }
        }
        return std::fclose(out) == 0;
    }

    Frame take(Clock::time_point t0)
    {
        XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes);
        Frame f;
        f.ms = msSince(t0);
        const int tilesX = (m_width + kTile - 1) / kTile;
        const int tilesY = (m_height + kTile - 1) / kTile;
        f.tilesX = tilesX;
        f.hash.assign(size_t(tilesX) * tilesY, 1469598103934665603ull);
        f.covered.assign(size_t(tilesX) * tilesY, 0);
        const uint32_t background = pixel(0, 0);
        for (int y = 0; y < m_height; ++y) {
            const uint32_t* row
                = reinterpret_cast<const uint32_t*>(m_image->data + size_t(y) * m_image->bytes_per_line);
            for (int x = 0; x < m_width; ++x) {
                const size_t t = size_t(y / kTile) * tilesX + size_t(x / kTile);
                f.hash[t] = (f.hash[t] ^ row[x]) * 1099511628211ull;
                if (row[x] != background) {
                    f.covered[t] = 1;
                }
            }
        }
        return f;
    }

private:
    uint32_t pixel(int x, int y) const
    {
        return reinterpret_cast<const uint32_t*>(m_image->data + size_t(y) * m_image->bytes_per_line)[x];
    }

    Display* m_display;
    Window m_root;
    int m_width = 0;
    int m_height = 0;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm {};
};

// Tiles that differ, in the tile columns from fromColumn on.
int differingTiles(const Frame& a, const Frame& b, int fromColumn = 0)
{
    int n = 0;
    for (size_t i = 0; i < a.hash.size(); ++i) {
        n += a.hash[i] != b.hash[i] && int(i % size_t(a.tilesX)) >= fromColumn;
    }
    return n;
}

// The first tile column of what the frame shows.
int firstCoveredColumn(const Frame& f)
{
    int column = f.tilesX;
    for (size_t i = 0; i < f.covered.size(); ++i) {
        if (f.covered[i]) {
            column = std::min(column, int(i % size_t(f.tilesX)));
        }
    }
    return column;
}

bool anyCovered(const Frame& f)
{
    for (uint8_t c : f.covered) {
        if (c) {
            return true;
        }
    }
    return false;
}

// Keys through XTEST, loaded at run time (the library has no headers here).
class Keyboard
{
public:
    explicit Keyboard(Display* display)
        : m_display(display)
    {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        if (lib) {
            m_fake = reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent"));
        }
    }

    bool ok() const { return m_fake != nullptr; }

    void press(KeySym sym, bool shift)
    {
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (shift) {
            m_fake(m_display, shiftCode, True, 0);
        }
        m_fake(m_display, code, True, 0);
        m_fake(m_display, code, False, 0);
        if (shift) {
            m_fake(m_display, shiftCode, False, 0);
        }
        XSync(m_display, False);
    }

    void type(const std::string& text)
    {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            KeySym sym = c == ' ' ? XK_space : KeySym(upper ? c - 'A' + 'a' : c);
            press(sym, upper);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

private:
    using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
    Display* m_display;
    FakeKey m_fake = nullptr;
};

// Whether a process has been done working: it used at most 20 ms of
// processor time in the last second (from /proc/PID/stat).
class ProcessCpu
{
public:
    explicit ProcessCpu(long pid)
        : m_path("/proc/" + std::to_string(pid) + "/stat")
    {
    }

    void sample(double ms)
    {
        m_samples.push_back({ ms, ticks() });
        while (m_samples.size() > 2 && ms - m_samples[1].first >= 1000) {
            m_samples.erase(m_samples.begin());
        }
    }

    bool idle() const
    {
        if (m_samples.size() < 2 || m_samples.back().first - m_samples.front().first < 1000) {
            return false;
        }
        const long perSecond = sysconf(_SC_CLK_TCK);
        return (m_samples.back().second - m_samples.front().second) * 1000 <= 20 * perSecond;
    }

private:
    long ticks() const
    {
        FILE* f = std::fopen(m_path.c_str(), "r");
        if (!f) {
            return 0;
        }
        char buffer[1024] = {};
        const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
        std::fclose(f);
        buffer[n] = 0;
        // The fields after the command name in parentheses: state is the 3rd, utime the 14th.
        const char* p = std::strrchr(buffer, ')');
        long values[13] = {};
        if (!p
            || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &values[0], &values[1]) != 2) {
            return 0;
        }
        return values[0] + values[1];
    }

    std::string m_path;
    std::vector<std::pair<double, long>> m_samples;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEXT PID [SETTLE_MS [TIMEOUT_MS]] | --shot FILE.ppm\n", argv[0]);
        return 2;
    }
    const bool shot = std::strcmp(argv[1], "--shot") == 0;
    const std::string text = argv[1];
    const long pid = std::atol(argv[2]);
    const double settleMs = argc > 3 ? std::atof(argv[3]) : 3000;
    const double timeoutMs = argc > 4 ? std::atof(argv[4]) : 60000;
    Display* display = XOpenDisplay(nullptr);
    // The display outlives every use of it (the process ends with it open).
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "no X display with MIT-SHM\n");
        return 1;
    }
    if (shot) {
        return ScreenGrab(display).save(argv[2]) ? 0 : 1;
    }
    Keyboard keys(display);
    if (!keys.ok()) {
        std::fprintf(stderr, "no XTEST (libXtst.so.6)\n");
        return 1;
    }
    ScreenGrab screen(display);

    // Ready: something is shown and has been still for 700 ms.
    const Clock::time_point start = Clock::now();
    Frame last = screen.take(start);
    double stillSince = 0;
    while (!(anyCovered(last) && last.ms - stillSince >= 700)) {
        if (last.ms > timeoutMs) {
            std::fprintf(stderr, "the screen never became ready\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Frame f = screen.take(start);
        if (differingTiles(f, last) > kNoiseTiles) {
            stillSince = f.ms;
        }
        last = f;
    }

    keys.type(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Frame before = screen.take(start);
    keys.press(XK_Return, false);
    const Clock::time_point t0 = Clock::now();

    std::vector<Frame> frames;
    Frame previous = before;
    ProcessCpu cpu(pid);
    double lastChange = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        Frame f = screen.take(t0);
        if (differingTiles(f, previous) > kNoiseTiles) {
            lastChange = f.ms;
            previous = f;
            frames.push_back(f);
        }
        // Still for long enough, with the program done working.
        cpu.sample(f.ms);
        if ((!frames.empty() && f.ms - lastChange >= settleMs && cpu.idle()) || f.ms > timeoutMs) {
            break;
        }
    }
    if (frames.empty()) {
        std::fprintf(stderr, "nothing changed after Return\n");
        return 1;
    }
    const Frame& final = frames.back();
    size_t place = 0;
    for (uint8_t c : final.covered) {
        place += c;
    }
    const char* skip = std::getenv("SCALE_WATCH_SKIP_LEFT");
    const int skipPx = skip ? std::atoi(skip) : 0;
    const int paintedFrom = skipPx > 0 ? firstCoveredColumn(final) + (skipPx + kTile - 1) / kTile : 0;
    double firstFrame = -1;
    double painted = -1;
    for (const Frame& f : frames) {
        size_t covered = 0;
        for (size_t i = 0; i < f.covered.size(); ++i) {
            covered += final.covered[i] && f.covered[i] ? 1 : 0;
        }
        if (firstFrame < 0 && covered >= place * 9 / 10) {
            firstFrame = f.ms;
        }
        if (painted < 0 && differingTiles(f, final, paintedFrom) <= kNoiseTiles) {
            painted = f.ms;
        }
    }
    std::printf("first_frame=%.0f painted=%.0f changes=%zu\n", firstFrame, painted, frames.size());
    return 0;
}
