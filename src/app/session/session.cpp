#include "app/session/session.h"

Session game;
