// What the X server holds of the program's windows: their names, states and stacking, as a
// window manager and a task bar read them.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace x11 {

// Whether the tests run with a window manager (set by their main).
extern bool gWindowManager;

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

inline QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), nullptr);
  QByteArray value;
  if (r && r->type != XCB_ATOM_NONE)
    value = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  std::free(r);
  return value;
}

// Qt's connection, after Qt has sent the server everything it asked for.
inline xcb_connection_t* connection() {
  QGuiApplication::sync();
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

inline xcb_window_t idOf(QWidget* window) { return xcb_window_t(window->winId()); }

// The name a task bar shows (_NET_WM_NAME).
inline QString name(QWidget* window) {
  xcb_connection_t* c = connection();
  return QString::fromUtf8(property(c, idOf(window), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING")));
}

inline QString atomName(xcb_connection_t* c, xcb_atom_t a) {
  xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
  QString out = r ? QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r)) : QString();
  std::free(r);
  return out;
}

// The window's _NET_WM_STATE, by name ("_NET_WM_STATE_SKIP_TASKBAR", ...).
inline QStringList netWmState(QWidget* window) {
  xcb_connection_t* c = connection();
  const QByteArray v = property(c, idOf(window), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
  QStringList names;
  for (qsizetype i = 0; i + 4 <= v.size(); i += 4) {
    xcb_atom_t a;
    std::memcpy(&a, v.constData() + i, 4);
    names << atomName(c, a);
  }
  return names;
}

// WM_STATE as the window manager set it: 0 withdrawn, 1 normal, 3 iconic; -1 none.
inline int wmState(QWidget* window) {
  xcb_connection_t* c = connection();
  const QByteArray v = property(c, idOf(window), atom(c, "WM_STATE"), atom(c, "WM_STATE"));
  if (v.size() < 4) return -1;
  uint32_t state;
  std::memcpy(&state, v.constData(), 4);
  return int(state);
}

inline bool viewable(QWidget* window) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, idOf(window)), nullptr);
  const bool shown = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(r);
  return shown;
}

// The windows on the root, bottom first (without a window manager: the program's own).
inline std::vector<xcb_window_t> stacking() {
  xcb_connection_t* c = connection();
  xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr);
  std::vector<xcb_window_t> out;
  if (r) out.assign(xcb_query_tree_children(r), xcb_query_tree_children(r) + xcb_query_tree_children_length(r));
  std::free(r);
  return out;
}

// Whether the window's hints ask the window manager to map it minimized (WM_HINTS).
inline bool startsIconic(QWidget* window) {
  xcb_connection_t* c = connection();
  const QByteArray v = property(c, idOf(window), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
  if (v.size() < 12) return false;
  uint32_t words[3];
  std::memcpy(words, v.constData(), 12);
  return (words[0] & 2u) && words[2] == 3;  // the state hint, iconic
}

// The window the window manager made active (_NET_ACTIVE_WINDOW on the root).
inline xcb_window_t activeWindow() {
  xcb_connection_t* c = connection();
  const QByteArray v = property(c, root(), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  xcb_window_t w = 0;
  if (v.size() >= 4) std::memcpy(&w, v.constData(), 4);
  return w;
}

// Asks the window manager to bring a window back, as a task bar does when it is clicked.
inline void activateLikeATaskBar(QWidget* window) {
  xcb_connection_t* c = connection();
  xcb_client_message_event_t e = {};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = idOf(window);
  e.type = atom(c, "_NET_ACTIVE_WINDOW");
  e.data.data32[0] = 2;  // from a pager or task bar
  e.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&e));
  xcb_flush(c);
}

}  // namespace x11
