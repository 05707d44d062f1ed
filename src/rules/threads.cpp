// The game lock and the robot worker's life cycle.
#include "rules/threads.h"

namespace {
// The lock this thread holds on the game, if any.
thread_local std::unique_lock<std::mutex>* heldLock = nullptr;
}  // namespace

// Only a thread's outermost GameLock takes the mutex; nested ones find heldLock set and neither
// lock nor release, so locking functions can call each other.
GameLock::GameLock(Game& game) : owns_(heldLock == nullptr) {
  if (owns_) heldLock = new std::unique_lock<std::mutex>(game.mutex);
}

GameLock::~GameLock() {
  if (owns_) {
    delete heldLock;
    heldLock = nullptr;
  }
}

bool holdsGameLock() { return heldLock != nullptr; }

namespace {
void finishWorker(Game& game) {
  // Lowering the count under the mutex keeps a waiter from missing the notification between its
  // test and its sleep.
  GameLock lock(game);
  --game.activeWorkers;
  game.workerDone.notify_all();
}
}  // namespace

void launchWorker(Game& game, void (*body)(Game&)) {
  // Counted before the worker starts, so a wait begun straight afterwards includes it.
  ++game.activeWorkers;
  host::startWorker([&game, body] {
    body(game);
    finishWorker(game);
  });
}

void stopRobotTurn(Game& game) {
  game.robotStop = 1;
  // Waiting on the lock already held releases the mutex meanwhile, which finishWorker needs to
  // lower the count.
  if (heldLock) {
    game.workerDone.wait(*heldLock, [&] { return game.activeWorkers == 0; });
  } else {
    std::unique_lock<std::mutex> lock(game.mutex);
    game.workerDone.wait(lock, [&] { return game.activeWorkers == 0; });
  }
  game.robotStop = 0;
}

// Unlike stopRobotTurn this leaves robotStop alone, so a running turn is not cut short.
void waitForWorkers(Game& game) {
  if (heldLock) {
    game.workerDone.wait(*heldLock, [&] { return game.activeWorkers == 0; });
  } else {
    std::unique_lock<std::mutex> lock(game.mutex);
    game.workerDone.wait(lock, [&] { return game.activeWorkers == 0; });
  }
}

host::Answer showMessage(host::Owner owner, const std::u16string& text,
                         const std::u16string& caption, host::Buttons buttons) {
  if (!heldLock) return host::messageBox(owner, text, caption, buttons);
  // Other threads can change the game while the box is open.
  heldLock->unlock();
  host::Answer a = host::messageBox(owner, text, caption, buttons);
  heldLock->lock();
  return a;
}
