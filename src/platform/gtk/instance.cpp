// One copy of the game at a time (see platform/single_instance.h): the first
// copy answers later copies from its main loop and comes to the front.
#include <glib-unix.h>

#include "platform/gtk/gtk_host.h"

namespace nuvra::platform::gtk {

namespace {

Instance instance;
guint watch = 0;

gboolean onLaterCopy(gint, GIOCondition, gpointer) {
  if (answerLaterCopies(instance) > 0) {
    if (GtkWindow* w = frontWindow()) {
      if (gtk_widget_get_visible(GTK_WIDGET(w))) gtk_window_present(w);
    }
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

InstanceClaim claimSingleInstance(const std::string& dataFolder, std::string& problem) {
  const InstanceClaim claim = claimInstance(dataFolder, instance, problem);
  if (claim == InstanceClaim::First && instance.listenFd >= 0)
    watch = g_unix_fd_add(instance.listenFd, G_IO_IN, onLaterCopy, nullptr);
  return claim;
}

void releaseSingleInstance() {
  if (watch != 0) {
    g_source_remove(watch);
    watch = 0;
  }
  releaseInstance(instance);
}

}  // namespace nuvra::platform::gtk
