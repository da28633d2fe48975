/*
 * Turns terminal bytes, which may arrive in pieces of any size, into key and mouse events. Input
 * collects in one buffer, and each round takes one item from its front: added sequences are tried
 * first, then CSI, SS3, Alt or plain characters. A decoder either reports how many bytes it used,
 * with or without an event, or asks for more and leaves the buffer as it was, so the same bytes
 * are decoded again from the start when more arrive. The button state outlives single reports,
 * because a report names only the button that changed.
 */
#include "host/terminal/terminal_key_decoder.h"

#include <algorithm>

#include "text/cp437.h"
#include "host/terminal/pc_key_codes.h"

namespace host {
namespace {

using pc_keys::Modifier;
using pc_keys::SpecialKey;

constexpr char kEscape = '\x1b';
constexpr std::size_t kLongestSequence = 32;

// The modifier parameter of xterm's sequences: 1 + shift 1 + alt 2 + ctrl 4.
Modifier modifierOf(int parameter) {
  // Several modifiers at once collapse to one, Ctrl before Alt before Shift: parameter 6 gives
  // bits 5, Ctrl and Shift, and counts as Ctrl. A missing parameter arrives as 0, gives -1 and
  // means none.
  const int bits = parameter - 1;
  if (bits <= 0) return Modifier::None;
  if (bits & 4) return Modifier::Ctrl;
  if (bits & 2) return Modifier::Alt;
  if (bits & 1) return Modifier::Shift;
  return Modifier::None;
}

// The key of a CSI sequence ending in '~' (and rxvt's '^', '$', '@'), by its first parameter.
bool tildeKey(int number, SpecialKey& key) {
  switch (number) {
    case 1: case 7: key = SpecialKey::Home; return true;
    case 2: key = SpecialKey::Insert; return true;
    case 3: key = SpecialKey::Delete; return true;
    case 4: case 8: key = SpecialKey::End; return true;
    case 5: key = SpecialKey::PageUp; return true;
    case 6: key = SpecialKey::PageDown; return true;
    case 11: case 12: case 13: case 14: case 15:
      // Relies on F1 to F5 being consecutive in SpecialKey: 15 gives F1 + 4, which is F5. The
      // numbers skip 16 and 22, hence the separate groups.
      key = static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + number - 11);
      return true;
    case 17: case 18: case 19: case 20: case 21:
      key = static_cast<SpecialKey>(static_cast<int>(SpecialKey::F6) + number - 17);
      return true;
    case 23: key = SpecialKey::F11; return true;
    case 24: key = SpecialKey::F12; return true;
    default: return false;
  }
}

// The key of a letter that ends a CSI or SS3 sequence (arrows, Home, End, F1-F4, keypad).
bool letterKey(char final, SpecialKey& key) {
  switch (final) {
    case 'A': key = SpecialKey::Up; return true;
    case 'B': key = SpecialKey::Down; return true;
    case 'C': key = SpecialKey::Right; return true;
    case 'D': key = SpecialKey::Left; return true;
    case 'H': key = SpecialKey::Home; return true;
    case 'F': key = SpecialKey::End; return true;
    case 'P': key = SpecialKey::F1; return true;
    case 'Q': key = SpecialKey::F2; return true;
    case 'R': key = SpecialKey::F3; return true;
    case 'S': key = SpecialKey::F4; return true;
    default: return false;
  }
}

// Parameters beyond any key's or screen position's stop growing there: a terminal that sends
// endless digits gives a large number, not an overflow.
constexpr int kLargestParameter = 99999;

// The result has at least one element, so callers may read the first without a check. An empty
// field counts as 0: ";5" gives 0 and 5. Other characters, such as the '<' of a mouse report, are
// skipped.
std::vector<int> parameters(std::string_view text) {
  std::vector<int> values{0};
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      values.back() = std::min(values.back() * 10 + (c - '0'), kLargestParameter);
    } else if (c == ';') {
      values.push_back(0);
    }
  }
  return values;
}

