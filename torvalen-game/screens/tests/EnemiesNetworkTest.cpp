// A network game through a story level with its enemies, each machine a
// process with the whole game: the level whose scene holds the most enemy
// spawn points, both buggies driven by the game's AI driver (each machine
// drives its own). The host's spawn points bring the enemies; the joiner
// shows each of them, sees them move and sees them die (those the buggies'
// guns do not kill, the host destroys at the end; those left behind are
// removed on both). What arrives in each
// direction stays within the netplay bar, 8 KB per second of play (counted
// in frames of the fixed clock, so the figure is the same however busy the
// machine is).
//
// The host is the test; the joiner is this test program started again with
// the filter EnemiesNetwork.Joiner and its base port in the environment (run
// on its own it skips).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "TwoMachineRun.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageable.h"
#include "combat/VantelEnemy.h"
#include "framework/VantelBaseEntity.h"
#include "multiplayer/VantelNetworkView.h"
#include "replication-plugin/IVRakNetPacketListener.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {
using namespace two_machines;
using S = VantelStates;
constexpr const char* kJoinerVariable = "TORVALEN_ENEMIES_JOINER_PORT";
// The netplay bar: bytes per second of play in each direction.
constexpr double kBarBytesPerSecond = 8.0 * 1024.0;
constexpr double kFramesPerSecond = 60.0;
// The measured stretch of the level ends at its finish or after this many
// frames of both playing (the first enemies come within 300; the figure is
// per second of play, so a longer stretch only costs time on a busy
// machine).
constexpr long kPlayFrames = 1500;
// Frames for the enemies the host destroys to be gone on both machines.
constexpr long kGoneFrames = 600;
// An enemy that got this far from where it appeared has moved.
constexpr float kMovedMetres = 3.0f;

// The story level (1 to 33) whose scene names the most enemy spawn points.
int densestLevel() {
  const char* acts[] = {"riverbed", "castle", "underground"};
  const char* bosses[] = {"boss_mantis", "boss_wellnesstrain", "boss_metalcount"};
  int best = 1;
  std::size_t most = 0;
  for (int act = 0; act < 3; ++act) {
    for (int i = 1; i <= 11; ++i) {
      char scene[96];
      if (i <= 10)
        std::snprintf(scene, sizeof scene, "%s/levels/%s_%02d.vscene", TORVALEN_BUILD_DATA_DIR, acts[act], i);
      else
        std::snprintf(scene, sizeof scene, "%s/levels/%s.vscene", TORVALEN_BUILD_DATA_DIR, bosses[act]);
      std::ifstream in(scene, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::size_t n = 0;
      const std::string what = "VantelTriggerEnemyOnPlayerProgress";
      for (auto at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
      if (n > most) {
        most = n;
        best = act * 11 + i;
      }
    }
  }
  return best;
}

// Counts what arrives from the other machine (every packet: the message id,
// its time stamp and its payload), then hands it on to the game's listener.
struct ByteCounter : IVRakNetPacketListener {
  bool OnPacket(unsigned char id, std::uint64_t timeStamp, unsigned char* payload, std::uint32_t length,
                std::uint64_t sender) override {
    bytes += 1 + length + (timeStamp ? 9 : 0);
    return inner && inner->OnPacket(id, timeStamp, payload, length, sender);
  }
  void install() {
    VRakNetManager& net = VRakNetManager::GlobalManager();
    if (net.m_pPacketListener == this)
      return;
    inner = net.m_pPacketListener;
    net.m_pPacketListener = this;
  }
  void uninstall() {
    VRakNetManager& net = VRakNetManager::GlobalManager();
    if (net.m_pPacketListener == this)
      net.m_pPacketListener = inner;
    inner = nullptr;
  }
  void restart() { bytes = 0; }
  IVRakNetPacketListener* inner = nullptr;
  long bytes = 0;
};

// What one machine shows.
struct Shown {
  int playing = 0;
  int seen = 0;     // enemies that appeared
  int moved = 0;    // of them, those that moved
  int dead = 0;     // of them, those seen dead
  int gone = 0;     // of them, those dead or removed
  int alive = 0;    // enemies in the level now, alive
  int most = 0;     // the most enemies alive at once
  int complete = 0; // the level's finish was reached
  long kilobytes = 0; // what arrived since the count began, in whole KB
  long bytes = -1, frames = -1; // the final count and its frames, once told to stop counting
  bool operator==(const Shown&) const = default;
};

std::string encode(const Shown& s) {
  char line[160];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %ld %ld %ld\n", s.playing, s.seen, s.moved, s.dead,
                s.gone, s.alive, s.most, s.complete, s.kilobytes, s.bytes, s.frames);
  return line;
}

bool decode(const std::string& line, Shown& s) {
  return std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %ld %ld %ld", &s.playing, &s.seen, &s.moved,
                     &s.dead, &s.gone, &s.alive, &s.most, &s.complete, &s.kilobytes, &s.bytes, &s.frames) == 11;
}

