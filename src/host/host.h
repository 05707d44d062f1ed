// The host layer: everything the game asks of the platform.
//
// Game code (rules, robot, board, interaction, files, shell) reaches the
// operating system only through these functions. Two implementations exist:
// host/headless (tests, nuvra-engine) and host/gtk (the desktop window).
// Every function here may be called from the window's thread or from the
// robot's worker thread unless its comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace host {

// ---- window --------------------------------------------------------------

// Opaque owner of a message box or dialog (the main window or a dialog).
using Owner = void*;

// The main window, as the owner of its message boxes.
Owner mainWindow();

// Where ticks of window timer 1 go (the shell routes them to the animation
// step).
void setTimerHandler(std::function<void()> onTick);

// Marks the whole client area for repainting; returns at once.
void requestRepaint();

// Window timer 1: ticks every `periodMs` until stopped (40 ms for
// animations, 1000 ms for the pause after "Can't move").
void startTimer(int periodMs);
void stopTimer();

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// Modal message box. From the worker thread it blocks the worker until the
// box is closed.
Answer messageBox(Owner owner, const std::u16string& text,
                  const std::u16string& caption, Buttons buttons);

// Modal dialog by resource number; returns the dialog's result code.
int runDialog(Owner owner, int dialogId);

// Replaces the label of the left soft key (command 40001).
void setLeftSoftKeyLabel(const std::u16string& label);

// Open-file and save-file dialogs. `filter` is a file-type filter such as
// "Nuvra games|*.nvr"; `path` receives the chosen path. False when cancelled.
bool openFileDialog(Owner owner, const std::string& filter, std::string& path);
bool saveFileDialog(Owner owner, const std::string& filter, std::string& path);

// String table by number; empty when the number is unknown.
std::u16string loadString(int id);

// True on the keypad device kind, false on the touch-screen kind.
bool isKeypadDevice();

// ---- files and folders ---------------------------------------------------

// A file handle; -1 is invalid. Paths are UTF-8 on this platform.
using File = int;
constexpr File InvalidFile = -1;

File openForRead(const std::string& path);       // existing file only
File createOrTruncate(const std::string& path);  // for writing
File openOrCreate(const std::string& path);      // read/write, no truncation
// Reads up to n bytes; returns the number read (0 at the end, -1 on error).
long readBytes(File f, void* buffer, std::size_t n);
long writeBytes(File f, const void* buffer, std::size_t n);
bool seekToEnd(File f);
bool flushFile(File f);
void closeFile(File f);
// Copies `from` to `to`, failing when `to` already exists.
bool copyFileNoOverwrite(const std::string& from, const std::string& to);
bool pathExists(const std::string& path);
bool createFolder(const std::string& path);
// Writes `size` bytes as the whole new content of `path`: into a temporary
// file in the same folder that is then renamed over `path`, so a crash never
// leaves half a file.
bool replaceFileAtomically(const std::string& path, const void* data,
                           std::size_t size);

// Folder of the program's data files (weights, sounds, pictures).
std::string programFolder();
// Folder of the user's files (options, games, match logs); created when
// missing.
std::string dataFolder();

// ---- other services ------------------------------------------------------

// Plays a wave file asynchronously; silent when there is no sound device.
void playWave(const std::string& path);

// Starts a worker thread running `body`; the thread is detached at once.
void startWorker(std::function<void()> body);

void sleepMs(int ms);

struct DateTime {
  int year, month, day, hour, minute, second;
};
DateTime now();

// Millisecond tick count (used only as a random seed).
std::uint32_t tickCount();

// The one random generator of the program, shared by the dice, the
// evaluator's noise and the textures; safe to call from two threads.
// `seedRandom` stirs the seed into the generator's state, so that seeding
// twice with the same tick value never repeats a sequence;
// `resetRandom` makes the sequence a pure function of the seed (tests,
// reproducible engine runs).
void seedRandom(std::uint32_t seed);
void resetRandom(std::uint64_t seed);
int nextRandom();  // 0..32767

// Text conversion between the wide text shown to the user and the 8-bit
// text of the match log and the position export. Characters outside
// 8-bit text become '?'. Writes at most size-1 bytes and a terminating 0.
void wideTo8Bit(const std::u16string& text, char* buffer, std::size_t size);
std::u16string toWide(const std::string& text);
std::string toUtf8(const std::u16string& text);

}  // namespace host
