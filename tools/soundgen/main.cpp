// torvalen-soundgen: the game's placeholder sounds and its event project.
//   torvalen-soundgen sounds <recipes.txt> <output folder> [<stamp file>]
//       synthesises every sound of the recipe list into the folder
//   torvalen-soundgen project <source.xml> <output.fev>
//       builds the binary event project; every sound file it names must
//       exist beside the output
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SoundRecipes.h"
#include "sound/ProjectFile.h"
#include "sound/ProjectSource.h"
#include "sound/SoundFileWriter.h"

namespace {

// The whole file is read as bytes, with no newline translation; false only when it cannot be
// opened.
bool readText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// The whole recipe list is parsed first, so a mistake in it writes no file. After that, each
// recipe is rendered and written on its own, and failures are collected instead of stopping the
// rest. argv[3] is the output folder and argv[4] the optional stamp file.
int sounds(int argc, char** argv) {
  std::string text;
  if (!readText(argv[2], text)) {
    std::fprintf(stderr, "torvalen-soundgen: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<synth::Recipe> recipes;
  std::string error;
  if (!synth::SoundRecipes::parse(text, recipes, error)) {
    std::fprintf(stderr, "torvalen-soundgen: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  const std::filesystem::path out(argv[3]);
  // The recipes are independent: share them out over a few threads.
  std::vector<std::string> errors(recipes.size());
  // hardware_concurrency may return 0, so the worker count is held between 1 and 4.
  const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      // Worker w takes every workers-th recipe from w; with 3 workers and 7 recipes the split is
      // 0,3,6 / 1,4 / 2,5.
      for (std::size_t i = w; i < recipes.size(); i += workers) {
        const synth::Recipe& r = recipes[i];
        synth::Sound sound;
        // A failed render leaves its reason in errors[i] and skips the write.
        if (!synth::SoundRecipes::render(r, sound, errors[i]))
          continue;
        std::filesystem::path file = out / r.file;
        std::error_code ec;
        // The error_code overload keeps a failure from throwing inside the worker thread.
        std::filesystem::create_directories(file.parent_path(), ec);
        // Only an exact ".ogg" extension selects Ogg Vorbis; anything else, ".OGG" included,
        // becomes 16-bit WAV.
        const bool ogg = file.extension() == ".ogg";
        if (!snd::SoundFileWriter::write(file.string(), sound.samples, sound.channels, sound.rate,
                                         ogg ? snd::SoundFileWriter::Kind::OggVorbis
                                             : snd::SoundFileWriter::Kind::Wav16,
                                         errors[i], 0.4))
          errors[i] = file.string() + ": " + errors[i];
      }
    });
  }
  // Every thread is joined before errors is read, so every slot is final.
  for (std::thread& t : threads)
    t.join();
  int failed = 0;
  for (const std::string& e : errors) {
    if (!e.empty()) {
      std::fprintf(stderr, "torvalen-soundgen: %s\n", e.c_str());
      ++failed;
    }
  }
  // Any failed recipe fails the run, and the stamp file is written only when every recipe
  // succeeded.
  if (failed)
    return 1;
  if (argc > 4)
    std::ofstream(argv[4]) << recipes.size() << " sounds\n";
  return 0;
}

// The source is parsed and every sound file it names is checked beside the output before anything
// is encoded, so a missing sound leaves any existing output file untouched.
int project(char** argv) {
  std::string text;
  if (!readText(argv[2], text)) {
    std::fprintf(stderr, "torvalen-soundgen: cannot read %s\n", argv[2]);
    return 1;
  }
  snd::ProjectData data;
  std::string error;
  if (!snd::ProjectSource::parse(text, data, error)) {
    std::fprintf(stderr, "torvalen-soundgen: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  const std::filesystem::path output(argv[3]);
  int missing = 0;
  for (const std::string& file : snd::ProjectSource::soundFiles(data)) {
    // Every missing name is printed before the run fails, not just the first.
    if (!std::filesystem::exists(output.parent_path() / file)) {
      std::fprintf(stderr, "torvalen-soundgen: %s names %s, which no recipe makes\n", argv[2], file.c_str());
      ++missing;
    }
  }
  if (missing)
    return 1;
  std::vector<std::uint8_t> bytes;
  if (!snd::ProjectFile::write(data, bytes, error)) {
    std::fprintf(stderr, "torvalen-soundgen: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked after the write, so a failed open and a failed write both end up here.
  if (!out) {
    std::fprintf(stderr, "torvalen-soundgen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // sounds takes 4 or 5 arguments and project exactly 4; argc is tested first so argv[1] exists.
  // Anything else prints the usage and returns 2, which differs from the 1 of a failed run.
  if (argc >= 4 && argc <= 5 && std::string(argv[1]) == "sounds")
    return sounds(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "project")
    return project(argv);
  std::fprintf(stderr, "usage: torvalen-soundgen sounds <recipes.txt> <output folder> [<stamp file>]\n"
                       "       torvalen-soundgen project <source.xml> <output.fev>\n");
  return 2;
}