std::string describe(const Shown& s) {
  std::string text = encode(s);
  text.pop_back();
  return "[playing seen moved dead gone alive most complete KB bytes frames: " + text + "]";
}

std::string sessionName(unsigned short base) {
  return "Enemies" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports.
unsigned short processBasePort() {
  return suiteBasePort(8000);
}

class EnemiesNetwork : public TwoMachineRun {
protected:
  void SetUp() override {
    TwoMachineRun::SetUp();
    pm().setGameMode(GameMode::Storymode);
    pm().setDifficulty(Difficulty::Easy);
    pm().setCurrentLevelID(densestLevel());
  }
  void TearDown() override {
    counter.uninstall();
    TwoMachineRun::TearDown();
  }

  // Every frame: the AI driver on this machine's own buggy, both players
  // kept alive (the level is played, not lost), the enemies watched.
  void afterFrame() override {
    if (!levelPlays() && !sm().isStateSet(S::LevelComplete))
      return;
    const bool host = VRakNetManager::GlobalManager().GetNetType() == VNT_Server;
    for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
      pm().setPlayerHealth(p, 1.0f);
      pm().setPlayerTorvalen(p, 1.0f);
    }
    VantelKIInputScriptable::driveForPlayer(
        pm().getPlayerEntity(host ? PlayerNumber::Player1 : PlayerNumber::Player2));
    watchEnemies();
  }

  // Each enemy by its network id (the same on both machines; instances of
  // one prefab share their unique id): where it appeared, whether it moved,
  // whether it was seen dead, whether it is gone (dead, or removed: a
  // removal may reach the joiner in the frame of the death).
  struct Watched {
    hkvVec3 first;
    bool moved = false;
    bool dead = false;
    bool gone = false;
    bool present = false;
  };

  void watchEnemies() {
    m_alive = 0;
    m_aliveNames.clear();
    for (auto& [key, w] : m_enemies)
      w.present = false;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      if (!e || !e->Components().GetComponentOfType<VantelEnemy>())
        continue;
      auto* view = e->Components().GetComponentOfType<VantelNetworkView>();
      const std::uint64_t key =
          view ? view->getNetworkId() : (reinterpret_cast<std::uintptr_t>(e) | (std::uint64_t(1) << 63));
      const auto [it, added] = m_enemies.try_emplace(key);
      Watched& w = it->second;
      if (added)
        w.first = e->GetPosition();
      w.moved = w.moved || (e->GetPosition() - w.first).getLength() > kMovedMetres;
      auto* damageable = e->Components().GetComponentOfType<VantelDamageable>();
      const bool dead = damageable && damageable->isDead();
      w.dead = w.dead || dead;
      w.present = !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
      if (!dead && w.present) {
        ++m_alive;
        char text[160];
        std::snprintf(text, sizeof text, " %s (damage %.0f of %.0f%s)", e->GetObjectKey(),
                      damageable ? damageable->getDamage() : 0.0f, damageable ? damageable->mMaxDamage : 0.0f,
                      damageable && !damageable->canTakeDamage() ? ", takes none" : "");
        m_aliveNames += text;
      }
    }
    for (auto& [key, w] : m_enemies)
      w.gone = w.gone || w.dead || !w.present;
    m_mostAlive = std::max(m_mostAlive, m_alive);
  }

  Shown shown() const {
    Shown s;
    s.playing = levelPlays() ? 1 : 0;
    for (const auto& [id, w] : m_enemies) {
      ++s.seen;
      s.moved += w.moved;
      s.dead += w.dead;
      s.gone += w.gone;
    }
    s.alive = m_alive;
    s.most = m_mostAlive;
    s.complete = sm().isStateSet(S::LevelComplete) ? 1 : 0;
    s.kilobytes = counter.bytes / 1024;
    s.bytes = m_finalBytes;
    s.frames = m_finalFrames;
    return s;
  }

  // The host destroys the enemies still alive.
  void destroyEnemies() {
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      auto* enemy = e ? e->Components().GetComponentOfType<VantelEnemy>() : nullptr;
      auto* damageable = enemy ? e->Components().GetComponentOfType<VantelDamageable>() : nullptr;
      if (damageable && !damageable->isDead())
        damageable->takeDamage(1.0e6f, DamageType::Any, 0);
    }
  }

  // What arrives is counted from here, over this process's frames.
  void startCounting() {
    counter.install();
    counter.restart();
    m_countFrom = m_frames;
  }
  void stopCounting() {
    m_finalBytes = counter.bytes;
    m_finalFrames = m_frames - m_countFrom;
  }

  ByteCounter counter;
  std::map<std::uint64_t, Watched> m_enemies;
  int m_alive = 0, m_mostAlive = 0;
  std::string m_aliveNames; // the enemies alive now, as the host tells of them
  long m_countFrom = 0;
  long m_finalBytes = -1, m_finalFrames = -1;
};

