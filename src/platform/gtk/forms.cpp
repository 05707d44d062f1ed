// Forms and file choosers of the GTK host: each form becomes an ordinary
// modal GTK dialog, with its soft keys and the items of its "Menu" as the
// buttons along the bottom.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/rules/unicode.h"
#include "platform/file_names.h"
#include "platform/gtk/gtk_host.h"
#include "platform/control.h"
#include "platform/settings.h"

namespace host {

namespace {

constexpr int DialogWidth = 320;

struct FieldWidget {
  FormField* field;
  GtkWidget* widget;
};

// Edit fields that take digits only drop anything else that is typed or
// pasted.
void keepDigits(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer) {
  const std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      g_signal_stop_emission_by_name(editable, "insert-text");
      gtk_widget_error_bell(GTK_WIDGET(editable));
      return;
    }
  }
}

void sendResponse(GtkWidget* button, gpointer data) {
  GtkWidget* dialog = gtk_widget_get_toplevel(button);
  gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(data));
}

GtkWidget* makeFieldWidget(GtkWidget* dialog, FormField& f) {
  const std::string label = toUtf8(f.label);
  switch (f.kind) {
    case FieldKind::Label: {
      GtkWidget* w = gtk_label_new(label.c_str());
      gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
      gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
      gtk_label_set_max_width_chars(GTK_LABEL(w), 48);
      return w;
    }
    case FieldKind::Check: {
      GtkWidget* w = gtk_check_button_new_with_label(label.c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), f.checked);
      return w;
    }
    case FieldKind::Text: {
      if (f.readOnly) {
        GtkWidget* w = gtk_label_new(toUtf8(f.text).c_str());
        gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_selectable(GTK_LABEL(w), TRUE);
        gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(w), PANGO_WRAP_CHAR);
        gtk_label_set_max_width_chars(GTK_LABEL(w), 40);
        return w;
      }
      GtkWidget* w = gtk_entry_new();
      if (f.maxChars > 0) {
        gtk_entry_set_max_length(GTK_ENTRY(w), f.maxChars);
        gtk_entry_set_width_chars(GTK_ENTRY(w), f.maxChars + 2);
      }
      if (f.digitsOnly) {
        gtk_entry_set_input_purpose(GTK_ENTRY(w), GTK_INPUT_PURPOSE_DIGITS);
        g_signal_connect(w, "insert-text", G_CALLBACK(keepDigits), nullptr);
      }
      gtk_entry_set_text(GTK_ENTRY(w), toUtf8(f.text).c_str());
      gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
      gtk_widget_set_halign(w, GTK_ALIGN_START);
      return w;
    }
    case FieldKind::Button: {
      GtkWidget* w = gtk_button_new_with_label(label.c_str());
      gtk_widget_set_name(w, label.c_str());
      g_signal_connect(w, "clicked", G_CALLBACK(sendResponse), GINT_TO_POINTER(f.id));
      return w;
    }
    case FieldKind::Picture: {
      GtkWidget* w = gtk_image_new_from_file(nativePath(toUtf8(f.text)).c_str());
      return w;
    }
  }
  (void)dialog;
  return gtk_label_new("");
}

// F1 is the form's Help (when it has one), as it is the main window's; Enter
// on a check box saves, as everywhere else in the form, rather than ticking
// it (Space ticks).
gboolean onFormKey(GtkWidget* dialog, GdkEventKey* event, gpointer helpCommand) {
  if (event->keyval == GDK_KEY_F1 && helpCommand) {
    gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(helpCommand));
    return TRUE;
  }
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                     event->keyval == GDK_KEY_ISO_Enter;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (enter && focus && GTK_IS_CHECK_BUTTON(focus))
    return gtk_window_activate_default(GTK_WINDOW(dialog));
  return FALSE;
}

// Copies what the user has done to the fields back into the form.
void readFields(const std::vector<FieldWidget>& fields) {
  for (const FieldWidget& fw : fields) {
    FormField& f = *fw.field;
    if (f.kind == FieldKind::Check) {
      f.checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(fw.widget));
    } else if (f.kind == FieldKind::Text && !f.readOnly) {
      f.text = toWide(gtk_entry_get_text(GTK_ENTRY(fw.widget)));
    }
  }
}

// What a change of a field needs: the form, its handler and its widgets.
struct FormChange {
  GtkWidget* dialog;
  Form* form;
  const FormHandler* handler;
  std::vector<FieldWidget>* fields;
};

// A box ticked or a field edited: the handler hears of it, and the
// numbered labels show what it made of them.
void onFieldChanged(GtkWidget*, gpointer data) {
  const FormChange& change = *static_cast<FormChange*>(data);
  readFields(*change.fields);
  (*change.handler)(change.dialog, change.form->changeCommand, *change.form);
  for (const FieldWidget& fw : *change.fields) {
    const FormField& f = *fw.field;
    if (f.kind == FieldKind::Label && f.id != 0)
      gtk_label_set_text(GTK_LABEL(fw.widget), toUtf8(f.label).c_str());
  }
}

}  // namespace

