// Settings of the host layer that the program's entry points and the tests
// choose (not used by game code).
#pragma once

#include <string>

namespace nuvra::platform {

// Overrides the program folder (weights, sounds) and the data folder
// (options, games, logs). Empty strings restore the defaults.
void overrideFolders(const std::string& programFolder,
                     const std::string& dataFolder);

// The program folder for executables in `exeFolder`: its data/ folder (a
// build tree), else ../share/nuvra/ (an installed tree), else the folder
// itself.
std::string programFolderBeside(const std::string& exeFolder);

// The user guide for executables in `exeFolder`, or empty (see
// userGuidePath).
std::string userGuideBeside(const std::string& exeFolder);

// Turns a path written with the game's "\name" separators into one for
// this system.
std::string nativePath(const std::string& path);

}  // namespace nuvra::platform
