// Forms and file choosers of the GTK host: each form becomes an ordinary
// modal GTK dialog, with its soft keys and the items of its "Menu" as the
// buttons along the bottom.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "core/rules/unicode.h"
#include "platform/file_names.h"
#include "platform/gtk/gtk_host.h"
#include "platform/control.h"
#include "platform/settings.h"

namespace nuvra::platform {
using namespace nuvra::core;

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

// An open form: its fields, its handler and what follows its closing;
// freed with its dialog.
struct OpenForm {
  Form form;
  FormHandler onCommand;
  std::function<void(const Form&)> closed;
  GtkWidget* dialog = nullptr;
  std::vector<FieldWidget> fields;
  bool done = false;
};

// A box ticked or a field edited: the handler hears of it, and the
// numbered labels show what it made of them.
void onFieldChanged(GtkWidget*, gpointer data) {
  OpenForm& open = *static_cast<OpenForm*>(data);
  readFields(open.fields);
  open.onCommand(open.dialog, open.form.changeCommand, open.form);
  for (const FieldWidget& fw : open.fields) {
    const FormField& f = *fw.field;
    if (f.kind == FieldKind::Label && f.id != 0)
      gtk_label_set_text(GTK_LABEL(fw.widget), toUtf8(f.label).c_str());
  }
}

// Takes the form away, then says so: what follows its closing is not
// hidden behind it. `open` is gone afterwards.
void closeForm(OpenForm& open) {
  open.done = true;
  gtk::popDialog(open.dialog);
  const Form last = std::move(open.form);
  const std::function<void(const Form&)> closed = std::move(open.closed);
  if (GTK_IS_WIDGET(open.dialog) && !gtk_widget_in_destruction(open.dialog))
    gtk_widget_destroy(open.dialog);
  if (closed) closed(last);
}

// A button, Enter, Escape or the window frame: the handler decides whether
// the form closes.
void onFormResponse(GtkDialog* dialog, int response, gpointer data) {
  OpenForm& open = *static_cast<OpenForm*>(data);
  if (open.done) return;
  const int command = response > 0 ? response : open.form.closeCommand;
  readFields(open.fields);
  // The handler may open boxes of its own; the form stays alive meanwhile.
  g_object_ref(dialog);
  if (open.onCommand(GTK_WIDGET(dialog), command, open.form) && !open.done) closeForm(open);
  g_object_unref(dialog);
}

// The form destroyed while open (with its owner, as the program ends): the
// handler hears of it as of a closing, with the fields as last read.
void onFormDestroy(GtkWidget*, gpointer data) {
  OpenForm& open = *static_cast<OpenForm*>(data);
  if (open.done) return;
  open.fields.clear();
  open.onCommand(open.dialog, open.form.closeCommand, open.form);
  closeForm(open);
}

void deleteOpenForm(gpointer data, GClosure*) { delete static_cast<OpenForm*>(data); }

}  // namespace

void openForm(Owner owner, Form form, FormHandler onCommand,
              std::function<void(const Form&)> closed) {
  assert(gtk::onWindowThread());
  gtk::runOnWindowThread([owner, form = std::move(form), onCommand = std::move(onCommand),
                          closed = std::move(closed)]() mutable {
    auto* open = new OpenForm;
    open->form = std::move(form);
    open->onCommand = std::move(onCommand);
    open->closed = std::move(closed);
    Form& f = open->form;
    GtkWidget* dialog = gtk_dialog_new();
    open->dialog = dialog;
    gtk_window_set_title(GTK_WINDOW(dialog), toUtf8(f.caption).c_str());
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

    for (FormField& field : f.fields) {
      GtkWidget* w = makeFieldWidget(dialog, field);
      // A picture stands centred above its text; everything else is a column.
      if (field.kind == FieldKind::Picture) gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
      gtk_box_pack_start(GTK_BOX(content), w, FALSE, FALSE, 0);
      open->fields.push_back({&field, w});
    }

    // The menu's items first, the soft keys last (the rightmost button is
    // the dialog's main action, as on a desktop).
    for (const FormCommand& c : f.menu)
      gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(c.label).c_str(), c.command);
    for (const FormCommand& c : f.softKeys)
      gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(c.label).c_str(), c.command);
    // The main soft key is the default. A form with nothing to fill in (the
    // start-up dialog) gives it the keyboard as well; the others start on
    // their first field, whose Enter still reaches the default.
    bool fillIn = false;
    for (const FormField& field : f.fields)
      fillIn = fillIn || field.kind == FieldKind::Check || field.kind == FieldKind::Button ||
               (field.kind == FieldKind::Text && !field.readOnly);
    if (!f.softKeys.empty()) gtk::focusDefault(dialog, f.softKeys.front().command, !fillIn);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(onFormKey),
                     GINT_TO_POINTER(f.helpCommand));

    if (f.changeCommand != 0) {
      for (const FieldWidget& fw : open->fields) {
        if (fw.field->kind == FieldKind::Check)
          g_signal_connect(fw.widget, "toggled", G_CALLBACK(onFieldChanged), open);
        else if (fw.field->kind == FieldKind::Text && !fw.field->readOnly)
          g_signal_connect(fw.widget, "changed", G_CALLBACK(onFieldChanged), open);
      }
    }
    g_signal_connect(dialog, "response", G_CALLBACK(onFormResponse), open);
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(onFormDestroy), open, deleteOpenForm,
                          static_cast<GConnectFlags>(0));

    gtk_widget_show_all(dialog);
    gtk::pushDialog(dialog);
  });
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

