// The options file: the user's settings, kept in one 55-byte record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Session;
struct ViewOptions;

constexpr std::size_t OptionsRecordSize = 55;

// dataFolder + "\Nuvra.set".
std::string optionsPath();

// Reads the options file into the global game and view options and applies
// them (robot noise, colour scheme); writes a file of defaults when there is
// none.
void loadOptions();
// Writes every option to the options file and refreshes the saved robot
// flags.
void saveOptions(Session& game);

// The record of the options in force.
void encodeOptions(const Session& game, const ViewOptions& view,
                   std::uint8_t out[OptionsRecordSize]);
// Takes the fields that `size` bytes hold; a field the data does not hold
// whole keeps its value, and a value out of range is replaced by its default.
// The saved robot flags follow the robot flags that were read.
void decodeOptions(const std::uint8_t* data, std::size_t size, Session& game,
                   ViewOptions& view);
// The defaults of a first start.
void setDefaultOptions(Session& game, ViewOptions& view);
