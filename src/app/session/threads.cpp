// The game lock and the robot worker's life cycle.
#include "app/session/threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
// There is one game, so one lock; it lives here rather than in the Game so
// that the Game stays a plain record.
std::mutex gameMutex;
std::condition_variable_any workerDone;
// Workers started and not yet finished; guarded by gameMutex.
int activeWorkers = 0;
// The lock this thread holds on the game, if any.
thread_local std::unique_lock<std::mutex>* heldLock = nullptr;
thread_local bool workerThread = false;
}  // namespace

GameLock::GameLock(Session&) : owns_(heldLock == nullptr), relocked_(false) {
  if (owns_) {
    heldLock = new std::unique_lock<std::mutex>(gameMutex);
  } else if (!heldLock->owns_lock()) {
    // An outer scope let the lock go for a message box, and this thread
    // works on the game from inside the box's loop (a repaint, a signal):
    // it takes the lock again for this scope.
    heldLock->lock();
    relocked_ = true;
  }
}

GameLock::~GameLock() {
  if (owns_) {
    delete heldLock;
    heldLock = nullptr;
  } else if (relocked_) {
    heldLock->unlock();
  }
}

bool holdsGameLock() { return heldLock != nullptr && heldLock->owns_lock(); }

bool onWorkerThread() { return workerThread; }

namespace {
void finishWorker(Session& game) {
  GameLock lock(game);
  (void)game;
  --activeWorkers;
  workerDone.notify_all();
}
}  // namespace

void launchWorker(Session& game, void (*body)(Session&)) {
  GameLock lock(game);
  ++activeWorkers;
  host::startWorker([&game, body] {
    workerThread = true;
    body(game);
    finishWorker(game);
  });
}

namespace {
// Waits until every worker has finished. A worker may be waiting for the
// window's thread to do something for it (a repaint, a report the robot
// shows), so the wait
// is cut into slices between which the host may answer such requests;
// otherwise the window's thread and the worker would wait for each other.
void waitForNoWorkers(std::unique_lock<std::mutex>& lock) {
  while (!workerDone.wait_for(lock, std::chrono::milliseconds(20),
                              [] { return activeWorkers == 0; }))
    host::serviceWindowRequests();
}

void waitForNoWorkers() {
  if (heldLock) {
    waitForNoWorkers(*heldLock);
  } else {
    std::unique_lock<std::mutex> lock(gameMutex);
    waitForNoWorkers(lock);
  }
}
}  // namespace

void stopRobotTurn(Session& game) {
  game.robot.robotStop = 1;
  waitForNoWorkers();
  game.robot.robotStop = 0;
}

void waitForWorkers(Session&) { waitForNoWorkers(); }

host::Answer showMessage(host::Owner owner, const std::u16string& text,
                         const std::u16string& caption, host::Buttons buttons) {
  if (!heldLock) return host::messageBox(owner, text, caption, buttons);
  heldLock->unlock();
  host::Answer a = host::messageBox(owner, text, caption, buttons);
  heldLock->lock();
  return a;
}

int showChoice(host::Owner owner, const std::u16string& text, const std::u16string& caption,
               const std::vector<std::u16string>& choices) {
  if (!heldLock) return host::choiceBox(owner, text, caption, choices);
  heldLock->unlock();
  const int choice = host::choiceBox(owner, text, caption, choices);
  heldLock->lock();
  return choice;
}

void askUnlocked(host::Owner owner, const std::u16string& text, const std::u16string& caption,
                 host::Buttons buttons, std::function<void(host::Answer)> answered) {
  if (!heldLock) return host::ask(owner, text, caption, buttons, std::move(answered));
  heldLock->unlock();
  host::ask(owner, text, caption, buttons, std::move(answered));
  heldLock->lock();
}

void askChoiceUnlocked(host::Owner owner, const std::u16string& text,
                       const std::u16string& caption, const std::vector<std::u16string>& choices,
                       std::function<void(int)> answered) {
  if (!heldLock) return host::askChoice(owner, text, caption, choices, std::move(answered));
  heldLock->unlock();
  host::askChoice(owner, text, caption, choices, std::move(answered));
  heldLock->lock();
}

void haltGameActivity(Session& game) {
  stopRobotTurn(game);
  dropPendingGameOver(game);
  // A cube animation or the pause after "Can't move" runs on the window
  // timer; its end would enter a state of the game being replaced.
  host::stopTimer();
  game.animActive = 0;
  game.animProgress = 1.1;
}
