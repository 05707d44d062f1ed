// Desktop-only settings: what the desktop adds to the game and the 55-byte
// options file has no room for (window size, the Expert level, the folder
// last used by the file dialogs). Kept in a GLib key file in the user's
// configuration folder, apart from the player's game files.
#pragma once

#include <string>

#include "platform/platform.h"

namespace nuvra::platform {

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

// Forgets the program's copy so that the next use reads the file again
// (tests, or after the configuration folder changed).
void reloadDesktopSettings();

}  // namespace nuvra::platform
