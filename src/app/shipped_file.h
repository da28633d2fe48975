#pragma once
// The files that come with the program and get the installation check's full test, each with
// the size and checksum that the build computed from the file itself (app/shipped_file_sums.h
// is made by the build's klopf-filesums step, never by hand).

#include <cstdint>
#include <span>
#include <string_view>

struct ShippedFileSum {
  std::string_view name;
  std::int32_t size;
  std::int32_t checksum;
};

// Every shipped file's sum, as the build found it.
std::span<const ShippedFileSum> ShippedFileSums();

// The sum of one shipped file by its name (any letter case). A name the build did not sum gives
// size -1, which no file has, so the check reports it instead of passing it.
ShippedFileSum ShippedSum(std::string_view name);

// Whether the installation check tests the content of the shipped file of this name.
bool IsContentChecked(std::string_view name);
