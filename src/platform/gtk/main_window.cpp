// The main window as a desktop window: the status line under the board, the
// title, the menus' accelerators, drawing at the screen's own scale, and a
// size that fits the screen and is remembered from one run to the next.
#include <mutex>
#include <vector>

#include "core/rules/unicode.h"
#include "platform/gtk/gtk_host.h"
#include "platform/settings.h"

namespace nuvra::platform {
using namespace nuvra::core;

namespace gtk {

namespace {

// ---- status line and title ------------------------------------------------

std::mutex statusMutex;
std::u16string pendingPrompt, pendingMatch, pendingPips, pendingTitle;
bool titlePending = false;
bool statusQueued = false;

void setLabel(GtkWidget* label, const std::string& text) {
  if (label && text != gtk_label_get_text(GTK_LABEL(label)))
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

// The texts come from the board's paint; the labels change once the paint
// is over, so that no widget is resized in the middle of drawing.
gboolean applyStatus(gpointer) {
  std::u16string prompt, match, pips, title;
  bool withTitle;
  {
    std::lock_guard<std::mutex> lock(statusMutex);
    prompt = pendingPrompt;
    match = pendingMatch;
    pips = pendingPips;
    title = pendingTitle;
    withTitle = titlePending;
    titlePending = false;
    statusQueued = false;
  }
  MainWidgets& w = widgets();
  setLabel(w.prompt, toUtf8(prompt));
  setLabel(w.match, toUtf8(match));
  setLabel(w.pips, toUtf8(pips));
  if (withTitle && w.window) {
    const std::string text = toUtf8(title);
    const char* now = gtk_window_get_title(GTK_WINDOW(w.window));
    if (!now || text != now) gtk_window_set_title(GTK_WINDOW(w.window), text.c_str());
  }
  return G_SOURCE_REMOVE;
}

void queueStatus() {
  if (statusQueued) return;
  statusQueued = true;
  g_idle_add(applyStatus, nullptr);
}

// ---- accelerators -----------------------------------------------------------

struct Accelerator {
  guint key;
  GdkModifierType modifiers;
  int command;
};
std::vector<Accelerator> accelerators;

WindowEvents events;

gboolean runCommand(gpointer data) {
  if (events.command) events.command(GPOINTER_TO_INT(data));
  return G_SOURCE_REMOVE;
}

// ---- window size ------------------------------------------------------------

// The window's size while it is neither maximised nor full screen, and
// whether it is maximised: what the next start opens with.
int keptWidth = 0;
int keptHeight = 0;
bool maximised = false;
bool shown = false;

gboolean onConfigure(GtkWidget* window, GdkEvent*, gpointer) {
  if (!maximised) gtk_window_get_size(GTK_WINDOW(window), &keptWidth, &keptHeight);
  return FALSE;
}

gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer) {
  maximised = (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED |
                                          GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  return FALSE;
}

void onMainWindowDestroy(GtkWidget*, gpointer) {
  if (!shown || keptWidth <= 0 || keptHeight <= 0) return;
  shown = false;
  const int width = keptWidth, height = keptHeight;
  const bool wasMaximised = maximised;
  updateDesktopSettings([&](DesktopSettings& s) {
    s.windowWidth = width;
    s.windowHeight = height;
    s.windowMaximised = wasMaximised;
  });
}

}  // namespace

bool workArea(GdkRectangle& area) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GdkMonitor* monitor = nullptr;
  MainWidgets& w = widgets();
  if (w.window && gtk_widget_get_window(w.window))
    monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(w.window));
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  gdk_monitor_get_workarea(monitor, &area);
  return area.width > 0 && area.height > 0;
}

GtkLabel* statusLabel(GtkWidget*& field, float xalign, PangoEllipsizeMode ellipsize) {
  field = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(field), xalign);
  gtk_label_set_ellipsize(GTK_LABEL(field), ellipsize);
  return GTK_LABEL(field);
}

