// Board geometry: where every checker slot, die, cube and offer spot lies on
// the screen, and which point a touch lands on.
#pragma once

// Codes for boardAnchor's point argument.
constexpr int AnchorBar = 99;
constexpr int OfferLeft = 95;
constexpr int OfferRight = 96;
// Codes for boardAnchor's slot argument.
constexpr int SlotCentre = 99;
constexpr int SlotCubeP2 = 98;
constexpr int SlotCubeP1 = 97;

struct Anchor {
  int x;
  int y;
};

Anchor boardAnchor(int point, int slot);
