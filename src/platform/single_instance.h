// One copy of the game per data folder: a lock and a local socket in the
// user's runtime folder, never among the player's files.
//
// The first copy holds the lock and listens on the socket. A later copy
// finds the lock taken, connects, and waits for the first copy's answer,
// which is also the first copy's cue to come to the front. Every wait is
// bounded: a first copy that is stopped or hung costs a later copy a few
// seconds, never more, and a silent client costs the first copy nothing.
#pragma once

#include <string>

namespace nuvra::platform {

// The folder of the lock and the socket: $XDG_RUNTIME_DIR/nuvra, or, when
// that variable is unset, a private folder in the user's cache folder
// ($XDG_CACHE_HOME/nuvra, default ~/.cache/nuvra).
std::string runtimeFolder();

struct Instance {
  int lockFd = -1;
  std::string lockPath;
  int listenFd = -1;  // -1 when later copies can't reach this one
  std::string socketPath;
};

enum class InstanceClaim {
  First,     // this copy runs; `instance` holds the lock (and the socket)
  Answered,  // another copy runs and has been asked to come to the front
  Silent,    // another copy holds the lock but does not answer
  Failed,    // the lock could not be taken or tested (see `problem`)
};

// Claims the data folder `dataFolder` for this copy. Creates the runtime
// folder, owner-only, when missing, and refuses one that others could
// write to. A copy that does not answer within `waitMs` is Silent.
InstanceClaim claimInstance(const std::string& dataFolder, Instance& instance,
                            std::string& problem, int waitMs = 2500);

// Answers every later copy waiting on the socket without ever blocking;
// returns how many there were (the first copy then comes to the front).
int answerLaterCopies(const Instance& instance);

// Closes the socket and lets the lock go, removing both files.
void releaseInstance(Instance& instance);

}  // namespace nuvra::platform
