#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers of the text controls: every cut they make falls between two
// characters.
namespace VUtf8 {

// The length of the well-formed sequence at the start of `text` (no
// overlong forms, no surrogates, nothing above U+10FFFF); 0 when it is
// malformed or `text` is empty. `codePoint` gets the character.
std::size_t decode(std::string_view text, char32_t& codePoint);
bool isValid(std::string_view text);
// The longest start of `text` of at most `maxBytes` bytes that ends between
// two characters (text is assumed valid).
std::string_view prefix(std::string_view text, std::size_t maxBytes);
// `text` without its last character (empty stays empty).
void popBack(std::string& text);

} // namespace VUtf8
