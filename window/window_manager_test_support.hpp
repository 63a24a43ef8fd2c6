// What a window manager does to a window on an X server, for the tests under Xvfb: find the
// window a process shows, and ask a window to close with the WM_DELETE_WINDOW message, as a
// window manager does when its close button is pressed. The messages go through a connection of
// their own, as they come from another program.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace taven::test_support {

class x_connection {
 public:
  x_connection() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~x_connection() { xcb_disconnect(connection_); }
  x_connection(const x_connection&) = delete;
  x_connection& operator=(const x_connection&) = delete;

  bool ok() const { return xcb_connection_has_error(connection_) == 0; }

  xcb_atom_t atom(std::string_view name) {
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // The shown top-level window of process `pid` titled `title`; 0 when there is none.
  xcb_window_t shown_window(pid_t pid, std::string_view title) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr), &std::free);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_atom_t pid_atom = atom("_NET_WM_PID");
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      const xcb_window_t window = children[i];
      std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
          xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
          &std::free);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const std::string owner = property(window, pid_atom, XCB_ATOM_CARDINAL);
      std::uint32_t owner_pid = 0;
      if (owner.size() != sizeof owner_pid) continue;
      std::memcpy(&owner_pid, owner.data(), sizeof owner_pid);
      if (owner_pid == static_cast<std::uint32_t>(pid) && property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title) {
        return window;
      }
    }
    return 0;
  }

  // Sends `window` the client message WM_PROTOCOLS / WM_DELETE_WINDOW, addressed to the program
  // that made the window.
  void ask_to_close(xcb_window_t window) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
  }

 private:
  // The bytes of a window's property of the given type (empty when it has none).
  std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const auto cookie = xcb_get_property(connection_, 0, window, name, type, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    if (!reply || reply->type != type) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  }

  xcb_connection_t* connection_;
};

}  // namespace taven::test_support
