/*
 * Searches for a titled window on a background thread and gives it a plain STRING WM_NAME.
 * Constructing the object starts watch, which opens its own X connection and scans the window tree
 * about every 50 ms. The scan ends when a matching window is found, when ten seconds have passed,
 * or when the destructor raises the shared stop flag. Every failure along the way just ends or
 * repeats the search, so nothing is reported to the owner.
 */
#include "platform/MessageBoxTitle.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace democore {

namespace {

// libxcb is loaded at run time (the engine does not link it); xcb reports errors
// through replies, so a window vanishing mid-search cannot end the process.
struct Xcb {
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_query_tree) queryTree = nullptr;
    decltype(&xcb_query_tree_reply) queryTreeReply = nullptr;
    decltype(&xcb_query_tree_children) children = nullptr;
    decltype(&xcb_query_tree_children_length) childrenLength = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) propertyLength = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_flush) flush = nullptr;

    bool load() {
        void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            // The cast takes its type from the member being filled, so each pointer gets the
            // signature declared in the xcb headers. One missing symbol makes the whole load fail.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            ok = ok && fn != nullptr;
        };
        get(connect, "xcb_connect");
        get(disconnect, "xcb_disconnect");
        get(hasError, "xcb_connection_has_error");
        get(getSetup, "xcb_get_setup");
        get(roots, "xcb_setup_roots_iterator");
        get(internAtom, "xcb_intern_atom");
        get(internAtomReply, "xcb_intern_atom_reply");
        get(queryTree, "xcb_query_tree");
        get(queryTreeReply, "xcb_query_tree_reply");
        get(children, "xcb_query_tree_children");
        get(childrenLength, "xcb_query_tree_children_length");
        get(getProperty, "xcb_get_property");
        get(getPropertyReply, "xcb_get_property_reply");
        get(propertyValue, "xcb_get_property_value");
        get(propertyLength, "xcb_get_property_value_length");
        get(changeProperty, "xcb_change_property");
        get(flush, "xcb_flush");
        return ok; // the library stays loaded for later boxes
    }
};

// Waits for the server's answer and yields XCB_ATOM_NONE when there is none. The 0 passed to
// internAtom lets the server create the atom if the name is new.
xcb_atom_t atom(const Xcb& x, xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        x.internAtomReply(c, x.internAtom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    // Replies are allocated by xcb and owned by the caller; freeing a null one is harmless.
    std::free(reply);
    return result;
}

// Fixes the first window below `parent` (two levels) named `title`; true when done.
bool fixBelow(const Xcb& x, xcb_connection_t* c, xcb_window_t parent, const std::string& title,
              xcb_atom_t netName, int depth) {
    xcb_query_tree_reply_t* tree = x.queryTreeReply(c, x.queryTree(c, parent), nullptr);
    if (!tree) return false;
    // The child list lies inside the reply, so it is copied out before the reply is freed.
    std::vector<xcb_window_t> windows(x.children(tree), x.children(tree) + x.childrenLength(tree));
    std::free(tree);
    for (xcb_window_t window : windows) {
        // The length 256 counts 32-bit units, so at most 1024 bytes arrive and a longer title can
        // never match.
        xcb_get_property_reply_t* name =
            x.getPropertyReply(c, x.getProperty(c, 0, window, netName, XCB_ATOM_ANY, 0, 256), nullptr);
        bool match = false;
        if (name) {
            const int length = x.propertyLength(name);
            // Comparing lengths first keeps memcmp inside the reply and rejects mere prefixes:
            // "Save" does not match "Save as".
            match = length == static_cast<int>(title.size()) &&
                    std::memcmp(x.propertyValue(name), title.data(), title.size()) == 0;
            std::free(name);
        }
        if (match) {
            xcb_get_property_reply_t* wmName = x.getPropertyReply(
                c, x.getProperty(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
            // A WM_NAME already of type STRING is left alone; one of another type, or none at all,
            // is replaced.
            const bool plain = wmName && wmName->type == XCB_ATOM_STRING;
            std::free(wmName);
            if (!plain) {
                x.changeProperty(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                 static_cast<uint32_t>(title.size()), title.data());
                // Requests wait in a local buffer, and watch disconnects right after success, so
                // the change is pushed out here.
                x.flush(c);
            }
            return true;
        }
        // Starting from depth 1 at the root, this reaches the root's children and grandchildren,
        // which covers a box that a window manager has placed inside a frame.
        if (depth > 0 && fixBelow(x, c, window, title, netName, depth - 1)) return true;
    }
    return false;
}

void watch(std::string title, std::atomic<bool>* stop) {
    static Xcb x;
    // Loading happens once per process; a failed attempt is remembered and not retried.
    static const bool loaded = x.load();
    if (!loaded) return;
    xcb_connection_t* c = x.connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected.
    if (!c || x.hasError(c)) {
        if (c) x.disconnect(c);
        return;
    }
    const xcb_window_t root = x.roots(x.getSetup(c)).data->root;
    const xcb_atom_t netName = atom(x, c, "_NET_WM_NAME");
    // The steady clock keeps the ten-second limit unaffected by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop->load() && std::chrono::steady_clock::now() < until) {
        if (fixBelow(x, c, root, title, netName, 1)) break;
        // A stop request is noticed only after this pause, so the destructor may wait about 50 ms
        // or slightly longer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    x.disconnect(c);
}

} // namespace

// The thread gets its own copy of the title but only the address of stop_, so stop_ has to be
// declared before thread_ to be constructed first.
MessageBoxTitleFix::MessageBoxTitleFix(const std::string& title) : thread_(watch, title, &stop_) {}

// The join must finish before stop_ is destroyed, and destroying a thread that is still joinable
// would terminate the program.
MessageBoxTitleFix::~MessageBoxTitleFix() {
    stop_ = true;
    thread_.join();
}

} // namespace democore
