#include "OnlineTestSupport.h"
#include "online/internal/RemoteStorageFolder.h"
#include <csignal>
#include <fstream>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RemoteStorage : public OnlineTest {
protected:
  ISteamRemoteStorage& storage() { return *SteamRemoteStorage(); }
  std::filesystem::path userFolder() const { return hub.path() / "storage" / "1"; }

  std::string readAll(const char* name) {
    std::int32_t size = storage().GetFileSize(name);
    std::string data(static_cast<std::size_t>(size), '\0');
    EXPECT_EQ(storage().FileRead(name, data.data(), size), size);
    return data;
  }
};

TEST_F(RemoteStorage, WritesReadsSizesAndDeletesWholeFiles) {
  const std::string save("slot data with \0 inside", 23);
  EXPECT_FALSE(storage().FileExists("saves/global.sav"));
  EXPECT_EQ(storage().GetFileSize("saves/global.sav"), 0);

  ASSERT_TRUE(storage().FileWrite("saves/global.sav", save.data(), static_cast<std::int32_t>(save.size())));
  EXPECT_TRUE(storage().FileExists("saves/global.sav"));
  EXPECT_EQ(readAll("saves/global.sav"), save);

  // A shorter rewrite replaces the whole file.
  ASSERT_TRUE(storage().FileWrite("saves/global.sav", "new", 3));
  EXPECT_EQ(readAll("saves/global.sav"), "new");

  // A smaller buffer gets the beginning.
  char two[2];
  EXPECT_EQ(storage().FileRead("saves/global.sav", two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "ne");

  EXPECT_TRUE(storage().FileDelete("saves/global.sav"));
  EXPECT_FALSE(storage().FileExists("saves/global.sav"));
  EXPECT_FALSE(storage().FileDelete("saves/global.sav"));
  char buffer[8];
  EXPECT_EQ(storage().FileRead("saves/global.sav", buffer, 8), 0);
}

TEST_F(RemoteStorage, AnEmptyFileExistsWithSizeZero) {
  ASSERT_TRUE(storage().FileWrite("empty.sav", nullptr, 0));
  EXPECT_TRUE(storage().FileExists("empty.sav"));
  EXPECT_EQ(storage().GetFileSize("empty.sav"), 0);
}

TEST_F(RemoteStorage, LeavesNoTemporaryFilesBehind) {
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(storage().FileWrite("saves/slot0_SP.sav", "abc", 3));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(userFolder()))
    names.push_back(std::filesystem::relative(entry.path(), userFolder()).generic_string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"saves", "saves/slot0_SP.sav"}));
}

TEST_F(RemoteStorage, RefusesBadNamesInEveryOperation) {
  const char* bad[] = {"../escape.sav", "/tmp/abs.sav", "saves/../../x", ".hidden", "with space", ""};
  for (const char* name : bad) {
    char buffer[4] = {};
    EXPECT_FALSE(storage().FileWrite(name, "x", 1)) << name;
    EXPECT_EQ(storage().FileRead(name, buffer, 4), 0) << name;
    EXPECT_EQ(storage().GetFileSize(name), 0) << name;
    EXPECT_FALSE(storage().FileExists(name)) << name;
    EXPECT_FALSE(storage().FileDelete(name)) << name;
  }
  EXPECT_FALSE(storage().FileWrite(nullptr, "x", 1));
  EXPECT_FALSE(storage().FileWrite("negative.sav", "x", -1));
  EXPECT_TRUE(said("the name is not relative"));
  EXPECT_FALSE(std::filesystem::exists(hub.path() / "storage" / "escape.sav"));
}

TEST_F(RemoteStorage, NeverFollowsSymbolicLinksOutOfTheFolder) {
  TempFolder outside;
  std::ofstream(outside.path() / "secret.sav") << "outside";
  std::filesystem::create_directory_symlink(outside.path(), userFolder() / "saves");
  std::filesystem::create_symlink(outside.path() / "secret.sav", userFolder() / "link.sav");

  EXPECT_FALSE(storage().FileWrite("saves/global.sav", "x", 1));
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "global.sav"));
  EXPECT_FALSE(storage().FileExists("saves/secret.sav"));
  char buffer[16];
  EXPECT_EQ(storage().FileRead("link.sav", buffer, 16), 0);
  EXPECT_FALSE(storage().FileDelete("link.sav"));
  EXPECT_TRUE(std::filesystem::exists(outside.path() / "secret.sav"));
}

