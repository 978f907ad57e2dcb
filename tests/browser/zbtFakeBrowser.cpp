// A stand-in browser for tests. Every start appends "pid NUL arg NUL arg NUL ... LF" to $FAKEBR_LOG. A start
// without arguments stays up for $FAKEBR_LIFETIME seconds (default 30) and, when a display answers, shows a
// window titled $FAKEBR_TITLE after $FAKEBR_DELAY_MS milliseconds; a start with arguments (an address handed
// over) ends at once, as a browser's second start does.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
const char *env(const char *name, const char *dflt)
{
    const char *v = std::getenv(name);
    return v && *v ? v : dflt;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}
} // namespace

int main(int argc, char **argv)
{
    if (const char *log = std::getenv("FAKEBR_LOG")) {
        std::string rec = std::to_string(getpid());
        rec.push_back('\0');
        for (int i = 1; i < argc; ++i) {
            rec += argv[i];
            rec.push_back('\0');
        }
        rec.push_back('\n');
        if (FILE *f = std::fopen(log, "ab")) {
            std::fwrite(rec.data(), 1, rec.size(), f);
            std::fclose(f);
        }
    }
    if (argc > 1)
        return 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(env("FAKEBR_LIFETIME", "30")));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(env("FAKEBR_DELAY_MS", "0"))));
    xcb_connection_t *c = std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr;
    if (c && !xcb_connection_has_error(c)) {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 320, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, 0, nullptr);
        const std::string title = env("FAKEBR_TITLE", "Fake Page - FakeBrowser");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
            static_cast<uint32_t>(title.size()), title.data());
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
        xcb_flush(c);
    }
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c))
                std::free(e);
        }
    }
    if (c)
        xcb_disconnect(c);
    return 0;
}
