/*
 * Sets and tests the extended window-manager states of a widget's native X11 window through the
 * XCB connection Qt already holds. The two helpers in the anonymous namespace fetch that
 * connection and intern atom names. setSkipTaskbarAndAbove asks for the skip-taskbar, skip-pager
 * and above states: before mapping it writes them straight into the window's _NET_WM_STATE
 * property, and after mapping it sends add requests to the root window. hasNetWmState reads that
 * property back and looks for one atom in it.
 */
#include "platform/zbtWindowState.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// Null whenever there is no application object or the platform is not X11, which makes both public
// functions return false.
xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A blocking round trip to the server; an atom that cannot be interned comes back as
// XCB_ATOM_NONE, and the reply buffer is freed here in every case.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}
} // namespace

// Returns false only when there is no X11 connection or no window; send and property errors are
// not waited for, so true does not mean the window manager took the states.
bool setSkipTaskbarAndAbove(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    // winId() creates the native window when it has none yet, so the property has a window to go
    // on even before the first show.
    const auto win = xcb_window_t(window->winId());
    const xcb_atom_t wantedAtoms[]
        = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"), atom(c, "_NET_WM_STATE_ABOVE")};
    // Before mapping, the window manager only reads the property; after mapping it only honours
    // client messages, so the two cases take separate paths.
    if (!window->isVisible()) {
        // Not mapped yet: the property itself, which the toolkit keeps and the window manager reads on mapping.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, win, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 3, wantedAtoms);
        xcb_flush(c);
        return true;
    }
    // The request goes to the first screen's root window, where window managers listen for
    // _NET_WM_STATE messages.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t wanted[]
        = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"), atom(c, "_NET_WM_STATE_ABOVE")};
    // A mapped window asks the window manager (two states per message).
    for (size_t i = 0; i < 3; i += 2) {
        // The message is zeroed first so that unused data cells, such as the second atom in the
        // last request, go out as 0.
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = win;
        ev.type = state;
        // data32 holds the action, the first and the second property atom, and the source
        // indication.
        ev.data.data32[0] = 1; // _NET_WM_STATE_ADD
        ev.data.data32[1] = wanted[i];
        // With three states the loop runs for i = 0 and i = 2: the first request carries
        // skip-taskbar and skip-pager, the second carries above with 0 as its second atom.
        ev.data.data32[2] = i + 1 < 3 ? wanted[i + 1] : 0;
        ev.data.data32[3] = 1; // a normal application
        // The redirect and notify masks on the root make the window manager, not the window
        // itself, receive the request.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&ev));
    }
    xcb_flush(c);
    return true;
}

// Reads the stored property, not a live answer from the window manager, so it shows what was
// written or what the window manager last put there.
bool hasNetWmState(QWidget *window, const char *atomName)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    const xcb_atom_t wanted = atom(c, atomName);
    // Offset 0 and length 64 are in 32-bit units, so at most 64 atoms are read.
    xcb_get_property_reply_t *r = xcb_get_property_reply(c,
        xcb_get_property(c, 0, xcb_window_t(window->winId()), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    bool found = false;
    if (r) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        // The value length is a byte count divided by the atom size; a missing property or a wrong
        // type gives 0 and so false.
        const int n = xcb_get_property_value_length(r) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < n; ++i)
            found = found || atoms[i] == wanted;
        std::free(r);
    }
    return found;
}
