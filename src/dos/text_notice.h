#pragma once
// The program's notices on the plain text screen: a rule of "=" above and below, each text
// line framed by "= " and "=", 65 characters wide in all.

#include <initializer_list>
#include <string_view>

namespace dos {

constexpr std::size_t kNoticeWidth = 65;

void WriteNotice(std::initializer_list<std::string_view> lines);

}  // namespace dos