const WindowEvents& windowEvents() { return events; }

namespace {

GtkWidget* makeStatusRow() {
  // Two lines: what to do now, then the match on the left and the pips on
  // the right, quieter. Each keeps its own line, so neither crowds the
  // other out, and the height never changes with the texts.
  MainWidgets& w = widgets();
  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_margin_start(rows, 8);
  gtk_widget_set_margin_end(rows, 8);
  gtk_widget_set_margin_top(rows, 3);
  gtk_widget_set_margin_bottom(rows, 3);
  statusLabel(w.prompt, 0.0f, PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(rows), w.prompt, FALSE, FALSE, 0);
  GtkWidget* second = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  statusLabel(w.match, 0.0f, PANGO_ELLIPSIZE_END);
  statusLabel(w.pips, 1.0f, PANGO_ELLIPSIZE_START);
  for (GtkWidget* label : {w.match, w.pips})
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "dim-label");
  gtk_box_pack_start(GTK_BOX(second), w.match, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(second), w.pips, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(rows), second, FALSE, FALSE, 0);
  // Shown now, so that its height counts when the window's size is chosen.
  gtk_widget_show_all(rows);
  return rows;
}

// The board is laid out and drawn in device pixels, so that it is sharp at
// every screen scale.
gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer) {
  const int scale = boardScale();
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  if (events.paint) events.paint(cr);
  return TRUE;
}

void layOutBoardArea(GtkWidget* board) {
  const int scale = boardScale();
  if (events.resize)
    events.resize(gtk_widget_get_allocated_width(board) * scale,
                  gtk_widget_get_allocated_height(board) * scale);
}

void onSizeAllocate(GtkWidget* board, GdkRectangle*, gpointer) { layOutBoardArea(board); }

void onScaleChanged(GtkWidget* board, GParamSpec*, gpointer) { layOutBoardArea(board); }

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  if (activateAccelerator(event)) return TRUE;
  // Other shortcuts with Control or Alt (the menus' mnemonics) are the
  // toolkit's, and so are the function keys and Escape; every other key is
  // the board's.
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  if ((event->keyval >= GDK_KEY_F1 && event->keyval <= GDK_KEY_F35) ||
      event->keyval == GDK_KEY_Escape)
    return FALSE;
  if (events.key) events.key(virtualKeyOf(event->keyval));
  return TRUE;
}

gboolean onButtonPress(GtkWidget* board, GdkEventButton* event, gpointer) {
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  gtk_widget_grab_focus(board);
  const int scale = boardScale();
  if (events.click)
    events.click(static_cast<int>(event->x * scale), static_cast<int>(event->y * scale));
  return TRUE;
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
  // Closing the window is a command of the app's (Exit: the game is kept
  // for next time).
  if (events.command) events.command(events.closeCommand);
  return TRUE;
}

void onWindowDestroy(GtkWidget*, gpointer) {
  if (events.destroyed) events.destroyed();
  widgets() = {};
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

void buildMainWindow(const std::string& title, WindowEvents handlers) {
  events = std::move(handlers);
  MainWidgets& w = widgets();
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), title.c_str());
  std::string icon = programFolder() + "/nuvra.png";
  gtk_window_set_icon_from_file(GTK_WINDOW(w.window), icon.c_str(), nullptr);
  gtk_window_set_default_icon_from_file(icon.c_str(), nullptr);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  w.board = gtk_drawing_area_new();
  gtk_widget_set_can_focus(w.board, TRUE);
  gtk_widget_add_events(w.board, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
  gtk_widget_set_size_request(w.board, 160, 160);
  gtk_box_pack_start(GTK_BOX(column), w.board, TRUE, TRUE, 0);
  w.bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_set_homogeneous(GTK_BOX(w.bar), TRUE);
  gtk_box_pack_end(GTK_BOX(column), w.bar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(column), makeStatusRow(), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(w.window), column);

  g_signal_connect(w.board, "draw", G_CALLBACK(onDraw), nullptr);
  g_signal_connect(w.board, "size-allocate", G_CALLBACK(onSizeAllocate), nullptr);
  g_signal_connect(w.board, "notify::scale-factor", G_CALLBACK(onScaleChanged), nullptr);
  g_signal_connect(w.board, "button-press-event", G_CALLBACK(onButtonPress), nullptr);
  g_signal_connect(w.window, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(onDeleteEvent), nullptr);
  g_signal_connect(w.window, "destroy", G_CALLBACK(onWindowDestroy), nullptr);
}

