// nuvra: the game in a GTK window (the options are in Usage below).
//
// The touch-screen kind (the default) plays with the mouse as the stylus and
// has File, Game and Options on its soft-key bar; the keypad kind has the
// left soft key and Menu, and is played with the number and arrow keys.
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/rules/unicode.h"
#include "app/session/storage.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/control.h"
#include "platform/gtk/gtk_host.h"
#include "app/shell/commands.h"
#include "app/shell/window_events.h"

namespace {

using host::gtk::widgets;

// What `nuvra --help` prints: every option, one a line.
constexpr const char* Usage =
    "Usage: nuvra [OPTION]...\n"
    "Backgammon against the computer or a friend.\n"
    "\n"
    "  --device=touch    play with the mouse as the stylus (the default)\n"
    "  --device=keypad   play with the number and arrow keys, a left soft key and Menu\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "GTK's own options, such as --display=DISPLAY, are taken as well.\n";

// A failure that ends the program before the game runs: said in a message
// box and on standard error; the exit code is 1.
int failStartUp(const std::string& text, const std::string& detail) {
  if (detail.empty())
    g_printerr("nuvra: %s\n", text.c_str());
  else
    g_printerr("nuvra: %s (%s)\n", text.c_str(), detail.c_str());
  host::messageBox(nullptr, toWide(text), u"Error", host::Buttons::Ok);
  return 1;
}

// ---- the end of the session -------------------------------------------------
//
// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl-C) end the
// program as File > Exit does. The game is written at once; then whatever
// stands in front (a message box, a dialog) is closed as its window frame
// would close it, and once the main loop is back on top Exit runs, which
// saves the game again as it then stands and closes the match log.
// When the game can't be written, nobody may be there to read a message
// box: it is said on standard error and the program ends at once with 1,
// the old file as it was.

bool quitting = false;

gboolean finishQuit(gpointer) {
  GtkWindow* front = host::gtk::frontWindow();
  if (front && GTK_WIDGET(front) != widgets().window) {
    if (GTK_IS_DIALOG(front)) gtk_dialog_response(GTK_DIALOG(front), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_CONTINUE;
  }
  // Still inside start-up: the main loop is not running yet.
  if (gtk_main_level() == 0) return G_SOURCE_CONTINUE;
  if (widgets().window) mainWindowCommand(CmdExit);
  return G_SOURCE_REMOVE;
}

gboolean onQuitSignal(gpointer) {
  if (quitting) return G_SOURCE_CONTINUE;
  quitting = true;
  if (!saveBeforeQuit()) {
    g_printerr("nuvra: Failed to save current position. (%s)\n",
               host::nativePath(currentGamePath()).c_str());
    host::gtk::releaseSingleInstance();
    std::_Exit(1);
  }
  g_timeout_add(20, finishQuit, nullptr);
  return G_SOURCE_CONTINUE;
}

// The board area a new window offers: comfortable on a desktop screen.
constexpr int BoardWidth = 560;
constexpr int BoardHeight = 620;
constexpr int EstimatedBarHeight = 34;

// The board is laid out and drawn in device pixels, so that it is sharp at
// every screen scale.
gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer) {
  const int scale = host::gtk::boardScale();
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  CairoCanvas canvas(cr);
  onPaint(canvas);
  return TRUE;
}

void layOutBoardArea(GtkWidget* board) {
  const int scale = host::gtk::boardScale();
  onResize(gtk_widget_get_allocated_width(board) * scale,
           gtk_widget_get_allocated_height(board) * scale);
}

void onSizeAllocate(GtkWidget* board, GdkRectangle*, gpointer) { layOutBoardArea(board); }

void onScaleChanged(GtkWidget* board, GParamSpec*, gpointer) { layOutBoardArea(board); }

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  if (host::gtk::activateAccelerator(event)) return TRUE;
  // Other shortcuts with Control or Alt (the menus' mnemonics) are the
  // toolkit's, and so are the function keys and Escape; every other key is
  // the board's.
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  if ((event->keyval >= GDK_KEY_F1 && event->keyval <= GDK_KEY_F35) ||
      event->keyval == GDK_KEY_Escape)
    return FALSE;
  onKeyPressed(host::gtk::virtualKeyOf(event->keyval));
  return TRUE;
}

gboolean onButtonPress(GtkWidget* board, GdkEventButton* event, gpointer) {
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  gtk_widget_grab_focus(board);
  const int scale = host::gtk::boardScale();
  onStylusDown(static_cast<int>(event->x * scale), static_cast<int>(event->y * scale));
  return TRUE;
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
  // Closing the window is the Exit command: the game is kept for next time.
  mainWindowCommand(CmdExit);
  return TRUE;
}

void onWindowDestroy(GtkWidget*, gpointer) {
  onDestroy();
  widgets() = {};
  if (gtk_main_level() > 0) gtk_main_quit();
}

