// What the files of the GTK host share: the main window's widgets and the
// hand-over of calls from the robot's worker to the window's thread.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/single_instance.h"

namespace nuvra::platform::gtk {

// What the app does with the main window's events, handed over by the
// program before the window is built. Every one runs on the window's thread.
struct WindowEvents {
  // Paints the board area; `target` is scaled to device pixels.
  std::function<void(cairo_t* target)> paint;
  // A key of the board, as its virtual-key code (see virtualKeyOf).
  std::function<void(int key)> key;
  // The left button (the stylus) went down at (x, y), in device pixels.
  std::function<void(int x, int y)> click;
  // The board area's new size, in device pixels.
  std::function<void(int width, int height)> resize;
  // A command of a menu, a soft key or an accelerator; and whether a
  // command can be used now, or its item shows as chosen or ticked.
  std::function<bool(int command)> command;
  std::function<bool(int command)> commandEnabled;
  std::function<bool(int command)> commandChecked;
  // The command that closing the window frame gives (Exit).
  int closeCommand = 0;
  // The main window is being destroyed.
  std::function<void()> destroyed;
};

struct MainWidgets {
  GtkWidget* window = nullptr;
  GtkWidget* board = nullptr;    // the drawing area
  GtkWidget* bar = nullptr;      // the soft-key bar
  GtkWidget* leftKey = nullptr;  // the button of command 40001
  GtkWidget* prompt = nullptr;   // the status line: what to do next
  GtkWidget* match = nullptr;    // the status line: match and score
  GtkWidget* pips = nullptr;     // the status line: pip counts
};
MainWidgets& widgets();

// Records the window's thread; called once by main before anything else.
void markWindowThread();
bool onWindowThread();
// Runs `call` on the window's thread: at once when already there, else
// from the main loop as soon as it is idle, in the order of the calls.
void runOnWindowThread(std::function<void()> call);

// The GTK window behind an owner (the main window when null).
GtkWindow* windowOf(Owner owner);
// The modal dialog in front, or the main window: what a second copy of the
// program brings to the front.
GtkWindow* frontWindow();
void pushDialog(GtkWidget* dialog);
void popDialog(GtkWidget* dialog);

// Gives the button of `response` the default (Enter), and the keyboard
// focus too when `takeFocus`; brings `dialog` to the front with the
// keyboard when it is shown, also under a window manager.
void focusDefault(GtkWidget* dialog, int response, bool takeFocus);

// Chooses the device kind (from --device=keypad).
void setKeypad(bool keypad);

// Single instance for `dataFolder`. When this copy is the first it keeps
// the claim and answers later copies from the main loop until
// releaseSingleInstance.
InstanceClaim claimSingleInstance(const std::string& dataFolder, std::string& problem);
void releaseSingleInstance();

// Builds the main window titled `title` (hidden): the board area, the
// status line and the soft-key bar's box, its events going to `events`.
void buildMainWindow(const std::string& title, WindowEvents events);
// The app's side of the main window's events.
const WindowEvents& windowEvents();
// Makes `accelerator` ("<Control>n") give `command` while the main window
// has the keyboard, and shows it beside the menu item `item`.
void addAccelerator(GtkWidget* item, const std::string& accelerator, int command);
// Runs the command of a key that is one of the menus' accelerators; false
// for any other key.
bool activateAccelerator(const GdkEventKey* event);
// Device pixels per pixel of the board area (2 with GDK_SCALE=2): the
// board is laid out and drawn in device pixels.
int boardScale();
// The work area (the screen less panels and docks) of the main window's
// monitor, in the toolkit's pixels; false when unknown.
bool workArea(GdkRectangle& area);
// Shows the main window at its remembered size, or at the size that gives
// the board `boardWidth` x `boardHeight`, within the monitor's work area;
// its size is remembered again when it closes.
void openMainWindow(int boardWidth, int boardHeight);

// Turns a GDK key value into the virtual-key code the game expects; 0 for
// keys the game does not know.
int virtualKeyOf(guint keyval);

}  // namespace nuvra::platform::gtk