void addAccelerator(GtkWidget* item, const std::string& accelerator, int command) {
  guint key = 0;
  GdkModifierType modifiers = static_cast<GdkModifierType>(0);
  gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
  if (key == 0) return;
  accelerators.push_back({gdk_keyval_to_lower(key), modifiers, command});
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (label && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
}

bool activateAccelerator(const GdkEventKey* event) {
  const guint key = gdk_keyval_to_lower(event->keyval);
  const auto modifiers =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  for (const Accelerator& a : accelerators) {
    if (a.key != key || a.modifiers != modifiers) continue;
    // A command that can't be used now is not run, as its greyed-out item
    // could not be chosen; the key is still taken.
    if (!events.commandEnabled || events.commandEnabled(a.command))
      g_idle_add(runCommand, GINT_TO_POINTER(a.command));
    return true;
  }
  return false;
}

int boardScale() {
  MainWidgets& w = widgets();
  if (!w.board) return 1;
  const int scale = gtk_widget_get_scale_factor(w.board);
  return scale > 0 ? scale : 1;
}

void openMainWindow(int boardWidth, int boardHeight) {
  MainWidgets& w = widgets();
  GtkWindow* window = GTK_WINDOW(w.window);
  // Around the board: the status line and the soft-key bar.
  int extra = 0;
  for (GtkWidget* part : {gtk_widget_get_parent(w.prompt), w.bar}) {
    int minimum = 0, natural = 0;
    if (part) gtk_widget_get_preferred_height(part, &minimum, &natural);
    extra += natural;
  }
  int width = boardWidth, height = boardHeight + extra;
  const DesktopSettings settings = desktopSettings();
  if (settings.windowWidth > 0 && settings.windowHeight > 0) {
    width = settings.windowWidth;
    height = settings.windowHeight;
  }
  GdkRectangle area;
  if (workArea(area)) {
    // Room for a title bar and the window's frame.
    constexpr int FrameRoom = 48;
    if (width > area.width) width = area.width;
    if (height > area.height - FrameRoom) height = area.height - FrameRoom;
  }
  keptWidth = width;
  keptHeight = height;
  gtk_window_set_default_size(window, width, height);
  if (settings.windowMaximised) gtk_window_maximize(window);
  g_signal_connect(w.window, "configure-event", G_CALLBACK(onConfigure), nullptr);
  g_signal_connect(w.window, "window-state-event", G_CALLBACK(onWindowState), nullptr);
  g_signal_connect(w.window, "destroy", G_CALLBACK(onMainWindowDestroy), nullptr);
  gtk_widget_show_all(w.window);
  shown = true;
}

}  // namespace gtk

void setStatusLine(const std::u16string& prompt, const std::u16string& match,
                   const std::u16string& pips) {
  std::lock_guard<std::mutex> lock(gtk::statusMutex);
  gtk::pendingPrompt = prompt;
  gtk::pendingMatch = match;
  gtk::pendingPips = pips;
  gtk::runOnWindowThread(gtk::queueStatus);
}

void setWindowTitle(const std::u16string& title) {
  std::lock_guard<std::mutex> lock(gtk::statusMutex);
  gtk::pendingTitle = title;
  gtk::titlePending = true;
  gtk::runOnWindowThread(gtk::queueStatus);
}

}  // namespace nuvra::platform
