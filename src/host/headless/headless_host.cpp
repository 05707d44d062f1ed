// The headless host: records what the game asks of the window and answers
// dialogs from a script.
#include "host/headless/headless.h"

#include <deque>
#include <mutex>

namespace host {

namespace {

struct State {
  std::vector<headless::MessageRecord> messages;
  std::u16string softKey = u"        ";
  int repaints = 0;
  std::vector<int> timerStarts;
  bool timerRunning = false;
  std::vector<std::string> waves;
  std::deque<Answer> answers;
  std::deque<int> dialogs;
  std::deque<std::string> filePaths;
  bool keypad = false;
  std::uint32_t ticks = 1000;
  std::function<void()> onTick;
};

std::mutex stateMutex;
State state;

int mainWindowTag;

bool nextFilePath(std::string& path) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (state.filePaths.empty()) return false;
  path = state.filePaths.front();
  state.filePaths.pop_front();
  return !path.empty();
}

}  // namespace

Owner mainWindow() { return &mainWindowTag; }

void setTimerHandler(std::function<void()> onTick) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.onTick = std::move(onTick);
}

void requestRepaint() {
  std::lock_guard<std::mutex> lock(stateMutex);
  ++state.repaints;
}

void startTimer(int periodMs) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.timerStarts.push_back(periodMs);
  state.timerRunning = true;
}

void stopTimer() {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.timerRunning = false;
}

Answer messageBox(Owner, const std::u16string& text,
                  const std::u16string& caption, Buttons buttons) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.messages.push_back({text, caption, buttons});
  if (buttons == Buttons::Ok) return Answer::Ok;
  if (state.answers.empty()) return Answer::Yes;
  Answer a = state.answers.front();
  state.answers.pop_front();
  return a;
}

int runDialog(Owner, int) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (state.dialogs.empty()) return 0;
  int r = state.dialogs.front();
  state.dialogs.pop_front();
  return r;
}

void setLeftSoftKeyLabel(const std::u16string& label) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.softKey = label;
}

bool openFileDialog(Owner, const std::string&, std::string& path) {
  return nextFilePath(path);
}

bool saveFileDialog(Owner, const std::string&, std::string& path) {
  return nextFilePath(path);
}

bool isKeypadDevice() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.keypad;
}

void playWave(const std::string& path) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.waves.push_back(path);
}

std::uint32_t tickCount() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.ticks++;
}

namespace headless {

void reset() {
  std::lock_guard<std::mutex> lock(stateMutex);
  auto onTick = std::move(state.onTick);
  state = State{};
  state.onTick = std::move(onTick);
}

std::vector<MessageRecord> messages() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.messages;
}

std::u16string leftSoftKeyLabel() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.softKey;
}

int repaintCount() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.repaints;
}

std::vector<int> timerStarts() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.timerStarts;
}

bool timerRunning() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.timerRunning;
}

std::vector<std::string> playedWaves() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state.waves;
}

void scriptAnswers(const std::vector<Answer>& answers) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.answers.assign(answers.begin(), answers.end());
}

void scriptDialogs(const std::vector<int>& results) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.dialogs.assign(results.begin(), results.end());
}

void scriptFileDialogs(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.filePaths.assign(paths.begin(), paths.end());
}

void setKeypadDevice(bool keypad) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.keypad = keypad;
}

void setTickCount(std::uint32_t ticks) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state.ticks = ticks;
}

bool fireTimer() {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!state.timerRunning || !state.onTick) return false;
    handler = state.onTick;
  }
  handler();
  return true;
}

}  // namespace headless
}  // namespace host
