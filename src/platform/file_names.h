// How the desktop's file dialogs name and place the player's files: the
// extension a name gets from the dialog's filter, and the folder a dialog
// opens in.
#pragma once

#include <string>

namespace nuvra::platform {

// The extension of a filter's first pattern: ".nvr" for "Nuvra games
// (*.nvr)|*.nvr"; empty when the pattern names no single extension.
std::string filterExtension(const std::string& filter);

// `path` with `extension` added when its file name has none: "mygame"
// becomes "mygame.nvr", while "mygame.nvr" and "my.game" stay as they are.
// A name that starts with its only dot (".nvr") counts as having none.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

// The folder that holds `path` ("/a/b" for "/a/b/c"; "/" for "/c").
std::string folderOf(const std::string& path);

// True when `path` is `folder` or lies inside it.
bool isInsideFolder(const std::string& path, const std::string& folder);

// Where a file dialog opens: the folder used last while it exists and is
// not the program's own data folder (nor inside it), else the user's
// documents folder when it exists, else the home folder. Empty arguments
// stand for folders that are not known.
std::string dialogStartFolder(const std::string& lastFolder, const std::string& dataFolder,
                              const std::string& documentsFolder, const std::string& homeFolder);

}  // namespace nuvra::platform