int utf8Length(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 0;  // a continuation byte or no lead at all
}

}  // namespace

void TerminalKeyDecoder::addSequence(std::string bytes, std::uint16_t key) {
  // An empty sequence would match every buffer that starts with ESC and use no bytes, so feed()
  // would never finish.
  if (!bytes.empty()) sequences_.emplace_back(std::move(bytes), key);
}

void TerminalKeyDecoder::feed(std::string_view bytes, Events& out) {
  buffer_.append(bytes);
  while (!buffer_.empty()) {
    std::size_t used = 0;
    // What is left stays in the buffer for the next feed() or for resolveTimeout(). Every consumed
    // step uses at least one byte, which is what ends this loop.
    if (decodeOne(used, out) == Step::NeedMore) return;
    buffer_.erase(0, used);
  }
}

void TerminalKeyDecoder::resolveTimeout(Events& out) {
  if (buffer_.size() == 1 && buffer_[0] == kEscape) {
    // Only ESC alone, ESC [ and ESC O become keys here; a longer fragment such as ESC [ 1 is
    // dropped without an event.
    out.push_back(TerminalInputEvent::ofKey(pc_keys::kEsc));
  } else if (buffer_.size() == 2 && buffer_[0] == kEscape && (buffer_[1] == '[' || buffer_[1] == 'O')) {
    out.push_back(TerminalInputEvent::ofKey(pc_keys::altKeyCode(static_cast<unsigned char>(buffer_[1]))));
  }
  buffer_.clear();  // the start of a sequence or character that never ended
}

TerminalKeyDecoder::Step TerminalKeyDecoder::decodeOne(std::size_t& used, Events& out) {
  if (buffer_[0] != kEscape) return decodeCharacter(0, used, false, out);
  bool partOfLonger = false;
  for (const auto& [bytes, key] : sequences_) {
    if (buffer_.starts_with(bytes)) {
      out.push_back(TerminalInputEvent::ofKey(key));
      used = bytes.size();
      return Step::Consumed;
    }
    if (bytes.starts_with(buffer_)) partOfLonger = true;
  }
  // Waiting comes before the built-in grammar, which might otherwise consume the first bytes of an
  // added sequence that is still arriving.
  if (partOfLonger) return Step::NeedMore;
  return decodeEscape(used, out);
}

TerminalKeyDecoder::Step TerminalKeyDecoder::decodeEscape(std::size_t& used, Events& out) {
  if (buffer_.size() < 2) return Step::NeedMore;
  switch (buffer_[1]) {
    case '[':
      return decodeCsi(used, out);
    case 'O':
      return decodeSs3(used, out);
    case kEscape:
      out.push_back(TerminalInputEvent::ofKey(pc_keys::kEsc));
      // Only the first ESC is used, as the second may begin a sequence of its own: ESC ESC [ A
      // gives Esc and then Up.
      used = 1;
      return Step::Consumed;
    default:
      return decodeCharacter(1, used, true, out);
  }
}

