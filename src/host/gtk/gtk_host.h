// What the files of the GTK host share: the main window's widgets and the
// hand-over of calls from the robot's worker to the window's thread.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "host/host.h"
#include "host/single_instance.h"

namespace host::gtk {

struct MainWidgets {
  GtkWidget* window = nullptr;
  GtkWidget* board = nullptr;    // the drawing area
  GtkWidget* bar = nullptr;      // the soft-key bar
  GtkWidget* leftKey = nullptr;  // the button of command 40001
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

// Chooses the device kind (from --device=keypad).
void setKeypad(bool keypad);

// Single instance for `dataFolder`. When this copy is the first it keeps
// the claim and answers later copies from the main loop until
// releaseSingleInstance.
InstanceClaim claimSingleInstance(const std::string& dataFolder, std::string& problem);
void releaseSingleInstance();

// Turns a GDK key value into the virtual-key code the game expects; 0 for
// keys the game does not know.
int virtualKeyOf(guint keyval);

}  // namespace host::gtk
