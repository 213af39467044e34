/*
 * Shows the program's messages in SDL's simple message box, after laying out their text so that no
 * line is longer than MaxLineLength characters. layout splits the text at its line ends, and wrap
 * breaks each line at spaces, counting UTF-8 characters rather than bytes. present brackets the
 * box with QuitSignal so that a quit signal can end it. install routes os::MessageBox and the
 * engine's fatal error through present.
 */
#include "shell/SdlMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Vision.h"
#include "shell/ExitCode.h"
#include "shell/QuitSignal.h"

namespace {

bool continuesCharacter(char byte) {
  // UTF-8 continuation bytes have the form 10xxxxxx; every other byte begins a character.
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Characters of UTF-8 text.
std::size_t length(std::string_view text) {
  std::size_t characters = 0;
  for (char byte : text)
    characters += !continuesCharacter(byte);
  return characters;
}

// The bytes of the first `characters` characters of `text`.
std::size_t bytesOf(std::string_view text, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    // Stops at the first byte of character number `characters` (counting from 0), so a cut never
    // splits a character. For "héllo" and 2, it passes h (byte 0) and é (bytes 1 and 2) and
    // returns 3. With fewer characters than asked, it returns the whole size.
    if (!continuesCharacter(text[at]) && seen++ == characters)
      break;
  }
  return at;
}

void wrap(std::string_view line, std::string& out) {
  std::string current;
  std::size_t currentLength = 0;
  auto endLine = [&] {
    out += current;
    out += '\n';
    current.clear();
    currentLength = 0;
  };
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    std::string_view word = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    // Runs of spaces give empty words, which are dropped, so several spaces collapse into one.
    if (word.empty())
      continue;
    // A word longer than a line is cut into whole lines of MaxLineLength characters, each on a
    // line of its own, and its rest goes on like any other word. A 130-character word gives two
    // lines of 56 and a rest of 18.
    while (length(word) > SdlMessageBox::MaxLineLength) {
      if (currentLength > 0)
        endLine();
      const std::size_t cut = bytesOf(word, SdlMessageBox::MaxLineLength);
      current = word.substr(0, cut);
      endLine();
      word.remove_prefix(cut);
    }
    const std::size_t wordLength = length(word);
    // The 1 is the space that would go before the word.
    if (currentLength > 0 && currentLength + 1 + wordLength > SdlMessageBox::MaxLineLength)
      endLine();
    if (currentLength > 0) {
      current += ' ';
      ++currentLength;
    }
    current += word;
    currentLength += wordLength;
  }
  out += current;
}

} // namespace

std::string SdlMessageBox::layout(std::string_view text) {
  std::string out;
  while (true) {
    const std::size_t end = text.find('\n');
    wrap(text.substr(0, end), out);
    if (end == std::string_view::npos)
      return out;
    // Every line end of the text is kept, so paragraphs stay apart.
    out += '\n';
    text.remove_prefix(end + 1);
  }
}

void SdlMessageBox::present(os::MessageIcon icon, const std::string& caption, const std::string& text) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == os::MessageIcon::Warning)
    flags = SDL_MESSAGEBOX_WARNING;
  else if (icon == os::MessageIcon::Error)
    flags = SDL_MESSAGEBOX_ERROR;
  // messageBoxClosed is reached only after messageBoxShows returned true, so the two stay paired.
  if (!QuitSignal::messageBoxShows())
    return;
  // Allowed before SDL is initialised; fails quietly without a display (the
  // message is already on stderr and in the log).
  SDL_ShowSimpleMessageBox(flags, caption.c_str(), layout(text).c_str(), nullptr);
  QuitSignal::messageBoxClosed();
}

void SdlMessageBox::install() {
  os::MessageBox::setPresenter(&SdlMessageBox::present);
  Vision::Error.setFatalHook([](const std::string& message) {
    // Marking the failure before the box shows means a quit signal during the box is recorded and
    // ends the box, rather than ending the program at once.
    QuitSignal::programFails();
    present(os::MessageIcon::Error, "Torvalen", message);
    // _Exit runs no exit handlers and flushes no streams, so the output is flushed here first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ExitFatal);
  });
}

void SdlMessageBox::uninstall() {
  os::MessageBox::setPresenter(nullptr);
  Vision::Error.setFatalHook(nullptr);
}
