// Colours and prepared images of the board view.
#pragma once

struct BoardImages {};