// What is not a plain file under a name is left as it is by every call that
// would read, replace or move it.
TEST_F(RemoteStorage, LeavesWhatIsNoPlainFileAlone) {
  TempFolder outside;
  std::ofstream(outside.path() / "secret.sav") << "outside";
  std::filesystem::create_directories(userFolder() / "saves");
  std::filesystem::create_symlink(outside.path() / "secret.sav", userFolder() / "saves" / "link.sav");
  ASSERT_EQ(::mkfifo((userFolder() / "saves" / "pipe.sav").c_str(), 0600), 0);
  std::filesystem::create_directory(userFolder() / "saves" / "folder.sav");
  ASSERT_TRUE(storage().FileWrite("saves/plain.sav", "plain", 5));
  for (const char* name : {"saves/link.sav", "saves/pipe.sav", "saves/folder.sav"}) {
    char buffer[16];
    EXPECT_EQ(storage().GetFileSize(name), 0) << name;
    EXPECT_EQ(storage().FileRead(name, buffer, 16), 0) << name;
    EXPECT_FALSE(storage().FileWrite(name, "x", 1)) << name;
    EXPECT_FALSE(storage().FileRename(name, "saves/moved.sav")) << name;
    EXPECT_FALSE(storage().FileRename("saves/plain.sav", name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(userFolder() / "saves" / "link.sav"));
  EXPECT_TRUE(std::filesystem::is_fifo(userFolder() / "saves" / "pipe.sav"));
  EXPECT_TRUE(std::filesystem::is_directory(userFolder() / "saves" / "folder.sav"));
  EXPECT_EQ(readAll("saves/plain.sav"), "plain");
  EXPECT_FALSE(storage().FileExists("saves/moved.sav"));
  EXPECT_TRUE(said("left alone"));
}

// A file larger than a write may make (a sparse one costs no disk) reads as
// missing instead of being taken into memory.
TEST_F(RemoteStorage, NeverReadsAFileLargerThanAWriteMayMake) {
  std::filesystem::create_directories(userFolder() / "saves");
  for (std::uintmax_t size : {std::uintmax_t(100) * 1024 * 1024 + 1, std::uintmax_t(0x7fffffff),
                              std::uintmax_t(3) * 1024 * 1024 * 1024}) {
    std::ofstream(userFolder() / "saves" / "huge.sav").put('x');
    std::filesystem::resize_file(userFolder() / "saves" / "huge.sav", size);
    char buffer[16];
    EXPECT_EQ(storage().GetFileSize("saves/huge.sav"), 0) << size;
    EXPECT_EQ(storage().FileRead("saves/huge.sav", buffer, 16), 0) << size;
    EXPECT_TRUE(storage().FileExists("saves/huge.sav")) << size;
  }
  EXPECT_TRUE(said("larger than a stored file can be"));
  std::filesystem::resize_file(userFolder() / "saves" / "huge.sav", 100 * 1024 * 1024);
  EXPECT_EQ(storage().GetFileSize("saves/huge.sav"), 100 * 1024 * 1024);
}

TEST_F(RemoteStorage, RenamesPlainFiles) {
  ASSERT_TRUE(storage().FileWrite("saves/global.sav", "old", 3));
  ASSERT_TRUE(storage().FileWrite("saves/global.sav.damaged", "older", 5));
  EXPECT_TRUE(storage().FileRename("saves/global.sav", "saves/global.sav.damaged"));
  EXPECT_FALSE(storage().FileExists("saves/global.sav"));
  EXPECT_EQ(readAll("saves/global.sav.damaged"), "old");
  EXPECT_TRUE(storage().FileRename("saves/global.sav.damaged", "kept/global.sav"));
  EXPECT_EQ(readAll("kept/global.sav"), "old");
  EXPECT_FALSE(storage().FileRename("saves/missing.sav", "saves/x.sav"));
  EXPECT_FALSE(storage().FileRename("kept/global.sav", "../escape.sav"));
  EXPECT_FALSE(storage().FileRename(nullptr, "x.sav"));
  EXPECT_TRUE(storage().FileExists("kept/global.sav"));
}

int gCutOffNotice = -1; // where a save cut off but still running says so

// Starts a process that saves 4 KiB under `name` into `folder` and is stopped
// by a signal inside the write, before the rename: the file size limit's
// signal ends it, or (`staysAlive`) holds it, after one byte on `notice`, as
// if the save went on.
pid_t cutOffSave(const std::string& folder, const char* name, bool staysAlive, int notice = -1) {
  pid_t child = ::fork();
  if (child != 0)
    return child;
  const rlimit noCore{0, 0}, small{1024, 1024};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::setrlimit(RLIMIT_FSIZE, &small);
  if (staysAlive) {
    gCutOffNotice = notice;
    std::signal(SIGXFSZ, [](int) {
      const char byte = 1;
      if (::write(gCutOffNotice, &byte, 1) == 1)
        for (;;)
          ::pause();
      ::_exit(3);
    });
  }
  std::string error;
  auto storage = online::RemoteStorageFolder::open(folder, error);
  if (!storage)
    ::_exit(1);
  const std::string save(4096, 's');
  storage->write(name, save.data(), std::int64_t(save.size()));
  ::_exit(2);
}

// A save cut off before its rename leaves its temporary file beside the old
// save; the next start removes it once its process has ended, and only that:
// a temporary of a save still running in another process, a name that only
// looks like one, what is no plain file and what lies behind a link stay.
// A temporary named with this process's id is one an earlier process with
// the same id left (a process id used again: the game as the first process
// of a container has the same one at every start), since none of this
// process's writes is under way.
TEST_F(RemoteStorage, TheNextStartRemovesTheTemporariesOfSavesCutOff) {
  ASSERT_TRUE(storage().FileWrite("saves/slot0_SP.sav", "old save", 8));
  SteamAPI_Shutdown(); // the processes below do not inherit this one's claim on the user
  const pid_t dead = cutOffSave(userFolder().string(), "saves/slot0_SP.sav", false);
  ASSERT_GT(dead, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(dead, &status, 0), dead);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  int notice[2];
  ASSERT_EQ(::pipe(notice), 0);
  const pid_t running = cutOffSave(userFolder().string(), "saves/slot1_SP.sav", true, notice[1]);
  ASSERT_GT(running, 0);
  struct Ender {
    pid_t pid;
    ~Ender() {
      if (pid > 0 && ::kill(pid, SIGKILL) == 0)
        ::waitpid(pid, nullptr, 0);
    }
  } ender{running};
  ::close(notice[1]);
  char byte = 0;
  ASSERT_EQ(::read(notice[0], &byte, 1), 1);
  ::close(notice[0]);

  // The temporary a process left in saves/ (its count of writes goes on
  // from this process's at the fork).
  auto leftBy = [&](pid_t pid) {
    const std::string prefix = ".tmp." + std::to_string(pid) + ".";
    for (const auto& entry : std::filesystem::directory_iterator(userFolder() / "saves"))
      if (entry.path().filename().string().starts_with(prefix))
        return "saves/" + entry.path().filename().string();
    return std::string("saves/(none)");
  };
  const std::string cutOff = leftBy(dead), stillSaving = leftBy(running);
  const std::string d = std::to_string(dead);
  const std::string self = std::to_string(::getpid());
  TempFolder outside;
  std::ofstream(outside.path() / ("secret.sav")) << "outside";
  std::ofstream(outside.path() / (".tmp." + d + ".0")) << "outside";
  std::filesystem::create_directories(userFolder() / "saves" / "old");
  std::filesystem::create_directory(userFolder() / "saves" / "old" / (".tmp." + d + ".3"));
  std::filesystem::create_symlink(outside.path() / "secret.sav",
                                  userFolder() / "saves" / "old" / (".tmp." + d + ".2"));
  std::filesystem::create_directory_symlink(outside.path(), userFolder() / "linked");
  std::filesystem::create_directory(userFolder() / "saves" / (".tmp." + self + ".4"));
  std::filesystem::create_symlink(outside.path() / "secret.sav", userFolder() / "saves" / (".tmp." + self + ".5"));
  struct Case {
    std::string name;
    bool byHand; // a plain file made here (else made above)
    bool stays;
  };
  const Case cases[] = {
      {cutOff, false, false},
      {".tmp." + d + ".1", true, false},
      {"saves/old/.tmp." + d + ".7", true, false},
      {"saves/.tmp." + self + ".0", true, false},
      {"saves/old/.tmp." + self + ".12345", true, false},
      {"saves/.tmp." + self + ".4", false, true},
      {"saves/.tmp." + self + ".5", false, true},
      {"saves/.tmp." + self + ".x", true, true},
      {stillSaving, false, true},
      {"saves/.tmp." + d, true, true},
      {"saves/.tmp." + d + ".", true, true},
      {"saves/.tmp." + d + ".0.sav", true, true},
      {"saves/.tmp.0" + d + ".0", true, true},
      {"saves/.tmp.+" + d + ".0", true, true},
      {"saves/.tmp." + d + ".x", true, true},
      {"saves/x.tmp." + d + ".0", true, true},
      {"saves/.tmp..0", true, true},
      {"saves/.tmp.0.0", true, true},
      {"saves/.tmp.99999999999.0", true, true},
      {"saves/old/.tmp." + d + ".2", false, true},
      {"saves/old/.tmp." + d + ".3", false, true},
      {"linked/.tmp." + d + ".0", false, true},
  };
  for (const Case& c : cases) {
    if (c.byHand)
      std::ofstream(userFolder() / c.name) << "half a save";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(userFolder() / c.name))) << c.name;
  }

  ASSERT_TRUE(SteamAPI_Init());
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(userFolder() / c.name)), c.stays)
        << c.name;
  EXPECT_TRUE(said("removed \"" + cutOff + "\""));
  EXPECT_TRUE(said("removed \"saves/.tmp." + self + ".0\", left by a write of an earlier process with this "
                   "process's id"));
  EXPECT_EQ(readAll("saves/slot0_SP.sav"), "old save");
  EXPECT_FALSE(storage().FileExists("saves/slot1_SP.sav"));
  EXPECT_EQ(std::filesystem::read_symlink(userFolder() / "saves" / "old" / (".tmp." + d + ".2")),
            outside.path() / "secret.sav");
  for (const std::string& file : {std::string("secret.sav"), ".tmp." + d + ".0"})
    EXPECT_TRUE(std::filesystem::exists(outside.path() / file)) << file;

  // The other process ends without finishing its save: the start after that
  // removes its temporary too.
  ASSERT_EQ(::kill(running, SIGKILL), 0);
  ASSERT_EQ(::waitpid(running, nullptr, 0), running);
  ender.pid = -1;
  SteamAPI_Shutdown();
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(std::filesystem::exists(userFolder() / stillSaving));
  EXPECT_EQ(readAll("saves/slot0_SP.sav"), "old save");
}

