#pragma once
// TDataRecord: the typed data record a dialog's controls are filled from (setData) and read
// back into (getData). It is a list of fields in the controls' insertion order; each control
// that transfers data takes as many fields as its dataSize() says (one for every control of
// the framework), views without data take none. A group hands each child its slice in
// insertion order, so a record lines up with the controls as they were inserted:
//
//   TDataRecord options = {std::string("014"), std::uint16_t{1}, TListBoxData{&barIndex, 0}};
//   dialog->setData(options);  ...  dialog->getData(options);
//   std::get<std::string>(options[0])
//
// The field kinds:
//   std::string     input lines, static texts: the CP437 text
//   std::uint16_t   check boxes (bit mask of ticked items), radio buttons (selected index),
//                   scroll bars (value)
//   TListBoxData    list boxes: the list shown and the index of the focused item
// A control reading a field of the wrong kind throws std::bad_variant_access (a programming
// error, caught early by the tests).

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tv/tcollection.h"

struct TListBoxData {
  TCollection<std::string>* items = nullptr;  // not owned: the list stays the caller's
  std::uint16_t selection = 0;
};

using TDataField = std::variant<std::string, std::uint16_t, TListBoxData>;
using TDataRecord = std::vector<TDataField>;
// The fields one view transfers: its slice of a record.
using TDataFields = std::span<TDataField>;
using TConstDataFields = std::span<const TDataField>;
