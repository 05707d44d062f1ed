// The questions that do not wait, over the modal boxes: a bridge while the
// platforms learn to answer by callback.
#include "platform/platform.h"

namespace host {

void ask(Owner owner, const std::u16string& text, const std::u16string& caption,
         Buttons buttons, std::function<void(Answer)> answered) {
  const Answer a = messageBox(owner, text, caption, buttons);
  if (answered) answered(a);
}

void askChoice(Owner owner, const std::u16string& text, const std::u16string& caption,
               const std::vector<std::u16string>& choices, std::function<void(int)> answered) {
  const int c = choiceBox(owner, text, caption, choices);
  if (answered) answered(c);
}

void openForm(Owner owner, Form form, FormHandler onCommand,
              std::function<void(const Form&)> closed) {
  runForm(owner, form, onCommand);
  if (closed) closed(form);
}

void chooseFileToOpen(Owner owner, const std::string& filter, const std::string& title,
                      std::function<void(const std::string& path)> chosen) {
  std::string path;
  if (openFileDialog(owner, filter, path, title) && !path.empty() && chosen) chosen(path);
}

void chooseFileToSave(Owner owner, const std::string& filter, const std::string& title,
                      std::function<void(const std::string& path)> chosen) {
  std::string path;
  if (saveFileDialog(owner, filter, path, title) && !path.empty() && chosen) chosen(path);
}

}  // namespace host
