// Desktop-only settings: what the desktop adds to the game and the 55-byte
// options file has no room for (window size, the Expert level, the folder
// last used by the file dialogs). Kept in a GLib key file in the user's
// configuration folder, apart from the player's game files.
#pragma once

#include <functional>
#include <string>

namespace host {

struct DesktopSettings {
  // Window size in pixels at the last exit; 0 when none is remembered.
  int windowWidth = 0;
  int windowHeight = 0;
  bool windowMaximised = false;
  // The robot plays at the Expert level (above skill 9).
  bool robotExpert = false;
  // Folder the save and open dialogs showed last; empty when none.
  std::string lastFolder;
  // The point numbers are drawn along the board's edges.
  bool pointNumbers = true;
};

enum class SettingsRead { Missing, Read, Damaged };

// $XDG_CONFIG_HOME/nuvra (default ~/.config/nuvra); not created here.
std::string configFolder();
// configFolder() + "/settings.ini".
std::string desktopSettingsPath();

// Reads `path` into `out`. A missing file, or one that is not a key file,
// leaves `out` at its defaults; a key with a value out of range keeps that
// key's default and the others are still read. A damaged file is renamed
// to `path` + ".damaged" so that the next write does not destroy it.
SettingsRead readDesktopSettings(const std::string& path, DesktopSettings& out);
// Writes `settings` as the whole new content of `path` (atomically),
// creating the folder, owner-only, when missing. Keys of other groups or
// other versions already in the file are kept.
bool writeDesktopSettings(const std::string& path,
                          const DesktopSettings& settings);

// The program's copy, read from desktopSettingsPath() on first use. Safe
// from any thread.
DesktopSettings desktopSettings();
// Changes the program's copy and writes it out; false when the write failed
// (the copy still changes).
bool updateDesktopSettings(const std::function<void(DesktopSettings&)>& change);
// Forgets the program's copy so that the next use reads the file again
// (tests, or after the configuration folder changed).
void reloadDesktopSettings();

}  // namespace host
