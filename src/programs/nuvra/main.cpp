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
#include <memory>
#include <string>

#include "core/rules/unicode.h"
#include "app/session/storage.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/control.h"
#include "platform/gtk/gtk_host.h"
#include "app/shell/commands.h"
#include "app/shell/window_events.h"

namespace nuvra::program {
using namespace nuvra::core;
using namespace nuvra::app;

namespace {

using platform::gtk::widgets;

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
  // No main loop runs yet: one runs here until the box is answered.
  platform::ask(nullptr, toWide(text), u"Error", platform::Buttons::Ok,
            [](platform::Answer) { gtk_main_quit(); });
  gtk_main();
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
// The session the window plays; the signals reach it through here.
Session* session = nullptr;

gboolean finishQuit(gpointer) {
  GtkWindow* front = platform::gtk::frontWindow();
  if (front && GTK_WIDGET(front) != widgets().window) {
    if (GTK_IS_DIALOG(front)) gtk_dialog_response(GTK_DIALOG(front), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_CONTINUE;
  }
  // Still inside start-up: the main loop is not running yet.
  if (gtk_main_level() == 0) return G_SOURCE_CONTINUE;
  if (widgets().window) mainWindowCommand(*session, CmdExit);
  return G_SOURCE_REMOVE;
}

gboolean onQuitSignal(gpointer) {
  if (quitting) return G_SOURCE_CONTINUE;
  quitting = true;
  if (!saveBeforeQuit(*session)) {
    g_printerr("nuvra: Failed to save current position. (%s)\n",
               platform::nativePath(currentGamePath()).c_str());
    platform::gtk::releaseSingleInstance();
    std::_Exit(1);
  }
  g_timeout_add(20, finishQuit, nullptr);
  return G_SOURCE_CONTINUE;
}

// The board area a new window offers: comfortable on a desktop screen.
constexpr int BoardWidth = 560;
constexpr int BoardHeight = 620;
constexpr int EstimatedBarHeight = 34;

// The main window's events go to the shell, for `session`.
platform::gtk::WindowEvents shellEvents(Session& session) {
  Session* s = &session;
  platform::gtk::WindowEvents events;
  events.paint = [s](cairo_t* target) {
    CairoCanvas canvas(target);
    onPaint(*s, canvas);
  };
  events.key = [s](int key) { onKeyPressed(*s, key); };
  events.click = [s](int x, int y) { onStylusDown(*s, x, y); };
  events.resize = [s](int width, int height) { onResize(*s, width, height); };
  events.command = [s](int command) { return mainWindowCommand(*s, command); };
  events.commandEnabled = [s](int command) { return commandEnabled(*s, command); };
  events.commandChecked = [s](int command) { return commandChecked(*s, command); };
  events.closeCommand = CmdExit;
  events.destroyed = [s] { onDestroy(*s); };
  return events;
}

// Prints `text` to standard output: 0, or 1 when it could not be written
// (a full disk).
int printAll(const std::string& text) {
  const bool ok = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && ok ? 0 : 1;
}

}  // namespace

}  // namespace nuvra::program

using namespace nuvra;
using namespace nuvra::program;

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
  platform::gtk::markWindowThread();
  platform::gtk::setKeypad(keypad);

  const std::string title = toUtf8(platform::loadString(103)).substr(0, 19);
  if (title.empty()) return 1;
  // A second copy brings the first to the front and ends.
  std::string problem;
  switch (platform::gtk::claimSingleInstance(platform::dataFolder(), problem)) {
    case platform::InstanceClaim::First:
      break;
    case platform::InstanceClaim::Answered:
      return 0;
    case platform::InstanceClaim::Silent:
      return failStartUp("Nuvra is already running but does not answer.", "");
    case platform::InstanceClaim::Failed:
      return failStartUp("Could not make sure that only one copy of Nuvra runs.", problem);
  }
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, onQuitSignal, nullptr);

  // The one session of this program.
  const std::unique_ptr<Session> owned = std::make_unique<Session>();
  session = owned.get();
  platform::gtk::buildMainWindow(title, shellEvents(*session));
  // The board's area is laid out from the window's client size before the
  // window is shown, and again whenever it changes.
  // (The bar's height is known once onCreate has made it; the first size
  // allocation corrects the estimate.)
  // The window shows once the start-up dialog has been answered.
  auto show = [] {
    if (!widgets().window) return;
    platform::gtk::openMainWindow(BoardWidth, BoardHeight);
    gtk_widget_grab_focus(widgets().board);
  };
  if (onCreate(*session, BoardWidth, BoardHeight + EstimatedBarHeight, show) != 0 ||
      !widgets().window) {
    const std::u16string failure = startUpFailure();
    if (!failure.empty()) {
      g_printerr("nuvra: %s (%s)\n", toUtf8(failure).c_str(), platform::dataFolder().c_str());
      // The failure is said in a box; answering it closes the main window,
      // which ends this loop.
      if (widgets().window) gtk_main();
    }
    if (widgets().window) gtk_widget_destroy(widgets().window);
    platform::gtk::releaseSingleInstance();
    return 1;
  }
  gtk_main();
  platform::gtk::releaseSingleInstance();
  return 0;
}