int runForm(Owner owner, Form& form, const FormHandler& onCommand) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), toUtf8(form.caption).c_str());
  GtkWindow* parent = gtk::windowOf(owner);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (!parent || !gtk_widget_get_visible(GTK_WIDGET(parent)))
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  else
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 6);
  gtk_widget_set_size_request(content, DialogWidth, -1);

  std::vector<FieldWidget> fields;
  for (FormField& f : form.fields) {
    GtkWidget* w = makeFieldWidget(dialog, f);
    // A picture stands centred above its text; everything else is a column.
    if (f.kind == FieldKind::Picture) gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(content), w, FALSE, FALSE, 0);
    fields.push_back({&f, w});
  }

  // The menu's items first, the soft keys last (the rightmost button is the
  // dialog's main action, as on a desktop).
  for (const FormCommand& c : form.menu)
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(c.label).c_str(), c.command);
  for (const FormCommand& c : form.softKeys)
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(c.label).c_str(), c.command);
  // The main soft key is the default. A form with nothing to fill in (the
  // start-up dialog) gives it the keyboard as well; the others start on
  // their first field, whose Enter still reaches the default.
  bool fillIn = false;
  for (const FormField& f : form.fields)
    fillIn = fillIn || f.kind == FieldKind::Check || f.kind == FieldKind::Button ||
             (f.kind == FieldKind::Text && !f.readOnly);
  if (!form.softKeys.empty())
    gtk::focusDefault(dialog, form.softKeys.front().command, !fillIn);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(onFormKey),
                   GINT_TO_POINTER(form.helpCommand));

  FormChange change{dialog, &form, &onCommand, &fields};
  if (form.changeCommand != 0) {
    for (const FieldWidget& fw : fields) {
      if (fw.field->kind == FieldKind::Check)
        g_signal_connect(fw.widget, "toggled", G_CALLBACK(onFieldChanged), &change);
      else if (fw.field->kind == FieldKind::Text && !fw.field->readOnly)
        g_signal_connect(fw.widget, "changed", G_CALLBACK(onFieldChanged), &change);
    }
  }

  gtk_widget_show_all(dialog);
  gtk::pushDialog(dialog);
  for (;;) {
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    const int command = response > 0 ? response : form.closeCommand;
    readFields(fields);
    if (onCommand(dialog, command, form)) break;
    // The dialog can only be gone if the program is ending.
    if (response == GTK_RESPONSE_NONE) break;
  }
  gtk::popDialog(dialog);
  if (GTK_IS_WIDGET(dialog)) gtk_widget_destroy(dialog);
  return 0;
}

// ---- file choosers -----------------------------------------------------------

namespace {

// A filter such as "Nuvra games (*.nvr)|*.nvr" becomes GTK file filters: a
// name, then its patterns separated by ';', pairs separated by '|'.
void addFilters(GtkFileChooser* chooser, const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, parts[i].c_str());
    std::size_t s = 0;
    const std::string& patterns = parts[i + 1];
    for (;;) {
      std::size_t semi = patterns.find(';', s);
      std::string p = patterns.substr(s, semi == std::string::npos ? std::string::npos : semi - s);
      if (!p.empty()) gtk_file_filter_add_pattern(f, p.c_str());
      if (semi == std::string::npos) break;
      s = semi + 1;
    }
    gtk_file_chooser_add_filter(chooser, f);
  }
}

void fitOnScreen(GtkWidget* window, gpointer) {
  GdkRectangle area;
  if (!gtk::workArea(area)) return;
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  const int most = area.height - 48;
  if (width > area.width || height > most)
    gtk_window_resize(GTK_WINDOW(window), std::min(width, area.width), std::min(height, most));
}

// The player's documents folder, or "" when the desktop names none.
std::string documentsFolder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  return documents ? documents : "";
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dialogs open where the player saved or loaded last, at first in the
// documents folder, never in the program's hidden data folder. A name typed
// without an extension gets the filter's; replacing a file is confirmed
// first (the chooser itself asks for the name as typed, this for the name
// with its new extension).
bool chooseFile(Owner owner, const std::string& filter, std::string& path, bool save,
                const std::string& title) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      title.c_str(), gtk::windowOf(owner),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  // The chooser sizes itself as it opens; on a small screen it is made to
  // fit.
  g_signal_connect_after(chooser, "map", G_CALLBACK(fitOnScreen), nullptr);
  addFilters(fc, filter);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  const std::string start =
      dialogStartFolder(desktopSettings().lastFolder, nativePath(dataFolder()),
                        documentsFolder(), g_get_home_dir());
  gtk_file_chooser_set_current_folder(fc, start.c_str());
  gtk::focusDefault(chooser, GTK_RESPONSE_ACCEPT, false);
  gtk::pushDialog(chooser);
  bool chosen = false;
  while (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    char* name = gtk_file_chooser_get_filename(fc);
    if (!name) continue;
    std::string file = name;
    g_free(name);
    if (save) {
      const std::string named = withDefaultExtension(file, filterExtension(filter));
      if (named != file && pathExists(named)) {
        const std::string question = "A file named \u201c" + baseName(named) +
                                     "\u201d already exists. Do you want to replace it?";
        if (messageBox(chooser, toWide(question), u"Save", Buttons::YesNo) != Answer::Yes) {
          gtk_file_chooser_set_current_name(fc, baseName(named).c_str());
          continue;
        }
      }
      file = named;
    }
    // Paths longer than the game's path buffers are refused rather than
    // cut, which would name another file.
    if (file.size() < 260) {
      path = file;
      chosen = true;
      const std::string folder = folderOf(file);
      updateDesktopSettings([&](DesktopSettings& s) { s.lastFolder = folder; });
    }
    break;
  }
  gtk::popDialog(chooser);
  gtk_widget_destroy(chooser);
  return chosen;
}

}  // namespace

bool openFileDialog(Owner owner, const std::string& filter, std::string& path,
                    const std::string& title) {
  return chooseFile(owner, filter, path, false, title);
}

bool saveFileDialog(Owner owner, const std::string& filter, std::string& path,
                    const std::string& title) {
  return chooseFile(owner, filter, path, true, title);
}

}  // namespace host