// A save whose temporary file's name is taken by what an earlier process
// with this process's id left (a plain file) removes it and saves; a link or
// a folder under the name is left alone, and the save takes the next name.
TEST_F(RemoteStorage, ASaveWhoseTemporaryNameIsTakenRemovesTheLeftoverAndSaves) {
  ASSERT_TRUE(storage().FileWrite("saves/slot0_SP.sav", "old save", 8));
  // A save watched making its temporary file: the next saves count on from it.
  const std::string self = std::to_string(::getpid());
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, (userFolder() / "saves").c_str(), IN_CREATE), 0);
  ASSERT_TRUE(storage().FileWrite("saves/slot0_SP.sav", "old save", 8));
  alignas(inotify_event) char events[4096];
  const ssize_t got = ::read(watch, events, sizeof events);
  ::close(watch);
  long count = -1;
  const std::string prefix = ".tmp." + self + ".";
  for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    const std::string name = event->len ? event->name : "";
    if (name.starts_with(prefix))
      count = std::stol(name.substr(prefix.size()));
    at += ssize_t(sizeof(inotify_event) + event->len);
  }
  ASSERT_GE(count, 0);
  auto temporary = [&](long n) { return userFolder() / "saves" / (prefix + std::to_string(n)); };

  TempFolder outside;
  std::ofstream(outside.path() / "secret.sav") << "outside";
  std::ofstream(temporary(count + 1)) << "half a save";
  std::filesystem::create_symlink(outside.path() / "secret.sav", temporary(count + 2));
  std::filesystem::create_directory(temporary(count + 3));

  ASSERT_TRUE(storage().FileWrite("saves/slot0_SP.sav", "new save", 8));
  EXPECT_EQ(readAll("saves/slot0_SP.sav"), "new save");
  EXPECT_FALSE(std::filesystem::exists(temporary(count + 1)));
  EXPECT_TRUE(said("removed \"saves/" + prefix + std::to_string(count + 1) + "\""));

  ASSERT_TRUE(storage().FileWrite("saves/slot1_SP.sav", "second", 6));
  EXPECT_EQ(readAll("saves/slot1_SP.sav"), "second");
  EXPECT_EQ(std::filesystem::read_symlink(temporary(count + 2)), outside.path() / "secret.sav");
  std::ifstream secret(outside.path() / "secret.sav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "outside");
  EXPECT_TRUE(std::filesystem::is_directory(temporary(count + 3)));
  // Nothing else is left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(userFolder() / "saves"))
    names.push_back(entry.path().filename().string());
  std::vector<std::string> expected{prefix + std::to_string(count + 2), prefix + std::to_string(count + 3),
                                    "slot0_SP.sav", "slot1_SP.sav"};
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(RemoteStorage, KeepsFilesPerUserAcrossRestarts) {
  ASSERT_TRUE(storage().FileWrite("saves/global.sav", "mine", 4));
  SteamAPI_Shutdown();

  OnlineSettings::setUser(2, "Other");
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(SteamRemoteStorage()->FileExists("saves/global.sav"));
  SteamAPI_Shutdown();

  OnlineSettings::setUser(1);
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_EQ(readAll("saves/global.sav"), "mine");
}

} // namespace