class EnemiesNetworkHost : public JoinerHost<EnemiesNetwork, Shown> {
protected:
  void afterFrame() override {
    EnemiesNetwork::afterFrame();
    if (m_destroying)
      destroyEnemies();
    readJoiner();
  }
  // From the end of the measured stretch on, every enemy alive dies at the
  // host's hand (also those the spawn points still bring).
  bool m_destroying = false;
  std::string both() { return "host " + describe(shown()) + ", joiner " + describe(other); }
};

} // namespace

// The joiner: joins, follows the host into the level, counts what arrives
// from when it is told ('m') until told to stop ('e'), reports what it
// shows after every change and ends when told ('q') or when the host is gone.
TEST_F(EnemiesNetwork, Joiner) {
  const unsigned short base = joinerBasePort(kJoinerVariable);
  if (!base)
    GTEST_SKIP() << "run by EnemiesNetworkHost.EnemiesAppearMoveAndDieOnBothMachinesWithinTheNetplayBar";
  joinSession(base, sessionName(base));
  if (HasFatalFailure())
    return;
  counter.install();
  serveHost([&] { return shown(); }, encode,
            [&](const std::string& told) {
              if (told.find('m') != std::string::npos)
                startCounting();
              if (told.find('e') != std::string::npos)
                stopCounting();
            });
}

TEST_F(EnemiesNetworkHost, EnemiesAppearMoveAndDieOnBothMachinesWithinTheNetplayBar) {
  const unsigned short base = processBasePort();
  hostSession(base, sessionName(base), *joiner, "EnemiesNetwork.Joiner", kJoinerVariable);
  if (HasFatalFailure())
    return;
  const int level = pm().getCurrentLevelID();
  net().getServerListener().sendLevelNumber();
  net().startGame();
  ASSERT_TRUE(runUntil([&] { return shown().playing && other.playing; })) << both() << m_waitEnd;

  // Both count what arrives from here on.
  startCounting();
  ASSERT_TRUE(joiner->tell('m'));
  const long start = m_frames;
  long firstEnemy = -1;
  ASSERT_TRUE(runUntil([&] {
    if (firstEnemy < 0 && !m_enemies.empty())
      firstEnemy = m_frames - start;
    return shown().complete || m_frames - start >= kPlayFrames;
  })) << both() << m_waitEnd;
  const long played = m_frames - start;
  stopCounting();
  ASSERT_TRUE(joiner->tell('e'));
  ASSERT_TRUE(runUntil([&] { return other.bytes >= 0; })) << both() << m_waitEnd;
  const Shown host = shown();

  // The enemies that are left die at the host's hand; the joiner shows
  // every enemy the host had, and sees each of them go. A death shows on
  // both within a second or two.
  m_destroying = true;
  ASSERT_TRUE(runUntil(
      [&] {
        const Shown now = shown();
        return now.alive == 0 && other.seen == now.seen && other.gone == now.gone && now.gone == now.seen;
      },
      kGoneFrames))
      << both() << m_waitEnd << "; alive on the host:" << m_aliveNames;
  const Shown end = shown();
  std::printf("frames: %ld to join and load, %ld played (first enemy at %ld), %ld until every enemy was gone "
              "on both\n",
              start, played, firstEnemy, m_frames - start - played);

  // Seconds of play: frames of the fixed clock.
  const double hostSeconds = host.frames / kFramesPerSecond, joinerSeconds = other.frames / kFramesPerSecond;
  const double toHost = host.bytes / hostSeconds, toJoiner = other.bytes / joinerSeconds;
  std::printf("level %d: %d enemies (at most %d alive at once), %d moved on the host and %d on the joiner, %d "
              "killed by the buggies before the end; to the host %.0f B/s (%ld B in %.1f s of play), to the "
              "joiner %.0f B/s (%ld B in %.1f s of play)\n",
              level, end.seen, host.most, host.moved, other.moved, host.dead, toHost, host.bytes, hostSeconds,
              toJoiner, other.bytes, joinerSeconds);
  EXPECT_GT(end.seen, 0) << "the level's spawn points brought no enemy: " << both();
  EXPECT_EQ(other.seen, end.seen) << both();
  EXPECT_GT(other.moved, 0) << "no enemy moved on the joiner: " << both();
  EXPECT_EQ(other.gone, end.seen) << both();
  EXPECT_LE(toHost, kBarBytesPerSecond) << both();
  EXPECT_LE(toJoiner, kBarBytesPerSecond) << both();

  endJoiner(*joiner);
}