void buildWindow(const std::string& title) {
  auto& w = widgets();
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), title.c_str());
  std::string icon = host::programFolder() + "/nuvra.png";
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
  gtk_box_pack_end(GTK_BOX(column), host::gtk::makeStatusRow(), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(w.window), column);

  g_signal_connect(w.board, "draw", G_CALLBACK(onDraw), nullptr);
  g_signal_connect(w.board, "size-allocate", G_CALLBACK(onSizeAllocate), nullptr);
  g_signal_connect(w.board, "notify::scale-factor", G_CALLBACK(onScaleChanged), nullptr);
  g_signal_connect(w.board, "button-press-event", G_CALLBACK(onButtonPress), nullptr);
  g_signal_connect(w.window, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(onDeleteEvent), nullptr);
  g_signal_connect(w.window, "destroy", G_CALLBACK(onWindowDestroy), nullptr);
}

// Prints `text` to standard output: 0, or 1 when it could not be written
// (a full disk).
int printAll(const std::string& text) {
  const bool ok = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the display is opened, so that a mistyped
  // option is reported as one (exit 2) even where there is no display.
  // GTK's own are taken out here too, without opening the display.
  gboolean help = FALSE, version = FALSE;
  gchar* device = nullptr;
  const GOptionEntry entries[] = {
      {"help", 'h', 0, G_OPTION_ARG_NONE, &help, nullptr, nullptr},
      {"version", 0, 0, G_OPTION_ARG_NONE, &version, nullptr, nullptr},
      {"device", 0, 0, G_OPTION_ARG_STRING, &device, nullptr, nullptr},
      {}};
  GOptionContext* options = g_option_context_new(nullptr);
  g_option_context_set_help_enabled(options, FALSE);
  g_option_context_add_main_entries(options, entries, nullptr);
  g_option_context_add_group(options, gtk_get_option_group(FALSE));
  GError* badOption = nullptr;
  const bool parsed = g_option_context_parse(options, &argc, &argv, &badOption);
  g_option_context_free(options);
  const std::string deviceName = device ? device : "touch";
  g_free(device);
  if (!parsed || argc > 1 || (deviceName != "touch" && deviceName != "keypad")) {
    const std::string what = !parsed ? badOption->message
                             : argc > 1 ? std::string("unknown argument ") + argv[1]
                                        : "--device takes touch or keypad, not " + deviceName;
    if (badOption) g_error_free(badOption);
    g_printerr("nuvra: %s\nTry 'nuvra --help'.\n", what.c_str());
    return 2;
  }
  if (help) return printAll(Usage);
  if (version) return printAll(std::string("nuvra ") + NUVRA_VERSION + "\n");
  const bool keypad = deviceName == "keypad";
  // The window's class and application id: the desktop entry's
  // StartupWMClass names it, so the running game joins its launcher.
  // (GTK's start-up sets the class from the name, capitalised.)
  g_set_prgname(NUVRA_APP_ID);
  if (!gtk_init_check(&argc, &argv)) {
    g_printerr("nuvra: cannot open the display\n");
    return 1;
  }
  gdk_set_program_class(NUVRA_APP_ID);
  host::gtk::markWindowThread();
  host::gtk::setKeypad(keypad);

  const std::string title = toUtf8(host::loadString(103)).substr(0, 19);
  if (title.empty()) return 1;
  // A second copy brings the first to the front and ends.
  std::string problem;
  switch (host::gtk::claimSingleInstance(host::dataFolder(), problem)) {
    case host::InstanceClaim::First:
      break;
    case host::InstanceClaim::Answered:
      return 0;
    case host::InstanceClaim::Silent:
      return failStartUp("Nuvra is already running but does not answer.", "");
    case host::InstanceClaim::Failed:
      return failStartUp("Could not make sure that only one copy of Nuvra runs.", problem);
  }
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, onQuitSignal, nullptr);

  buildWindow(title);
  // The board's area is laid out from the window's client size before the
  // window is shown, and again whenever it changes.
  // (The bar's height is known once onCreate has made it; the first size
  // allocation corrects the estimate.)
  if (onCreate(BoardWidth, BoardHeight + EstimatedBarHeight) != 0 || !widgets().window) {
    const std::u16string failure = startUpFailure();
    if (!failure.empty())
      g_printerr("nuvra: %s (%s)\n", toUtf8(failure).c_str(), host::dataFolder().c_str());
    if (widgets().window) gtk_widget_destroy(widgets().window);
    host::gtk::releaseSingleInstance();
    return 1;
  }
  host::gtk::openMainWindow(BoardWidth, BoardHeight);
  gtk_widget_grab_focus(widgets().board);
  gtk_main();
  host::gtk::releaseSingleInstance();
  return 0;
}