// An open file chooser and what follows a choice.
struct OpenChooser {
  std::string filter;
  bool save;
  std::function<void(const std::string& path)> chosen;
  bool done = false;
};

void finishChooser(GtkWidget* chooser, OpenChooser& open, const std::string& path) {
  open.done = true;
  gtk::popDialog(chooser);
  const std::function<void(const std::string&)> chosen = std::move(open.chosen);
  if (!gtk_widget_in_destruction(chooser)) gtk_widget_destroy(chooser);
  if (!path.empty() && chosen) chosen(path);
}

// A name typed without an extension gets the filter's; replacing a file is
// confirmed first (the chooser itself asks for the name as typed, this for
// the name with its new extension).
void onChooserResponse(GtkDialog* dialog, int response, gpointer data) {
  auto& open = *static_cast<OpenChooser*>(data);
  GtkWidget* chooser = GTK_WIDGET(dialog);
  if (open.done) return;
  if (response != GTK_RESPONSE_ACCEPT) return finishChooser(chooser, open, "");
  char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  if (!name) return;
  std::string file = name;
  g_free(name);
  // Paths longer than the game's path buffers are refused rather than
  // cut, which would name another file.
  auto take = [chooser, &open](const std::string& path) {
    if (path.size() >= 260) return finishChooser(chooser, open, "");
    const std::string folder = folderOf(path);
    updateDesktopSettings([&](DesktopSettings& s) { s.lastFolder = folder; });
    finishChooser(chooser, open, path);
  };
  if (!open.save) return take(file);
  const std::string named = withDefaultExtension(file, filterExtension(open.filter));
  if (named == file || !pathExists(named)) return take(named);
  const std::string question =
      "A file named \u201c" + baseName(named) + "\u201d already exists. Do you want to replace it?";
  // The chooser stays open behind the question.
  g_object_ref(chooser);
  ask(chooser, toWide(question), u"Save", Buttons::YesNo, [chooser, &open, named, take](Answer a) {
    if (!open.done && !gtk_widget_in_destruction(chooser)) {
      if (a == Answer::Yes) take(named);
      else gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), baseName(named).c_str());
    }
    g_object_unref(chooser);
  });
}

void onChooserDestroy(GtkWidget* chooser, gpointer data) {
  auto& open = *static_cast<OpenChooser*>(data);
  if (!open.done) finishChooser(chooser, open, "");
}

void deleteOpenChooser(gpointer data, GClosure*) { delete static_cast<OpenChooser*>(data); }

// The choosers open where the player saved or loaded last, at first in the
// documents folder, never in the program's hidden data folder.
void chooseFile(Owner owner, const std::string& filter, bool save, const std::string& title,
                std::function<void(const std::string& path)> chosen) {
  assert(gtk::onWindowThread());
  gtk::runOnWindowThread([=] {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        title.c_str(), gtk::windowOf(owner),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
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
    auto* open = new OpenChooser{filter, save, chosen};
    g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse), open);
    g_signal_connect_data(chooser, "destroy", G_CALLBACK(onChooserDestroy), open,
                          deleteOpenChooser, static_cast<GConnectFlags>(0));
    gtk::pushDialog(chooser);
    gtk_widget_show(chooser);
  });
}

}  // namespace

void chooseFileToOpen(Owner owner, const std::string& filter, const std::string& title,
                      std::function<void(const std::string& path)> chosen) {
  chooseFile(owner, filter, false, title, std::move(chosen));
}

void chooseFileToSave(Owner owner, const std::string& filter, const std::string& title,
                      std::function<void(const std::string& path)> chosen) {
  chooseFile(owner, filter, true, title, std::move(chosen));
}

}  // namespace nuvra::platform