TerminalKeyDecoder::Step TerminalKeyDecoder::decodeCsi(std::size_t& used, Events& out) {
  const std::string_view b(buffer_);
  if (b.size() < 3) return Step::NeedMore;
  if (b[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A .. ESC [ [ E
    if (b.size() < 4) return Step::NeedMore;
    used = 4;
    if (b[3] >= 'A' && b[3] <= 'E') {
      const auto key = static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + b[3] - 'A');
      out.push_back(TerminalInputEvent::ofKey(pc_keys::specialKeyCode(key, Modifier::None)));
    }
    return Step::Consumed;
  }
  if (b[2] == 'M') {  // X10 mouse report: three bytes, each offset by 32
    if (b.size() < 6) return Step::NeedMore;
    used = 6;
    // The position bytes count from 1 on top of the offset, so 33 is column 0. A release does not
    // name its button: its low two bits are both set, as in byte 35, code 3.
    const int code = static_cast<unsigned char>(b[3]) - 32;
    mouseReport(code, static_cast<unsigned char>(b[4]) - 33, static_cast<unsigned char>(b[5]) - 33,
                (code & 3) == 3 && !(code & 64), out);
    return Step::Consumed;
  }
  // Parameter bytes, then intermediates, then the final byte.
  std::size_t i = 2;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  const std::string_view params = b.substr(2, i - 2);
  // '$' also lies in the range of the intermediates, so it has to be recognised before the loop
  // below would skip it and wait for another byte.
  const bool rxvtFinal = i < b.size() && b[i] == '$' && i > 2;  // rxvt's shifted keys: ESC [ 2 $
  while (!rxvtFinal && i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i == b.size()) {
    // Bounds the buffer when no final byte comes; whatever follows is then decoded afresh.
    if (b.size() > kLongestSequence) {
      used = b.size();
      return Step::Consumed;
    }
    return Step::NeedMore;
  }
  const char final = b[i];
  used = i + 1;
  if (final < 0x40 && !rxvtFinal) {  // not a sequence: drop what came before this byte
    // The byte itself stays in the buffer, since it may start the next item: ESC [ 1 ESC [ A loses
    // its first three bytes and still gives Up.
    used = i;
    return Step::Consumed;
  }
  const std::vector<int> p = parameters(params);
  if (!params.empty() && params[0] == '<') {  // SGR mouse report: ESC [ < code ; column ; row M/m
    if ((final == 'M' || final == 'm') && p.size() == 3) mouseReport(p[0], p[1] - 1, p[2] - 1, final == 'm', out);
    return Step::Consumed;
  }
  // ESC [ 1 ; 5 C has the parameters 1 and 5, so it is Right with Ctrl.
  const Modifier modifier = p.size() > 1 ? modifierOf(p[1]) : Modifier::None;
  // Holds no value until tildeKey or letterKey returns true, so it may be read only after that.
  SpecialKey key;
  std::uint16_t code = 0;
  if (final == 'Z') {
    code = pc_keys::kShiftTab;
  } else if (final == '~' || final == '^' || final == '$' || final == '@') {
    const Modifier rxvt = final == '$' ? Modifier::Shift : final == '~' ? modifier : Modifier::Ctrl;
    if (tildeKey(p[0], key)) code = pc_keys::specialKeyCode(key, rxvt);
  } else if (letterKey(final, key)) {
    code = pc_keys::specialKeyCode(key, modifier);
  }
  if (code != 0) out.push_back(TerminalInputEvent::ofKey(code));
  return Step::Consumed;  // focus reports and keys the PC lacks are dropped
}

TerminalKeyDecoder::Step TerminalKeyDecoder::decodeSs3(std::size_t& used, Events& out) {
  const std::string_view b(buffer_);
  std::size_t i = 2;
  while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;
  if (i == b.size()) return Step::NeedMore;
  used = i + 1;
  const Modifier modifier = i > 2 ? modifierOf(parameters(b.substr(2, i - 2))[0]) : Modifier::None;
  const char final = b[i];
  SpecialKey key;
  std::uint16_t code = 0;
  // The application keypad: ESC O p .. ESC O y are its digits 0-9, ESC O n its point.
  constexpr std::uint8_t kKeypadDigitScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  switch (final) {
    case 'k': code = pc_keys::specialKeyCode(SpecialKey::GreyPlus, modifier); break;
    case 'm': code = pc_keys::specialKeyCode(SpecialKey::GreyMinus, modifier); break;
    case 'j': code = pc_keys::specialKeyCode(SpecialKey::GreyStar, modifier); break;
    case 'o': code = pc_keys::specialKeyCode(SpecialKey::GreySlash, modifier); break;
    case 'M': code = pc_keys::specialKeyCode(SpecialKey::KeypadEnter, modifier); break;
    case 'n': code = 0x532E; break;
    case 'a': code = pc_keys::specialKeyCode(SpecialKey::Up, Modifier::Ctrl); break;  // rxvt
    case 'b': code = pc_keys::specialKeyCode(SpecialKey::Down, Modifier::Ctrl); break;
    case 'c': code = pc_keys::specialKeyCode(SpecialKey::Right, Modifier::Ctrl); break;
    case 'd': code = pc_keys::specialKeyCode(SpecialKey::Left, Modifier::Ctrl); break;
    default:
      if (final >= 'p' && final <= 'y') {
        // Scan code in the high byte, character in the low one: 'q' is index 1 and gives 0x4F31,
        // the digit 1.
        code = static_cast<std::uint16_t>(kKeypadDigitScan[final - 'p'] << 8 | ('0' + final - 'p'));
      } else if (letterKey(final, key)) {
        code = pc_keys::specialKeyCode(key, modifier);
      }
  }
  if (code != 0) out.push_back(TerminalInputEvent::ofKey(code));
  return Step::Consumed;
}

TerminalKeyDecoder::Step TerminalKeyDecoder::decodeCharacter(std::size_t at, std::size_t& used, bool alt,
                                                             Events& out) {
  const auto lead = static_cast<unsigned char>(buffer_[at]);
  unsigned char c = lead;
  if (lead >= 0x80) {
    const int length = utf8Length(lead);
    if (length == 0) {  // a stray byte
      used = at + 1;
      return Step::Consumed;
    }
    // The first byte of a two-byte character waits here for its second, even across calls of
    // feed().
    if (buffer_.size() < at + length) return Step::NeedMore;
    used = at + length;
    std::size_t position = at;
    const char32_t u = cp437::decodeUtf8(std::string_view(buffer_).substr(0, at + length), position);
    c = cp437::fromUnicode(u);
    // A '?' that comes from another character stands for one without a CP437 code. Its bytes are
    // already counted in `used`, so they are skipped as a whole.
    if (c == '?' && u != U'?') return Step::Consumed;  // a character the PC cannot type
  } else {
    used = at + 1;
  }
  std::uint16_t code = alt ? pc_keys::altKeyCode(c) : 0;
  // Also the fallback for Alt with a character that has no Alt code: it is typed as the plain
  // character.
  if (code == 0) code = pc_keys::characterKeyCode(c);
  out.push_back(TerminalInputEvent::ofKey(code));
  return Step::Consumed;
}

void TerminalKeyDecoder::mouseReport(int code, int column, int row, bool release, Events& out) {
  TerminalMouse mouse{TerminalMouse::Kind::Move, column, row, buttons_};
  // The wheel bit is tested first, then motion, because the low two bits name a button to press or
  // release only when neither is set. Code 65 is WheelDown, code 35 a Move, code 2 the right
  // button.
  if (code & 64) {
    mouse.kind = (code & 1) ? TerminalMouse::Kind::WheelDown : TerminalMouse::Kind::WheelUp;
  } else if (code & 32) {
    mouse.kind = TerminalMouse::Kind::Move;
  } else {
    constexpr std::uint8_t kButtonBit[4] = {1, 4, 2, 7};  // left, middle, right, X10's "released"
    const std::uint8_t bit = kButtonBit[code & 3];
    if (release) {
      // With left and right held the state is 3, and releasing right leaves 1. X10's release has
      // the mask 7 and clears all three buttons.
      buttons_ = static_cast<std::uint8_t>(buttons_ & ~bit);
      mouse.kind = TerminalMouse::Kind::Up;
    } else {
      buttons_ = static_cast<std::uint8_t>(buttons_ | bit);
      mouse.kind = TerminalMouse::Kind::Down;
    }
    // The event was built with the state from before the change, so it is brought up to date here.
    mouse.buttons = buttons_;
  }
  out.push_back(TerminalInputEvent::ofMouse(mouse));
}

}  // namespace host
